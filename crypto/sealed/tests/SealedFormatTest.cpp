// The sealed format's pieces on their own: header encoding and its checks,
// the parameter limits, the nonce, the key derivation's known answers.

#include "crypto/sealed/SealedFormat.h"
#include "crypto/container/Bytes.h"

#include <gtest/gtest.h>

namespace dorvane::sealed {
namespace {

// The baseline header for every test here; each test changes one field of it, so a failure points
// at that field.
THeader SampleHeader()
{
    THeader header;
    header.method = 1;
    header.blockSize = 524288;
    header.params = {64, 1, 1};
    for (std::size_t i = 0; i < header.salt.size(); ++i)
        header.salt[i] = static_cast<std::uint8_t>(i);
    return header;
}

TEST(SealedFormat, HeaderRoundTripsAndEveryFieldIsChecked)
{
    const THeader written = SampleHeader();
    const THeaderBytes bytes = EncodeHeader(written);
    THeader read;
    // The decoder fills read and returns a verdict rather than throwing.
    ASSERT_EQ(DecodeHeader(bytes.data(), bytes.size(), read), THeaderVerdict::Ok);
    EXPECT_EQ(read.method, 1);
    EXPECT_EQ(read.blockSize, 524288u);
    EXPECT_EQ(read.params.memoryKiB, 64u);
    EXPECT_EQ(read.salt, written.salt);
    // One byte short counts as not a sealed header at all, not as a damaged one.
    EXPECT_EQ(DecodeHeader(bytes.data(), bytes.size() - 1, read), THeaderVerdict::NotSealed);

    // A changed byte anywhere: the magic and the version are told first,
    // everything else fails the digest.
    for (std::size_t at = 0; at < kHeaderSize; ++at) {
        THeaderBytes changed = bytes;
        changed[at] ^= 0x10;
        // For example, at = 3 gives NotSealed, at = 8 gives UnknownVersion, and at = 9 or any byte
        // of the digest itself gives Damaged.
        const THeaderVerdict expected = at < 8    ? THeaderVerdict::NotSealed
                                        : at == 8 ? THeaderVerdict::UnknownVersion
                                                  : THeaderVerdict::Damaged;
        EXPECT_EQ(DecodeHeader(changed.data(), changed.size(), read), expected) << "byte " << at;
    }
}

// EncodeHeader computes a fresh digest for each changed header, so decoding passes the digest
// check and reaches the range checks. Structural fields come back Invalid, the Argon2 parameters
// BeyondLimits.
TEST(SealedFormat, FieldsOutOfRangeAreRefusedEvenWithAMatchingDigest)
{
    struct Case {
        const char* what;
        void (*change)(THeader&);
        THeaderVerdict verdict;
    };
    const Case cases[] = {
        {"method 10", [](THeader& h) { h.method = 10; }, THeaderVerdict::Invalid},
        {"block size 0", [](THeader& h) { h.blockSize = 0; }, THeaderVerdict::Invalid},
        {"block size above 4 MiB", [](THeader& h) { h.blockSize = kMaxBlockSize + 1; }, THeaderVerdict::Invalid},
        {"memory 4 GiB", [](THeader& h) { h.params.memoryKiB = 0xFFFFFFFFu; }, THeaderVerdict::BeyondLimits},
        {"memory 2 GiB + 1 KiB", [](THeader& h) { h.params.memoryKiB = kSealedMaxMemoryKiB + 1; },
         THeaderVerdict::BeyondLimits},
        {"memory below 8 KiB per lane",
         [](THeader& h) {
             // 31 KiB over 4 lanes is under 8 KiB per lane, since 4 lanes need 32, while each
             // value alone would be in range.
             h.params = {31, 1, 4};
         },
         THeaderVerdict::BeyondLimits},
        {"passes 0", [](THeader& h) { h.params.passes = 0; }, THeaderVerdict::BeyondLimits},
        {"passes 17", [](THeader& h) { h.params.passes = kSealedMaxPasses + 1; }, THeaderVerdict::BeyondLimits},
        {"lanes 0", [](THeader& h) { h.params.lanes = 0; }, THeaderVerdict::BeyondLimits},
        {"lanes 17",
         [](THeader& h) {
             // 1024 KiB leaves far more than 8 KiB for each of the lanes, so only the lane count
             // is out of range.
             h.params = {1024, 1, kSealedMaxLanes + 1};
         },
         THeaderVerdict::BeyondLimits},
    };
    // Each case starts from a fresh sample header, so exactly one field is out of range.
    for (const Case& c : cases) {
        THeader header = SampleHeader();
        c.change(header);
        const THeaderBytes bytes = EncodeHeader(header);
        THeader read;
        EXPECT_EQ(DecodeHeader(bytes.data(), bytes.size(), read), c.verdict) << c.what;
    }
    // The largest accepted values pass.
    THeader largest = SampleHeader();
    // Every maximum is inclusive: all parameters at their limits at once still decode as Ok.
    largest.params = {kSealedMaxMemoryKiB, kSealedMaxPasses, kSealedMaxLanes};
    largest.blockSize = kMaxBlockSize;
    const THeaderBytes bytes = EncodeHeader(largest);
    THeader read;
    EXPECT_EQ(DecodeHeader(bytes.data(), bytes.size(), read), THeaderVerdict::Ok);
}

TEST(SealedFormat, NonceIsTheBigEndianIndexAndTheFinalFlag)
{
    using Nonce = std::array<std::uint8_t, kNonceSize>;
    EXPECT_EQ(RecordNonce(0, false), (Nonce{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(RecordNonce(0, true), (Nonce{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    // The index fills the 8 bytes after three leading zeros, most significant first: 0x01 lands in
    // byte 3 and 0x08 in byte 10. The flag takes the last byte.
    EXPECT_EQ(RecordNonce(0x0102030405060708ull, false), (Nonce{0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0}));
}

TEST(SealedFormat, KeysDependOnPasswordSaltAndHeader)
{
    const THeaderBytes bytes = EncodeHeader(SampleHeader());
    // Returns both keys as a pair, so one comparison covers both.
    auto derive = [](std::string_view password, const THeaderBytes& header) {
        TKeys keys;
        std::string reason;
        EXPECT_TRUE(DeriveKeys(password, header, keys, reason)) << reason;
        return std::make_pair(keys.keyCheck, keys.recordKey);
    };
    const auto base = derive("Passwort", bytes);
    // The key check and the record key must differ from each other.
    EXPECT_NE(base.first, base.second);
    // The same password and header give the same keys.
    EXPECT_EQ(derive("Passwort", bytes), base);
    // The password is compared as given, so a change of case alone gives other keys.
    EXPECT_NE(derive("passwort", bytes), base);
    THeader other = SampleHeader();
    other.method = 2; // the header's first 44 bytes are bound into both keys
    EXPECT_NE(derive("Passwort", EncodeHeader(other)), base);
    other = SampleHeader();
    // A single flipped salt bit must change the keys.
    other.salt[0] ^= 1;
    EXPECT_NE(derive("Passwort", EncodeHeader(other)), base);
}

TEST(SealedFormat, RecordCipherDetectsIndexFlagAndChangedBytes)
{
    THeader header = SampleHeader();
    THeaderBytes bytes = EncodeHeader(header);
    TKeys keys;
    std::string reason;
    ASSERT_TRUE(DeriveKeys("Passwort", bytes, keys, reason));
    const TRecordCipher cipher(keys, bytes);
    // A four-byte little-endian 3, the length of the three bytes sealed after it, laid out like
    // the fixture's records.
    const std::uint8_t first[4] = {3, 0, 0, 0};
    const std::uint8_t second[3] = {'a', 'b', 'c'};
    Bytes sealedRecord(7 + kTagSize);
    // Sealed as record 5 with the final flag; the output has room for the 7 bytes and the tag.
    ASSERT_TRUE(cipher.Seal(5, true, first, 4, second, 3, sealedRecord.data()));

    // The record is taken by value, so each attempt starts from the unchanged sealed bytes
    // whatever Open does to its buffer.
    auto opens = [&](std::uint64_t index, bool final, Bytes record, const TRecordCipher& with) {
        return with.Open(index, final, record.data(), record.size());
    };
    EXPECT_TRUE(opens(5, true, sealedRecord, cipher));
    // The same bytes must not open under a neighbouring index or without the final flag.
    EXPECT_FALSE(opens(4, true, sealedRecord, cipher));
    EXPECT_FALSE(opens(5, false, sealedRecord, cipher));
    // Each byte in turn, the tag included, is flipped once and must make Open fail.
    for (std::size_t at = 0; at < sealedRecord.size(); ++at) {
        Bytes changed = sealedRecord;
        changed[at] ^= 0x01;
        EXPECT_FALSE(opens(5, true, changed, cipher)) << "byte " << at;
    }
    // Another header (here: its digest bytes only) is other associated data.
    bytes[kDigestOffset] ^= 1;
    const TRecordCipher otherHeader(keys, bytes);
    EXPECT_FALSE(opens(5, true, sealedRecord, otherHeader));
}

} // namespace
} // namespace dorvane::sealed
