/*
 * Tests the shared protection behaviour through Rijndael and the two hashes. It covers chains in
 * which each object holds a further protection, and the paEncode, paDecode, paCalc, paScramble and
 * paWipe actions. It also exercises the buffer, stream, file and string entry points, progress
 * reporting through ProtectionSettings, and Identity. Expected results are rebuilt with freshly
 * keyed ciphers, so each entry point must code exactly as EncodeBuffer does on a new object.
 */
#include "crypto/cipher/Cipher.h"
#include "crypto/cipher/StringFormat.h"
#include "crypto/cipher/tests/TestHex.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace dorvane {
namespace {

using testing::Pattern;
using testing::ToHex;

// Copies Pattern's bytes into a string for the string-based calls.
std::string PatternString(std::size_t size, std::uint32_t seed = 1)
{
    const auto v = Pattern(size, seed);
    return std::string(v.begin(), v.end());
}

TEST(Protection, CircularChainsAreRefusedAndLeaveTheChainAlone)
{
    auto a = std::make_shared<TCipher_Rijndael>("a");
    auto b = std::make_shared<TCipher_Rijndael>("b");
    auto h = std::make_shared<THash_RipeMD128>();
    a->SetProtection(b);
    b->SetProtection(h);
    // Each link would close a loop. h to a gives a, b, h, a; h to h links to itself; b to a gives
    // a, b, a.
    for (auto [holder, target] :
         {std::pair<TProtection*, std::shared_ptr<TProtection>>{h.get(), a}, {h.get(), h}, {b.get(), a}}) {
        try {
            holder->SetProtection(target);
            ADD_FAILURE() << "circle accepted";
        } catch (const EProtection& e) {
            EXPECT_STREQ(e.what(), "Circular Protection detected, Protection Object is invalid.");
        }
    }
    EXPECT_EQ(a->Protection(), b);
    EXPECT_EQ(b->Protection(), h);
    EXPECT_EQ(h->Protection(), nullptr);
    h->SetProtection(nullptr);
    // Pointing a at h skips b; a chain without a loop is accepted.
    a->SetProtection(h); // a shorter chain is fine
    EXPECT_EQ(a->Protection(), h);
}

TEST(Protection, HashCalcLeavesTheBufferAndKeepsTheDigest)
{
    THash_RipeMD128 h;
    std::string data = "abc";
    // paCalc returns the byte count and updates the digest without touching the buffer.
    EXPECT_EQ(h.CodeBuffer(data.data(), 3, paCalc), 3);
    EXPECT_EQ(data, "abc");
    EXPECT_EQ(ToHex(h.DigestKey(), 16), "c14a12199c66e4ba84636b0f69144c77");
    EXPECT_EQ(h.DigestStr(1016), "c14a12199c66e4ba84636b0f69144c77");
}

TEST(Protection, ChainsEncodeAndDecodeInReverseOrder)
{
    auto inner = std::make_shared<TCipher_Rijndael>("inner");
    auto hash = std::make_shared<THash_MD4>();
    inner->SetProtection(hash);
    // Outer takes inner as its protection, giving the chain outer, inner, hash.
    TCipher_Rijndael outer("outer", inner);

    const std::string plain = PatternString(5000, 4);
    std::string data = plain;
    outer.CodeBuffer(data.data(), static_cast<std::int64_t>(data.size()), paEncode);
    EXPECT_NE(data, plain);
    // The innermost coder runs first when encoding.
    std::string manual = plain;
    THash_MD4 soloHash;
    soloHash.CodeBuffer(manual.data(), static_cast<std::int64_t>(manual.size()), paEncode);
    TCipher_Rijndael("inner").EncodeBuffer(manual.data(), manual.data(), manual.size());
    TCipher_Rijndael("outer").EncodeBuffer(manual.data(), manual.data(), manual.size());
    EXPECT_EQ(data, manual);

    outer.CodeBuffer(data.data(), static_cast<std::int64_t>(data.size()), paDecode);
    EXPECT_EQ(data, plain);

    // A cipher without paEncode in its actions passes the bytes through.
    outer.SetActions({paDecode});
    std::string onlyInner = plain;
    outer.CodeBuffer(onlyInner.data(), static_cast<std::int64_t>(onlyInner.size()), paEncode);
    std::string expected = plain;
    THash_MD4 soloHash2;
    soloHash2.CodeBuffer(expected.data(), static_cast<std::int64_t>(expected.size()), paEncode);
    TCipher_Rijndael("inner").EncodeBuffer(expected.data(), expected.data(), expected.size());
    EXPECT_EQ(onlyInner, expected);
}

TEST(Protection, ScrambleAndWipeReplaceTheData)
{
    const std::string plain = PatternString(100, 8);
    std::string a = plain, b = plain;
    THash_RipeMD128().CodeBuffer(a.data(), 100, paScramble);
    THash_RipeMD128().CodeBuffer(b.data(), 100, paScramble);
    EXPECT_NE(a, plain);
    EXPECT_EQ(a, b); // scrambling is deterministic
    std::string w = plain;
    // paWipe on a cipher also overwrites the buffer.
    TCipher_Rijndael("wipe").CodeBuffer(w.data(), 100, paWipe);
    EXPECT_NE(w, plain);

    std::vector<std::uint8_t> zeros(64, 0);
    FillWipeBytes(zeros.data(), zeros.size());
    EXPECT_NE(zeros, std::vector<std::uint8_t>(64, 0));
}

TEST(Protection, UninitializedCipherRefusesActions)
{
    TCipher_Rijndael c;
    std::string data = "x";
    // Without a key, the cipher throws ECipherException.
    EXPECT_THROW(c.CodeBuffer(data.data(), 1, paEncode), ECipherException);
}

TEST(Protection, CodeStreamOnOneStreamAndOnTwo)
{
    const std::string plain = PatternString(10000, 2);
    TMemoryStream same(plain);
    TCipher_Rijndael enc("stream");
    // Input and output are one stream, so the data is coded in place; -1 means the whole stream,
    // and the count is returned.
    EXPECT_EQ(enc.CodeStream(same, same, -1, paEncode), 10000);
    std::string expected = plain;
    TCipher_Rijndael("stream").EncodeBuffer(expected.data(), expected.data(), expected.size());
    EXPECT_EQ(same.Bytes(), expected);

    TMemoryStream out;
    // Encoding left the position at the end, so it must be rewound before decoding.
    same.Seek(0);
    TCipher_Rijndael dec("stream");
    dec.CodeStream(same, out, -1, paDecode);
    EXPECT_EQ(out.Bytes(), plain);

    // A positive size codes that many bytes from the current position.
    TMemoryStream part(plain), partOut;
    part.Seek(100);
    // Only the 50 bytes starting at position 100 are coded and written.
    TCipher_Rijndael("stream").CodeStream(part, partOut, 50, paEncode);
    std::string expectedPart = plain.substr(100, 50);
    TCipher_Rijndael("stream").EncodeBuffer(expectedPart.data(), expectedPart.data(), 50);
    EXPECT_EQ(partOut.Bytes(), expectedPart);

    std::int64_t lastReport = 0;
    // The setting is global, and the lambda captures a local by reference, so it is cleared right
    // after use.
    ProtectionSettings().progress = [&](const TProtection*, std::int64_t current, std::int64_t maximum) {
        EXPECT_EQ(maximum, 10000);
        lastReport = current;
    };
    TMemoryStream calc(plain), none;
    THash_RipeMD128 h;
    // paCalc writes nothing to the output stream, and the last report reaches the full size.
    h.CodeStream(calc, none, -1, paCalc);
    ProtectionSettings().progress = nullptr;
    EXPECT_EQ(lastReport, 10000);
    EXPECT_EQ(none.Size(), 0);
    EXPECT_EQ(h.DigestStr(1016), THash_RipeMD128::CalcString(plain, {}, 1016));
}

TEST(Protection, CodeFileInPlaceAndToAnotherFile)
{
    dorvane::testing::TempDir dir;
    const std::string plain = PatternString(9000, 3);
    const std::string src = dir.write("plain.bin", plain);
    // The destination is longer than the result, so coding must cut it down to the 9000 coded
    // bytes.
    const std::string dst = dir.write("coded.bin", std::string(20000, 'z')); // longer: must be cut

    TCipher_Rijndael("file").CodeFile(src, dst, paEncode);
    std::string expected = plain;
    TCipher_Rijndael("file").EncodeBuffer(expected.data(), expected.data(), expected.size());
    EXPECT_EQ(dorvane::testing::TempDir::read(dst), expected);
    EXPECT_EQ(dorvane::testing::TempDir::read(src), plain);

    // An empty destination, like the same path below, codes the source file in place.
    TCipher_Rijndael("file").CodeFile(dst, "", paDecode); // empty destination: in place
    EXPECT_EQ(dorvane::testing::TempDir::read(dst), plain);
    TCipher_Rijndael("file").CodeFile(dst, dst, paEncode);
    EXPECT_EQ(dorvane::testing::TempDir::read(dst), expected);

    // paCalc only reads.
    THash_RipeMD128 h;
    // paCalc only reads src and leaves dst unchanged.
    h.CodeFile(src, dst, paCalc);
    EXPECT_EQ(dorvane::testing::TempDir::read(dst), expected);
    EXPECT_EQ(h.DigestStr(1016), THash_RipeMD128::CalcString(plain, {}, 1016));

    // A failed CodeFile throws EProtection and leaves the existing destination unchanged.
    EXPECT_THROW(TCipher_Rijndael("file").CodeFile(dir / "missing", dst, paEncode), EProtection);
    EXPECT_EQ(dorvane::testing::TempDir::read(dst), expected);
    EXPECT_THROW(TCipher_Rijndael("file").CodeFile(src, dir / "no-folder/out.bin", paEncode), EProtection);
    // No temporary file is left behind.
    int files = 0;
    // Only plain.bin and coded.bin may remain.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 2);
}

TEST(Protection, CodeStringThroughCodecs)
{
    TCipher_Rijndael enc("string");
    // With format 16, the 10 encoded bytes come back as 20 hex characters.
    const std::string text = enc.CodeString("Hallo Welt", paEncode, 16);
    EXPECT_EQ(text.size(), 20u);
    std::string expected = "Hallo Welt";
    TCipher_Rijndael("string").EncodeBuffer(expected.data(), expected.data(), expected.size());
    EXPECT_EQ(FormatToBytes(text, 16), expected);
    TCipher_Rijndael dec("string");
    EXPECT_EQ(dec.CodeString(text, paDecode, 16), "Hallo Welt");
    // This round trip uses the default format.
    EXPECT_EQ(TCipher_Rijndael("string").CodeString(TCipher_Rijndael("string").CodeString("x", paEncode), paDecode),
              "x");
    // Text that is not hex and the unregistered format 999 both raise EStringFormat.
    EXPECT_THROW(dec.CodeString("nothex!", paDecode, 16), EStringFormat);
    EXPECT_THROW(dec.CodeString("x", paEncode, 999), EStringFormat);
}

TEST(Protection, IdentityIsTheComplementedCrc16OfTheClassName)
{
    // A bitwise CRC, low bit first, with a 0x1234 seed and polynomial 0xA001, whose result is
    // complemented.
    auto crc16 = [](std::string_view s) {
        std::uint16_t crc = 0x1234;
        for (unsigned char c : s)
            for (int bit = 0; bit < 8; ++bit, c >>= 1)
                crc = ((crc ^ c) & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                                      : static_cast<std::uint16_t>(crc >> 1);
        return static_cast<std::uint16_t>(~crc);
    };
    EXPECT_EQ(TCipher_Rijndael().Identity(), crc16("TCipher_Rijndael"));
    EXPECT_EQ(THash_RipeMD128().Identity(), crc16("THash_RipeMD128"));
    // Different class names must give different identities.
    EXPECT_NE(THash_MD4().Identity(), THash_RipeMD128().Identity());
}

} // namespace
} // namespace dorvane
