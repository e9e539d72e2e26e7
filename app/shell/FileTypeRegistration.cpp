/*
 * Makes the two file types known to a freedesktop desktop. RegisterFileTypes first asks
 * DetectInstallation whether the program runs from a build tree, and only then gathers the XDG
 * folders. It then lets WriteFileTypeRegistration write, under the user's data home, a
 * shared-mime-info package, a desktop entry and the theme icons, plus default-application lines in
 * the user's mimeapps.list; each file is rewritten only when its content differs. When the package
 * or the entry changed, RefreshDesktopCaches runs the desktop's database tools without waiting.
 * SystemMimePackage and SystemDesktopEntry build the same kind of files for every type, without
 * looking at the user's tables.
 */
#include "app/shell/FileTypeRegistration.h"

#include "platform/engine/FileSystem.h"
#include "platform/engine/SafeOutputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawn, so the spawned tools inherit this process's environment.
extern char** environ;

namespace dorvane {

const std::vector<TFileType>& DorvaneFileTypes()
{
    // Built once on first call; AllOwnTypes and WriteFileTypeRegistration hold pointers into this
    // vector, which stay valid for the whole process.
    static const std::vector<TFileType> types = {
        {".dvc", "application/x-dorvane-encrypted", "Verschlüsseltes Dokument", "EHFS", "DVSEALED"},
        {".dvp", "application/x-dorvane-part", "Aufgeteiltes Dokument", "", ""},
    };
    return types;
}

namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable and an empty one both give the empty string, and callers treat the two
    // alike.
    return value ? std::string(value) : std::string();
}

// An absolute folder from the variable, else home + fallback.
std::string BaseDirectory(const char* variable, const char* fallback)
{
    std::string value = Environment(variable);
    // A relative value is ignored, as the XDG base directory rules require. Example: XDG_DATA_HOME
    // unset and HOME "/home/u" give "/home/u/.local/share/".
    if (!value.empty() && value[0] == '/')
        return WithTrailingSeparator(value);
    const std::string home = Environment("HOME");
    // Without an absolute home there is no base folder, and the empty string is returned.
    if (home.empty() || home[0] != '/')
        return {};
    return WithTrailingSeparator(home) + fallback;
}

std::vector<std::string> DirectoryList(const char* variable, const char* fallback)
{
    std::string value = Environment(variable);
    // An unset or empty variable falls back to the default list. Items that are empty or relative
    // are dropped, so "/usr/share/::rel" keeps only "/usr/share/".
    if (value.empty())
        value = fallback;
    std::vector<std::string> dirs;
    std::stringstream stream(value);
    for (std::string item; std::getline(stream, item, ':');)
        if (!item.empty() && item[0] == '/')
            dirs.push_back(WithTrailingSeparator(item));
    return dirs;
}

