/*
 * Builds getopt_long tables from a TCommandDef and turns the parse into TParsedArguments. It also
 * renders the same definition as help text and as a man-page section. AllOptions extends every
 * command's options with --quiet and --help, so parsing, help and manual all list them, after the
 * command's own. The value parsers at the end turn option text into numbers or word indices and
 * report bad input as EUsageError naming the option.
 */
#include "cli/OptionParser.h"

#include "cli/CliCommon.h"

#include <algorithm>
#include <charconv>
#include <getopt.h>
#include <limits>

namespace dorvane::cli {

namespace {

const TOptionDef kHelpOption = {"help", 'h', TArgument::None, nullptr, "show this help and exit"};
const TOptionDef kQuietOption = {"quiet", 'q', TArgument::None, nullptr, "no progress line"};

std::vector<TOptionDef> AllOptions(const TCommandDef& command)
{
    std::vector<TOptionDef> all = command.options;
    all.push_back(kQuietOption);
    all.push_back(kHelpOption);
    return all;
}

// Maps the enum onto getopt's has_arg constants; None, and anything else, gives no_argument.
int ArgumentKind(TArgument argument)
{
    switch (argument) {
    case TArgument::Required:
        return required_argument;
    case TArgument::Optional:
        return optional_argument;
    default:
        return no_argument;
    }
}

// Long-only options get codes above every character.
constexpr int kLongOnlyBase = 0x1000;

} // namespace

TParsedArguments ParseArguments(const TCommandDef& command, int argc, char** argv)
{
    const std::vector<TOptionDef> defs = AllOptions(command);
    std::vector<option> longOptions;
    // The leading ':' makes a missing value its own error code.
    std::string shortOptions = ":";
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const TOptionDef& def = defs[i];
        // For example, copies-to with short 'o' and a required value adds "o:" to the short string
        // and a long entry that returns 'o'. A long-only option at index 2 returns 0x1002.
        const int code = def.shortName != 0 ? def.shortName : kLongOnlyBase + static_cast<int>(i);
        longOptions.push_back({def.name, ArgumentKind(def.argument), nullptr, code});
        if (def.shortName != 0) {
            shortOptions += def.shortName;
            if (def.argument == TArgument::Required)
                shortOptions += ':';
            else if (def.argument == TArgument::Optional)
                shortOptions += "::";
        }
    }
    // getopt_long needs an all-zero entry to find the end of the long table.
    longOptions.push_back({nullptr, 0, nullptr, 0});

    TParsedArguments parsed;
    // With optind at 0, glibc reinitialises its state, so a second parse in the same process
    // starts afresh. With opterr at 0, getopt prints nothing itself, leaving the errors below as
    // the only messages.
    optind = 0; // full re-initialisation of getopt (glibc)
    opterr = 0;
    for (;;) {
        // Reset on each pass: getopt_long sets it only for a long option, so -1 marks a short one.
        int index = -1;
        const int code = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), &index);
        if (code == -1)
            break;
        // '?' means an unknown or ambiguous option and ':' a missing value. The offending word is
        // taken as argv[optind - 1] when that is in range, and is otherwise empty.
        if (code == '?' || code == ':') {
            const std::string offending = optind > 0 && optind <= argc ? argv[optind - 1] : "";
            if (code == ':')
                throw EUsageError("option '" + offending + "' needs a value");
            // A short-option error has optopt set and its word does not start with "--", so it is
            // reported by letter; "-x" gives unknown option '-x'.
            if (optopt != 0 && offending.rfind("--", 0) != 0)
                throw EUsageError(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
            throw EUsageError("unknown or ambiguous option '" + offending + "'");
        }
        // A long option is matched by name through the index getopt_long reports, a short one by
        // its letter code.
        const auto def = std::find_if(defs.begin(), defs.end(), [&](const TOptionDef& d) {
            return index >= 0 ? std::string(d.name) == longOptions[static_cast<std::size_t>(index)].name
                              : d.shortName == code;
        });
        if (def == defs.end())
            throw EUsageError("unknown option");
        const std::string name = def->name;
        // --help and --quiet only set flags. Every other option is kept in order with its value,
        // or nullopt when getopt gave none.
        if (name == "help")
            parsed.help = true;
        else if (name == "quiet")
            parsed.quiet = true;
        else
            parsed.options.emplace_back(name, optarg != nullptr ? std::optional<std::string>(optarg) : std::nullopt);
    }
    // Everything from optind on is an operand. GNU getopt_long permutes argv by default, so
    // operands written between options also end up here.
    for (int i = optind; i < argc; ++i)
        parsed.operands.emplace_back(argv[i]);
    return parsed;
}

std::string HelpText(const TCommandDef& command)
{
    std::string text = std::string("Usage: ") + kProgramName + " " + command.name + " [OPTION]... " + command.operands +
                       "\n" + command.summary + "\n\nOptions:\n";
    for (const TOptionDef& def : AllOptions(command)) {
        std::string left = "  ";
        left += def.shortName != 0 ? std::string("-") + def.shortName + ", " : std::string("    ");
        left += std::string("--") + def.name;
        if (def.argument == TArgument::Required)
            left += std::string("=") + def.valueName;
        else if (def.argument == TArgument::Optional)
            left += std::string("[=") + def.valueName + "]";
        // The left column is padded to 30 characters. When it is longer, the help starts on the
        // next line, indented by 30.
        if (left.size() < 30)
            left.resize(30, ' ');
        else
            left += "\n" + std::string(30, ' ');
        text += left + def.help + "\n";
    }
    // A null or empty details text adds nothing.
    if (command.details != nullptr && command.details[0] != '\0')
        text += std::string("\n") + command.details;
    text += std::string("\nExit status: ") + ExitStatusHelp();
    return text;
}

