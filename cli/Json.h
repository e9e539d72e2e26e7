#pragma once
// JSON text for the machine-readable outputs.

#include <string>
#include <string_view>

namespace dorvane::cli {

// A JSON string literal of text (quotes included). File names are bytes: a
// byte that is not part of valid UTF-8 is written as the lone surrogate
// "\udcXX" (XX the byte), the convention by which Python's surrogateescape
// (os.fsencode) recovers the original name exactly.
std::string JsonString(std::string_view text);

} // namespace dorvane::cli
