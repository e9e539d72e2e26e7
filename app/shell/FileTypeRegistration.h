#pragma once
// Associates the two file types of the program with it for the current user,
// the freedesktop way: a shared-mime-info package that defines the types, a
// desktop entry that opens them with the program, and a default in
// mimeapps.list where no program is the default yet.

#include <string>
#include <vector>

namespace dorvane {

struct TFileType {
    std::string extension;   // ".dvc"
    std::string mimeType;    // our own type, used unless the extension already has one
    std::string description; // "Verschlüsseltes Dokument"
    std::string magic;       // leading bytes that identify the content, or empty
    std::string otherMagic;  // a second format of the same type, or empty
};

// ".dvc" first, then ".dvp".
const std::vector<TFileType>& DorvaneFileTypes();

inline constexpr const char* kDesktopEntryName = "dorvane.desktop";
inline constexpr const char* kMimePackageName = "dorvane.xml";
inline constexpr const char* kOpenVerbText = "Öffnen mit Dorvane";
// The icon theme names of the program and of its two file types.
inline constexpr const char* kApplicationIconName = "dorvane";
// The name of the Debian package the program ships in.
inline constexpr const char* kPackageName = "dorvane";

// Where the user's files and the system's definitions live (the XDG base
// directories).
struct TDesktopLocations {
    std::string dataHome;                // $XDG_DATA_HOME
    std::string configHome;              // $XDG_CONFIG_HOME
    std::vector<std::string> dataDirs;   // $XDG_DATA_DIRS
    std::vector<std::string> configDirs; // $XDG_CONFIG_DIRS
    bool Usable() const { return !dataHome.empty() && !configHome.empty(); }
};

// From the environment, with the defaults of the base directory rules; empty
// homes when neither the variable nor $HOME is set.
TDesktopLocations DesktopLocationsFromEnvironment();

// The MIME type another package already gives files with this extension
// ("*.dvc"), found in the glob tables of the data folders; empty when none
// does. Our own types do not count.
std::string ExistingMimeTypeFor(const TDesktopLocations& where, const std::string& extension);

struct TRegistrationOutcome {
    bool ok = false;                       // every file is in place
    bool changed = false;                  // something was written, so the caches are stale
    std::vector<std::string> handledTypes; // the MIME types the desktop entry opens
};

// Writes the package, the desktop entry (Exec = executablePath, quoted, and
// %f), the icons into the user's hicolor theme and the defaults; files
// already up to date are left alone. An extension
// that already has a type of another package is handled under that type, and
// the defaults of such a type are not touched.
TRegistrationOutcome WriteFileTypeRegistration(const TDesktopLocations& where, const std::string& executablePath);

// Runs update-mime-database and update-desktop-database on the user's
// folders where those tools are installed. Without wait the tools run on a
// detached thread and the call returns at once.
void RefreshDesktopCaches(const TDesktopLocations& where, bool wait);

// An icon of the program's own, in the hicolor theme's scalable folder.
struct TThemeIcon {
    const char* path;    // below hicolor/scalable/: "apps/dorvane.svg"
    const char* content; // the SVG
};

// The program icon and the icons of both file types.
const std::vector<TThemeIcon>& RegistrationIcons();

// The icon theme name shared-mime-info derives from a type:
// "application/x-dorvane-part" -> "application-x-dorvane-part".
std::string MimeTypeIconName(const std::string& mimeType);

// The files a system-wide installation ships in share/: the MIME package for
// both types (share/mime/packages/) and the desktop entry that starts the
// program from the search path (share/applications/).
std::string SystemMimePackage();
std::string SystemDesktopEntry();

// How the running program came onto the machine.
enum class TInstallKind {
    BuildTree, // run where it was built (or copied somewhere by hand)
    Installed, // under a prefix whose share/ holds our desktop entry (cmake --install)
    Package,   // as above, and the package manager's file list names it
};

struct TInstallation {
    TInstallKind kind = TInstallKind::BuildTree;
    std::string prefix;      // "/usr/" for an installed program, else empty
    std::string packageName; // "dorvane" for a package install, else empty
};

// An executable "<prefix>/bin/<name>" counts as installed when
// "<prefix>/share/applications/dorvane.desktop" exists beside it; it comes
// from a package when the file list of our package in packageDatabase
// ("dorvane.list" or "dorvane:arch.list", as dpkg keeps them) holds its path.
TInstallation DetectInstallation(const std::string& executablePath,
                                 const std::string& packageDatabase = "/var/lib/dpkg/info/");

// What the window calls at every start: registers both types for the user
// and refreshes the caches in the background when something changed. An
// installed program leaves the user's folders alone: its system-wide files
// already do the work, and a per-user copy would shadow them. Failures are
// silent; the result only says whether everything is in place.
bool RegisterFileTypes(const std::string& executablePath);

// The Exec value that runs executablePath with one file (desktop entry
// quoting rules).
std::string DesktopExecLine(const std::string& executablePath);

} // namespace dorvane
