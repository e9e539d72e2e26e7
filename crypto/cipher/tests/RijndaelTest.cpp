/*
 * Tests TCipher_Rijndael on each of three code paths through a parameterized fixture whose factory
 * picks the path before any key is set. It checks known-answer blocks, the default cmCTS mode's
 * length-keeping tail rule and its register carry-over between calls, and key setup from passwords
 * and from raw keys. It also checks every mode, errors and wiping. Tests without a parameter cover
 * the hash class choice and the cipher registry.
 */
#include "crypto/cipher/Cipher.h"
#include "crypto/cipher/tests/TestHex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace dorvane {
namespace {

using testing::FromHex;
using testing::Pattern;
using testing::ToHex;

// Expected ciphertext of the 32 bytes of ReferenceInput under the raw key "TCipher_Rijndael" in
// the default mode. It is lowercase because ToHex writes lowercase.
const std::string kReferenceOutputHex = "946d2b5ee0ad1b5ca523a513958b3d2d9387f3374551f6589be7901b3687f9a9";

// Wide turns on both hardware switches, AesNi only the hardware one, and Portable neither.
enum class Path { Wide, AesNi, Portable };

// Every behaviour is checked on each path the processor offers: VAES on
// 512-bit registers, AES-NI, and the portable tables.
class RijndaelPaths : public ::testing::TestWithParam<Path> {
protected:
    // The path switches are set before InitKey, so keying already happens with the chosen path in
    // place. An empty password leaves the cipher unkeyed, so the test must call Init itself.
    std::unique_ptr<TCipher_Rijndael> Make(std::string_view password = {}) const
    {
        auto c = std::make_unique<TCipher_Rijndael>();
        c->SetHardwareAes(GetParam() != Path::Portable);
        c->SetWideAes(GetParam() == Path::Wide);
        if (!password.empty())
            c->InitKey(password);
        return c;
    }
    // Uses the bytes of key directly as the cipher key with no hashing. For example, the 16
    // characters of "TCipher_Rijndael" give a 16-byte key and 10 rounds.
    std::unique_ptr<TCipher_Rijndael> MakeRaw(std::string_view key) const
    {
        auto c = Make();
        c->Init(key.data(), static_cast<int>(key.size()));
        return c;
    }
};

// The empty prefix and the name lambda make test names such as RijndaelPaths.AllModes/Portable.
INSTANTIATE_TEST_SUITE_P(, RijndaelPaths, ::testing::Values(Path::Wide, Path::AesNi, Path::Portable),
                         [](const auto& info) {
                             return info.param == Path::Wide    ? "Wide"
                                    : info.param == Path::AesNi ? "AesNi"
                                                                : "Portable";
                         });

TEST_P(RijndaelPaths, ReferenceVectorEncodesAndDecodesBack)
{
    auto c = MakeRaw("TCipher_Rijndael");
    EXPECT_EQ(c->Rounds(), 10);
    // 32 bytes are exactly two blocks, so this vector uses only the whole-block rule and never the
    // tail rule.
    std::uint8_t data[32];
    c->EncodeBuffer(ReferenceInput.data(), data, sizeof data);
    EXPECT_EQ(ToHex(data, sizeof data), kReferenceOutputHex);
    // Done puts the register back to the initial vector. Without it, decoding would start from the
    // register that encoding left behind and would not give the input back.
    c->Done();
    c->DecodeBuffer(data, data, sizeof data);
    EXPECT_EQ(0, std::memcmp(data, ReferenceInput.data(), sizeof data));
    EXPECT_TRUE(TCipher_Rijndael::SelfTest());
}

// FIPS-197 appendix C: one block in cmECB is the bare block cipher, for all
// three key sizes, so the schedule for 6 and 8 key words is pinned too.
TEST_P(RijndaelPaths, BlockCipherMatchesPublishedVectors)
{
    // rounds is 10, 12 or 14 for keys of 16, 24 or 32 bytes.
    struct Case {
        std::string key, cipher;
        int rounds;
    } cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a", 10},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191", 12},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089", 14},
    };
    const auto plain = FromHex("00112233445566778899aabbccddeeff");
    for (const auto& k : cases) {
        const auto key = FromHex(k.key);
        auto c = Make();
        c->Init(key.data(), static_cast<int>(key.size()));
        // The mode is set after Init; in cmECB one 16-byte block is the plain block transform with
        // no register.
        c->SetMode(cmECB);
        EXPECT_EQ(c->Rounds(), k.rounds);
        std::vector<std::uint8_t> block = plain;
        c->EncodeBuffer(block.data(), block.data(), 16);
        EXPECT_EQ(ToHex(block), k.cipher);
        c->DecodeBuffer(block.data(), block.data(), 16);
        EXPECT_EQ(block, plain);
    }
}