const char* ExitStatusHelp()
{
    return "0 when every file succeeded, 1 when some failed, 2 on a usage error,\n"
           "130 when interrupted (Ctrl-C stops between files and blocks).\n";
}

// A '.' or '\'' at the start of a line would be read as a roff request, so "\&" is put before it:
// ".dvc" at a line start becomes "\&.dvc". A backslash becomes "\e" and a hyphen "\-".
std::string RoffEscaped(const std::string& text)
{
    std::string out;
    bool lineStart = true;
    for (const char c : text) {
        if (lineStart && (c == '.' || c == '\''))
            out += "\\&";
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
        // Only the first character and a character right after a newline count as a line start.
        lineStart = c == '\n';
    }
    return out;
}

std::string ManualSection(const TCommandDef& command)
{
    std::string roff = ".SS " + RoffEscaped(command.name) + "\n\\fB" + RoffEscaped(kProgramName) + " " +
                       RoffEscaped(command.name) + "\\fR [\\fIOPTION\\fR]... \\fI" + RoffEscaped(command.operands) +
                       "\\fR\n.br\n" + RoffEscaped(command.summary) + "\n";
    for (const TOptionDef& def : AllOptions(command)) {
        roff += ".TP\n";
        if (def.shortName != 0)
            roff += std::string("\\fB\\-") + def.shortName + "\\fR, ";
        roff += "\\fB\\-\\-" + RoffEscaped(def.name) + "\\fR";
        if (def.argument == TArgument::Required)
            roff += "=\\fI" + RoffEscaped(def.valueName) + "\\fR";
        else if (def.argument == TArgument::Optional)
            roff += "[=\\fI" + RoffEscaped(def.valueName) + "\\fR]";
        roff += "\n" + RoffEscaped(def.help) + "\n";
    }
    if (command.details != nullptr && command.details[0] != '\0') {
        // The help text's paragraphs, separated there by an empty line.
        roff += ".PP\n";
        std::string details = RoffEscaped(command.details);
        // Each blank line becomes a .PP request, so "A\n\nB" becomes "A\n.PP\nB". The search
        // resumes at the replacement, which holds no "\n\n" of its own.
        for (std::size_t at = details.find("\n\n"); at != std::string::npos; at = details.find("\n\n", at))
            details.replace(at, 2, "\n.PP\n");
        // details cannot be empty here, since the check above needs a first character and escaping
        // never shortens text. A leading newline, left by a paragraph break at the very start, is
        // dropped so .PP is not followed by an empty line.
        if (details.front() == '\n')
            details.erase(0, 1);
        roff += details;
        if (roff.back() != '\n')
            roff += '\n';
    }
    return roff;
}

// from_chars takes an optional '-' but no '+' or spaces. The whole text must be consumed and lie
// in range, so "12x" and "" fail, and a number beyond int64 fails with an error code.
std::int64_t ParseCount(const std::string& option, const std::string& text, std::int64_t minimum, std::int64_t maximum)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < minimum || value > maximum)
        throw EUsageError("--" + option + ": expected a whole number from " + std::to_string(minimum) + " to " +
                          std::to_string(maximum) + ", got '" + text + "'");
    return value;
}

// The leading digits are the number and the rest, upper-cased, is the unit: "64m" gives 64 *
// 1048576 = 67108864 and "10kib" gives 10240. The unit is checked first, so "K" alone fails in
// ParseCount on its empty number, and "-5M" fails as an unknown unit.
std::int64_t ParseByteSize(const std::string& option, const std::string& text)
{
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    std::string unit = text.substr(digits);
    std::transform(unit.begin(), unit.end(), unit.begin(), [](unsigned char c) { return std::toupper(c); });
    std::int64_t factor = 1;
    if (unit.empty() || unit == "B")
        factor = 1;
    else if (unit == "K" || unit == "KB" || unit == "KIB")
        factor = 1024;
    else if (unit == "M" || unit == "MB" || unit == "MIB")
        factor = 1024 * 1024;
    else if (unit == "G" || unit == "GB" || unit == "GIB")
        factor = 1024LL * 1024 * 1024;
    else
        throw EUsageError("--" + option + ": unknown unit in '" + text + "' (use B, K, M or G)");
    const std::int64_t number = ParseCount(option, text.substr(0, digits), 0, std::numeric_limits<std::int64_t>::max());
    // Dividing before multiplying keeps number * factor within int64; with G, the largest accepted
    // number is 8589934591.
    if (number > std::numeric_limits<std::int64_t>::max() / factor)
        throw EUsageError("--" + option + ": '" + text + "' is too large");
    return number * factor;
}

// The match is exact and case-sensitive, and the first equal word wins. The error lists every word
// in order.
std::size_t ParseChoice(const std::string& option, const std::string& text, const std::vector<std::string>& words)
{
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i] == text)
            return i;
    std::string list;
    for (const std::string& word : words)
        list += (list.empty() ? "" : ", ") + word;
    throw EUsageError("--" + option + ": expected one of " + list + ", got '" + text + "'");
}

} // namespace dorvane::cli
