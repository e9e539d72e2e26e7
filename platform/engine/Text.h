#pragma once
// Text conversions the file formats need.

#include <string>
#include <string_view>

namespace dorvane {

// UTF-8 text to Windows-1252 bytes; characters without a 1252 form become '?'.
// Invalid UTF-8 bytes are taken as one unconvertible character each.
std::string Utf8ToCp1252(std::string_view utf8);

// Windows-1252 bytes to UTF-8 (undefined code points map to U+FFFD).
std::string Cp1252ToUtf8(std::string_view cp1252);

// ASCII-only case folding, as the mask and extension rules compare.
char AsciiLower(char c);
std::string AsciiLower(std::string_view text);

} // namespace dorvane