TEST_P(RijndaelPaths, CtsKeepsLengthAndRoundTripsEveryShortLength)
{
    const auto plain = Pattern(300);
    // The lengths straddle the 16-byte block and the 128-byte run of 8 blocks. Lengths below 16 go
    // through the tail rule alone.
    for (std::size_t len : {0u, 1u, 2u, 15u, 16u, 17u, 31u, 32u, 33u, 127u, 128u, 129u, 143u, 300u}) {
        std::vector<std::uint8_t> data(plain.begin(), plain.begin() + static_cast<long>(len));
        // Encoding and decoding use separate fresh objects, so both start at the same initial
        // vector without calling Done.
        Make("secret")->EncodeBuffer(data.data(), data.data(), len);
        if (len > 0) {
            // Skipped for length 0, because memcmp over 0 bytes always reports equality.
            EXPECT_NE(0, std::memcmp(data.data(), plain.data(), len)) << len;
        }
        Make("secret")->DecodeBuffer(data.data(), data.data(), len);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), plain.begin())) << len;
    }
}

TEST_P(RijndaelPaths, CtsFollowsTheBlockAndTailRules)
{
    // Rebuild cmCTS from single-block ECB: C = E(P ^ F), F ^= C; tail: B = E(F), out = in ^ B.
    const auto plain = Pattern(31, 7);
    auto ecb = Make("pw");
    ecb->SetMode(cmECB);
    // f starts as the initial register, which is what a fresh cmCTS cipher holds in Feedback.
    std::vector<std::uint8_t> f(ecb->Vector(), ecb->Vector() + 16), expected(31);
    for (int i = 0; i < 16; ++i)
        expected[i] = plain[i] ^ f[i];
    // First block: C = E(P ^ F), computed in place in expected.
    ecb->EncodeBuffer(expected.data(), expected.data(), 16);
    // The register absorbs the ciphertext, F ^= C.
    for (int i = 0; i < 16; ++i)
        f[i] ^= expected[i];
    std::vector<std::uint8_t> b = f;
    // The 15-byte tail is XORed with B = E(F), the encryption of the current register.
    ecb->EncodeBuffer(b.data(), b.data(), 16);
    for (int i = 16; i < 31; ++i)
        expected[i] = plain[i] ^ b[i - 16];
    // After the tail the register also absorbs B; the cts object's Feedback must match this value.
    for (int i = 0; i < 16; ++i)
        f[i] ^= b[i];

    auto cts = Make("pw");
    std::vector<std::uint8_t> out(31);
    // 31 bytes are one whole block plus a 15-byte tail.
    cts->EncodeBuffer(plain.data(), out.data(), 31);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(0, std::memcmp(cts->Feedback(), f.data(), 16));
    // The initial vector is E_K(FF x 16).
    auto ecb2 = Make("pw");
    ecb2->SetMode(cmECB);
    std::vector<std::uint8_t> ff(16, 0xFF);
    ecb2->EncodeBuffer(ff.data(), ff.data(), 16);
    // Encrypting sixteen 0xFF bytes under the same key must give Vector().
    EXPECT_EQ(0, std::memcmp(ecb2->Vector(), ff.data(), 16));
}

TEST_P(RijndaelPaths, FeedbackCarriesOverBetweenCallsUntilDone)
{
    // 4133 bytes are 258 whole blocks plus a 5-byte tail.
    const auto plain = Pattern(4096 + 37, 3);
    std::vector<std::uint8_t> whole(plain.size()), pieces(plain.size());
    Make("carry")->EncodeBuffer(plain.data(), whole.data(), plain.size());

    // Calls of whole blocks continue one message: 16 + 16 equals 32, and so on.
    auto c = Make("carry");
    std::size_t at = 0;
    // The steps add up to 4096 and each is a multiple of 16, so every call passes whole blocks and
    // the register carries on from the previous call.
    for (std::size_t step : {16u, 16u, 128u, 160u, 1024u, 2752u}) {
        c->EncodeBuffer(plain.data() + at, pieces.data() + at, step);
        at += step;
    }
    // The last 37 bytes are two blocks plus the 5-byte tail; only this final call has a tail.
    c->EncodeBuffer(plain.data() + at, pieces.data() + at, plain.size() - at);
    EXPECT_EQ(whole, pieces);

    // Decoding in pieces of any whole-block size, including the 8-block runs.
    auto d = Make("carry");
    std::vector<std::uint8_t> back(plain.size());
    // 144 bytes are 9 blocks, more than one 8-block run. The second call decodes the remaining
    // 3989 bytes, tail included.
    d->DecodeBuffer(whole.data(), back.data(), 16 * 9);
    d->DecodeBuffer(whole.data() + 16 * 9, back.data() + 16 * 9, plain.size() - 16 * 9);
    EXPECT_EQ(back, plain);

    // Done returns to the initial vector: the same input encodes the same way again.
    c->Done();
    // After Done the working register equals the initial vector again.
    EXPECT_EQ(0, std::memcmp(c->Feedback(), c->Vector(), 16));
    std::vector<std::uint8_t> again(plain.size());
    c->EncodeBuffer(plain.data(), again.data(), plain.size());
    EXPECT_EQ(again, whole);
}

