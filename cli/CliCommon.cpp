/*
 * Implements what the subcommands share: the run session, failure reports, the reading of operands
 * from the file system, the date parser and the wrapper that runs a command body. A command makes
 * one TSession for its run. Run() hands the engines a RunControl whose cancel check reads the
 * interrupt flag and whose progress drives the bar. Fail and Warn clear the bar and print to
 * standard error, and ExitStatus turns the interrupt flag and the failure count into the exit code
 * at the end. TreeEntries and ListEntries check each operand and report the ones that cannot be
 * used with a reason from ProbeReason.
 */
#include "cli/CliCommon.h"

#include "app/engine/FolderEnumerator.h"
#include "cli/Interrupt.h"
#include "platform/engine/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane::cli {

// The bar is enabled only when not quiet and standard error is a terminal, so a redirected or
// piped run gets no progress redraws.
TSession::TSession(std::string command, bool quiet)
    : m_command(std::move(command)), m_bar(!quiet && StandardErrorIsTerminal())
{
}

RunControl TSession::Run()
{
    RunControl run;
    // The flag is read on every call rather than once, so an interrupt during a long engine run is
    // seen at the engine's next check.
    run.cancelled = [] { return InterruptRequested(); };
    // The lambda holds this, so the RunControl must not be used after its session is gone.
    run.progress = [this](std::int64_t done, std::int64_t total) { m_bar.Update(done, total); };
    return run;
}

bool TSession::Cancelled() const
{
    return InterruptRequested();
}

void TSession::Fail(const std::string& path, const std::string& reason)
{
    ++m_failures;
    Warn(path, reason);
}

void TSession::Warn(const std::string& path, const std::string& message)
{
    m_bar.Clear();
    std::fprintf(stderr, "%s %s: %s: %s\n", kProgramName, m_command.c_str(), path.c_str(), message.c_str());
    std::fflush(stderr);
}

int TSession::ExitStatus()
{
    m_bar.Clear();
    if (InterruptRequested()) {
        std::fprintf(stderr, "%s %s: interrupted\n", kProgramName, m_command.c_str());
        return kExitInterrupted;
    }
    return m_failures > 0 ? kExitSomeFailed : kExitSuccess;
}

void TSession::StartItem(std::size_t index, std::size_t count, const std::string& path)
{
    if (!m_bar.Enabled())
        return;
    m_bar.SetLabel(std::to_string(index + 1) + "/" + std::to_string(count) + " " + FileNameOf(path));
    m_bar.Update(0, 0);
}

TRowHooks TSession::RowHooks(const std::vector<std::string>& names)
{
    TRowHooks hooks;
    // Both hooks hold this and names by reference.
    hooks.beforeRow = [this, &names](std::size_t index) { StartItem(index, names.size(), names[index]); };
    hooks.afterRow = [this, &names](std::size_t index, bool ok, const std::string& reason) {
        if (!ok)
            Fail(names[index], reason);
    };
    return hooks;
}

void FlushStandardOutput(TSession& session)
{
    // errno is reset so that a failure which sets no errno reports "write error" through
    // SystemReason's fallback instead of some stale error text.
    errno = 0;
    // ferror also catches an error from an earlier buffered write that this fflush alone would not
    // report.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
        session.Fail("standard output", SystemReason(errno, "write error"));
}

int ReportUsageError(const std::string& command, const std::string& message)
{
    std::fprintf(stderr, "%s %s: %s\nTry '%s %s --help'.\n", kProgramName, command.c_str(), message.c_str(),
                 kProgramName, command.c_str());
    return kExitUsage;
}

std::string SystemReason(int err, const std::string& fallback)
{
    return err != 0 ? std::string(std::strerror(err)) : fallback;
}

std::string ProbeReason(const std::string& path, const std::string& fallback)
{
    // lstat looks at a symbolic link itself. When stat then follows it successfully, st holds the
    // target, so the checks below judge what the link points to.
    struct stat st = {};
    if (lstat(path.c_str(), &st) != 0)
        return SystemReason(errno, fallback);
    if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0)
        return "dangling symbolic link";
    if (S_ISDIR(st.st_mode))
        return "Is a directory";
    if (!S_ISREG(st.st_mode))
        return "not a regular file";
    // The checks run in this order, so the reason given is the first one that fails; a readable
    // file in a writable folder yields fallback.
    if (access(path.c_str(), R_OK) != 0)
        return SystemReason(errno, fallback);
    if (access(ParentFolder(path).c_str(), W_OK) != 0)
        return "folder not writable: " + SystemReason(errno, fallback);
    return fallback;
}

std::vector<std::string> TreeEntries(const std::vector<std::string>& operands, TSession& session, bool foldersOnly)
{
    std::vector<std::string> entries;
    for (const std::string& operand : operands) {
        const std::string path = ExpandFileName(operand);
        if (FolderExists(path))
            entries.push_back(WithTrailingSeparator(path) + "*");
        else if (foldersOnly)
            session.Fail(operand, FileExists(path) ? "Not a directory" : ProbeReason(path, "not a folder"));
        else if (FileExists(path))
            entries.push_back(path);
        else
            session.Fail(operand, ProbeReason(path, "not a file or folder"));
    }
    return entries;
}

