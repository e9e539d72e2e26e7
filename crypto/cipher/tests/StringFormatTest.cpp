/*
 * Tests the string format registry and its codecs, each reached by a numeric id: lookup and names,
 * known encodings in both directions, and round trips at group and line boundaries. It also checks
 * input the decoders tolerate and the per-codec error message for malformed text.
 */
#include "crypto/cipher/StringFormat.h"
#include "crypto/cipher/tests/TestHex.h"

#include <gtest/gtest.h>

namespace dorvane {
namespace {

// Builds a string byte by byte, so values such as 0 and 0xFF can appear, which a string literal
// would cut short or make hard to write.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

// The test bytes from Pattern with seed 77, as a std::string for the codec functions.
std::string AllBytes(std::size_t size)
{
    const auto v = testing::Pattern(size, 77);
    return std::string(v.begin(), v.end());
}

TEST(StringFormat, RegistryNamesAndNumbers)
{
    const std::pair<int, std::string> codecs[] = {
        {1, "copy Input to Output"}, {16, "Hexadecimal"},  {1016, "Hexadecimal lowercase"},
        {4196, "MIME Base 64"},      {21845, "UU Coding"}, {22616, "XX Coding"},
    };
    for (const auto& [number, name] : codecs) {
        ASSERT_NE(FindStringFormat(number), nullptr) << number;
        EXPECT_EQ(StringFormat(number).Format(), number);
        EXPECT_EQ(StringFormat(number).Name(), name);
    }
    // An unknown number gives null from the lookup. The conversion functions throw EStringFormat
    // with the number quoted in the message.
    EXPECT_EQ(FindStringFormat(17), nullptr);
    try {
        BytesToFormat("x", 17);
        FAIL() << "no exception";
    } catch (const EStringFormat& e) {
        EXPECT_STREQ(e.what(), "String Format \"17\" not exists.");
    }
    EXPECT_THROW(FormatToBytes("x", -1), EStringFormat);
    // Only the first characters of each alphabet are checked, enough to tell the MIME, XX and UU
    // tables apart.
    EXPECT_EQ(StringFormat(4196).CharTable().substr(0, 4), "ABCD");
    EXPECT_EQ(StringFormat(22616).CharTable().substr(0, 5), "+-012");
    EXPECT_EQ(StringFormat(21845).CharTable().substr(0, 2), "`!");
}

TEST(StringFormat, KnownTexts)
{
    struct Case {
        int format;
        std::string bytes, text;
    } cases[] = {
        {1, Bytes({0, 1, 0xFF}), Bytes({0, 1, 0xFF})},
        {16, Bytes({0x01, 0xAB}), "01AB"},
        {1016, Bytes({0x01, 0xAB}), "01ab"},
        {4196, "", ""},
        {4196, "f", "Zg=="},
        {4196, "fo", "Zm8="},
        {4196, "foo", "Zm9v"},
        {4196, "foobar", "Zm9vYmFy"},
        {21845, "Cat", "#0V%T"},
        {21845, Bytes({45, 46, 47, 48, 49}), "%+2XO,#$`"},
        {22616, "Cat", "1Eq3o"},
    };
    // Each case is checked both ways: encoding the bytes gives the text, and decoding the text
    // gives the bytes.
    for (const auto& c : cases) {
        EXPECT_EQ(BytesToFormat(c.bytes, c.format), c.text) << c.format << " " << c.text;
        EXPECT_EQ(FormatToBytes(c.text, c.format), c.bytes) << c.format << " " << c.text;
    }
}

TEST(StringFormat, RoundTripsOfEveryLength)
{
    for (int format : {1, 16, 1016, 4196, 21845, 22616})
        for (std::size_t len : {0u, 1u, 2u, 3u, 44u, 45u, 46u, 90u, 91u, 300u}) {
            const std::string bytes = AllBytes(len);
            EXPECT_EQ(FormatToBytes(BytesToFormat(bytes, format), format), bytes) << format << " " << len;
        }
    // UU lines hold 45 bytes each.
    const std::string uu = BytesToFormat(AllBytes(100), 21845);
    // A full UU line begins with the length character for 45 bytes, which is 'M'.
    EXPECT_EQ(uu[0], 'M');
    // 100 bytes do not fit in one 45-byte line, so a line break appears.
    EXPECT_NE(uu.find("\r\n"), std::string::npos);
}

TEST(StringFormat, ToleratedInput)
{
    // The hex decoder skips spaces and line breaks between digit pairs.
    EXPECT_EQ(FormatToBytes("01 ab\r\nCD", 16), Bytes({0x01, 0xAB, 0xCD}));
    EXPECT_EQ(FormatToBytes("Zm9v\r\nYmFy", 4196), "foobar");
    EXPECT_EQ(FormatToBytes("Zm8", 4196), "fo"); // padding left off
    // Old UU encoders wrote a space for the value 0.
    EXPECT_EQ(FormatToBytes("%+2XO,#$ ", 21845), Bytes({45, 46, 47, 48, 49}));
    EXPECT_EQ(FormatToBytes("#0V%T\n`\n", 21845), "Cat"); // the closing empty line
}

TEST(StringFormat, InvalidInputGivesTheCodecsMessage)
{
    struct Case {
        int format;
        std::string text, message;
    } cases[] = {
        {16, "0G", "Input is not an valid Hexadecimal Format."},
        {16, "ABC", "Input is not an valid Hexadecimal Format."},
        {1016, "zz", "Input is not an valid Hexadecimal lowercase Format."},
        {4196, "Zm9v!", "Input is not an valid MIME Base 64 Format."},
        {4196, "Zm=9", "Input is not an valid MIME Base 64 Format."},
        {4196, "Z", "Input is not an valid MIME Base 64 Format."},
        {4196, "Zg===", "Input is not an valid MIME Base 64 Format."},
        {21845, "#0V", "Input is not an valid UU Coding Format."},
        {21845, "#0v%T", "Input is not an valid UU Coding Format."},
        {22616, "1Eq3~", "Input is not an valid XX Coding Format."},
        {22616, "1Eq 3o", "Input is not an valid XX Coding Format."},
    };
    // Every case must throw, and the message must name the codec that rejected the input. Examples
    // are an odd digit count such as "ABC", a lone Base64 character, or too much padding.
    for (const auto& c : cases) {
        try {
            FormatToBytes(c.text, c.format);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const EStringFormat& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.text;
        }
    }
}

} // namespace
} // namespace dorvane
