#pragma once
// What every subcommand shares: the run session (progress line, interrupt
// flag, failure count, exit status), failure reports on standard error, and
// the turning of command-line operands into the selections the engines take.

#include "cli/OptionParser.h"
#include "cli/ProgressBar.h"
#include "platform/engine/FileTime.h"
#include "platform/engine/RunControl.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane::cli {

inline constexpr const char* kProgramName = "dorvane-cli";

enum TExitStatus { kExitSuccess = 0, kExitSomeFailed = 1, kExitUsage = 2, kExitInterrupted = 130 };

class TSession final {
public:
    TSession(std::string command, bool quiet);

    const std::string& Command() const { return m_command; }
    TProgressBar& Bar() { return m_bar; }

    // Pump redraws nothing by itself; cancelled is the interrupt flag;
    // progress goes to the bar.
    RunControl Run();
    bool Cancelled() const;

    // "dorvane-cli <command>: <path>: <reason>" on standard error; counts.
    void Fail(const std::string& path, const std::string& reason);
    // The same line without counting a failure.
    void Warn(const std::string& path, const std::string& message);
    std::size_t Failures() const { return m_failures; }

    // 130 when interrupted, else 1 when anything failed, else 0. Clears the
    // progress line.
    int ExitStatus();

    // Label "i/n name" for the progress line of file index (0-based) of count.
    void StartItem(std::size_t index, std::size_t count, const std::string& path);

    // The row hooks of an engine's run over names: each row starts an item
    // of the progress line and a failed row is reported with its reason
    // (names must outlive the run).
    TRowHooks RowHooks(const std::vector<std::string>& names);

private:
    std::string m_command;
    TProgressBar m_bar;
    std::size_t m_failures = 0;
};

// Writes out standard output; a failed write (a full disk, a closed pipe)
// counts as a failure of the run instead of passing for success.
void FlushStandardOutput(TSession& session);

// Prints "dorvane-cli <command>: <message>" and the hint to --help on
// standard error; returns 2.
int ReportUsageError(const std::string& command, const std::string& message);

// The text of an errno value, or fallback when err is 0.
std::string SystemReason(int err, const std::string& fallback);

// A short reason why path cannot be worked on, read from the file system
// ("No such file or directory", "Permission denied", ...), or fallback when
// nothing is visibly wrong with it.
std::string ProbeReason(const std::string& path, const std::string& fallback);

// Operands as folder-tree selection entries: an existing folder becomes
// "folder/*" (everything below it), an existing file itself. Missing
// operands are reported as failures and left out, because a selection entry
// that names no file would stand for its whole parent folder.
std::vector<std::string> TreeEntries(const std::vector<std::string>& operands, TSession& session,
                                     bool foldersOnly = false);

// Operands as a selection list: files as given, folders read with everything
// below them (mask, as "Ordner einlesen" does) when folders are allowed.
// Missing operands and refused folders are reported as failures.
std::vector<std::string> ListEntries(const std::vector<std::string>& operands, std::string_view mask,
                                     bool foldersAllowed, const char* folderRefusal, TSession& session);

// A local date "YYYY-MM-DD" or date and time "YYYY-MM-DD[ T]HH:MM[:SS]".
SystemTime ParseLocalDateTime(const std::string& option, const std::string& text, bool dateOnly);

// An output folder from the command line, absolute and with a trailing '/',
// created with its parents when missing.
std::string PreparedOutputFolder(const std::string& option, const std::string& folder);

} // namespace dorvane::cli

#include <functional>

namespace dorvane::cli {

// Parses the arguments of command and runs body with them: --help prints the
// help (status 0), a usage error its message (status 2). EUsageError thrown
// by body counts as a usage error too.
int RunCommand(const TCommandDef& command, int argc, char** argv,
               const std::function<int(const TParsedArguments&)>& body);

} // namespace dorvane::cli
