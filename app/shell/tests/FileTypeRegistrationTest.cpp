/*
 * Checks the per-user registration end to end in a temporary folder: LocationsIn builds a full
 * TDesktopLocations there, WriteFileTypeRegistration writes into it, and the tests read the files
 * back by substring. They cover a first write and an unchanged second one, writing through a
 * linked mimeapps.list, yielding to types and defaults of other programs, Exec quoting, acceptance
 * by update-mime-database where it is installed, the system-wide files, install detection from a
 * prefix and a dpkg file list, and RegisterFileTypes driven only by environment variables.
 */
#include "app/shell/FileTypeRegistration.h"

#include "platform/engine/FileSystem.h"
#include "platform/testing/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane {
namespace {

using testing::TempDir;

// All four folders are created up front, and the tests append relative paths such as
// "mime/packages/" directly to them, so the returned folder paths end in a slash.
TDesktopLocations LocationsIn(const TempDir& dir)
{
    TDesktopLocations where;
    where.dataHome = dir.mkdir("home/data");
    where.configHome = dir.mkdir("home/config");
    where.dataDirs = {dir.mkdir("system/data")};
    where.configDirs = {dir.mkdir("system/config")};
    return where;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(FileTypeRegistration, WritesPackageDesktopEntryAndDefaultsOnce)
{
    TempDir dir;
    const TDesktopLocations where = LocationsIn(dir);
    // The executable path contains a blank, so the Exec line has to quote it to keep it one
    // argument.
    const TRegistrationOutcome first = WriteFileTypeRegistration(where, "/opt/Dorvane 1/dorvane");
    EXPECT_TRUE(first.ok);
    EXPECT_TRUE(first.changed);
    // With no other package claiming the extensions, each maps to the program's own type, in the
    // order of DorvaneFileTypes: .dvc first.
    EXPECT_EQ(first.handledTypes,
              (std::vector<std::string>{"application/x-dorvane-encrypted", "application/x-dorvane-part"}));

    const std::string package = TempDir::read(where.dataHome + "mime/packages/dorvane.xml");
    EXPECT_TRUE(Contains(package, "<glob pattern=\"*.dvc\"/>"));
    EXPECT_TRUE(Contains(package, "<glob pattern=\"*.dvp\"/>"));
    EXPECT_TRUE(Contains(package, "<comment>Verschlüsseltes Dokument</comment>"));
    EXPECT_TRUE(Contains(package, "<comment>Aufgeteiltes Dokument</comment>"));
    EXPECT_TRUE(Contains(package, "<match type=\"string\" offset=\"0\" value=\"EHFS\"/>"));
    EXPECT_TRUE(Contains(package, "<match type=\"string\" offset=\"0\" value=\"DVSEALED\"/>"));

    const std::string entry = TempDir::read(where.dataHome + "applications/dorvane.desktop");
    // The surrounding newlines pin Exec and MimeType as whole lines, so a value that merely
    // contains the text elsewhere would not pass.
    EXPECT_TRUE(Contains(entry, "\nExec=\"/opt/Dorvane 1/dorvane\" %f\n"));
    EXPECT_TRUE(Contains(entry, "\nMimeType=application/x-dorvane-encrypted;application/x-dorvane-part;\n"));
    EXPECT_TRUE(Contains(entry, "Öffnen mit Dorvane"));
    EXPECT_TRUE(Contains(entry, "\nIcon=dorvane\n"));
    // The icons the entry and the package name, in the user's theme.
    for (const char* icon : {"apps/dorvane.svg", "mimetypes/application-x-dorvane-encrypted.svg",
                             "mimetypes/application-x-dorvane-part.svg"})
        EXPECT_TRUE(Contains(TempDir::read(where.dataHome + "icons/hicolor/scalable/" + icon), "<svg")) << icon;

    // With no earlier mimeapps.list, the file holds only the Default Applications section, one
    // line per type naming the desktop entry.
    EXPECT_EQ(TempDir::read(where.configHome + "mimeapps.list"), "[Default Applications]\n"
                                                                 "application/x-dorvane-encrypted=dorvane.desktop;\n"
                                                                 "application/x-dorvane-part=dorvane.desktop;\n");

    // A second run with the same path finds every file current, so changed stays false and no
    // cache refresh is due; configHome still holds only mimeapps.list, so no backup or temporary
    // file is left behind.
    const TRegistrationOutcome again = WriteFileTypeRegistration(where, "/opt/Dorvane 1/dorvane");
    EXPECT_TRUE(again.ok);
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(ListDirectory(where.configHome, "*", ListWhat::Everything).size(), 1u);

    // A moved program rewrites its entry.
    EXPECT_TRUE(WriteFileTypeRegistration(where, "/usr/bin/dorvane").changed);
}

// A dotfile manager keeps mimeapps.list elsewhere and links it in: the
// target gets our lines and keeps its mode, the link stays a link.
TEST(FileTypeRegistration, WritesThroughALinkedMimeappsList)
{
    TempDir dir;
    const TDesktopLocations where = LocationsIn(dir);
    const std::string target = dir.write("dotfiles/mimeapps.list", "[Default Applications]\n");
    // The mode is set before linking so the test can tell that the rewrite keeps 0600 rather than
    // giving the target a fresh default mode.
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    ASSERT_EQ(symlink(target.c_str(), (where.configHome + "mimeapps.list").c_str()), 0);

    EXPECT_TRUE(WriteFileTypeRegistration(where, "/usr/bin/dorvane").ok);
    struct stat st {};
    // lstat reads the link itself and stat the file it points to: the first proves the link was
    // not replaced by a regular file, the second that the target kept its mode.
    ASSERT_EQ(lstat((where.configHome + "mimeapps.list").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_TRUE(Contains(TempDir::read(target), "application/x-dorvane-part=dorvane.desktop;"));
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(FileTypeRegistration, LeavesAssociationsOfOtherProgramsAlone)
{
    TempDir dir;
    const TDesktopLocations where = LocationsIn(dir);
    // Another package already gives *.dvp a type, and the user chose another
    // program for our container type.
    dir.write("system/data/mime/globs2", "# comment\n50:application/x-other-parts:*.DVP\n50:text/plain:*.txt\n");
    // The user list has another section and another program as default for the container type; it
    // must come back byte for byte, so no part default is added either, because the part extension
    // now falls under the other package's type, whose defaults are left alone.
    const std::string userList = "[Added Associations]\ntext/plain=editor.desktop;\n\n"
                                 "[Default Applications]\napplication/x-dorvane-encrypted=other.desktop;\n";
    dir.write("home/config/mimeapps.list", userList);

    // The system globs2 line "*.DVP" claims ".dvp" regardless of letter case, so the part files
    // are handled as application/x-other-parts and the written package carries no *.dvp glob; the
    // comment and the text/plain line claim nothing of ours.
    const TRegistrationOutcome outcome = WriteFileTypeRegistration(where, "/usr/bin/dorvane");
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.handledTypes,
              (std::vector<std::string>{"application/x-dorvane-encrypted", "application/x-other-parts"}));
    const std::string package = TempDir::read(where.dataHome + "mime/packages/dorvane.xml");
    EXPECT_TRUE(Contains(package, "*.dvc"));
    EXPECT_FALSE(Contains(package, "*.dvp"));
    EXPECT_TRUE(Contains(TempDir::read(where.dataHome + "applications/dorvane.desktop"),
                         "MimeType=application/x-dorvane-encrypted;application/x-other-parts;"));
    EXPECT_EQ(TempDir::read(where.configHome + "mimeapps.list"), userList);
}

TEST(FileTypeRegistration, ExecLineQuoting)
{
    // An empty path falls back to the bare program name without quotes, the same form the
    // system-wide entry uses.
    EXPECT_EQ(DesktopExecLine(""), "dorvane %f");
    EXPECT_EQ(DesktopExecLine("/usr/bin/dorvane"), "\"/usr/bin/dorvane\" %f");
    EXPECT_EQ(DesktopExecLine("/a b/$x\"q\\100%"), "\"/a b/\\\\$x\\\\\"q\\\\\\\\100%%\" %f");
}

TEST(FileTypeRegistration, PackageIsAcceptedByTheMimeDatabase)
{
    TempDir dir;
    const TDesktopLocations where = LocationsIn(dir);
    ASSERT_TRUE(WriteFileTypeRegistration(where, "/usr/bin/dorvane").ok);
    // With wait set the tools finish before the call returns, so their generated files can be read
    // immediately.
    RefreshDesktopCaches(where, true);
    // globs2 only appears when update-mime-database ran, so its absence means the tool is missing
    // and the test is skipped instead of failed.
    if (!FileExists(where.dataHome + "mime/globs2"))
        GTEST_SKIP() << "update-mime-database is not installed";
    const std::string globs = TempDir::read(where.dataHome + "mime/globs2");
    EXPECT_TRUE(Contains(globs, ":application/x-dorvane-encrypted:*.dvc"));
    EXPECT_TRUE(Contains(globs, ":application/x-dorvane-part:*.dvp"));
    EXPECT_TRUE(Contains(TempDir::read(where.dataHome + "mime/magic"), "DVSEALED"));
    EXPECT_TRUE(Contains(TempDir::read(where.dataHome + "mime/magic"), "EHFS"));
    // File managers find the type icons by these names.
    const std::string icons = TempDir::read(where.dataHome + "mime/icons");
    EXPECT_TRUE(Contains(icons, "application/x-dorvane-encrypted:application-x-dorvane-encrypted"));
    EXPECT_TRUE(Contains(icons, "application/x-dorvane-part:application-x-dorvane-part"));
    EXPECT_TRUE(
        Contains(TempDir::read(where.dataHome + "mime/generic-icons"), "application/x-dorvane-part:package-x-generic"));
}

TEST(FileTypeRegistration, SystemFilesNameEveryTypeAndStartFromThePath)
{
    const std::string package = SystemMimePackage();
    EXPECT_TRUE(Contains(package, "<glob pattern=\"*.dvc\"/>"));
    EXPECT_TRUE(Contains(package, "<glob pattern=\"*.dvp\"/>"));
    EXPECT_TRUE(Contains(package, "<icon name=\"application-x-dorvane-encrypted\"/>"));
    EXPECT_TRUE(Contains(package, "<icon name=\"application-x-dorvane-part\"/>"));
    // Unlike the per-user entry, the system-wide entry starts "dorvane" from the search path,
    // matching DesktopExecLine with an empty path.
    const std::string entry = SystemDesktopEntry();
    EXPECT_TRUE(Contains(entry, "\nExec=dorvane %f\n"));
    EXPECT_TRUE(Contains(entry, "\nIcon=dorvane\n"));
    EXPECT_TRUE(Contains(entry, "\nMimeType=application/x-dorvane-encrypted;application/x-dorvane-part;\n"));
    EXPECT_EQ(MimeTypeIconName("application/x-dorvane-part"), "application-x-dorvane-part");
}

TEST(FileTypeRegistration, DetectsHowTheProgramWasInstalled)
{
    TempDir dir;
    // Only the usr prefix carries the desktop entry, so only usr/bin/dorvane counts as installed;
    // opt/bin has the executable but no entry beside it.
    dir.write("usr/share/applications/dorvane.desktop", "[Desktop Entry]\n");
    dir.write("usr/bin/dorvane", "");
    dir.write("build/app/main/dorvane", "");
    dir.write("opt/bin/dorvane", ""); // a prefix without our desktop entry
    const std::string usrBin = dir / "usr/bin/dorvane";
    // The list carries an architecture suffix, one of the two file names the lookup accepts, and
    // names the executable on a line of its own.
    dir.write("dpkg-ours/dorvane:amd64.list", "/.\n" + usrBin + "\n");
    // dpkg-other names the path only in another package's list and holds a list of ours naming a
    // different file, so neither may yield Package.
    dir.write("dpkg-other/dorvane-tools.list", usrBin + "\n"); // another package's list
    dir.write("dpkg-other/dorvane.list", usrBin + "-old\n");   // ours, without this file
    const std::string noDatabase = dir / "no-database";

    struct Case {
        std::string executable;
        std::string database;
        TInstallKind kind;
        std::string prefix;
        std::string package;
    };
    // Relative and empty executables have no absolute prefix to look under and come out BuildTree;
    // the prefix of an installed program ends in a slash.
    const Case cases[] = {
        {dir / "build/app/main/dorvane", noDatabase, TInstallKind::BuildTree, "", ""},
        {dir / "opt/bin/dorvane", noDatabase, TInstallKind::BuildTree, "", ""},
        {"bin/dorvane", noDatabase, TInstallKind::BuildTree, "", ""},
        {"", noDatabase, TInstallKind::BuildTree, "", ""},
        {usrBin, noDatabase, TInstallKind::Installed, dir / "usr/", ""},
        {usrBin, dir / "dpkg-other", TInstallKind::Installed, dir / "usr/", ""},
        {usrBin, dir / "dpkg-ours", TInstallKind::Package, dir / "usr/", "dorvane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable + " with " + c.database);
        const TInstallation found = DetectInstallation(c.executable, c.database);
        EXPECT_EQ(found.kind, c.kind);
        EXPECT_EQ(found.prefix, c.prefix);
        EXPECT_EQ(found.packageName, c.package);
    }
}

TEST(FileTypeRegistration, RegisterFileTypesUsesTheUsersFolders)
{
    TempDir dir;
    // getenv returns null for an unset variable, so those are saved as empty and unset again at
    // the end instead of being set to an empty string.
    const std::string saved[] = {std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "",
                                 std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "",
                                 std::getenv("PATH") ? std::getenv("PATH") : ""};
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("PATH", dir.mkdir("no-tools").c_str(), 1); // no cache refresh behind the test's back
    // A program run from its build tree registers for the user.
    const std::string built = dir / "build/app/main/dorvane";
    // Nothing under build/ holds a desktop entry, so the program counts as BuildTree and writes
    // into the user folders named by the variables.
    EXPECT_TRUE(RegisterFileTypes(built));
    EXPECT_TRUE(FileExists(dir / "data/mime/packages/dorvane.xml"));
    EXPECT_TRUE(FileExists(dir / "data/applications/dorvane.desktop"));
    EXPECT_TRUE(FileExists(dir / "config/mimeapps.list"));

    // A data folder that cannot be written fails silently.
    dir.write("blocked", "a file where a folder should be");
    ::setenv("XDG_DATA_HOME", (dir / "blocked").c_str(), 1);
    // A regular file sits where the data home should be, so nothing can be written below it and
    // the result is false without any exception or message.
    EXPECT_FALSE(RegisterFileTypes(built));

    // An installed program writes no per-user copies: the files of its
    // prefix already register the types.
    ::setenv("XDG_DATA_HOME", (dir / "data-installed").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "config-installed").c_str(), 1);
    // Writing the system entry into prefix/share makes prefix/bin/dorvane count as installed even
    // though that executable was never created.
    dir.write("prefix/share/applications/dorvane.desktop", SystemDesktopEntry());
    EXPECT_TRUE(RegisterFileTypes(dir / "prefix/bin/dorvane"));
    // Neither user folder is created at all, yet the call returned true, since the prefix's own
    // files already register the types.
    EXPECT_FALSE(FolderExists(dir / "data-installed"));
    EXPECT_FALSE(FolderExists(dir / "config-installed"));

    const char* names[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "PATH"};
    for (int i = 0; i < 3; ++i)
        saved[i].empty() ? ::unsetenv(names[i]) : ::setenv(names[i], saved[i].c_str(), 1);
}

} // namespace
} // namespace dorvane
