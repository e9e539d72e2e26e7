// dorvane-cli rename: the batch rename of the window. Without --apply it
// only shows the plan.

#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "rename/engine/NameBuilder.h"
#include "rename/engine/NameCheck.h"
#include "rename/engine/RenameExecution.h"
#include "rename/engine/RenamePreview.h"

#include <cstdio>

namespace dorvane::cli {

namespace {

// ParseOptions reads value with *value only for options declared Required here; --date, declared
// Optional, is checked before it is read.
const TCommandDef kRename = {
    "rename",
    "FILE|FOLDER...",
    "Rename many files by rules. Shows the new names; --apply renames.",
    "A folder stands for every file below it. Files are taken folder by folder; running\n"
    "numbers count in that order. The name part is the old name (default), --name TEXT,\n"
    "or the old name with --replace OLD --with NEW; the extension is kept. --text,\n"
    "--number and --date add to it; --date takes local days and times. An existing file is\n"
    "never replaced: the plan warns of every name that cannot be given.\n"
    "Output: one line per file, OLD PATH -> NEW NAME.\n",
    {
        {"apply", 'a', TArgument::None, nullptr, "rename the files (default: only show the plan)"},
        {"name", 'n', TArgument::Required, "TEXT", "new name for every file"},
        {"replace", 0, TArgument::Required, "OLD", "replace OLD in the name (with --with)"},
        {"with", 0, TArgument::Required, "NEW", "replacement text of --replace"},
        {"text", 't', TArgument::Required, "TEXT", "add TEXT to the name"},
        {"text-front", 0, TArgument::None, nullptr, "add the text in front (default: at the end)"},
        {"number", 0, TArgument::None, nullptr, "add running numbers"},
        {"number-front", 0, TArgument::None, nullptr, "numbers in front (default: at the end)"},
        {"separator", 0, TArgument::Required, "SEP", "between name and number (default \" - \")"},
        {"digits", 0, TArgument::Required, "N", "digits of the numbers, 2..10 (default: as needed)"},
        {"date", 0, TArgument::Optional, "WHICH", "add date and time: now (default), modified, created, accessed"},
        {"no-date-part", 0, TArgument::None, nullptr, "with --date: leave out the date"},
        {"no-time-part", 0, TArgument::None, nullptr, "with --date: leave out the time"},
    }};

// ParseChoice's index is cast straight to TRenameDateType, so this order has to match the
// enumerators; "modified" becomes 1.
const std::vector<std::string> kDateTypes = {"now", "modified", "created", "accessed"};

// Options are read in the order given. apply is only ever set to true and never cleared, so the
// caller has to start it as false.
TRenameOptions ParseOptions(const TParsedArguments& arguments, bool& apply)
{
    TRenameOptions options;
    bool haveReplace = false;
    bool haveWith = false;
    for (const auto& [name, value] : arguments.options) {
        if (name == "apply") {
            apply = true;
        } else if (name == "name") {
            options.NameSource = TRenameNameSource::nsNew;
            options.NewName = *value;
        } else if (name == "replace") {
            options.NameSource = TRenameNameSource::nsReplace;
            options.ReplaceOld = *value;
            haveReplace = true;
        } else if (name == "with") {
            options.ReplaceNew = *value;
            haveWith = true;
        } else if (name == "text") {
            options.AddText = true;
            options.Text = *value;
        } else if (name == "text-front") {
            options.TextInFront = true;
        } else if (name == "number") {
            options.AddNumbers = true;
        } else if (name == "number-front") {
            options.NumbersAtStart = true;
        } else if (name == "separator") {
            options.NumbersSeparator = *value;
        } else if (name == "digits") {
            // The bounds 2 and 10 handed to ParseCount are the range named in the help text.
            options.NumbersDigits = static_cast<int>(ParseCount(name, *value, 2, 10));
        } else if (name == "date") {
            options.AddDate = true;
            // A bare --date keeps the DateType that TRenameOptions starts with; --date=created
            // picks index 2.
            if (value)
                options.DateType = static_cast<TRenameDateType>(ParseChoice(name, *value, kDateTypes));
        } else if (name == "no-date-part") {
            options.DatePart = false;
        } else if (name == "no-time-part") {
            options.TimePart = false;
        }
    }
    // Checked after the loop, so --with may come before --replace; either option alone is refused.
    if (haveReplace != haveWith)
        throw EUsageError("--replace and --with go together");
    // Only the searched text must be non-empty; an empty --with is allowed, and it removes the
    // text that was found.
    if (haveReplace && options.ReplaceOld.empty())
        throw EUsageError("--replace: the text to replace is empty");
    if (options.NameSource == TRenameNameSource::nsNew && haveReplace)
        throw EUsageError("--name and --replace exclude each other");
    return options;
}

// The rows go through stdio's buffer; Rename flushes stdout after an applied run.
void PrintRow(const TRenameRow& row)
{
    std::printf("%s -> %s\n", row.OldPath().c_str(), row.NewName.c_str());
}

// The rows are collected, sorted and given new names. The result is then either printed as a plan
// or carried out by ExecuteRename. Options are parsed before any session exists, so a usage error
// stops the run before anything is collected.
int Rename(const TParsedArguments& arguments)
{
    bool apply = false;
    const TRenameOptions options = ParseOptions(arguments, apply);
    if (arguments.operands.empty())
        throw EUsageError("no files or folders given");

    TSession session(kRename.name, arguments.quiet);
    const RunControl run = session.Run();
    session.Bar().SetLabel("collecting files");
    // The operands are expanded through TreeEntries, so a folder yields every file below it.
    std::vector<TRenameRow> rows = CollectRenameRows(TreeEntries(arguments.operands, session), run);
    // The sort has to come before BuildNewNames: running numbers follow row order, which the help
    // describes as folder by folder.
    SortRowsByFolder(rows);
    BuildNewNames(rows, options, run);
    // In the plan, CheckNewNames fills Problem and Reason, and each row that cannot be renamed is
    // printed and then warned about. No file is touched.
    if (!apply) {
        // The plan says which names the run could not give, and why.
        CheckNewNames(rows);
        // The progress line is removed before stdout is written, so the plan does not end up on
        // the same screen line as the bar.
        session.Bar().Clear();
        for (const TRenameRow& row : rows) {
            PrintRow(row);
            if (row.Problem != TNameProblem::npNone)
                session.Warn(row.OldPath(), "would not be renamed: " + row.Reason);
        }
        return session.ExitStatus();
    }
    // The first hook shows row i as progress, i of rows.size(). The second hook reports row i by
    // its Mark: a renamed row is printed, and any other row counts as a failure with its Reason.
    ExecuteRename(
        rows, run, [&](std::size_t i) { session.StartItem(i, rows.size(), rows[i].OldPath()); },
        [&](std::size_t i) {
            // The bar is cleared before each printed row, because it is drawn again between rows.
            if (rows[i].Mark == TRowMark::rmSuccess) {
                session.Bar().Clear();
                PrintRow(rows[i]);
            } else {
                session.Fail(rows[i].OldPath(), rows[i].Reason);
            }
        });
    // The rows printed while renaming are flushed before the exit status is handed back.
    std::fflush(stdout);
    return session.ExitStatus();
}

} // namespace

// RunCommand receives kRename and Rename, which parses the arguments and carries out the command.
int RunRenameCommand(int argc, char** argv)
{
    return RunCommand(kRename, argc, argv, Rename);
}

} // namespace dorvane::cli
