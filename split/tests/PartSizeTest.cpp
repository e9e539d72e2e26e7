/*
 * Checks the pure helpers behind splitting: the byte count of each preset, the parsing of an own
 * size in its unit with its error classes, and part naming. The naming tests cover both building a
 * part name from a number and a total, and reading the source name and the number back out of a
 * part name.
 */
#include "split/engine/PartSize.h"
#include "split/engine/PartNames.h"

#include <gtest/gtest.h>

namespace dorvane {
namespace {

TEST(PartSize, PresetsAreExactByteCounts)
{
    const std::vector<std::pair<TSplitPreset, std::int64_t>> presets = {
        {TSplitPreset::Disc, 1457664},       {TSplitPreset::CD74, 680000000},     {TSplitPreset::CD80, 730000000},
        {TSplitPreset::CD90, 838000000},     {TSplitPreset::CD99, 943000000},     {TSplitPreset::ISO, 2140000000},
        {TSplitPreset::DVD26, 2400000000LL}, {TSplitPreset::DVD47, 4280000000LL},
    };
    for (const auto& [preset, bytes] : presets) {
        TPartSizeChoice choice;
        choice.preset = preset;
        // For a preset the own text is ignored, even when it is not a number.
        choice.ownText = "not looked at";
        const TPartSize size = SelectedPartSize(choice);
        EXPECT_TRUE(size.Valid());
        EXPECT_EQ(size.bytes, bytes) << static_cast<int>(preset);
    }
}

TEST(PartSize, OwnSizeInFourUnitsAndRefusals)
{
    struct Case {
        std::string text;
        TSizeUnit unit;
        std::int64_t bytes;
        TPartSizeError error;
    };
    // Units are powers of 1024: 3 KB is 3072, 5 MB is 5242880 and 5 GB is 5368709120. Spaces
    // around the digits are trimmed, INT64_MAX itself is accepted and one more is TooLarge. Zero
    // or a minus sign gives NotPositive, and any other non-digit gives NotANumber.
    const std::vector<Case> cases = {
        {"1", TSizeUnit::Bytes, 1, TPartSizeError::None},
        {"3", TSizeUnit::KB, 3072, TPartSizeError::None},
        {"5", TSizeUnit::MB, 5242880, TPartSizeError::None},
        {"5", TSizeUnit::GB, 5368709120LL, TPartSizeError::None}, // beyond 32 bits
        {" 12 ", TSizeUnit::Bytes, 12, TPartSizeError::None},
        {"9223372036854775807", TSizeUnit::Bytes, INT64_MAX, TPartSizeError::None},
        {"0", TSizeUnit::MB, 0, TPartSizeError::NotPositive},
        {"-5", TSizeUnit::KB, 0, TPartSizeError::NotPositive},
        {"", TSizeUnit::Bytes, 0, TPartSizeError::NotANumber},
        {"12a", TSizeUnit::Bytes, 0, TPartSizeError::NotANumber},
        {"1.5", TSizeUnit::GB, 0, TPartSizeError::NotANumber},
        {"9223372036854775808", TSizeUnit::Bytes, 0, TPartSizeError::TooLarge},
        {"123456789012345678901234567890", TSizeUnit::Bytes, 0, TPartSizeError::TooLarge},
        {"8589934592", TSizeUnit::GB, 0, TPartSizeError::TooLarge}, // 2^33 GB overflows the product
    };
    for (const auto& c : cases) {
        const TPartSize size = SelectedPartSize({TSplitPreset::Own, c.text, c.unit});
        EXPECT_EQ(size.error, c.error) << '"' << c.text << '"';
        EXPECT_EQ(size.bytes, c.bytes) << '"' << c.text << '"';
        // An error text exists exactly when the size is invalid.
        EXPECT_EQ(PartSizeErrorText(size.error).empty(), size.Valid());
    }
}

TEST(PartNames, NumbersArePaddedToTheWidthOfTheCount)
{
    // The width is the digit count of the total: 9 parts give "7", 12 give "01", 100 give "005".
    EXPECT_EQ(PartFileName("/out/", "Bericht.pdf", 7, 9), "/out/Bericht.pdf.7.dvp");
    EXPECT_EQ(PartFileName("/out/", "Bericht.pdf", 1, 12), "/out/Bericht.pdf.01.dvp");
    EXPECT_EQ(PartFileName("/out/", "Bericht.pdf", 12, 12), "/out/Bericht.pdf.12.dvp");
    EXPECT_EQ(PartFileName("/out/", "a", 5, 100), "/out/a.005.dvp");
    EXPECT_EQ(DigitCount(9), 1);
    EXPECT_EQ(DigitCount(10), 2);
    EXPECT_EQ(DigitCount(INT64_MAX), 19);
}

TEST(PartNames, SourceNameDropsFourCharactersAndTheNumber)
{
    EXPECT_EQ(SourceNameOfPart("/data/Bericht.pdf.07.dvp"), "Bericht.pdf");
    EXPECT_EQ(SourceNameOfPart("/data/Film.avi.1.DVP"), "Film.avi");
    EXPECT_EQ(SourceNameOfPart("relative.tar.3.dvp"), "relative.tar");
    // Whatever the last four characters are, they are cut.
    EXPECT_EQ(SourceNameOfPart("/data/Bericht.pdf.07.xyz"), "Bericht.pdf");
    // Cutting four characters from "Film.avi.3.abcd" leaves "Film.avi.3.", and dropping the empty
    // number after the last dot leaves "Film.avi.3"; "noext.dvp" has no dot left to drop from.
    EXPECT_EQ(SourceNameOfPart("/data/Film.avi.3.abcd"), "Film.avi.3");
    EXPECT_EQ(SourceNameOfPart("/data/noext.dvp"), "noext");
    // A name shorter than four characters gives an empty source name.
    EXPECT_EQ(SourceNameOfPart("abc"), "");
}

TEST(PartNames, PartNumberFieldMustBeDigits)
{
    const auto n = PartNumberOf("Bericht.pdf.007.dvp", "Bericht.pdf");
    ASSERT_TRUE(n);
    // The width counts leading zeros too: "007" is value 7 with width 3.
    EXPECT_EQ(n->value, 7);
    EXPECT_EQ(n->width, 3);
    // The base name is compared without letter case.
    EXPECT_TRUE(PartNumberOf("BERICHT.PDF.1.DVP", "Bericht.pdf"));
    EXPECT_FALSE(PartNumberOf("Bericht.pdf.alt.dvp", "Bericht.pdf"));
    // The number field must be digits only, so "1.2", "alt" and an empty field are all refused.
    EXPECT_FALSE(PartNumberOf("Bericht.pdf.1.2.dvp", "Bericht.pdf"));
    EXPECT_FALSE(PartNumberOf("Bericht.pdf..dvp", "Bericht.pdf"));
    // A '?' is compared as a plain character, not as a wildcard, in the part name and in the base
    // name alike.
    EXPECT_FALSE(PartNumberOf("a?b.1.dvp", "axb")); // no wildcard in the name matters
    EXPECT_FALSE(PartNumberOf("axb.1.dvp", "a?b"));
    EXPECT_TRUE(PartNumberOf("a?b.1.dvp", "a?b"));
}

} // namespace
} // namespace dorvane