TEST_P(RijndaelPaths, ZeroBytesWriteNothingAndKeepTheRegister)
{
    auto c = Make("zero");
    std::uint8_t before[16];
    std::memcpy(before, c->Feedback(), 16);
    std::uint8_t guard = 0x5A;
    c->EncodeBuffer(&guard, &guard, 0);
    // Null pointers are accepted when the length is zero.
    c->DecodeBuffer(nullptr, nullptr, 0);
    EXPECT_EQ(guard, 0x5A);
    EXPECT_EQ(0, std::memcmp(before, c->Feedback(), 16));
}

TEST_P(RijndaelPaths, HardwareAndPortablePathsAgreeOnLargeBuffers)
{
    // << binds tighter than |, so this is 65536 + 13 = 65549 bytes: 4096 blocks and a 13-byte
    // tail.
    const auto plain = Pattern(1 << 16 | 13, 9);
    // This object is keyed in the constructor and only then switched to the portable path. Its
    // output must still equal the other path's output.
    TCipher_Rijndael portable("same key");
    portable.SetHardwareAes(false);
    auto other = Make("same key");
    std::vector<std::uint8_t> a(plain.size()), b(plain.size());
    portable.EncodeBuffer(plain.data(), a.data(), plain.size());
    other->EncodeBuffer(plain.data(), b.data(), plain.size());
    EXPECT_EQ(a, b);
    // Done resets the register so that the same object can decode what it just encoded.
    portable.Done();
    portable.DecodeBuffer(a.data(), a.data(), a.size());
    EXPECT_EQ(a, plain);
}

TEST_P(RijndaelPaths, PasswordsOfAnyLengthGiveSixteenByteKeysAndTenRounds)
{
    for (std::size_t len : {1u, 15u, 16u, 17u, 64u, 700u}) {
        const std::string password(len, 'p');
        auto c = Make(password);
        EXPECT_EQ(c->Rounds(), 10) << len;
        EXPECT_TRUE(c->Initialized());
        EXPECT_TRUE(c->HasHashKey());
        // The same as keying with the RIPEMD-128 digest by hand.
        THash_RipeMD128 h;
        // Calc, Done and DigestKey together give the 16-byte digest used as a raw key.
        h.Calc(password.data(), password.size());
        h.Done();
        auto raw = Make();
        raw->Init(h.DigestKey(), 16);
        // The initial vector is derived from the key, so equal vectors show that both objects hold
        // the same key.
        EXPECT_EQ(0, std::memcmp(raw->Vector(), c->Vector(), 16)) << len;
    }
    // The empty password hashes the empty string.
    auto empty = Make();
    // InitKey is called directly because Make skips an empty password.
    empty->InitKey("");
    EXPECT_TRUE(empty->Initialized());
    EXPECT_EQ(empty->Rounds(), 10);
}

