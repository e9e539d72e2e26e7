/*
 * Holds the text codecs used by BytesToFormat and FormatToBytes and a registry keyed by each
 * codec's Format() number. StrTo turns bytes into text, ToStr turns text back into bytes, and
 * IsValid(value, toStr) checks input for ToStr when toStr is true and for StrTo when false. The
 * entry points look the codec up, throw EStringFormat when it is unknown or the input fails
 * IsValid, and only then convert.
 */
#include "crypto/cipher/StringFormat.h"

#include <map>
#include <memory>

namespace dorvane {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

constexpr std::string_view kMimeAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int MimeValue(char c)
{
    const auto pos = kMimeAlphabet.find(c);
    // The position in the 64-character alphabet is the 6-bit value.
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

// Collects the data characters of MIME text (padding and blanks dropped);
// false when a character is outside the alphabet, data follows the
// padding, or the lengths cannot come from whole bytes.
bool SplitMime(std::string_view value, std::string* data)
{
    int padding = 0;
    for (char c : value) {
        if (IsBlank(c))
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        if (padding > 0 || MimeValue(c) < 0)
            return false;
        data->push_back(c);
    }
    const std::size_t count = data->size();
    // One leftover character holds only 6 bits and cannot finish a byte; with padding the total
    // must be a multiple of four, so "QQ==" passes and "QQ=" fails, while unpadded "QQ" also
    // passes.
    if (count % 4 == 1 || padding > 2)
        return false;
    return padding == 0 || (count + padding) % 4 == 0;
}

} // namespace

std::string TStringFormat::ToStr(std::string_view value) const
{
    return std::string(value);
}
std::string TStringFormat::StrTo(std::string_view value) const
{
    return std::string(value);
}
bool TStringFormat::IsValid(std::string_view, bool) const
{
    return true;
}

std::string TStringFormat_HEX::StrTo(std::string_view value) const
{
    // The digits are the first 16 characters of CharTable(), high nibble first.
    const std::string_view digits = CharTable().substr(0, 16);
    std::string text;
    text.reserve(value.size() * 2);
    for (unsigned char b : value) {
        text += digits[b >> 4];
        text += digits[b & 0xF];
    }
    return text;
}

bool TStringFormat_HEX::IsValid(std::string_view value, bool toStr) const
{
    // Encoding bytes never fails; text must hold only hex digits and blanks, with an even digit
    // count.
    if (!toStr)
        return true;
    std::size_t digits = 0;
    for (char c : value) {
        if (IsBlank(c))
            continue;
        if (HexValue(c) < 0)
            return false;
        ++digits;
    }
    return digits % 2 == 0;
}

std::string TStringFormat_HEX::ToStr(std::string_view value) const
{
    std::string bytes;
    bytes.reserve(value.size() / 2);
    int high = -1;
    for (char c : value) {
        // Any non-hex character is skipped, not only blanks, and an unpaired last digit is
        // dropped; "4a" gives the byte 0x4A.
        const int v = HexValue(c);
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            bytes += static_cast<char>(high << 4 | v);
            high = -1;
        }
    }
    return bytes;
}

