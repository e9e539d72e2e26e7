// dorvane-cli shred: overwrites files by one of the erase tool's methods,
// renames them and deletes them.

#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "platform/engine/FileSystem.h"
#include "shredder/engine/FileShredder.h"

namespace dorvane::cli {

namespace {

const TCommandDef kShred = {
    "shred",
    "FILE...",
    "Overwrite files, truncate them, rename them 62 times and delete them.",
    "Methods, as in the window's erase tool: low (one pass of random data), normal (three\n"
    "passes after US DoD 5220.22-M E; the default), high (seven passes after the German\n"
    "VSITR standard). Read-only files are shredded too. Symbolic links are never followed.\n"
    "Folders are taken only with --recursive, and then stand for every file below them.\n"
    "Ctrl-C stops after the file being overwritten.\n",
    {
        {"method", 'm', TArgument::Required, "METHOD", "low, normal or high (default normal)"},
        {"recursive", 'r', TArgument::None, nullptr, "shred every file below FOLDER operands"},
    }};

const std::vector<std::string> kMethods = {"low", "normal", "high"};
constexpr TSecurityLevel kLevels[] = {slLowest, slLower, slNormal};

// The read-only attribute would stop the overwrite; links are left alone,
// as changing them would change their target.
void ClearReadOnly(const std::string& path)
{
    const auto info = GetFileInfo(path, /*noFollow=*/true);
    if (!info || info->isSymlink || info->isDirectory || !(info->attributes & kAttrReadOnly))
        return;
    (void)SetFileAttributes(path, info->attributes & ~kAttrReadOnly);
}

std::string FailureReason(const std::string& path)
{
    const auto info = GetFileInfo(path, /*noFollow=*/true);
    if (!info)
        return "No such file or directory";
    if (info->isSymlink)
        return "is a symbolic link (links are not followed)";
    if (info->isDirectory)
        return "Is a directory";
    return "could not be overwritten or deleted (" + ProbeReason(path, "the file stays under its name") + ")";
}

int Shred(const TParsedArguments& arguments)
{
    TSecurityLevel level = slLower;
    bool recursive = false;
    for (const auto& [name, value] : arguments.options) {
        if (name == "method")
            level = kLevels[ParseChoice(name, *value, kMethods)];
        else if (name == "recursive")
            recursive = true;
    }
    if (arguments.operands.empty())
        throw EUsageError("no files given");

    TSession session(kShred.name, arguments.quiet);
    const std::vector<std::string> files =
        ListEntries(arguments.operands, "*.*", recursive, "Is a directory (use --recursive)", session);
    TFileShredder shredder;
    shredder.SetSecurityLevel(level);
    shredder.SetOnProgress([&session](TFileShredder&, TPromille progress, TMaxLoop, TMaxLoop) {
        session.Bar().Update(progress, 1000);
    });
    for (std::size_t i = 0; i < files.size() && !session.Cancelled(); ++i) {
        session.StartItem(i, files.size(), files[i]);
        ClearReadOnly(files[i]);
        try {
            if (!shredder.DeleteFile(files[i], /*DetectClusterSize=*/true))
                session.Fail(files[i], FailureReason(files[i]));
        } catch (const std::exception& error) {
            session.Fail(files[i], error.what());
        }
    }
    return session.ExitStatus();
}

} // namespace

int RunShredCommand(int argc, char** argv)
{
    return RunCommand(kShred, argc, argv, Shred);
}

} // namespace dorvane::cli