std::string LowerAscii(std::string text)
{
    // Only A to Z are changed, so the bytes of UTF-8 letters pass through untouched.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

bool IsOwnType(const std::string& mimeType)
{
    const auto& types = DorvaneFileTypes();
    // Recognises the types this code itself registers, so an earlier registration is not mistaken
    // for another program's claim on the extension.
    return std::any_of(types.begin(), types.end(), [&](const TFileType& t) { return t.mimeType == mimeType; });
}

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // nullopt stands for a file that cannot be opened, which callers keep apart from an existing
    // empty file.
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct TWriteResult {
    // Both flags default to false, so a bare {} reports a failed write.
    bool ok = false;
    bool changed = false;
};

// Replaces path with content through the safe writer, so a reader never sees
// half a file; a file that already holds content is left alone. A symbolic
// link at path (a dotfile manager's mimeapps.list) is written through: its
// target gets the content and keeps its mode, the link stays.
TWriteResult WriteIfChanged(const std::string& path, const std::string& content)
{
    // A missing file gives nullopt, which never equals content, so a file that does not exist is
    // always written, even when content is empty.
    if (ReadWholeFile(path) == content)
        return {true, false};
    if (!CreateFolderWithParents(ParentFolder(path)))
        return {};
    TSafeOutputOptions options;
    options.link = TLinkAtDestination::WriteThrough;
    TSafeOutputFile output;
    // Any failing step returns before Commit, so path is not replaced.
    if (!output.Create(path, options) ||
        !output.Write(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()) || !output.Commit())
        return {};
    return {true, true};
}

std::string XmlEscaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        // Escapes character by character, so an '&' that is already part of an entity is escaped
        // once more rather than kept. The apostrophe is left as it is because every attribute
        // below is quoted with double quotes.
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string MimePackage(const std::vector<const TFileType*>& ownTypes)
{
    // An empty ownTypes still yields a valid mime-info document without types, which replaces any
    // package written earlier.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const TFileType* type : ownTypes) {
        xml += "  <mime-type type=\"" + XmlEscaped(type->mimeType) + "\">\n";
        xml += "    <comment>" + XmlEscaped(type->description) + "</comment>\n";
        xml += "    <comment xml:lang=\"de\">" + XmlEscaped(type->description) + "</comment>\n";
        // The magic block depends on the first magic string alone; a second string without a first
        // is never written.
        if (!type->magic.empty()) {
            xml += "    <magic priority=\"50\">\n";
            // Both strings become alternative matches at offset 0, and an empty one is skipped.
            for (const std::string& magic : {type->magic, type->otherMagic})
                if (!magic.empty())
                    xml += "      <match type=\"string\" offset=\"0\" value=\"" + XmlEscaped(magic) + "\"/>\n";
            xml += "    </magic>\n";
        }
        // For ".dvc" this gives the glob "*.dvc"; the icon name turns
        // "application/x-dorvane-encrypted" into "application-x-dorvane-encrypted".
        xml += "    <glob pattern=\"*" + XmlEscaped(type->extension) + "\"/>\n";
        // A theme without our icons falls back to the generic archive icon.
        xml += "    <icon name=\"" + XmlEscaped(MimeTypeIconName(type->mimeType)) + "\"/>\n";
        xml += "    <generic-icon name=\"package-x-generic\"/>\n";
        xml += "  </mime-type>\n";
    }
    xml += "</mime-info>\n";
    return xml;
}

std::string MimeTypeList(const std::vector<std::string>& mimeTypes)
{
    std::string list;
    for (const std::string& type : mimeTypes)
        list += type + ";";
    return list;
}

// The user's entry opens files with the program at the path it runs from.
std::string DesktopEntry(const std::string& executablePath, const std::vector<std::string>& mimeTypes)
{
    // mimeTypes are the handled types, which may include another program's type for one of our
    // extensions, so such files still offer this program.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=Dorvane\n"
           "Comment=" +
           std::string(kOpenVerbText) +
           "\n"
           "Icon=" +
           kApplicationIconName +
           "\n"
           "Exec=" +
           DesktopExecLine(executablePath) +
           "\n"
           "Terminal=false\n"
           "Categories=Utility;\n"
           "MimeType=" +
           MimeTypeList(mimeTypes) + "\n";
}

