// dorvane-cli join: rebuilds files from their .dvp parts.

#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "platform/engine/FileSystem.h"
#include "platform/engine/Text.h"
#include "split/engine/Joiner.h"
#include "split/engine/PartNames.h"

#include <set>

namespace dorvane::cli {

namespace {

const TCommandDef kJoin = {
    "join",
    "PART.dvp...",
    "Join the parts of a split file into the original file.",
    "Name any one part of each file; the other parts are found beside it by their names\n"
    "and must be numbered 1 to n without gaps. The joined file goes to DIR (default: the\n"
    "current folder) under the original name, replacing a file of that name.\n",
    {
        {"output", 'o', TArgument::Required, "DIR", "folder of the joined file (created when missing)"},
    }};

// Why a part set cannot be joined, or empty when it looks complete.
std::string PartSetProblem(const std::string& part)
{
    std::vector<std::string> parts;
    FindSiblingParts(part, parts, RunControl{});
    switch (SelectPartSet(SourceNameOfPart(part), parts)) {
    case TPartSetProblem::TooFewParts:
        return "fewer than two parts found";
    case TPartSetProblem::NumberingBroken:
        return "the part numbers have a gap, a repeat or mixed widths";
    default:
        return {};
    }
}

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
    std::set<std::string> joined; // one join per part set, however many of its parts are named
    const RunControl run = session.Run();
    for (std::size_t i = 0; i < arguments.operands.size() && !session.Cancelled(); ++i) {
        const std::string& operand = arguments.operands[i];
        const std::string part = ExpandFileName(operand);
        if (!FileExists(part)) {
            session.Fail(operand, ProbeReason(part, "not a file"));
            continue;
        }
        if (part.size() < 4 || AsciiLower(ExtensionOf(FileNameOf(part))) != ".dvp") {
            session.Fail(operand, "not a part file (.dvp)");
            continue;
        }
        if (!joined.insert(ParentFolder(part) + SourceNameOfPart(part)).second)
            continue;
        session.StartItem(i, arguments.operands.size(), part);
        if (JoinParts(part, outputFolder, run) || session.Cancelled())
            continue;
        const std::string problem = PartSetProblem(part);
        if (!problem.empty())
            session.Fail(operand, problem);
        else if (!FolderExists(outputFolder))
            session.Fail(operand, "cannot create the output folder " + outputFolder);
        else
            session.Fail(operand, "a part could not be read or the joined file could not be written completely");
    }
    return session.ExitStatus();
}

} // namespace

int RunJoinCommand(int argc, char** argv)
{
    return RunCommand(kJoin, argc, argv, Join);
}

} // namespace dorvane::cli
