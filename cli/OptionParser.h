#pragma once
// GNU-style option parsing for the subcommands (getopt_long underneath), the
// help text each subcommand prints, and the value parsers they share.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace dorvane::cli {

// A bad command line: the message goes to standard error and the program
// ends with status 2.
class EUsageError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TArgument { None, Required, Optional };

struct TOptionDef {
    const char* name; // long name without "--"
    char shortName;   // 0 for none
    TArgument argument;
    const char* valueName; // shown in the help, e.g. "DIR"
    const char* help;
};

struct TCommandDef {
    const char* name;                // "encrypt"
    const char* operands;            // "[FILE|FOLDER]..."
    const char* summary;             // one line
    const char* details;             // paragraphs after the option list, may be empty
    std::vector<TOptionDef> options; // --help and --quiet are added by the parser
};

struct TParsedArguments {
    std::vector<std::pair<std::string, std::optional<std::string>>> options; // in command-line order
    std::vector<std::string> operands;
    bool help = false;
    bool quiet = false;
};

// Parses argv[1..] of a subcommand (argv[0] is its name). Throws EUsageError
// for an unknown option or a missing value.
TParsedArguments ParseArguments(const TCommandDef& command, int argc, char** argv);

std::string HelpText(const TCommandDef& command);

// The same description as a section of the man page (roff, man macros): the
// command's usage line, summary, options and details.
std::string ManualSection(const TCommandDef& command);
// Text for roff: backslashes and hyphens escaped, and a line that would start
// with a control character guarded.
std::string RoffEscaped(const std::string& text);
// The exit status paragraph every help text ends with.
const char* ExitStatusHelp();
// The hidden argument that makes a subcommand print its ManualSection
// instead of running; the build generates the man page with it.
inline constexpr const char* kManualSectionArgument = "--roff-manual-section";

// Value parsers; each throws EUsageError naming the option.
std::int64_t ParseCount(const std::string& option, const std::string& text, std::int64_t minimum, std::int64_t maximum);
// A byte count with an optional unit: K/KB/KiB, M/MB/MiB, G/GB/GiB (powers of 1024).
std::int64_t ParseByteSize(const std::string& option, const std::string& text);
// One of the words; returns its index.
std::size_t ParseChoice(const std::string& option, const std::string& text, const std::vector<std::string>& words);

} // namespace dorvane::cli
