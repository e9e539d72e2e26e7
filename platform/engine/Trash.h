#pragma once
// Moving files into the desktop trash, so that any file manager can list and
// restore them: the home trash ($XDG_DATA_HOME/Trash) for files on its own
// file system, else the trash folder at the top of the file's own mount
// ($topdir/.Trash/$uid when .Trash is a sticky folder, else $topdir/.Trash-$uid).
// Each trashed entry is files/NAME with its record info/NAME.trashinfo:
//
//   [Trash Info]
//   Path=/home/user/Bilder/urlaub%20%231.jpg
//   DeletionDate=2026-12-13T09:41:07
//
// Path is percent-encoded (absolute in the home trash, relative to the mount
// top in a mount's trash) and the date is local time. The entry only ever
// moves by rename: a file that cannot be renamed into a trash folder on its
// own file system stays where it is, with the reason.

#include <string>
#include <string_view>

namespace dorvane {

enum class TRemoveFailure {
    None,
    Missing,  // nothing at the path
    ReadOnly, // the read-only attribute protects it, as from a plain delete
    NoTrash,  // no usable trash folder on the file's file system
    System,   // the system refused; Error holds errno
};

struct TRemoveResult {
    bool Ok = false;
    TRemoveFailure Failure = TRemoveFailure::None;
    int Error = 0;
    std::string Reason;      // in English, for the command line and logs
    std::string TrashFolder; // the trash folder used, ending in '/'
    std::string TrashedName; // the name under files/ (info/ adds ".trashinfo")
};

// Moves the entry at path into the trash. A symbolic link is trashed as the
// link; its target stays. Folders are refused (the tools trash files only).
TRemoveResult MoveToTrash(const std::string& path);

// What "Löschen" does to a file the user chose: refused when read-only (as
// the plain delete refuses it), then moved to the trash or unlinked for good.
TRemoveResult RemoveChosenFile(const std::string& path, bool toTrash);

// The home trash folder, ending in '/': $XDG_DATA_HOME/Trash/ when that
// variable holds an absolute path, else ~/.local/share/Trash/.
std::string HomeTrashFolder();

// Percent-encoding of a path for the Path= key: every byte but the unreserved
// characters of URIs and '/' becomes %XX, so names that are not UTF-8 survive.
std::string TrashPathEscape(std::string_view path);

} // namespace dorvane