TEST_P(RijndaelPaths, RawKeysArePaddedOrCut)
{
    const auto key = Pattern(40, 5);
    auto k20 = Make();
    // 20 bytes fall in the 24-byte key size, which gives 12 rounds.
    k20->Init(key.data(), 20);
    EXPECT_EQ(k20->Rounds(), 12);
    // 20 bytes are padded with zeros to 24.
    std::vector<std::uint8_t> padded(key.begin(), key.begin() + 20);
    padded.resize(24, 0);
    auto k24 = Make();
    k24->Init(padded.data(), 24);
    // Vector stands in for the key, as above: equal vectors mean zero-padding gave the same key.
    EXPECT_EQ(0, std::memcmp(k20->Vector(), k24->Vector(), 16));

    // 40 bytes are cut to 32 and use 14 rounds.
    auto k40 = Make();
    // 40 bytes are cut to their first 32.
    k40->Init(key.data(), 40);
    auto k32 = Make();
    k32->Init(key.data(), 32);
    EXPECT_EQ(k40->Rounds(), 14);
    EXPECT_EQ(0, std::memcmp(k40->Vector(), k32->Vector(), 16));

    // Negative, empty and absent keys count as zero bytes.
    auto neg = Make();
    // A negative length counts as zero bytes, which gives the same key as sixteen zero bytes and
    // 10 rounds.
    neg->Init(key.data(), -5);
    auto none = Make();
    // A null key pointer with a length of 16 is also treated as zero bytes.
    none->Init(nullptr, 16);
    std::uint8_t zeros[16] = {};
    auto zero16 = Make();
    zero16->Init(zeros, 16);
    EXPECT_EQ(neg->Rounds(), 10);
    EXPECT_EQ(0, std::memcmp(neg->Vector(), zero16->Vector(), 16));
    EXPECT_EQ(0, std::memcmp(none->Vector(), zero16->Vector(), 16));
}

TEST_P(RijndaelPaths, ExplicitInitialVector)
{
    const auto iv = Pattern(16, 11);
    auto c = Make();
    // A third argument replaces the derived initial vector; both Vector and Feedback start at it.
    c->Init("0123456789abcdef", 16, iv.data());
    EXPECT_EQ(0, std::memcmp(c->Vector(), iv.data(), 16));
    EXPECT_EQ(0, std::memcmp(c->Feedback(), iv.data(), 16));
}

// Every mode but cmECB with a tail round-trips; the MAC modes leave the data
// alone and only advance the register.
TEST_P(RijndaelPaths, AllModes)
{
    // 87 bytes are 5 blocks plus a 7-byte tail.
    const auto plain = Pattern(16 * 5 + 7, 21);
    for (TCipherMode mode : {cmCTS, cmCBC, cmCFB, cmOFB, cmECB}) {
        // cmECB gets only the 80 whole-block bytes, because a tail in cmECB is not part of this
        // round-trip check.
        const std::size_t len = mode == cmECB ? 80 : plain.size();
        auto enc = Make("modes");
        enc->SetMode(mode);
        std::vector<std::uint8_t> data(plain.begin(), plain.begin() + static_cast<long>(len));
        enc->EncodeBuffer(data.data(), data.data(), len);
        EXPECT_NE(0, std::memcmp(data.data(), plain.data(), len)) << mode;
        auto dec = Make("modes");
        dec->SetMode(mode);
        dec->DecodeBuffer(data.data(), data.data(), len);
        EXPECT_EQ(0, std::memcmp(data.data(), plain.data(), len)) << mode;
    }
    for (TCipherMode mode : {cmCTSMAC, cmCBCMAC, cmCFBMAC}) {
        auto mac = Make("modes");
        mac->SetMode(mode);
        // out is a separate buffer. Comparing it with plain shows that the MAC modes copy the
        // input through unchanged.
        std::vector<std::uint8_t> data = plain, out(plain.size());
        mac->EncodeBuffer(data.data(), out.data(), data.size());
        EXPECT_EQ(out, plain) << mode;
        EXPECT_NE(0, std::memcmp(mac->Feedback(), mac->Vector(), 16)) << mode;
        auto dec = Make("modes");
        dec->SetMode(mode);
        dec->DecodeBuffer(data.data(), data.data(), data.size());
        // Decoding in a MAC mode must leave the same register as encoding did.
        EXPECT_EQ(0, std::memcmp(mac->Feedback(), dec->Feedback(), 16)) << mode;
    }
    // cmCTSMAC advances the register exactly as cmCTS does over whole blocks.
    auto cts = Make("modes");
    auto ctsMac = Make("modes");
    ctsMac->SetMode(cmCTSMAC);
    std::vector<std::uint8_t> a(64);
    cts->EncodeBuffer(plain.data(), a.data(), 64);
    // The data written into a is discarded; only the two registers are compared.
    ctsMac->EncodeBuffer(plain.data(), a.data(), 64);
    EXPECT_EQ(0, std::memcmp(cts->Feedback(), ctsMac->Feedback(), 16));
}

