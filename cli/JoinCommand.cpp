// dorvane-cli join: rebuilds files from their .dvp parts.

#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "platform/engine/FileSystem.h"
#include "platform/engine/Text.h"
#include "split/engine/Joiner.h"

#include <vector>

namespace dorvane::cli {

namespace {

const TCommandDef kJoin = {
    "join",
    "PART.dvp...",
    "Join the parts of a split file into the original file.",
    "Name any one part of each file; the other parts are found beside it by their names\n"
    "and must be numbered 1 to n without gaps; every part but the last must have the same\n"
    "size, the last must not be empty or larger. The joined file goes to DIR (default: the\n"
    "current folder) under the original name; it replaces a file of that name only once it\n"
    "is complete, and never through a symbolic link.\n",
    {
        {"output", 'o', TArgument::Required, "DIR", "folder of the joined file (created when missing)"},
    }};

// Only the last --output counts. The output folder is prepared before the session exists, so it is
// settled before any part is examined.
int Join(const TParsedArguments& arguments)
{
    std::string output = ".";
    for (const auto& [name, value] : arguments.options)
        if (name == "output")
            output = *value;
    if (arguments.operands.empty())
        throw EUsageError("no parts given");
    const std::string outputFolder = PreparedOutputFolder("output", output);

    TSession session(kJoin.name, arguments.quiet);
    std::vector<std::string> parts;
    for (const std::string& operand : arguments.operands) {
        const std::string part = ExpandFileName(operand);
        // An operand is judged only by the extension of its expanded name, compared
        // case-insensitively, so "A.DVP" passes. A name shorter than 4 characters cannot hold
        // ".dvp". A rejected operand is failed through the session and skipped, and the other
        // parts still join.
        if (part.size() < 4 || AsciiLower(ExtensionOf(FileNameOf(part))) != ".dvp")
            session.Fail(operand, "not a part file (.dvp)");
        else
            parts.push_back(part);
    }
    // RowHooks is built from the same accepted list that JoinPartSets receives, so each row index
    // refers to the same entry in both.
    JoinPartSets(parts, outputFolder, session.Run(), session.RowHooks(parts));
    return session.ExitStatus();
}

} // namespace

int RunJoinCommand(int argc, char** argv)
{
    return RunCommand(kJoin, argc, argv, Join);
}

} // namespace dorvane::cli
