// dorvane-cli shred: overwrites files by one of the erase tool's methods,
// renames them and deletes them.

#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "shredder/engine/EraseFiles.h"
#include "shredder/engine/FileShredder.h"

namespace dorvane::cli {

namespace {

const TCommandDef kShred = {"shred",
                            "FILE...",
                            "Overwrite files, truncate them, rename them 62 times and delete them.",
                            "Methods, as in the window's erase tool: low (one pass of random data), normal (three\n"
                            "passes after US DoD 5220.22-M E; the default), high (seven passes after the German\n"
                            "VSITR standard). Read-only files are shredded too. Symbolic links are never followed,\n"
                            "and a file with a second hard link is not overwritten. Folders are taken only with\n"
                            "--recursive, and then stand for every file below them. Ctrl-C ends the overwrite in\n"
                            "progress with its pass; that file stays, partly overwritten, and is reported.\n",
                            {
                                {"method", 'm', TArgument::Required, "METHOD", "low, normal or high (default normal)"},
                                {"recursive", 'r', TArgument::None, nullptr, "shred every file below FOLDER operands"},
                            }};

const std::vector<std::string> kMethods = {"low", "normal", "high"};
// Runs parallel to kMethods through the index from ParseChoice: low gives slLowest, normal gives
// slLower, high gives slNormal.
constexpr TSecurityLevel kLevels[] = {slLowest, slLower, slNormal};

int Shred(const TParsedArguments& arguments)
{
    // The default slLower is the level that "normal" maps to in kLevels.
    TSecurityLevel level = slLower;
    bool recursive = false;
    for (const auto& [name, value] : arguments.options) {
        if (name == "method")
            level = kLevels[ParseChoice(name, *value, kMethods)];
        else if (name == "recursive")
            recursive = true;
    }
    // Checked before the session starts, so a call without operands is a usage error.
    if (arguments.operands.empty())
        throw EUsageError("no files given");

    TSession session(kShred.name, arguments.quiet);
    // The recursive flag and the mask "*.*" go to ListEntries. The text is the reason given for a
    // folder operand when --recursive is missing.
    const std::vector<std::string> files =
        ListEntries(arguments.operands, "*.*", recursive, "Is a directory (use --recursive)", session);
    TFileShredder shredder;
    // One shredder serves all the files. The hooks are built over the same list, so each file's
    // progress and outcome reach the session, and through it the exit status.
    EraseFiles(files, level, shredder, session.Run(), session.RowHooks(files));
    return session.ExitStatus();
}

} // namespace

// RunCommand receives kShred and Shred, which parses the arguments and carries out the command.
int RunShredCommand(int argc, char** argv)
{
    return RunCommand(kShred, argc, argv, Shred);
}

} // namespace dorvane::cli
