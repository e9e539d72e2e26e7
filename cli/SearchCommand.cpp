// dorvane-cli search: the file search of the window below the given folders.

#include "app/engine/Settings.h"
#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "cli/PathOutput.h"
#include "platform/engine/FileSystem.h"
#include "platform/engine/Trash.h"
#include "search/engine/ExportFileList.h"
#include "search/engine/SearchFolder.h"

#include <cstdio>

namespace dorvane::cli {

namespace {

// ParseCriteria dereferences value for every option declared Required here. --null, --delete,
// --permanent and --trash take no value.
const TCommandDef kSearch = {
    "search",
    "[FOLDER]...",
    "Find files below the folders (default: the current folder) and print their paths.",
    "MASK is matched as on Windows: not case-sensitive, '*' and '?'; \"report.*\" also\n"
    "finds \"report\". One --ext goes into the mask; several are matched against each name's\n"
    "extension. Sizes take the units K, M, G (powers of 1024). Dates are local calendar days\n"
    "YYYY-MM-DD compared with the chosen file time; --from/--to take YYYY-MM-DD[ HH:MM[:SS]]\n"
    "and compare local time at two-second steps, both ends included. --delete removes every\n"
    "file found once the search is over: into the desktop trash unless the settings say\n"
    "otherwise or --permanent is given; nothing is removed after an interrupt.\n",
    {
        {"name", 'n', TArgument::Required, "MASK", "name without extension (default *)"},
        {"ext", 'e', TArgument::Required, "EXT", "extension such as mp3 (repeatable)"},
        {"larger", 0, TArgument::Required, "SIZE", "larger than SIZE bytes"},
        {"smaller", 0, TArgument::Required, "SIZE", "smaller than SIZE bytes"},
        {"size", 0, TArgument::Required, "SIZE", "exactly SIZE bytes"},
        {"time", 't', TArgument::Required, "WHICH", "file time of the date tests: write (default), creation, access"},
        {"on", 0, TArgument::Required, "DATE", "file time on that day"},
        {"newer", 0, TArgument::Required, "DATE", "file time after that day"},
        {"older", 0, TArgument::Required, "DATE", "file time before that day"},
        {"from", 0, TArgument::Required, "DATETIME", "file time from this moment (with --to)"},
        {"to", 0, TArgument::Required, "DATETIME", "file time up to this moment (with --from)"},
        {"export", 0, TArgument::Required, "FILE", "also write the list to FILE (CR LF lines)"},
        {"null", '0', TArgument::None, nullptr, "end printed paths with NUL instead of newline"},
        {"delete", 0, TArgument::None, nullptr, "remove the files found (to the trash by default)"},
        {"permanent", 0, TArgument::None, nullptr, "with --delete: delete for good instead of moving to the trash"},
        {"trash", 0, TArgument::None, nullptr, "with --delete: move to the trash even when the settings say otherwise"},
    }};

// The index returned by ParseChoice is stored as criteria.DateType, so this order decides the
// number: write 0, creation 1, access 2.
const std::vector<std::string> kTimes = {"write", "creation", "access"};

// Repeating the same mode is allowed. --from and --to both set dmBetween and pass, and --on given
// twice passes too, with the later date kept.
void SetDateMode(SearchCriteria& criteria, int mode)
{
    if (criteria.DateMode != dmAny && criteria.DateMode != mode)
        throw EUsageError("only one of --on, --newer, --older, --from/--to can be given");
    criteria.DateMode = mode;
}

// Unlike the date modes, a second size option is refused even when it repeats the same one,
// because SizeMode is no longer smAny.
void SetSizeMode(SearchCriteria& criteria, int mode, const std::string& option, const std::string& text)
{
    if (criteria.SizeMode != smAny)
        throw EUsageError("only one of --larger, --smaller, --size can be given");
    criteria.SizeMode = mode;
    // The parsed byte count is stored as a double in criteria.Size.
    criteria.Size = static_cast<double>(ParseByteSize(option, text));
}

// The last argument false takes a full date and time, unlike the day-only parse of --on, --newer
// and --older. The fields are rebuilt as a LocalDateTime.
LocalDateTime ParseMoment(const std::string& option, const std::string& text)
{
    const SystemTime t = ParseLocalDateTime(option, text, false);
    return LocalDateTimeOf(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// What --delete asks for: nothing, or the found files to the trash or for good.
struct TSearchRemoval {
    bool Requested = false;
    // Search sets this from the settings before the options are parsed, so it is only a default.
    bool ToTrash = true;
};

// The options that are not criteria come back through the out-parameters. Between --permanent and
// --trash the later one wins, and when neither is given the ToTrash value set by the caller stays.
SearchCriteria ParseCriteria(const TParsedArguments& arguments, std::optional<std::string>& exportFile,
                             bool& nullTerminated, TSearchRemoval& removal)
{
    SearchCriteria criteria;
    std::string name;
    std::vector<std::string> extensions;
    bool haveFrom = false;
    bool haveTo = false;
    for (const auto& [option, value] : arguments.options) {
        if (option == "name") {
            name = *value;
        } else if (option == "ext") {
            // Rejected here because the extension loop below reads extension[0], which an empty
            // string does not have.
            if (value->empty())
                throw EUsageError("--ext: the extension is empty");
            extensions.push_back(*value);
        } else if (option == "larger") {
            SetSizeMode(criteria, smLarger, option, *value);
        } else if (option == "smaller") {
            SetSizeMode(criteria, smSmaller, option, *value);
        } else if (option == "size") {
            SetSizeMode(criteria, smExactly, option, *value);
        } else if (option == "time") {
            criteria.DateType = static_cast<int>(ParseChoice(option, *value, kTimes));
        } else if (option == "on" || option == "newer" || option == "older") {
            SetDateMode(criteria, option == "on" ? dmExactly : option == "newer" ? dmNewer : dmOlder);
            const SystemTime day = ParseLocalDateTime(option, *value, true);
            criteria.Date = CalendarDate{day.year, day.month, day.day};
        } else if (option == "from") {
            SetDateMode(criteria, dmBetween);
            criteria.From = ParseMoment(option, *value);
            haveFrom = true;
        } else if (option == "to") {
            SetDateMode(criteria, dmBetween);
            criteria.To = ParseMoment(option, *value);
            haveTo = true;
        } else if (option == "export") {
            exportFile = *value;
        } else if (option == "null") {
            nullTerminated = true;
        } else if (option == "delete") {
            removal.Requested = true;
        } else if (option == "permanent") {
            removal.ToTrash = false;
        } else if (option == "trash") {
            removal.ToTrash = true;
        }
    }
    // Checked after the loop, so --to may come before --from; either one alone is refused.
    if (haveFrom != haveTo)
        throw EUsageError("--from and --to go together");
    // The rule of the options page (ApplyNameAndExtensions), without its limit
    // of three own extensions: each becomes ".ext"; a single one goes into the
    // listing mask, several filter the listed names.
    for (std::string& extension : extensions)
        criteria.Extensions.push_back("." + (extension[0] == '.' ? extension.substr(1) : extension));
    // An empty or missing --name matches every name part.
    const std::string namePart = name.empty() ? std::string("*") : name;
    // With no --name and the single option --ext .mp3, the pattern is "*.mp3". With --ext mp3
    // --ext wav, it is "*.*" and Extensions holds ".mp3" and ".wav", which filter the names that
    // are listed.
    criteria.Pattern = criteria.Extensions.size() == 1 ? namePart + criteria.Extensions.front() : namePart + ".*";
    return criteria;
}

// Settings, options and operands produce the criteria and the folders. The search then streams
// every match to stdout as it is found. After the search, the kept paths go to the export file and
// to removal.
int Search(const TParsedArguments& arguments)
{
    std::optional<std::string> exportFile;
    bool nullTerminated = false;
    TSearchRemoval removal;
    // Read before ParseCriteria, so that a --permanent or --trash option can override the setting.
    removal.ToTrash = ReadSettingsFile(SettingsFilePath()).DeleteToTrash;
    const SearchCriteria criteria = ParseCriteria(arguments, exportFile, nullTerminated, removal);
    TSession session(kSearch.name, arguments.quiet);
    std::vector<std::string> operands = arguments.operands;
    // Without operands the search starts in the current folder, as the help text says.
    if (operands.empty())
        operands.emplace_back(".");
    const std::vector<std::string> entries = TreeEntries(operands, session, /*foldersOnly=*/true);

    // The paths are kept only for the export and --delete; the count is
    // enough otherwise.
    std::vector<std::string> found;
    std::size_t foundCount = 0;
    // With --null, each path ends in a NUL byte, so a name that contains a newline is still a
    // single entry.
    TPathOutput output(nullTerminated ? '\0' : '\n');
    TProgressBar& bar = session.Bar();
    SearchSink sink;
    std::string currentFolder;
    // The label is built only when the line is drawn: a search lists
    // thousands of names a second and most of them are never shown.
    const auto showProgress = [&] {
        // Due is asked first, so the label string is built only for an update that will be drawn.
        if (!bar.Due())
            return;
        bar.SetLabel(std::to_string(foundCount) + " found, searching " + currentFolder);
        // Update(0, 0) draws neither a bar nor a count: the total is 0 and so is done, so the line
        // shows only the label.
        bar.Update(0, 0);
    };
    // With the bar off, no folder hook is installed and currentFolder stays empty.
    if (bar.Enabled())
        sink.folderEntered = [&](const std::string& folder) {
            currentFolder = folder;
            showProgress();
        };
    sink.fileFound = [&](const std::string& path) {
        // Into a file or a pipe the line on standard error may stay.
        if (output.Live())
            bar.Clear();
        // On a terminal, Print writes the path at once; otherwise the path is buffered until 64
        // KiB are gathered or the final Flush.
        output.Print(path);
        ++foundCount;
        // Paths are kept only when the export or the removal will read them later.
        if (exportFile || removal.Requested)
            found.push_back(path);
        showProgress();
    };
    // The session's run control lets an interrupt end the walk early; the paths printed up to then
    // remain printed.
    SearchTreeSelection(entries, criteria, sink, session.Run());
    // A write failure during the search is kept in TPathOutput and reported here once as a failure
    // of standard output.
    if (!output.Flush())
        session.Fail("standard output", SystemReason(output.Error(), "write error"));
    // The export has no cancel check, so after an interrupt it still lists the paths found up to
    // that point.
    if (exportFile) {
        try {
            ExportFileList(ExpandFileName(*exportFile), found);
        } catch (const std::exception& error) {
            session.Fail(*exportFile, error.what());
        }
    }
    // After an interrupt nothing is removed, whatever part of the tree was searched.
    if (removal.Requested && !session.Cancelled()) {
        for (const std::string& path : found) {
            // Each file is removed on its own. A success is reported through Warn and a failure
            // through Fail, and the loop goes on with the next file in both cases.
            const TRemoveResult removed = RemoveChosenFile(path, removal.ToTrash);
            if (removed.Ok)
                session.Warn(path, removal.ToTrash ? "moved to the trash" : "deleted");
            else
                session.Fail(path, removed.Reason);
        }
    }
    return session.ExitStatus();
}

} // namespace

// RunCommand receives kSearch and Search, which parses the arguments and carries out the command.
int RunSearchCommand(int argc, char** argv)
{
    return RunCommand(kSearch, argc, argv, Search);
}

} // namespace dorvane::cli
