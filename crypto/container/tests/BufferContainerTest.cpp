// The buffer record: layout, method table, round trips over every method and
// the bounds that keep damaged or hostile records harmless.

#include "crypto/cipher/BufferCrc32.h"
#include "crypto/container/Containers.h"
#include "crypto/container/tests/TestData.h"

#include <gtest/gtest.h>

namespace dorvane {
namespace {

using testing::MixedBytes;

TBufferHeader HeaderOf(const Bytes& record)
{
    TBufferHeader header;
    EXPECT_TRUE(ReadBufferHeader(record.data(), record.size(), header));
    return header;
}

Bytes Encode(const Bytes& block, int method, std::string_view password = {}, bool skipChecksum = false)
{
    Bytes record;
    EXPECT_TRUE(CompressAndEncryptBuffer(block.data(), static_cast<std::int64_t>(block.size()), record, password,
                                         method, skipChecksum))
        << "method " << method;
    return record;
}

bool Decode(const Bytes& record, Bytes& block, std::string_view password = {})
{
    return DecompressAndDecryptBuffer(record.data(), static_cast<std::int64_t>(record.size()), block, password);
}

// The PPM streams of a PPM payload (payload given unencrypted).
std::vector<std::uint32_t> PpmStreamLengths(const Bytes& record)
{
    std::vector<std::uint32_t> lengths;
    for (std::size_t offset = kRecordHeaderSize + 4; offset < record.size();) {
        lengths.push_back(LoadLe32(record.data() + offset));
        offset += 4 + lengths.back();
    }
    return lengths;
}

TEST(MethodTable, BlockSizesAndSettings)
{
    const int expected[] = {1048576, 524288, 1048576, 1048576, 1572864, 1572864, 524288, 524288, 1048576, 1572864};
    for (int method = 0; method < 10; ++method)
        EXPECT_EQ(MethodBlockSize(method), expected[method]) << method;
    EXPECT_EQ(MethodBlockSize(10), 1048576);
    EXPECT_EQ(MethodBlockSize(-1), 1048576);

    const int bySettings[4][3] = {{0, 0, 0}, {1, 5, 2}, {7, 9, 8}, {6, 4, 3}};
    for (int type = 0; type < 4; ++type)
        for (int priority = 0; priority < 3; ++priority)
            EXPECT_EQ(MethodFromSettings(type, priority), bySettings[type][priority]) << type << "," << priority;
    EXPECT_EQ(MethodFromSettings(4, 0), 0);
    EXPECT_EQ(MethodFromSettings(1, 3), 0);
    EXPECT_EQ(MethodFromSettings(-1, 1), 0);
}

TEST(BufferCrc32, StartsAtZeroWithoutFinalInversion)
{
    EXPECT_EQ(BufferCrc32(0, "abc", 3), 0xCA6598D0u);
    EXPECT_EQ(BufferCrc32(0, "", 0), 0u);
    EXPECT_EQ(BufferCrc32(7, nullptr, 5), 7u);
}

TEST(BufferRecord, OneStoredByteIsTwentyFiveBytes)
{
    const Bytes record = Encode({0x5A}, 0, {}, true);
    const Bytes expected = {'A', 'A', 'C', 'S', 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x5A};
    EXPECT_EQ(record, expected);
}

TEST(BufferRecord, ChecksumAndPasswordFlags)
{
    const Bytes block = MixedBytes(1000);
    const Bytes plain = Encode(block, 0);
    const Bytes secret = Encode(block, 0, "geheim");
    ASSERT_EQ(plain.size(), secret.size());
    EXPECT_EQ(plain[17], 1);
    EXPECT_EQ(LoadLe32(plain.data() + 12), BufferCrc32(0, block.data(), 1000));
    EXPECT_EQ(plain[18], 0);
    EXPECT_EQ(plain[19], 0);
    EXPECT_EQ(secret[18], 1);
    EXPECT_EQ(secret[19], 1);
    // Only the payload and the two flags differ.
    for (std::size_t i = 0; i < kRecordHeaderSize; ++i) {
        if (i != 18 && i != 19) {
            EXPECT_EQ(plain[i], secret[i]) << i;
        }
    }
    EXPECT_NE(Bytes(plain.begin() + 24, plain.end()), Bytes(secret.begin() + 24, secret.end()));
}

// Every method, with and without password and checksum, over sizes around
// the 16-byte cipher block and (zlib, bzip2, stored) the method's block size;
// the PPM piece sizes have their own test.
TEST(BufferRecord, EveryMethodRoundTrips)
{
    for (int method = 0; method < 10; ++method) {
        const bool ppm = MethodParameters(method).family == TCompressorFamily::Ppm;
        std::vector<std::size_t> sizes = {1, 15, 17, 4099};
        if (!ppm)
            sizes.push_back(static_cast<std::size_t>(MethodBlockSize(method)));
        for (const std::size_t size : sizes) {
            const Bytes block = MixedBytes(size, static_cast<std::uint32_t>(size + method));
            for (const std::string_view password : {std::string_view{}, std::string_view{"Grüße"}}) {
                const Bytes record = Encode(block, method, password, size % 2 == 0);
                const TBufferHeader header = HeaderOf(record);
                EXPECT_EQ(header.method, method);
                EXPECT_EQ(header.uncompressedSize, size);
                EXPECT_EQ(header.payloadSize + kRecordHeaderSize, record.size());
                Bytes back;
                ASSERT_TRUE(Decode(record, back, password)) << "method " << method << " size " << size;
                EXPECT_EQ(back, block) << "method " << method << " size " << size;
            }
        }
    }
}

TEST(BufferRecord, RefusedInputs)
{
    const Bytes block = MixedBytes(100);
    Bytes record;
    EXPECT_FALSE(CompressAndEncryptBuffer(block.data(), 0, record, "x", 1, false));
    EXPECT_FALSE(CompressAndEncryptBuffer(block.data(), -5, record, "x", 1, false));
    EXPECT_FALSE(CompressAndEncryptBuffer(block.data(), 100, record, "x", 10, false));
    EXPECT_FALSE(CompressAndEncryptBuffer(block.data(), 100, record, "x", -1, false));
    EXPECT_TRUE(record.empty());

    Bytes out;
    EXPECT_FALSE(DecompressAndDecryptBuffer(block.data(), 0, out, {}));
    const Bytes shortRecord = {'A', 'A', 'C', 'S', 0, 0};
    EXPECT_FALSE(Decode(shortRecord, out));
    Bytes badMagic = Encode(block, 1);
    badMagic[0] = 'X';
    EXPECT_FALSE(Decode(badMagic, out));
    // Method 10 in a record is unknown.
    Bytes unknown = Encode(block, 0, {}, true);
    unknown[16] = 10;
    EXPECT_FALSE(Decode(unknown, out));
    // An encrypted record without a password.
    EXPECT_FALSE(Decode(Encode(block, 2, "pw"), out, {}));
}

TEST(BufferRecord, LengthFieldsMustMatchTheRecord)
{
    // Header says 10 payload bytes: 34 bytes are a record, 33 are not.
    Bytes record = Encode(MixedBytes(10), 0, {}, true);
    ASSERT_EQ(record.size(), 34u);
    Bytes out;
    EXPECT_TRUE(Decode(record, out));
    try {
        (void)DecompressAndDecryptBuffer(record.data(), 33, out, {});
        FAIL() << "no exception";
    } catch (const EContainerError& e) {
        EXPECT_STREQ(e.what(), "DecompressAndDecryptBuffer error: Invalid length of compressed data");
        EXPECT_EQ(e.Kind(), TContainerErrorKind::InvalidLength);
    }
    // Extra bytes between header and payload are skipped when the total agrees.
    Bytes withExtra(record.begin(), record.begin() + 24);
    StoreLe32(withExtra.data() + 20, 3);
    withExtra.insert(withExtra.end(), {9, 9, 9});
    withExtra.insert(withExtra.end(), record.begin() + 24, record.end());
    ASSERT_TRUE(Decode(withExtra, out));
    EXPECT_EQ(out, MixedBytes(10));
    // A negative extra size would point the payload into the header or before it.
    StoreLe32(record.data() + 20, static_cast<std::uint32_t>(-4));
    StoreLe32(record.data() + 4, 14);
    EXPECT_THROW((void)Decode(record, out), EContainerError);
}

TEST(BufferRecord, DamageIsDetected)
{
    const Bytes block = MixedBytes(5000);
    Bytes out;
    // Stored with checksum: one flipped bit fails the read.
    Bytes stored = Encode(block, 0);
    stored[24 + 100] ^= 0x04;
    EXPECT_FALSE(Decode(stored, out));
    EXPECT_TRUE(out.empty());
    // Compressed payloads are caught by the stream checks even without checksum.
    for (const int method : {1, 7}) {
        Bytes record = Encode(block, method, "pw", true);
        record[record.size() / 2] ^= 0x10;
        EXPECT_FALSE(Decode(record, out, "pw")) << method;
    }
}

// Records whose header announces less than the payload holds: the decoder
// stops at the announced size instead of producing (or allocating) more.
TEST(BufferRecord, OutputNeverExceedsTheAnnouncedSize)
{
    const Bytes block = MixedBytes(70000);
    Bytes out;
    for (const int method : {0, 1, 7, 6}) {
        Bytes record = Encode(block, method, {}, true);
        StoreLe32(record.data() + 8, 69999);
        EXPECT_FALSE(Decode(record, out)) << method;
    }
    // A PPM payload whose size word agrees with the lowered header: the stream
    // itself would produce more than announced and is stopped.
    Bytes ppm = Encode(block, 6, {}, true);
    StoreLe32(ppm.data() + 8, 69999);
    StoreLe32(ppm.data() + 24, 69999);
    EXPECT_FALSE(Decode(ppm, out));

    // A header announcing far more than a stream holds is not allocated up front.
    Bytes record = Encode(block, 1, {}, true);
    StoreLe32(record.data() + 8, 0x7FFFFFFF);
    ASSERT_TRUE(Decode(record, out));
    EXPECT_EQ(out, block);
    EXPECT_LT(out.capacity(), 8u * 1024 * 1024);
}

TEST(BufferRecord, PpmStreamsFollowThePieceSize)
{
    const Bytes piece = testing::TextBytes(524288, 3);
    EXPECT_EQ(PpmStreamLengths(Encode(piece, 6, {}, true)).size(), 1u);
    EXPECT_EQ(PpmStreamLengths(Encode(piece, 3, {}, true)).size(), 1u);
    const Bytes longer = testing::TextBytes(1048577, 4);
    const Bytes record = Encode(longer, 3, {}, true);
    const auto lengths = PpmStreamLengths(record);
    ASSERT_EQ(lengths.size(), 2u);
    Bytes out;
    ASSERT_TRUE(Decode(record, out));
    EXPECT_EQ(out, longer);

    // Streams that produce one byte fewer than announced fail.
    Bytes shortBlock = Encode(MixedBytes(1000), 6, {}, true);
    StoreLe32(shortBlock.data() + 8, 1001);
    StoreLe32(shortBlock.data() + 24, 1001);
    EXPECT_FALSE(Decode(shortBlock, out));
    // A stream length beyond the payload fails without reading past it.
    Bytes hostile = Encode(MixedBytes(1000), 6, {}, true);
    StoreLe32(hostile.data() + 28, 0xFFFFFFF0u);
    EXPECT_FALSE(Decode(hostile, out));
}

TEST(BufferRecord, IncompressibleDataStillFitsItsPpmPayload)
{
    Bytes noise(65536);
    std::mt19937 random(9);
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(random());
    for (const int method : {6}) {
        const Bytes record = Encode(noise, method, "pw", true);
        Bytes out;
        ASSERT_TRUE(Decode(record, out, "pw")) << method;
        EXPECT_EQ(out, noise);
    }
}

} // namespace
} // namespace dorvane