std::string TStringFormat_MIME64::StrTo(std::string_view value) const
{
    std::string text;
    text.reserve((value.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= value.size(); i += 3) {
        const std::uint32_t v = std::uint32_t(std::uint8_t(value[i])) << 16 |
                                std::uint32_t(std::uint8_t(value[i + 1])) << 8 | std::uint8_t(value[i + 2]);
        text += kMimeAlphabet[v >> 18];
        text += kMimeAlphabet[(v >> 12) & 63];
        text += kMimeAlphabet[(v >> 6) & 63];
        text += kMimeAlphabet[v & 63];
    }
    // One leftover byte 0x41 gives v = 0x410000, indices 16 and 16 and then "==", so "QQ=="; two
    // leftover bytes give three characters and one '='.
    const std::size_t rest = value.size() - i;
    if (rest > 0) {
        std::uint32_t v = std::uint32_t(std::uint8_t(value[i])) << 16;
        if (rest == 2)
            v |= std::uint32_t(std::uint8_t(value[i + 1])) << 8;
        text += kMimeAlphabet[v >> 18];
        text += kMimeAlphabet[(v >> 12) & 63];
        text += rest == 2 ? kMimeAlphabet[(v >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

bool TStringFormat_MIME64::IsValid(std::string_view value, bool toStr) const
{
    if (!toStr)
        return true;
    std::string data;
    return SplitMime(value, &data);
}

std::string TStringFormat_MIME64::ToStr(std::string_view value) const
{
    std::string data;
    if (!SplitMime(value, &data))
        return {};
    std::string bytes;
    bytes.reserve(data.size() * 3 / 4);
    // Six bits go in per character and a byte comes out whenever eight are waiting; only the low
    // bits are read, so bits shifting out of the 32-bit word do not matter, and 2 or 4 bits left
    // at the end are dropped.
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : data) {
        bits = bits << 6 | static_cast<std::uint32_t>(MimeValue(c));
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return bytes;
}

int TStringFormat_UU::Value(char c) const
{
    const auto pos = CharTable().substr(0, 64).find(c);
    if (pos != std::string_view::npos)
        return static_cast<int>(pos);
    // A space counts as zero only when it is not in the table and SpaceIsZero() holds.
    return c == ' ' && SpaceIsZero() ? 0 : -1;
}

std::string TStringFormat_UU::StrTo(std::string_view value) const
{
    // Each line starts with the alphabet character for its byte count, at most 45, then four
    // characters per three bytes with a short last group zero-filled; lines are joined by "\r\n"
    // with none after the last, so 100 bytes give lines of 45, 45 and 10, the last with 16 data
    // characters.
    constexpr std::size_t kLineBytes = 45;
    const std::string_view alphabet = CharTable().substr(0, 64);
    std::string text;
    for (std::size_t at = 0; at < value.size(); at += kLineBytes) {
        const std::size_t n = std::min(kLineBytes, value.size() - at);
        if (at > 0)
            text += "\r\n";
        text += alphabet[n];
        for (std::size_t i = 0; i < n; i += 3) {
            std::uint8_t b[3] = {};
            for (std::size_t k = 0; k < 3 && i + k < n; ++k)
                b[k] = static_cast<std::uint8_t>(value[at + i + k]);
            text += alphabet[b[0] >> 2];
            text += alphabet[((b[0] & 3) << 4) | (b[1] >> 4)];
            text += alphabet[((b[1] & 15) << 2) | (b[2] >> 6)];
            text += alphabet[b[2] & 63];
        }
    }
    return text;
}

bool TStringFormat_UU::Decode(std::string_view value, std::string* out) const
{
    std::size_t at = 0;
    while (at < value.size()) {
        // Splitting on either '\r' or '\n' leaves an empty line inside each "\r\n", which the
        // emptiness check skips.
        std::size_t end = value.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = value.size();
        std::string_view line = value.substr(at, end - at);
        at = end + 1;
        // Blank lines and trailing tabs carry nothing.
        while (!line.empty() && (line.back() == '\t' || (!SpaceIsZero() && line.back() == ' ')))
            line.remove_suffix(1);
        if (line.empty())
            continue;
        const int length = Value(line[0]);
        if (length < 0)
            return false;
        // A length of 10 needs (10 + 2) / 3 * 4 = 16 characters; fewer fail, while extra ones are
        // still checked against the alphabet but add no bytes.
        const std::size_t needed = (static_cast<std::size_t>(length) + 2) / 3 * 4;
        if (line.size() - 1 < needed)
            return false;
        std::size_t produced = 0;
        for (std::size_t i = 1; i < line.size(); i += 4) {
            int v[4] = {};
            // Characters missing from a short final group stay zero.
            for (std::size_t k = 0; k < 4; ++k) {
                if (i + k >= line.size())
                    break;
                v[k] = Value(line[i + k]);
                if (v[k] < 0)
                    return false;
            }
            const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(v[0] << 2 | v[1] >> 4),
                                           static_cast<std::uint8_t>((v[1] & 15) << 4 | v[2] >> 2),
                                           static_cast<std::uint8_t>((v[2] & 3) << 6 | v[3])};
            // Output stops at the declared length; with out null the call only validates.
            for (int k = 0; k < 3 && produced < static_cast<std::size_t>(length); ++k, ++produced)
                if (out)
                    *out += static_cast<char>(bytes[k]);
        }
    }
    return true;
}

bool TStringFormat_UU::IsValid(std::string_view value, bool toStr) const
{
    return !toStr || Decode(value, nullptr);
}

std::string TStringFormat_UU::ToStr(std::string_view value) const
{
    std::string bytes;
    if (!Decode(value, &bytes))
        return {};
    return bytes;
}

const TStringFormat* FindStringFormat(int format)
{
    // Filled once and never changed afterwards.
    static const std::map<int, std::unique_ptr<TStringFormat>> registry = [] {
        std::map<int, std::unique_ptr<TStringFormat>> r;
        auto add = [&r](std::unique_ptr<TStringFormat> f) {
            const int number = f->Format();
            // emplace leaves an existing entry, so if two codecs report the same Format() number
            // the first one added stays.
            r.emplace(number, std::move(f));
        };
        add(std::make_unique<TStringFormat>());
        add(std::make_unique<TStringFormat_HEX>());
        add(std::make_unique<TStringFormat_HEXL>());
        add(std::make_unique<TStringFormat_MIME64>());
        add(std::make_unique<TStringFormat_UU>());
        add(std::make_unique<TStringFormat_XX>());
        return r;
    }();
    const auto it = registry.find(format);
    // Unknown numbers give nullptr, which StringFormat turns into EStringFormat.
    return it == registry.end() ? nullptr : it->second.get();
}

const TStringFormat& StringFormat(int format)
{
    if (const TStringFormat* f = FindStringFormat(format))
        return *f;
    throw EStringFormat("String Format \"" + std::to_string(format) + "\" not exists.");
}

std::string BytesToFormat(std::string_view bytes, int format)
{
    const TStringFormat& codec = StringFormat(format);
    // For the plain, hex, MIME and UU codecs in this file, IsValid with false always passes.
    if (!codec.IsValid(bytes, false))
        throw EStringFormat("Input can not be convert to " + std::string(codec.Name()) + " Format.");
    return codec.StrTo(bytes);
}

std::string FormatToBytes(std::string_view text, int format)
{
    const TStringFormat& codec = StringFormat(format);
    if (!codec.IsValid(text, true))
        throw EStringFormat("Input is not an valid " + std::string(codec.Name()) + " Format.");
    return codec.ToStr(text);
}

} // namespace dorvane
