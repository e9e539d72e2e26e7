// dorvane-cli attrib: the attribute and timestamp changer of the window.

#include "attributes/engine/AttributeChanger.h"
#include "attributes/engine/TimeField.h"
#include "cli/CliCommon.h"
#include "cli/Commands.h"

#include <optional>
#include <utility>

namespace dorvane::cli {

namespace {

// None of the options has a short letter and each one requires a value; ParseOptions picks them by
// these long names.
const TCommandDef kAttrib = {
    "attrib",
    "FILE|FOLDER...",
    "Set the file times and the read-only, hidden, archive and system attributes.",
    "A folder stands for every file below it. Times are local, YYYY-MM-DD[ HH:MM[:SS]], with the\n"
    "summer or winter offset of that day. A symbolic link is never followed: it gets its own\n"
    "modified and accessed times; its creation time and its attributes are refused.\n"
    "The times are set first, and only on files that can be written: a read-only file keeps\n"
    "its times, also when --read-only=clear comes in the same run (clear it in a run before).\n"
    "Each attribute option takes set or clear. Hidden, archive and system live in the extended attribute\n"
    "user.DOSATTRIB; a file system without extended attributes refuses them.\n",
    {
        {"created", 0, TArgument::Required, "DATETIME", "set the creation time"},
        {"modified", 0, TArgument::Required, "DATETIME", "set the last-change time"},
        {"accessed", 0, TArgument::Required, "DATETIME", "set the last-access time"},
        {"read-only", 0, TArgument::Required, "set|clear", "set or clear the read-only attribute"},
        {"hidden", 0, TArgument::Required, "set|clear", "set or clear the hidden attribute"},
        {"archive", 0, TArgument::Required, "set|clear", "set or clear the archive attribute"},
        {"system", 0, TArgument::Required, "set|clear", "set or clear the system attribute"},
    }};

// The order matters: ParseChoice yields an index into this list, and index 0 ("set") is the one
// read as acSet.
const std::vector<std::string> kChanges = {"set", "clear"};

TAttributeChange ParseChange(const std::string& name, const std::string& value)
{
    // Index 0 gives acSet and any other index gives acClear.
    return ParseChoice(name, value, kChanges) == 0 ? TAttributeChange::acSet : TAttributeChange::acClear;
}

TAttributeOptions ParseOptions(const TParsedArguments& arguments)
{
    TAttributeOptions options;
    // Options are taken in command-line order and each one overwrites its field, so when an option
    // is repeated the last value counts. Since every option of kAttrib requires a value, value is
    // dereferenced directly.
    for (const auto& [name, value] : arguments.options) {
        if (name == "created")
            options.Creation = ParseLocalDateTime(name, *value, false);
        else if (name == "modified")
            options.Change = ParseLocalDateTime(name, *value, false);
        else if (name == "accessed")
            options.Access = ParseLocalDateTime(name, *value, false);
        else if (name == "read-only")
            options.ReadOnly = ParseChange(name, *value);
        else if (name == "hidden")
            options.Hidden = ParseChange(name, *value);
        else if (name == "archive")
            options.Archive = ParseChange(name, *value);
        else if (name == "system")
            options.System = ParseChange(name, *value);
    }
    // A run with files but without any time or attribute option is refused as a usage error.
    if (!options.AnyTimeStamp() && !options.AnyAttribute())
        throw EUsageError("nothing to change: give a time or an attribute option");
    // A local time the clock skips (the hour of the change to summer time)
    // is refused before any file is touched.
    const std::pair<const char*, const std::optional<SystemTime>*> times[] = {
        {"created", &options.Creation}, {"modified", &options.Change}, {"accessed", &options.Access}};
    // The option name travels with each pointer so the message names the option, as in "--created:
    // " followed by the problem. Only times that were given are checked.
    for (const auto& [name, time] : times)
        if (*time)
            if (const std::string problem = LocalCalendarTimeProblem(**time); !problem.empty())
                throw EUsageError(std::string("--") + name + ": " + problem);
    return options;
}

int Attrib(const TParsedArguments& arguments)
{
    // Options are parsed before the operands are checked, so a call with neither reports "nothing
    // to change".
    const TAttributeOptions options = ParseOptions(arguments);
    if (arguments.operands.empty())
        throw EUsageError("no files or folders given");

    TSession session(kAttrib.name, arguments.quiet);
    const RunControl run = session.Run();
    session.Bar().SetLabel("collecting files");
    const std::vector<std::string> files = CollectAttributeFiles(TreeEntries(arguments.operands, session), run);
    // Before each file the progress line shows its position and name; after it, only a failed
    // result is reported and counted.
    ChangeAttributesOfFiles(
        files, options, run, [&](std::size_t i) { session.StartItem(i, files.size(), files[i]); },
        [&](std::size_t i, const TAttributeRowResult& result) {
            if (!result.Success)
                session.Fail(files[i], result.Reason);
        });
    // 130 on interrupt, 1 when any file failed, otherwise 0.
    return session.ExitStatus();
}

} // namespace

int RunAttribCommand(int argc, char** argv)
{
    return RunCommand(kAttrib, argc, argv, Attrib);
}

} // namespace dorvane::cli
