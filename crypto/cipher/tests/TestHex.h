/*
 * Provides hex conversion and reproducible pseudo-random bytes for the cipher tests, with no
 * dependence on the codecs being tested.
 */
#pragma once
// Hex helpers for the cipher tests, independent of the codecs under test.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane::testing {

// Characters other than hex digits are skipped, and digits pair up with the high nibble first. An
// odd digit left at the end is dropped, so "0a b" gives just {0x0a}.
inline std::vector<std::uint8_t> FromHex(std::string_view hex)
{
    std::vector<std::uint8_t> bytes;
    int high = -1;
    for (char c : hex) {
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            // The second digit of a pair completes the byte and resets the pending high nibble.
            bytes.push_back(static_cast<std::uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    return bytes;
}

// Writes two lowercase digits per byte, high nibble first.
inline std::string ToHex(const std::uint8_t* data, std::size_t size)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < size; ++i) {
        s += kHex[data[i] >> 4];
        s += kHex[data[i] & 15];
    }
    return s;
}

inline std::string ToHex(const std::vector<std::uint8_t>& v)
{
    return ToHex(v.data(), v.size());
}

// Deterministic test bytes.
inline std::vector<std::uint8_t> Pattern(std::size_t size, std::uint32_t seed = 1)
{
    std::vector<std::uint8_t> v(size);
    // The seed is scrambled once before the linear congruential steps. For a given seed, a longer
    // output begins with the same bytes as a shorter one.
    std::uint32_t x = seed * 2654435761u + 12345u;
    for (auto& b : v) {
        x = x * 1103515245u + 12345u;
        // The byte is bits 23 to 30 of the state, since the cast keeps only the low 8 bits of x >>
        // 23.
        b = static_cast<std::uint8_t>(x >> 23);
    }
    return v;
}

} // namespace dorvane::testing
