#include "app/shell/CommandLine.h"

#include "platform/engine/FileSystem.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace dorvane {

namespace {

std::string LowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// The name of the entry of folder that component refers to, as stored: the
// exact name when there is one, else the one entry equal to it when letter
// case is ignored (what a case-insensitive file system would open). Two or
// more such entries leave the choice open: no name is guessed.
std::optional<std::string> StoredName(const std::string& folder, const std::string& component)
{
    if (component == "." || component == "..")
        return std::nullopt;
    const std::vector<DirEntry> entries = ListDirectory(folder, "*", ListWhat::Everything);
    for (const DirEntry& entry : entries)
        if (entry.name == component)
            return entry.name;
    if (component.find_first_of("*?") != std::string::npos)
        return std::nullopt; // no wildcard use here: only the exact name counts
    std::optional<std::string> found;
    for (const DirEntry& entry : entries) {
        if (entry.name.size() != component.size() || !MatchesMask(entry.name, component))
            continue;
        if (found)
            return std::nullopt;
        found = entry.name;
    }
    return found;
}

// The folder ".." of folder (ending in '/') leads to, as the file system
// resolves it: through a link, the parent of the link's target.
std::optional<std::string> RealParent(const std::string& folder)
{
    char resolved[PATH_MAX];
    if (::realpath((folder + "..").c_str(), resolved) == nullptr)
        return std::nullopt;
    return WithTrailingSeparator(resolved);
}

void OpenByExtension(const std::string& file, const TCommandLineActions& actions)
{
    const std::string longPath = ExpandLongPath(file);
    const std::string extension = LowerAscii(ExtensionOf(FileNameOf(longPath)));
    if (extension == ".dvc" && actions.openEncrypted)
        actions.openEncrypted(longPath);
    else if (extension == ".dvp" && actions.openPart)
        actions.openPart(longPath);
}

} // namespace

std::string ExpandLongPath(const std::string& path)
{
    // ".." is resolved on the disk, component by component, never as text:
    // after a link to a folder it leads where the file system leads.
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        char cwd[PATH_MAX];
        absolute = (::getcwd(cwd, sizeof cwd) != nullptr ? WithTrailingSeparator(cwd) : std::string("/")) + absolute;
    }
    std::string head = "/";
    std::string rest = absolute.substr(1);
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const bool last = slash == std::string::npos;
        const std::string component = last ? rest : rest.substr(0, slash);
        if (component.empty() || component == "." || component == "..") {
            if (component == "..") {
                const auto parent = RealParent(head);
                if (!parent) {
                    head += rest;
                    break;
                }
                head = *parent;
            }
            rest = last ? std::string() : rest.substr(slash + 1);
            continue;
        }
        const auto stored = StoredName(head, component);
        if (!stored) {
            head += rest;
            break;
        }
        head += *stored;
        if (!last)
            head += "/";
        rest = last ? std::string() : rest.substr(slash + 1);
    }
    return head;
}

void ProcessCommandLine(const std::vector<std::string>& arguments, const TCommandLineActions& actions)
{
    std::string accumulated;
    for (const std::string& argument : arguments) {
        accumulated = accumulated.empty() ? argument : accumulated + " " + argument;
        if (FileExists(accumulated)) {
            OpenByExtension(accumulated, actions);
            accumulated.clear();
        } else if (ExpandFileName(accumulated) != accumulated) {
            accumulated.clear();
        }
        if (actions.pump)
            actions.pump();
    }
}

} // namespace dorvane