std::vector<const TFileType*> AllOwnTypes()
{
    std::vector<const TFileType*> all;
    for (const TFileType& type : DorvaneFileTypes())
        all.push_back(&type);
    return all;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    // Checks the size first, so a tail longer than the text gives false instead of an out-of-range
    // compare.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether a dpkg file list names path on a line of its own.
bool FileListNames(const std::string& listPath, const std::string& path)
{
    std::ifstream in(listPath);
    // Only whole-line equality counts, and an unreadable list gives false.
    for (std::string line; std::getline(in, line);)
        if (line == path)
            return true;
    return false;
}

// The lines of a key file's group; returns false when the file has no such group.
bool GroupHasKey(const std::string& text, const std::string& group, const std::string& key)
{
    // Returns true only when key is in group with a value holding something other than blanks and
    // ';'. Example: "application/x-a=;" counts as no choice.
    std::stringstream stream(text);
    bool inGroup = false;
    for (std::string line; std::getline(stream, line);) {
        // Lines ending in CRLF are matched like lines ending in LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            // Any header ends the group, and a later header of the same name enters it again.
            inGroup = line == "[" + group + "]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inGroup || equals == std::string::npos)
            continue;
        std::string name = line.substr(0, equals);
        // Blanks before '=' are trimmed from the name; the value is tested as it stands.
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        std::string value = line.substr(equals + 1);
        if (name == key && value.find_first_not_of(" ;") != std::string::npos)
            return true;
    }
    return false;
}

std::vector<std::string> MimeAppsLists(const TDesktopLocations& where)
{
    // The user's config list comes first, then the system config lists and the lists in the data
    // folders, in the order the mime apps rules give; HasDefaultApplication accepts a hit in any
    // of them.
    std::vector<std::string> lists = {where.configHome + "mimeapps.list"};
    for (const auto& dir : where.configDirs)
        lists.push_back(dir + "mimeapps.list");
    lists.push_back(where.dataHome + "applications/mimeapps.list");
    for (const auto& dir : where.dataDirs)
        lists.push_back(dir + "applications/mimeapps.list");
    return lists;
}

bool HasDefaultApplication(const TDesktopLocations& where, const std::string& mimeType)
{
    // Any program named as default counts, whichever it is, so a choice the user or the system has
    // made is left in place.
    for (const std::string& list : MimeAppsLists(where))
        if (const auto text = ReadWholeFile(list); text && GroupHasKey(*text, "Default Applications", mimeType))
            return true;
    return false;
}

// Adds "type=dorvane.desktop;" at the end of the user's [Default
// Applications], keeping everything else in the file as it was.
std::string WithDefaultApplication(std::string text, const std::string& mimeType)
{
    const std::string line = mimeType + "=" + kDesktopEntryName + ";\n";
    const std::string header = "[Default Applications]";
    // The final newline makes every find('\n') in the loop below succeed; without it, npos + 1
    // would wrap to 0 and pos would never advance.
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    bool inGroup = false;
    std::size_t insertAt = std::string::npos; // after the group's last non-blank line
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t next = text.find('\n', pos) + 1;
        std::string current = text.substr(pos, next - pos - 1);
        if (!current.empty() && current.back() == '\r')
            current.pop_back();
        if (!current.empty() && current[0] == '[') {
            if (inGroup)
                break;
            // Only the first group named exactly "[Default Applications]" is used; the loop stops
            // at the next header after it.
            inGroup = current == header;
        }
        // The header line itself sets insertAt, so an empty group gets the new line right after
        // its header. Example: "[Default Applications]\na=b;\n\n[X]\n" inserts after "a=b;\n",
        // before the blank line.
        if (inGroup && !current.empty())
            insertAt = next;
        pos = next;
    }
    if (insertAt != std::string::npos)
        return text.insert(insertAt, line);
    // Without the group, it is appended after one blank line; empty text gives just the header and
    // the line.
    return text + (text.empty() ? "" : "\n") + header + "\n" + line;
}

