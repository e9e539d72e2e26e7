/*
 * Converts text between UTF-8 and Windows-1252, and lowercases ASCII. Both conversions go through
 * code points: UTF-8 is decoded one sequence at a time and each code point becomes one byte, with
 * '?' for anything Windows-1252 lacks. The other way, each byte maps to a code point, the
 * 0x80..0x9F block through the table, and is appended as UTF-8.
 */
#include "platform/engine/Text.h"

#include <array>
#include <cstdint>

namespace dorvane {

namespace {

// Code points of 0x80..0x9F in Windows-1252; 0 marks the five undefined slots.
constexpr std::array<char32_t, 32> kHighControlBlock = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int EncodeCp1252(char32_t cp)
{
    // Below 0x80 and in 0xA0..0xFF the byte equals the code point, so only 0x80..0x9F needs the
    // table.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    // Linear search of the 32 slots: a hit at index i gives byte 0x80+i, so U+20AC at index 0
    // gives 0x80.
    for (std::size_t i = 0; i < kHighControlBlock.size(); ++i)
        if (kHighControlBlock[i] != 0 && kHighControlBlock[i] == cp)
            return static_cast<int>(0x80 + i);
    // -1 marks a code point with no byte, including the U+FFFD that bad input decodes to.
    return -1;
}

// Decodes one UTF-8 sequence at text[pos]; advances pos. Returns U+FFFD for bad input.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    int length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
    } else {
        // An invalid lead byte, a truncated sequence or a bad continuation byte each consume only
        // one byte, so the bytes that follow are decoded afresh.
        ++pos;
        return 0xFFFD;
    }
    if (pos + length > text.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        // Each continuation byte adds six payload bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (next & 0x3F);
    }
    pos += length;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string Utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    // The output never exceeds the input, because each sequence becomes one byte.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const int code = EncodeCp1252(DecodeUtf8(utf8, pos));
        out += code < 0 ? '?' : static_cast<char>(code);
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view cp1252)
{
    std::string out;
    // Only a hint: one byte can need three UTF-8 bytes, as 0x80 becomes E2 82 AC.
    out.reserve(cp1252.size() * 2);
    for (const char c : cp1252) {
        const auto b = static_cast<unsigned char>(c);
        char32_t cp = b;
        if (b >= 0x80 && b <= 0x9F)
            cp = kHighControlBlock[b - 0x80] != 0 ? kHighControlBlock[b - 0x80] : 0xFFFD;
        AppendUtf8(out, cp);
    }
    return out;
}

char AsciiLower(char c)
{
    // Only A..Z change, whatever the locale, and bytes of multibyte UTF-8 sequences pass through
    // unchanged.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string AsciiLower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

} // namespace dorvane
