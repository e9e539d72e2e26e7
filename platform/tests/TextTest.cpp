/*
 * Checks conversion between UTF-8 and code page 1252. A character the code page holds maps to its
 * single byte, and anything else, including broken input, becomes '?'.
 */
#include "platform/engine/Text.h"

#include <gtest/gtest.h>

using namespace dorvane;

TEST(Cp1252, ConvertsLatinAndEuroAndReplacesTheRest)
{
    EXPECT_EQ(Utf8ToCp1252("abc"), "abc");
    EXPECT_EQ(Utf8ToCp1252("\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"), "\xE4\xF6\xFC\xDF"); // äöüß
    EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC"), "\x80");                                 // €
    EXPECT_EQ(Utf8ToCp1252("\xE2\x80\x9C"), "\x93");                                 // “
    EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");                                    // 中
    // A four-byte sequence turns into one '?', and the x after it is kept.
    EXPECT_EQ(Utf8ToCp1252("\xF0\x9F\x98\x80x"), "?x");                              // emoji
    EXPECT_EQ(Utf8ToCp1252("\xFF"), "?");                                            // invalid byte
    EXPECT_EQ(Cp1252ToUtf8("\x80\xE4"), "\xE2\x82\xAC\xC3\xA4");
}