std::vector<std::string> ListEntries(const std::vector<std::string>& operands, std::string_view mask,
                                     bool foldersAllowed, const char* folderRefusal, TSession& session)
{
    std::vector<std::string> files;
    const RunControl run = session.Run();
    for (const std::string& operand : operands) {
        // The interrupt is checked between operands; the files collected before it are still
        // returned.
        if (session.Cancelled())
            break;
        const std::string path = ExpandFileName(operand);
        if (FolderExists(path)) {
            if (!foldersAllowed) {
                session.Fail(operand, folderRefusal);
                continue;
            }
            session.Bar().SetLabel("reading " + operand);
            // Every file found below the folder is appended through the callback, and run lets the
            // listing stop on an interrupt.
            CollectFolderFiles(WithTrailingSeparator(path), mask, true, run,
                               [&files](const std::string& file) { files.push_back(file); });
        } else if (FileExists(path)) {
            files.push_back(path);
        } else {
            session.Fail(operand, ProbeReason(path, "not a file or folder"));
        }
    }
    return files;
}

namespace {

// Reads exactly digits decimal characters starting at pos, so "0712" with 4 digits gives 712. pos
// advances only on success, but value may already hold part of the number when a non-digit stops
// it.
bool ReadNumber(const std::string& text, std::size_t& pos, std::size_t digits, int& value)
{
    // A text too short for the field fails here instead of being read past its end.
    if (pos + digits > text.size())
        return false;
    value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    pos += digits;
    return true;
}

bool Expect(const std::string& text, std::size_t& pos, std::string_view separators)
{
    // Any single character of separators is accepted; " T" lets the date and the time be joined by
    // either a space or T.
    if (pos >= text.size() || separators.find(text[pos]) == std::string_view::npos)
        return false;
    ++pos;
    return true;
}

} // namespace

SystemTime ParseLocalDateTime(const std::string& option, const std::string& text, bool dateOnly)
{
    SystemTime t;
    std::size_t pos = 0;
    // The chain stops at the first field that does not match, leaving ok false.
    bool ok = ReadNumber(text, pos, 4, t.year) && Expect(text, pos, "-") && ReadNumber(text, pos, 2, t.month) &&
              Expect(text, pos, "-") && ReadNumber(text, pos, 2, t.day);
    // The time part is read only when text continues after the day. With dateOnly, extra text is
    // left unread and fails the full-length check below.
    if (ok && pos < text.size() && !dateOnly) {
        ok = Expect(text, pos, " T") && ReadNumber(text, pos, 2, t.hour) && Expect(text, pos, ":") &&
             ReadNumber(text, pos, 2, t.minute);
        if (ok && pos < text.size())
            ok = Expect(text, pos, ":") && ReadNumber(text, pos, 2, t.second);
    }
    // The whole text must be used up and the date must convert to a file time. Hour, minute and
    // second are bounded here separately, so 24:00 or 12:60 fails.
    ok = ok && pos == text.size() && SystemTimeToFileTime(t).has_value() && t.hour < 24 && t.minute < 60 &&
         t.second < 60;
    // Every kind of mismatch gets the same message, with the accepted form and the text that was
    // given.
    if (!ok)
        throw EUsageError("--" + option + ": expected " +
                          (dateOnly ? std::string("YYYY-MM-DD") : std::string("YYYY-MM-DD[ HH:MM[:SS]]")) + ", got '" +
                          text + "'");
    return t;
}

std::string PreparedOutputFolder(const std::string& option, const std::string& folder)
{
    // The empty name is caught before expansion.
    if (folder.empty())
        throw EUsageError("--" + option + ": the folder name is empty");
    const std::string path = WithTrailingSeparator(ExpandFileName(folder));
    // A folder that cannot be made fails every file through its output.
    (void)CreateFolderWithParents(path);
    return path;
}

} // namespace dorvane::cli

namespace dorvane::cli {

int RunCommand(const TCommandDef& command, int argc, char** argv,
               const std::function<int(const TParsedArguments&)>& body)
{
    // A single argument equal to kManualSectionArgument prints the manual section before any
    // parsing, so the parser never sees it.
    if (argc == 2 && std::string(argv[1]) == kManualSectionArgument) {
        std::fputs(ManualSection(command).c_str(), stdout);
        return kExitSuccess;
    }
    // A usage error thrown by the parser or by body ends as status 2 through ReportUsageError;
    // other exceptions are not caught here.
    try {
        const TParsedArguments arguments = ParseArguments(command, argc, argv);
        if (arguments.help) {
            std::fputs(HelpText(command).c_str(), stdout);
            return kExitSuccess;
        }
        return body(arguments);
    } catch (const EUsageError& error) {
        return ReportUsageError(command.name, error.what());
    }
}

} // namespace dorvane::cli