std::string FindInPath(const std::string& tool)
{
    std::stringstream stream(Environment("PATH"));
    for (std::string dir; std::getline(stream, dir, ':');) {
        // Empty PATH items are skipped rather than read as the current folder.
        if (dir.empty())
            continue;
        const std::string candidate = WithTrailingSeparator(dir) + tool;
        // The first executable match in PATH order is returned, and an empty string means the tool
        // was not found.
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Runs a tool with its output discarded and waits for it.
void RunQuietly(const std::string& tool, const std::string& argument)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return;
    // stdin, stdout and stderr are pointed at /dev/null, so the tools cannot block on input or
    // print into the program's output.
    for (const int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    std::string arg0 = tool;
    std::string arg1 = argument;
    // posix_spawn needs mutable char* arguments, hence the local copies. tool must be a full path,
    // because posix_spawn does not search PATH.
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        // waitpid is repeated after a signal interruption, so the call returns only once the child
        // has been reaped or waiting truly fails.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

} // namespace

TDesktopLocations DesktopLocationsFromEnvironment()
{
    TDesktopLocations where;
    where.dataHome = BaseDirectory("XDG_DATA_HOME", ".local/share/");
    where.configHome = BaseDirectory("XDG_CONFIG_HOME", ".config/");
    where.dataDirs = DirectoryList("XDG_DATA_DIRS", "/usr/local/share/:/usr/share/");
    where.configDirs = DirectoryList("XDG_CONFIG_DIRS", "/etc/xdg/");
    return where;
}

std::string ExistingMimeTypeFor(const TDesktopLocations& where, const std::string& extension)
{
    const std::string wanted = "*" + LowerAscii(extension);
    // The user's globs2 is read before the system tables, and the first matching line of another
    // type wins.
    std::vector<std::string> tables = {where.dataHome + "mime/globs2"};
    for (const auto& dir : where.dataDirs)
        tables.push_back(dir + "mime/globs2");
    for (const std::string& table : tables) {
        std::ifstream in(table);
        // Lines read "weight:type:glob[:flags]".
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#')
                continue;
            const auto first = line.find(':');
            const auto second = first == std::string::npos ? first : line.find(':', first + 1);
            if (second == std::string::npos)
                continue;
            const std::string type = line.substr(first + 1, second - first - 1);
            std::string glob = line.substr(second + 1);
            glob = glob.substr(0, glob.find(':'));
            // The glob is compared with letter case ignored, so "*.DVC" also counts as a claim on
            // ".dvc".
            if (LowerAscii(glob) == wanted && !IsOwnType(type))
                return type;
        }
    }
    return {};
}

std::string DesktopExecLine(const std::string& executablePath)
{
    // Without a path, the bare program name is found through PATH.
    if (executablePath.empty())
        return "dorvane %f";
    // Inside the double quotes '"', '`', '$' and '\' take a backslash; the
    // value as a whole is a string in which every backslash is doubled
    // again; '%' is written "%%".
    std::string quoted = "\"";
    for (const char c : executablePath) {
        // Example: "/opt/a$b/dorvane" becomes "\"/opt/a\\\\$b/dorvane\" %f" as C++ text, that is
        // two backslashes before '$' in the file.
        if (c == '"' || c == '`' || c == '$')
            quoted += "\\\\";
        if (c == '\\')
            quoted += "\\\\\\";
        quoted += c == '%' ? std::string("%%") : std::string(1, c);
        // The check comes after the character was appended, but returning discards what was built
        // so far.
        if (c == '\n' || c == '\r')
            return "dorvane %f"; // a key file line cannot hold it
    }
    return quoted + "\" %f";
}

TRegistrationOutcome WriteFileTypeRegistration(const TDesktopLocations& where, const std::string& executablePath)
{
    TRegistrationOutcome outcome;
    if (!where.Usable())
        return outcome;

    std::vector<const TFileType*> ownTypes;
    for (const TFileType& type : DorvaneFileTypes()) {
        // When another program already claims the extension, no type of our own is defined for it,
        // but the entry still lists that program's type.
        const std::string existing = ExistingMimeTypeFor(where, type.extension);
        if (existing.empty())
            ownTypes.push_back(&type);
        outcome.handledTypes.push_back(existing.empty() ? type.mimeType : existing);
    }

    const TWriteResult package =
        WriteIfChanged(where.dataHome + "mime/packages/" + kMimePackageName, MimePackage(ownTypes));
    const TWriteResult entry = WriteIfChanged(where.dataHome + "applications/" + kDesktopEntryName,
                                              DesktopEntry(executablePath, outcome.handledTypes));
    // ok needs every write to succeed. changed covers only the package and the entry, so the
    // caches are refreshed only for those two.
    outcome.ok = package.ok && entry.ok;
    outcome.changed = package.changed || entry.changed;
    // The names the entry and the package give, found in the user's theme.
    for (const TThemeIcon& icon : RegistrationIcons()) {
        const TWriteResult written =
            WriteIfChanged(where.dataHome + "icons/hicolor/scalable/" + icon.path, icon.content);
        outcome.ok = outcome.ok && written.ok;
    }

    // Only our own types become ours by default, and only where the user (or
    // the system) has not chosen a program for them.
    const std::string userList = where.configHome + "mimeapps.list";
    // Defaults are set only for types defined here. userList is read again for each type, so the
    // second type sees the line added for the first.
    for (const TFileType* type : ownTypes) {
        if (HasDefaultApplication(where, type->mimeType))
            continue;
        const TWriteResult list =
            WriteIfChanged(userList, WithDefaultApplication(ReadWholeFile(userList).value_or(""), type->mimeType));
        outcome.ok = outcome.ok && list.ok;
    }
    return outcome;
}

void RefreshDesktopCaches(const TDesktopLocations& where, bool wait)
{
    std::vector<std::pair<std::string, std::string>> jobs;
    if (const std::string tool = FindInPath("update-mime-database"); !tool.empty())
        jobs.emplace_back(tool, where.dataHome + "mime");
    if (const std::string tool = FindInPath("update-desktop-database"); !tool.empty())
        jobs.emplace_back(tool, where.dataHome + "applications");
    if (jobs.empty())
        return;
    // jobs is captured by copy, so the detached thread owns its data after this function has
    // returned.
    auto runAll = [jobs] {
        for (const auto& [tool, folder] : jobs)
            RunQuietly(tool, folder);
    };
    if (wait) {
        runAll();
        return;
    }
    try {
        // std::thread throws std::system_error when no thread can be started.
        std::thread(runAll).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the caches catch up at a later start.
    }
}

std::string MimeTypeIconName(const std::string& mimeType)
{
    std::string name = mimeType;
    // Example: "application/x-dorvane-part" becomes "application-x-dorvane-part".
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

std::string SystemMimePackage()
{
    // Unlike the per-user package, this one defines every type without checking for other
    // programs' claims.
    return MimePackage(AllOwnTypes());
}

std::string SystemDesktopEntry()
{
    std::vector<std::string> mimeTypes;
    for (const TFileType& type : DorvaneFileTypes())
        mimeTypes.push_back(type.mimeType);
    // Exec carries no path, so the command is found through PATH; TryExec names the same program.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=Dorvane\n"
           "GenericName=Dateiwerkzeuge\n"
           "Comment=Dateien suchen, umbenennen, verschlüsseln, sicher löschen, splitten und Duplikate finden\n"
           "Keywords=Dateien;Suchen;Umbenennen;Attribute;Verschlüsseln;Entschlüsseln;Löschen;Splitten;Duplikate;\n"
           "Icon=" +
           std::string(kApplicationIconName) +
           "\n"
           "Exec=" +
           DesktopExecLine("") +
           "\n"
           "TryExec=dorvane\n"
           "Terminal=false\n"
           "StartupNotify=true\n"
           "Categories=Utility;FileTools;\n"
           "MimeType=" +
           MimeTypeList(mimeTypes) + "\n";
}

TInstallation DetectInstallation(const std::string& executablePath, const std::string& packageDatabase)
{
    TInstallation found;
    const std::string folder = ParentFolder(executablePath);
    // Only an absolute path directly inside a folder named "bin" can be an installation.
    if (executablePath.empty() || executablePath[0] != '/' || !EndsWith(folder, "/bin/"))
        return found;
    // Removes "bin/" (4 characters): "/usr/bin/" gives the prefix "/usr/".
    const std::string prefix = folder.substr(0, folder.size() - 4);
    // Without the desktop entry under the prefix, the result is left as it was created.
    if (!FileExists(prefix + "share/applications/" + kDesktopEntryName))
        return found;
    found.kind = TInstallKind::Installed;
    found.prefix = prefix;
    // Only our own package's lists are read; the database holds thousands.
    const std::string database = WithTrailingSeparator(packageDatabase);
    for (const DirEntry& entry : ListDirectory(database, std::string(kPackageName) + "*.list", ListWhat::FilesOnly)) {
        // The name ends at the first ':' or '.', so a list such as "dorvane-extra.list" that the
        // mask also finds gives another name and is skipped.
        const std::string package = entry.name.substr(0, entry.name.find_first_of(":.")); // "dorvane:amd64.list"
        // Only a list that names this very executable path marks the installation as coming from
        // the package.
        if (package == kPackageName && FileListNames(database + entry.name, executablePath)) {
            found.kind = TInstallKind::Package;
            found.packageName = package;
            break;
        }
    }
    return found;
}

bool RegisterFileTypes(const std::string& executablePath)
{
    try {
        // Only a build tree registers per user; any other kind returns success without writing.
        if (DetectInstallation(executablePath).kind != TInstallKind::BuildTree)
            return true;
        const TDesktopLocations where = DesktopLocationsFromEnvironment();
        const TRegistrationOutcome outcome = WriteFileTypeRegistration(where, executablePath);
        if (outcome.changed)
            RefreshDesktopCaches(where, false);
        return outcome.ok;
    } catch (const std::exception&) {
        // Every exception becomes false, so a failed registration does not stop the start.
        return false; // registration never stands in the way of the start
    }
}

} // namespace dorvane
