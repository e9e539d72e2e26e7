// dorvane-cli dupes: groups of identical files below the given folders, with
// the duplicate finder of the window.

#include "app/engine/Settings.h"
#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "cli/Json.h"
#include "duplicates/engine/DuplicateFinder.h"
#include "platform/engine/FileSystem.h"
#include "platform/engine/Trash.h"

#include <cerrno>
#include <cstdio>
#include <optional>

namespace dorvane::cli {

namespace {

// same-date and delete take an optional value; without one, the first entry of their choice list
// is used.
const TCommandDef kDupes = {
    "dupes",
    "[FOLDER]...",
    "Find files of identical content below the folders (default: the current folder).",
    "Only files of equal size are compared, then by digest and, when asked, by name, one\n"
    "file time and attributes. As in the window, only files of at least 1 MB are looked at\n"
    "unless --min-size says otherwise; --min-size=0 looks at every file, and then empty files\n"
    "count only when the settings do not ignore them (or with --include-empty).\n"
    "Output: the files of each group one per line, groups separated by an empty line, the\n"
    "newest group first; --json writes {\"groups\": [{\"digest\", \"size\", \"files\"}], ...}.\n"
    "Files are grouped only when their bytes are equal. --delete removes every file of each\n"
    "group but one (the first listed, the newest or the oldest): into the desktop trash unless\n"
    "the settings say otherwise or --permanent is given. A file that cannot be trashed is kept\n"
    "and reported; nothing is removed after an interrupt or when the kept file is gone.\n",
    {
        {"digest", 'd', TArgument::Required, "METHOD", "crc32, md5 (default), sha1 or sha256"},
        {"same-name", 0, TArgument::None, nullptr, "file names must be equal too"},
        {"same-date", 0, TArgument::Optional, "WHICH",
         "a file time must be equal too: write (default), creation, access"},
        {"same-attributes", 0, TArgument::None, nullptr, "attributes must be equal too"},
        {"min-size", 0, TArgument::Required, "MB", "only files of at least MB megabytes; 0 for all (default 1)"},
        {"include-empty", 0, TArgument::None, nullptr, "with --min-size=0: group empty files too"},
        {"json", 'j', TArgument::None, nullptr, "write the groups as JSON"},
        {"delete", 0, TArgument::Optional, "KEEP",
         "remove all but one file per group; keep first (default), newest or oldest"},
        {"permanent", 0, TArgument::None, nullptr, "with --delete: delete for good instead of moving to the trash"},
        {"trash", 0, TArgument::None, nullptr, "with --delete: move to the trash even when the settings say otherwise"},
    }};

// The order of each list matters: the index from ParseChoice maps into kDigestMethodCodes,
// TDuplicateDate and TKeep. For kKeep it must stay first, newest, oldest to match TKeep.
const std::vector<std::string> kDigests = {"crc32", "md5", "sha1", "sha256"};
const std::vector<std::string> kTimes = {"write", "creation", "access"};
const std::vector<std::string> kKeep = {"first", "newest", "oldest"};

enum class TKeep { First, Newest, Oldest };

// What --delete asked for; ToTrash starts from the settings and can be overridden by --permanent
// or --trash.
struct TRemoval {
    bool Requested = false;
    TKeep Keep = TKeep::First;
    bool ToTrash = true;
};

TDuplicateOptions ParseOptions(const TParsedArguments& arguments, bool& json, TRemoval& removal)
{
    TDuplicateOptions options;
    // Settings are read first, so the command-line options below override them.
    const TSettings settings = ReadSettingsFile(SettingsFilePath());
    options.IgnoreZerofiles = settings.IgnoreZerofiles;
    removal.ToTrash = settings.DeleteToTrash;
    options.UseMinSize = true;
    options.MinSize = MinSizeForItem(0); // "1 MB", the window's first item
    for (const auto& [name, value] : arguments.options) {
        if (name == "digest") {
            // The index from kDigests selects the code, so both lists must stay in the same order.
            options.DigestMethod = kDigestMethodCodes[ParseChoice(name, *value, kDigests)];
        } else if (name == "same-name") {
            options.SameFileName = true;
        } else if (name == "same-date") {
            options.SameFileDate = true;
            if (value)
                options.FileDate = static_cast<TDuplicateDate>(ParseChoice(name, *value, kTimes));
        } else if (name == "same-attributes") {
            options.SameAttributes = true;
        } else if (name == "min-size") {
            // 0 to 1048576 megabytes is accepted.
            const std::int64_t megabytes = ParseCount(name, *value, 0, 1 << 20);
            options.UseMinSize = megabytes > 0;
            // A limit of MB megabytes becomes one byte less than MB times 1048576; for example 2
            // gives 2097151. 0 switches the limit off.
            options.MinSize = megabytes > 0 ? megabytes * 1048576 - 1 : 0;
        } else if (name == "include-empty") {
            options.IgnoreZerofiles = false;
        } else if (name == "json") {
            json = true;
        } else if (name == "delete") {
            removal.Requested = true;
            if (value)
                removal.Keep = static_cast<TKeep>(ParseChoice(name, *value, kKeep));
        } else if (name == "permanent") {
            // --permanent and --trash overwrite the same flag, so the later one on the line wins.
            removal.ToTrash = false;
        } else if (name == "trash") {
            removal.ToTrash = true;
        }
    }
    return options;
}

void PrintText(const TDuplicateResult& result)
{
    // Groups are separated by one empty line, with none before the first or after the last.
    bool first = true;
    for (const TDuplicateGroup& group : result.Groups) {
        if (!first)
            std::fputc('\n', stdout);
        first = false;
        for (const std::string& file : group.Files) {
            // fwrite with the string's size writes each name byte for byte, as stored.
            std::fwrite(file.data(), 1, file.size(), stdout);
            std::fputc('\n', stdout);
        }
    }
}

void PrintJson(const TDuplicateResult& result)
{
    // The whole document is built in memory and written with one fputs. With no groups it reads
    // {"groups": [], "found": 0, "candidates": 0, "cancelled": false} for a result whose counts
    // are zero.
    std::string out = "{\"groups\": [";
    for (std::size_t g = 0; g < result.Groups.size(); ++g) {
        const TDuplicateGroup& group = result.Groups[g];
        out += g == 0 ? "\n" : ",\n";
        out += "  {\"digest\": " + JsonString(group.Digest) + ", \"size\": " + JsonString(group.SizeText) +
               ", \"files\": [";
        for (std::size_t f = 0; f < group.Files.size(); ++f)
            out += (f == 0 ? "" : ", ") + JsonString(group.Files[f]);
        out += "]}";
    }
    out += result.Groups.empty() ? "]" : "\n]";
    out += ", \"found\": " + std::to_string(result.Found) + ", \"candidates\": " + std::to_string(result.Candidates) +
           ", \"cancelled\": " + (result.Cancelled ? "true" : "false") + "}\n";
    std::fputs(out.c_str(), stdout);
}

// The file of a group that stays: its index, or none when no file can be
// told to be there still.
std::optional<std::size_t> KeptFile(const TDuplicateGroup& group, TKeep keep)
{
    std::optional<std::size_t> kept;
    FileTime keptTime = 0;
    for (std::size_t f = 0; f < group.Files.size(); ++f) {
        // noFollow: a symbolic link is inspected as itself, so a link or a directory is never
        // chosen as the file to keep.
        const std::optional<FileInfo> info = GetFileInfo(group.Files[f], /*noFollow=*/true);
        if (!info || info->isDirectory || info->isSymlink)
            continue;
        const FileTime time = info->times.lastWrite;
        // The first valid file becomes the candidate. Newest and Oldest replace it only on a
        // strictly later or earlier time, so with equal times the earlier-listed file stays.
        if (!kept || (keep == TKeep::Newest && time > keptTime) || (keep == TKeep::Oldest && time < keptTime)) {
            kept = f;
            keptTime = time;
        }
        // For First the scan ends at the first valid file, whatever its index.
        if (keep == TKeep::First)
            break;
    }
    // An empty optional also compares unequal to 0, so a group with no valid file gives nullopt
    // here as well.
    if (keep == TKeep::First && kept != std::size_t{0})
        return std::nullopt; // the first file is gone: nothing is removed
    return kept;
}

void RemoveDuplicates(const TDuplicateResult& result, const TRemoval& removal, TSession& session)
{
    for (const TDuplicateGroup& group : result.Groups) {
        const std::optional<std::size_t> kept = KeptFile(group, removal.Keep);
        // A group without a file to keep is left whole and counted as one failure, reported under
        // its first listed file.
        if (!kept) {
            session.Fail(group.Files.front(), "the file to keep is gone; its group is left as it is");
            continue;
        }
        for (std::size_t f = 0; f < group.Files.size(); ++f) {
            if (f == *kept)
                continue;
            // Every file but the kept one is removed. A removal is told as a warning that does not
            // count; a refusal counts as a failure.
            const TRemoveResult removed = RemoveChosenFile(group.Files[f], removal.ToTrash);
            if (removed.Ok)
                session.Warn(group.Files[f], removal.ToTrash ? "moved to the trash" : "deleted");
            else
                session.Fail(group.Files[f], removed.Reason);
        }
    }
}

int Dupes(const TParsedArguments& arguments)
{
    bool json = false;
    TRemoval removal;
    const TDuplicateOptions options = ParseOptions(arguments, json, removal);
    TSession session(kDupes.name, arguments.quiet);
    // A copy, so "." can be added when no folder is given.
    std::vector<std::string> operands = arguments.operands;
    if (operands.empty())
        operands.emplace_back(".");
    // With foldersOnly, a file given as an operand is refused as "Not a directory".
    const std::vector<std::string> entries = TreeEntries(operands, session, /*foldersOnly=*/true);

    TDuplicateEvents events;
    // The scanning and comparing events only relabel the progress line.
    events.Scanning = [&session](const std::string& folder) {
        session.Bar().SetLabel("collecting " + folder);
        session.Bar().Update(0, 0);
    };
    events.Identifying = [&session](std::size_t candidates) {
        session.Bar().SetLabel("comparing " + std::to_string(candidates) + " files");
    };
    // The finder leaves out a file it cannot read; the command line says so.
    events.Unreadable = [&session](const std::string& path, const std::string& reason) { session.Fail(path, reason); };
    TDuplicateFinder finder(options, session.Run(), events);
    const TDuplicateResult result = finder.FindDuplicates(entries);
    // The bar is cleared before anything goes to standard output.
    session.Bar().Clear();
    if (json)
        PrintJson(result);
    else
        PrintText(result);
    // Standard output is flushed before any removal, so a failed write is counted even when files
    // are deleted afterwards.
    FlushStandardOutput(session);
    // Nothing is removed when the finder was cancelled, because its groups may be incomplete.
    if (removal.Requested && !result.Cancelled)
        RemoveDuplicates(result, removal, session);
    return session.ExitStatus();
}

} // namespace

int RunDupesCommand(int argc, char** argv)
{
    // RunCommand deals with --help, the manual section and usage errors before Dupes runs.
    return RunCommand(kDupes, argc, argv, Dupes);
}

} // namespace dorvane::cli
