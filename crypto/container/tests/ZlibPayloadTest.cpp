// The zlib methods' payload: ordinary zlib streams in both directions. zlib
// itself inflates what we write, we read what zlib writes, and the reading
// rules hold for streams of either origin.

#include "crypto/container/Containers.h"
#include "crypto/container/tests/TestData.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

namespace dorvane {
namespace {

using testing::MixedBytes;
using testing::TextBytes;

std::vector<int> ZlibMethods()
{
    std::vector<int> methods;
    for (int method = 0; method < kMethodCount; ++method)
        if (MethodParameters(method).family == TCompressorFamily::Zlib)
            methods.push_back(method);
    return methods;
}

Bytes NoiseBytes(std::size_t size, std::uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes out(size);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(random());
    return out;
}

// Random bytes in which every 8 KiB chunk is followed by a copy of itself:
// flat byte frequencies, yet deflate halves it.
Bytes RepeatedNoise(std::size_t size, std::uint32_t seed)
{
    const std::size_t chunk = 8 * 1024;
    Bytes out = NoiseBytes(size, seed);
    for (std::size_t at = 0; at + 2 * chunk <= size; at += 2 * chunk)
        std::copy_n(out.begin() + static_cast<std::ptrdiff_t>(at), chunk,
                    out.begin() + static_cast<std::ptrdiff_t>(at + chunk));
    return out;
}

Bytes Payload(const Bytes& record)
{
    return Bytes(record.begin() + kRecordHeaderSize, record.end());
}

// zlib's own stream of block at level.
Bytes ZlibStream(const Bytes& block, int level)
{
    uLongf length = compressBound(static_cast<uLong>(block.size()));
    Bytes out(length);
    EXPECT_EQ(compress2(out.data(), &length, block.data(), static_cast<uLong>(block.size()), level), Z_OK);
    out.resize(length);
    return out;
}

// zlib's inflate of a whole stream, which must end exactly at the payload's end.
bool ZlibInflate(const Bytes& stream, std::size_t expectedSize, Bytes& out)
{
    out.assign(expectedSize + 1, 0);
    z_stream s{};
    if (inflateInit(&s) != Z_OK)
        return false;
    s.next_in = const_cast<Bytef*>(stream.data());
    s.avail_in = static_cast<uInt>(stream.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&s, Z_FINISH);
    const bool ok = rc == Z_STREAM_END && s.avail_in == 0;
    out.resize(s.total_out);
    inflateEnd(&s);
    return ok;
}

// A record around a payload, as any writer of the format could make it.
Bytes Record(int method, const Bytes& payload, std::uint32_t announced)
{
    TBufferHeader header;
    header.payloadSize = static_cast<std::uint32_t>(payload.size());
    header.uncompressedSize = announced;
    header.method = static_cast<std::uint8_t>(method);
    Bytes record(kRecordHeaderSize);
    WriteBufferHeader(header, record.data());
    record.insert(record.end(), payload.begin(), payload.end());
    return record;
}

bool Decode(const Bytes& record, Bytes& block)
{
    return DecompressAndDecryptBuffer(record.data(), static_cast<std::int64_t>(record.size()), block, {});
}

TEST(ZlibPayload, ZlibInflatesWhatWeWriteForEveryZlibMethod)
{
    ASSERT_EQ(ZlibMethods(), (std::vector<int>{1, 2, 5}));
    for (const int method : ZlibMethods()) {
        const auto blockSize = static_cast<std::size_t>(MethodBlockSize(method));
        for (const Bytes& block :
             {Bytes{0x42}, MixedBytes(blockSize, 3), TextBytes(blockSize, 4), NoiseBytes(100000, 5),
              NoiseBytes(blockSize, 5), RepeatedNoise(blockSize, 6), Bytes(blockSize, 0)}) {
            SCOPED_TRACE(::testing::Message() << "method " << method << " size " << block.size());
            Bytes record;
            ASSERT_TRUE(CompressAndEncryptBuffer(block.data(), static_cast<std::int64_t>(block.size()), record, {},
                                                 method, true));
            Bytes inflated;
            ASSERT_TRUE(ZlibInflate(Payload(record), block.size(), inflated));
            EXPECT_TRUE(inflated == block);
        }
    }
}

Bytes FixturePlaintext(const std::string& name)
{
    std::ifstream in(std::string(DORVANE_FIXTURES_DIR) + "/containers/plain/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Each zlib method compresses at least as well as zlib at the method's level,
// random-looking blocks (which go out as stored deflate blocks) included.
TEST(ZlibPayload, NoLargerThanZlibAtTheMethodsLevel)
{
    const Bytes fixtureText = FixturePlaintext("text_90000.bin");
    const Bytes fixtureBlock = FixturePlaintext("block_524288.bin");
    ASSERT_EQ(fixtureBlock.size(), 524288u);
    for (const int method : ZlibMethods()) {
        const auto blockSize = static_cast<std::size_t>(MethodBlockSize(method));
        for (const Bytes& block : {MixedBytes(blockSize, 6), TextBytes(blockSize, 7), fixtureText, fixtureBlock,
                                   NoiseBytes(blockSize, 11), RepeatedNoise(blockSize, 12)}) {
            Bytes record;
            ASSERT_TRUE(CompressAndEncryptBuffer(block.data(), static_cast<std::int64_t>(block.size()), record, {},
                                                 method, true));
            EXPECT_LE(Payload(record).size(), ZlibStream(block, MethodParameters(method).level).size())
                << "method " << method;
        }
    }
}

TEST(ZlibPayload, ReadsZlibsOwnStreamsByTheReadingRules)
{
    const Bytes block = MixedBytes(70000, 8);
    const auto size = static_cast<std::uint32_t>(block.size());
    for (const int level : {1, 5, 9}) {
        const Bytes stream = ZlibStream(block, level);
        Bytes withTrailer = stream;
        withTrailer.insert(withTrailer.end(), {0xDE, 0xAD, 0xBE, 0xEF});
        Bytes badChecksum = stream;
        badChecksum.back() ^= 0x01;
        const Bytes cut(stream.begin(), stream.end() - 1);
        const Bytes half(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(stream.size() / 2));
        struct TCase {
            const char* what;
            Bytes payload;
            std::uint32_t announced;
            bool readable;
        };
        const TCase cases[] = {
            {"exact", stream, size, true},
            {"bytes after the stream are ignored", withTrailer, size, true},
            {"a header announcing more than the stream holds", stream, size + 5000, true},
            {"a header announcing far more", stream, 0x7FFFFFFF, true},
            {"one byte more than announced", stream, size - 1, false},
            {"nothing announced", stream, 0, false},
            {"the Adler-32 damaged", badChecksum, size, false},
            {"the last byte cut", cut, size, false},
            {"half the stream", half, size, false},
        };
        for (const TCase& c : cases) {
            for (const int method : ZlibMethods()) {
                SCOPED_TRACE(::testing::Message() << c.what << ", level " << level << ", method " << method);
                Bytes out;
                ASSERT_EQ(Decode(Record(method, c.payload, c.announced), out), c.readable);
                if (c.readable) {
                    EXPECT_TRUE(out == block);
                    EXPECT_LT(out.capacity(), 8u * 1024 * 1024);
                }
            }
        }
    }
}

TEST(ZlibPayload, EmptyAndForeignStreamsFail)
{
    Bytes out;
    // A well-formed stream that produces nothing.
    EXPECT_FALSE(Decode(Record(1, ZlibStream({}, 6), 100), out));
    // A zlib header that asks for a preset dictionary.
    z_stream s{};
    ASSERT_EQ(deflateInit(&s, 6), Z_OK);
    const Bytef dictionary[] = "Datei Ordner";
    ASSERT_EQ(deflateSetDictionary(&s, dictionary, sizeof dictionary), Z_OK);
    const Bytes block = TextBytes(5000, 9);
    Bytes stream(deflateBound(&s, static_cast<uLong>(block.size())));
    s.next_in = const_cast<Bytef*>(block.data());
    s.avail_in = static_cast<uInt>(block.size());
    s.next_out = stream.data();
    s.avail_out = static_cast<uInt>(stream.size());
    ASSERT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    stream.resize(s.total_out);
    deflateEnd(&s);
    EXPECT_FALSE(Decode(Record(2, stream, 5000), out));
    // A raw deflate stream without the zlib header and trailer.
    EXPECT_FALSE(Decode(Record(5, Bytes(stream.begin() + 6, stream.end() - 4), 5000), out));
}

// Blocks beyond the first output area (larger than any block this format
// writes) are read up to the announced size, and no further.
TEST(ZlibPayload, LargeBlocksGrowTheOutputUpToTheAnnouncedSize)
{
    const Bytes block = TextBytes(5 * 1024 * 1024 + 3, 10);
    const Bytes stream = ZlibStream(block, 1);
    const auto size = static_cast<std::uint32_t>(block.size());
    Bytes out;
    ASSERT_TRUE(Decode(Record(1, stream, size), out));
    EXPECT_TRUE(out == block);
    ASSERT_TRUE(Decode(Record(1, stream, size + 1), out));
    EXPECT_TRUE(out == block);
    EXPECT_FALSE(Decode(Record(1, stream, size - 1), out));
    EXPECT_FALSE(Decode(Record(1, stream, 3 * 1024 * 1024), out));
}

} // namespace
} // namespace dorvane
