// dorvane-cli dupes: groups of identical files below the given folders, with
// the duplicate finder of the window.

#include "app/engine/Settings.h"
#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "cli/Json.h"
#include "duplicates/engine/DuplicateFinder.h"

#include <cerrno>
#include <cstdio>

namespace dorvane::cli {

namespace {

const TCommandDef kDupes = {
    "dupes",
    "[FOLDER]...",
    "Find files of identical content below the folders (default: the current folder).",
    "Only files of equal size are compared, then by digest and, when asked, by name, one\n"
    "file time and attributes. As in the window, only files of at least 1 MB are looked at\n"
    "unless --min-size says otherwise; --min-size=0 looks at every file, and then empty files\n"
    "count only when the settings do not ignore them (or with --include-empty).\n"
    "Output: the files of each group one per line, groups separated by an empty line, the\n"
    "newest group first; --json writes {\"groups\": [{\"digest\", \"size\", \"files\"}], ...}.\n",
    {
        {"digest", 'd', TArgument::Required, "METHOD", "crc32, md5 (default), sha1 or sha256"},
        {"same-name", 0, TArgument::None, nullptr, "file names must be equal too"},
        {"same-date", 0, TArgument::Optional, "WHICH", "a file time must be equal too: write (default), creation, access"},
        {"same-attributes", 0, TArgument::None, nullptr, "attributes must be equal too"},
        {"min-size", 0, TArgument::Required, "MB", "only files of at least MB megabytes; 0 for all (default 1)"},
        {"include-empty", 0, TArgument::None, nullptr, "with --min-size=0: group empty files too"},
        {"json", 'j', TArgument::None, nullptr, "write the groups as JSON"},
    }};

const std::vector<std::string> kDigests = {"crc32", "md5", "sha1", "sha256"};
const std::vector<std::string> kTimes = {"write", "creation", "access"};

TDuplicateOptions ParseOptions(const TParsedArguments& arguments, bool& json)
{
    TDuplicateOptions options;
    options.IgnoreZerofiles = ReadSettingsFile(SettingsFilePath()).IgnoreZerofiles;
    options.UseMinSize = true;
    options.MinSize = MinSizeForItem(0); // "1 MB", the window's first item
    for (const auto& [name, value] : arguments.options) {
        if (name == "digest") {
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
            const std::int64_t megabytes = ParseCount(name, *value, 0, 1 << 20);
            options.UseMinSize = megabytes > 0;
            options.MinSize = megabytes > 0 ? megabytes * 1048576 - 1 : 0;
        } else if (name == "include-empty") {
            options.IgnoreZerofiles = false;
        } else if (name == "json") {
            json = true;
        }
    }
    return options;
}

void PrintText(const TDuplicateResult& result)
{
    bool first = true;
    for (const TDuplicateGroup& group : result.Groups) {
        if (!first)
            std::fputc('\n', stdout);
        first = false;
        for (const std::string& file : group.Files) {
            std::fwrite(file.data(), 1, file.size(), stdout);
            std::fputc('\n', stdout);
        }
    }
}

void PrintJson(const TDuplicateResult& result)
{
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
    out += ", \"found\": " + std::to_string(result.Found) + ", \"candidates\": " +
           std::to_string(result.Candidates) + ", \"cancelled\": " + (result.Cancelled ? "true" : "false") + "}\n";
    std::fputs(out.c_str(), stdout);
}

int Dupes(const TParsedArguments& arguments)
{
    bool json = false;
    const TDuplicateOptions options = ParseOptions(arguments, json);
    TSession session(kDupes.name, arguments.quiet);
    std::vector<std::string> operands = arguments.operands;
    if (operands.empty())
        operands.emplace_back(".");
    const std::vector<std::string> entries = TreeEntries(operands, session, /*foldersOnly=*/true);

    TDuplicateEvents events;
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
    session.Bar().Clear();
    if (json)
        PrintJson(result);
    else
        PrintText(result);
    FlushStandardOutput(session);
    return session.ExitStatus();
}

} // namespace

int RunDupesCommand(int argc, char** argv)
{
    return RunCommand(kDupes, argc, argv, Dupes);
}

} // namespace dorvane::cli
