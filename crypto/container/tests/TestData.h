#pragma once
// Seeded test content: compressible text mixed with runs of random bytes, the
// kind of data on which every compressor has real work to do.

#include "crypto/container/Bytes.h"

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace dorvane::testing {

inline Bytes MixedBytes(std::size_t size, std::uint32_t seed = 1)
{
    static constexpr std::string_view kWords[] = {"Datei ", "Ordner ", "verschlüsselt ", "Passwort ", "und ",
                                                  "die ",   "Block ",  "0123456789 ",    "\r\n"};
    std::mt19937 random(seed);
    Bytes out;
    out.reserve(size);
    while (out.size() < size) {
        if (random() % 4 == 0) {
            const std::size_t run = 1 + random() % 200;
            for (std::size_t i = 0; i < run && out.size() < size; ++i)
                out.push_back(static_cast<std::uint8_t>(random()));
        } else {
            const std::string_view word = kWords[random() % std::size(kWords)];
            for (const char c : word) {
                if (out.size() == size)
                    break;
                out.push_back(static_cast<std::uint8_t>(c));
            }
        }
    }
    return out;
}

// Text alone: what PPM models fastest, for tests that need large PPM blocks.
inline Bytes TextBytes(std::size_t size, std::uint32_t seed = 1)
{
    static constexpr std::string_view kWords[] = {"Datei ", "Ordner ", "Passwort ", "und ", "die ", "Block\r\n"};
    std::mt19937 random(seed);
    Bytes out;
    out.reserve(size);
    while (out.size() < size) {
        for (const char c : kWords[random() % std::size(kWords)]) {
            if (out.size() == size)
                break;
            out.push_back(static_cast<std::uint8_t>(c));
        }
    }
    return out;
}

inline std::string AsString(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

inline Bytes AsBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

} // namespace dorvane::testing
