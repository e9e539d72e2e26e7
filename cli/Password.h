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

enum class TPasswordPurpose {
    Encrypt, // asked twice at the prompt; must be non-empty UTF-8
    Decrypt, // asked once; may be empty (containers without a password take any)
};

// The password as typed (UTF-8). Throws EUsageError for a mismatch of the two
// entries, a file, descriptor or terminal that cannot be read, and, when
// encrypting, for an empty password or one that is not UTF-8 (nobody could
// type it again); returns nothing when Ctrl-C ended the prompt.
std::optional<std::string> ReadPassword(const TPasswordSource& source, TPasswordPurpose purpose);

} // namespace dorvane::cli

#include "cli/OptionParser.h"

namespace dorvane::cli {

// --password-file and --password-fd, for the option tables.
extern const TOptionDef kPasswordFileOption;
extern const TOptionDef kPasswordFdOption;

// Takes one of the two options into source; false for any other option.
bool TakePasswordOption(const std::string& name, const std::optional<std::string>& value, TPasswordSource& source);

} // namespace dorvane::cli
