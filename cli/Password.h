#pragma once
// The encryption password, never taken from the command line itself (where
// other users could read it in the process list): typed at a prompt without
// echo, or read from a file or an inherited file descriptor. The first line
// counts; its line break is not part of the password.

#include <optional>
#include <string>

namespace dorvane::cli {

struct TPasswordSource {
    std::optional<std::string> file; // --password-file
    std::optional<int> fd;           // --password-fd
};

// The password as typed (UTF-8). confirm asks twice at the prompt and
// refuses two different entries. Throws EUsageError for an empty password,
// a mismatch, or a file, descriptor or terminal that cannot be read; returns
// nothing when Ctrl-C ended the prompt.
std::optional<std::string> ReadPassword(const TPasswordSource& source, bool confirm);

} // namespace dorvane::cli

#include "cli/OptionParser.h"

namespace dorvane::cli {

// --password-file and --password-fd, for the option tables.
extern const TOptionDef kPasswordFileOption;
extern const TOptionDef kPasswordFdOption;

// Takes one of the two options into source; false for any other option.
bool TakePasswordOption(const std::string& name, const std::optional<std::string>& value, TPasswordSource& source);

} // namespace dorvane::cli
