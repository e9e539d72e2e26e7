/*
 * Tests the RipeMD128 and MD4 hashes against reference and published digests. It checks that
 * hashing in pieces equals hashing in one call across the padding edges. It also covers the static
 * helpers that return a digest as codec text from a string, a buffer, a file or a stream.
 * Digest<H> is the common path: Init, one Calc, Done, and then the 16-byte digest as lowercase
 * hex.
 */
#include "crypto/cipher/Hash.h"
#include "crypto/cipher/StringFormat.h"
#include "crypto/cipher/tests/TestHex.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

namespace dorvane {
namespace {

using testing::Pattern;
using testing::ToHex;

template <class H>
std::string Digest(std::string_view data)
{
    H h;
    h.Init();
    h.Calc(data.data(), data.size());
    h.Done();
    return ToHex(h.DigestKey(), 16);
}

TEST(Hash, ReferenceDigests)
{
    EXPECT_EQ(Digest<THash_RipeMD128>(std::string_view(reinterpret_cast<const char*>(ReferenceInput.data()), 32)),
              "cfa032cfd08f873a78df13e7ebcd980f");
    EXPECT_EQ(Digest<THash_MD4>(std::string_view(reinterpret_cast<const char*>(ReferenceInput.data()), 32)),
              "25eabfcc8cc96fd92dcf7ebd7f877c7c");
    EXPECT_TRUE(THash_RipeMD128::SelfTest());
    EXPECT_TRUE(THash_MD4::SelfTest());
}

TEST(Hash, PublishedVectors)
{
    // The million-byte vector is run for RipeMD128 only.
    const std::string million(1000000, 'a');
    const std::pair<std::string, std::string> ripemd[] = {
        {"", "cdf26213a150dc3ecb610f18f6b38b46"},
        {"a", "86be7afa339d0fc7cfc785e72f578d33"},
        {"abc", "c14a12199c66e4ba84636b0f69144c77"},
        {"message digest", "9e327b3d6e523062afc1132d7df9d1b8"},
        {"abcdefghijklmnopqrstuvwxyz", "fd2aa607f71dc8f510714922b371834e"},
        {million, "4a7f5723f954eba1216c9d8f6320431f"},
    };
    // The failure message gives the input size, so the million-byte input is not printed.
    for (const auto& [in, out] : ripemd)
        EXPECT_EQ(Digest<THash_RipeMD128>(in), out) << in.size();
    const std::pair<std::string, std::string> md4[] = {
        {"", "31d6cfe0d16ae931b73c59d7e0c089c0"},
        {"a", "bde52cb31de33e46245e05fbdbd6fb24"},
        {"abc", "a448017aaf21d8525fc10ae87aa6729d"},
        {"message digest", "d9130a8164549fe818874806e1c7014b"},
        {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9"},
    };
    for (const auto& [in, out] : md4)
        EXPECT_EQ(Digest<THash_MD4>(in), out) << in;
}

TEST(Hash, PiecewiseCalcEqualsOneCall)
{
    const auto data = Pattern(1000);
    const std::string whole =
        Digest<THash_RipeMD128>(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    // Lengths around the 55/56/64-byte padding edges, fed in uneven pieces.
    THash_RipeMD128 h;
    std::size_t at = 0;
    // The cumulative lengths 1, 55, 56, 64, 127, 191, 256 and 456 land on and beside the 64-byte
    // block edges, and the remaining 544 bytes go in one final call.
    for (std::size_t step : {1u, 54u, 1u, 8u, 63u, 64u, 65u, 200u})
        h.Calc(data.data() + at, step), at += step;
    h.Calc(data.data() + at, data.size() - at);
    h.Done();
    EXPECT_EQ(ToHex(h.DigestKey(), 16), whole);
    // 55 bytes is the longest message whose padding byte and 8-byte length still fit in one
    // 64-byte block, so 56 needs a second block. 119 and 120 hit the same edge one block later.
    for (std::size_t len : {55u, 56u, 57u, 63u, 64u, 119u, 120u}) {
        const std::string s(len, 'x');
        THash_MD4 one, two;
        one.Calc(s.data(), len);
        one.Done();
        // Splitting at 10 makes the second call start in the middle of a block.
        two.Calc(s.data(), 10);
        two.Calc(s.data() + 10, len - 10);
        two.Done();
        EXPECT_EQ(ToHex(one.DigestKey(), 16), ToHex(two.DigestKey(), 16)) << len;
    }
}

TEST(Hash, ClassOperationsAndDigestText)
{
    // Format 1016 gives lowercase hex and format 16 gives uppercase.
    EXPECT_EQ(THash_RipeMD128::CalcString("abc", {}, 1016), "c14a12199c66e4ba84636b0f69144c77");
    EXPECT_EQ(THash_RipeMD128::CalcString("abc", {}, 16), "C14A12199C66E4BA84636B0F69144C77");
    EXPECT_EQ(THash_MD4::CalcBuffer("abc", 3, {}, 1016), "a448017aaf21d8525fc10ae87aa6729d");
    // The default codec is MIME base 64.
    EXPECT_EQ(THash_RipeMD128::CalcString(""), "zfJiE6FQ3D7LYQ8Y9rOLRg==");

    dorvane::testing::TempDir dir;
    const std::string data(10000, 'q');
    const std::string file = dir.write("data.bin", data);
    // Hashing a file must match hashing its contents as a string, and a missing file raises
    // EProtection.
    EXPECT_EQ(THash_RipeMD128::CalcFile(file, {}, 1016), THash_RipeMD128::CalcString(data, {}, 1016));
    EXPECT_THROW(THash_RipeMD128::CalcFile(dir / "missing", {}, 1016), EProtection);

    // CalcStream with a negative size digests the whole stream from its start.
    TMemoryStream stream(data);
    stream.Seek(500);
    // The earlier Seek(500) is ignored by a negative size, while the positive size below reads 100
    // bytes from position 500.
    EXPECT_EQ(THash_RipeMD128::CalcStream(stream, -1, {}, 1016), THash_RipeMD128::CalcString(data, {}, 1016));
    stream.Seek(500);
    EXPECT_EQ(THash_RipeMD128::CalcStream(stream, 100, {}, 1016),
              THash_RipeMD128::CalcString(data.substr(500, 100), {}, 1016));
    // 12345 is not a registered format.
    EXPECT_THROW(THash_RipeMD128::CalcString("abc", {}, 12345), EStringFormat);
}

} // namespace
} // namespace dorvane
