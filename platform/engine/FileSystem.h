#pragma once
// File services the tools build on, with the semantics of the classic desktop
// file API mapped onto Linux:
//  - paths are byte strings; folders passed between steps end in '/';
//  - attribute bits: read-only = no write permission bit, hidden = leading '.'
//    or a stored bit, system/archive/stored hidden in the extended attribute
//    user.DOSATTRIB as the text "0x" + hex; folders report 0x10;
//  - three file times as 100-ns counts since 1601 UTC; the creation time is a
//    value stored in user.dorvane.creationtime when one was set, else the birth
//    time (statx), else mtime;
//  - listings come back sorted (case-insensitive name first, then exact bytes)
//    so that every "listing order" is deterministic.

#include "platform/engine/FileTime.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

inline constexpr std::uint32_t kAttrReadOnly = 0x01;
inline constexpr std::uint32_t kAttrHidden = 0x02;
inline constexpr std::uint32_t kAttrSystem = 0x04;
inline constexpr std::uint32_t kAttrDirectory = 0x10;
inline constexpr std::uint32_t kAttrArchive = 0x20;

enum class EntryKind {
    File,            // regular file, or a link to one
    Directory,       // a real folder (never a link)
    LinkToDirectory, // a symbolic link to a folder: never followed by walks
    Other,           // fifo, socket, device, dangling link
};

struct DirEntry {
    std::string name;
    EntryKind kind = EntryKind::File;
};

enum class ListWhat { FilesOnly, FoldersOnly, Everything };

// Windows wildcard match of a whole name: not case-sensitive, '*' any run,
// '?' one character, and a '.' followed by '*' or '?' also matches the end of
// the name ("*.*" matches every name, "report.*" matches "report").
bool MatchesMask(std::string_view name, std::string_view mask);

// Lists the entries of folder whose names match mask ("." and ".." never
// appear). An unreadable or missing folder gives an empty list.
std::vector<DirEntry> ListDirectory(const std::string& folder, std::string_view mask, ListWhat what);

// A folder opened once for its listing and for looking its entries up by
// name: a walk that needs each file's metadata then opens every folder once
// and resolves one path step per file instead of the whole path.
class TOpenFolder final {
public:
    explicit TOpenFolder(const std::string& folder);
    ~TOpenFolder();
    TOpenFolder(const TOpenFolder&) = delete;
    TOpenFolder& operator=(const TOpenFolder&) = delete;

    bool IsOpen() const { return m_dir != nullptr; }
    // As ListDirectory; an unopened folder gives an empty list. Each reads
    // the folder once: call one of them once.
    std::vector<DirEntry> List(std::string_view mask, ListWhat what);
    // The same entries in the order the file system keeps them, for a walk
    // that sorts only what it keeps (SortInListingOrder).
    std::vector<DirEntry> ListInFolderOrder(std::string_view mask, ListWhat what);
    // statx of the entry name (links followed), asking only for the fields
    // in mask; false when the folder is not open or the entry is gone.
    bool Stat(const std::string& name, unsigned mask, struct ::statx& info) const;

private:
    DIR* m_dir = nullptr;
};

// Same ordering as the listings: case-insensitive first, then bytewise.
bool ListingOrderLess(std::string_view a, std::string_view b);
void SortInListingOrder(std::vector<DirEntry>& entries);

struct FileTimes {
    FileTime creation = 0;
    FileTime lastAccess = 0;
    FileTime lastWrite = 0;
};

struct FileInfo {
    std::int64_t size = 0;
    std::uint32_t attributes = 0;
    FileTimes times;
    bool isDirectory = false;
    bool isSymlink = false;
};

// Stats a path (links followed for files; a link itself when noFollow).
std::optional<FileInfo> GetFileInfo(const std::string& path, bool noFollow = false);

bool FileExists(const std::string& path);   // exists and is not a folder
bool FolderExists(const std::string& path); // exists and is a folder
std::optional<std::int64_t> FileSize(const std::string& path);

std::optional<std::uint32_t> GetFileAttributes(const std::string& path);
// Sets the read-only, hidden, system and archive bits to exactly attrs.
// Fails when the file system refuses the extended attribute, when the result
// cannot be represented (clearing hidden on a dot-name), and for a symbolic
// link, which is never followed. Clearing read-only gives back the owner's
// write bit, and group's and others' where they may read the file and the
// umask allows it. reason, when given, receives why it failed.
bool SetFileAttributes(const std::string& path, std::uint32_t attrs, std::string* reason = nullptr);

std::optional<FileTimes> GetFileTimes(const std::string& path);
// The single setters act on the name itself: a symbolic link gets its own
// last-write and last-access times, and the creation time, kept in a user
// extended attribute that Linux does not allow on links, fails for a link.
// A failure leaves errno set.
bool SetFileCreationTime(const std::string& path, FileTime t);
bool SetFileLastWriteTime(const std::string& path, FileTime t);
bool SetFileLastAccessTime(const std::string& path, FileTime t);
// All three at once, in the order creation, last access, last write.
bool SetFileTimes(const std::string& path, const FileTimes& times);
// The same on an open file (an output not yet under its name).
bool SetFileTimesOfDescriptor(int fd, const FileTimes& times);

// unlink, refused (false) when the read-only attribute is set.
bool DeleteFilePlain(const std::string& path);
// Rename that fails when the target exists (renameat2 NOREPLACE, with a
// link-and-unlink fallback where the flag is refused).
bool MoveFileNoReplace(const std::string& from, const std::string& to);
// Creates folder and every missing parent; true when the folder exists afterwards.
bool CreateFolderWithParents(const std::string& folder);
bool RemoveEmptyFolder(const std::string& folder);

// fsync of a file's folder, so a rename or unlink inside it is durable.
bool SyncFolderOf(const std::string& path);

// Path helpers on byte strings with '/' separators.
std::string WithTrailingSeparator(std::string folder);
std::string ParentFolder(const std::string& path); // up to and including the last '/'
std::string FileNameOf(const std::string& path);   // after the last '/'
std::string ExtensionOf(std::string_view name);    // from the last '.', or empty
// Absolute path against the current folder with "." and ".." resolved (no link resolution).
std::string ExpandFileName(const std::string& path);

} // namespace dorvane