TEST(Rijndael, ErrorsAndWipe)
{
    TCipher_Rijndael c;
    EXPECT_FALSE(c.Initialized());
    std::uint8_t data[4] = {};
    try {
        c.EncodeBuffer(data, data, sizeof data);
        FAIL() << "no exception";
    } catch (const ECipherException& e) {
        // Error code 3 marks an unkeyed cipher.
        EXPECT_EQ(e.ErrorCode, 3);
        EXPECT_STREQ(e.what(), "TCipher_Rijndael is not initialized call Init() or InitKey() before.");
    }
    // Unlike on a keyed cipher, even a zero-length call throws here.
    EXPECT_THROW(c.DecodeBuffer(data, data, 0), ECipherException);
    EXPECT_THROW(c.SetMode(static_cast<TCipherMode>(8)), std::invalid_argument);
    EXPECT_THROW(c.SetMode(static_cast<TCipherMode>(-1)), std::invalid_argument);
    // A rejected mode leaves the previous mode, cmCTS, in place.
    EXPECT_EQ(c.Mode(), cmCTS);

    c.InitKey("key");
    EXPECT_TRUE(c.Initialized());
    // Protect unkeys the cipher, drops the hash key and fills both registers with 0xFF.
    c.Protect();
    EXPECT_FALSE(c.Initialized());
    EXPECT_FALSE(c.HasHashKey());
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(c.Vector()[i], 0xFF);
        EXPECT_EQ(c.Feedback()[i], 0xFF);
    }
    EXPECT_THROW(c.EncodeBuffer(data, data, 1), ECipherException);

    // strictKeySize is a global setting, which is why it is switched back off below so that later
    // tests are unaffected.
    ProtectionSettings().strictKeySize = true;
    const std::string longKey(33, 'k');
    try {
        c.Init(longKey.data(), 33);
        ADD_FAILURE() << "no exception";
    } catch (const ECipherException& e) {
        // Error code 2 marks a key of invalid length.
        EXPECT_EQ(e.ErrorCode, 2);
        EXPECT_STREQ(e.what(),
                     "Length from Encryptionkey is invalid.\r\nKeysize for TCipher_Rijndael must be to 0-32 bytes");
    }
    ProtectionSettings().strictKeySize = false;
    // With strict checking off, 33 bytes are cut to 32 and accepted.
    c.Init(longKey.data(), 33);
    EXPECT_TRUE(c.Initialized());
}

TEST(Rijndael, HashClassAndRegistry)
{
    TCipher_Rijndael c;
    EXPECT_EQ(c.KeySize(), 32);
    EXPECT_EQ(c.BufSize(), 16);
    EXPECT_EQ(TCipher_Rijndael::MaxKeySize(), 32);
    // The default key hash is RIPEMD-128.
    EXPECT_EQ(c.Hash()->ClassName(), "THash_RipeMD128");
    const auto first = c.Hash();
    EXPECT_EQ(c.Hash(), first); // created once and held
    // SetHashClass takes a pointer to a factory function, which decides the digest InitKey keys
    // with.
    c.SetHashClass(&NewMD4);
    EXPECT_EQ(c.Hash()->ClassName(), "THash_MD4");
    c.InitKey("abc");
    // MD4 of "abc" as the key.
    auto raw = TCipher_Rijndael();
    const auto md4abc = FromHex("a448017aaf21d8525fc10ae87aa6729d");
    raw.Init(md4abc.data(), 16);
    EXPECT_EQ(0, std::memcmp(raw.Vector(), c.Vector(), 16));
    // A null factory falls back to NewRipeMD128.
    c.SetHashClass(nullptr);
    EXPECT_EQ(c.HashClass(), &NewRipeMD128);
    const auto before = c.Hash();
    // Setting the class again, even to the same default, replaces the held hash object.
    c.SetHashClass(nullptr);
    EXPECT_NE(c.Hash(), before); // dropped and created afresh
    EXPECT_EQ(c.Hash()->ClassName(), "THash_RipeMD128");

    // Exactly one cipher class is registered, and its factory creates a TCipher_Rijndael.
    ASSERT_EQ(CipherClasses().size(), 1u);
    EXPECT_EQ(CipherClasses()[0].name, "TCipher_Rijndael");
    EXPECT_EQ(CipherClasses()[0].create()->ClassName(), "TCipher_Rijndael");
}

TEST(Rijndael, InitKeyLeavesNoPlainDigestInTheHash)
{
    TCipher_Rijndael c("password");
    THash_RipeMD128 h;
    h.Calc("password", 8);
    h.Done();
    // After keying, the held hash's digest no longer equals the plain digest of the password.
    EXPECT_NE(0, std::memcmp(c.Hash()->DigestKey(), h.DigestKey(), 16));
}

} // namespace
} // namespace dorvane
