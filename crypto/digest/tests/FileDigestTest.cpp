/*
 * Checks FileDigest and FileChunkReader against independent results: known digest texts, a
 * bit-by-bit CRC, and OpenSSL's one-shot digest of the same bytes held in memory. Each test writes
 * its input into a TempDir file, then digests or reads it back, where it matters with
 * FileChunkReader's read-ahead thread both off and on. Helpers build repeatable data (Pattern),
 * lowercase hex and in-memory digests, and ReadAll drains a reader while asserting that only the
 * last chunk is short. The reader tests also cover claimed sizes that disagree with the file, read
 * errors, and destruction while the read-ahead thread is waiting.
 */
#include "crypto/digest/FileDigest.h"
#include "crypto/digest/DigestCrc32.h"
#include "crypto/digest/FileChunkReader.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane {
namespace {

using testing::TempDir;

// Bit-at-a-time CRC-32/BZIP2, written straight from the definition, to check
// the table-driven version on inputs of every alignment.
std::uint32_t ReferenceCrc(const std::string& data)
{
    // The register starts at all ones, each byte enters at the top eight bits and is shifted out
    // most significant bit first, and the final value is complemented; no input or output bit
    // reflection is done.
    std::uint32_t r = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        r ^= std::uint32_t(c) << 24;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
    }
    return ~r;
}

// Repeatable pseudo-random bytes from xorshift steps on a fixed seed, so every call with the same
// size yields the same content and a failure reproduces; each byte is the low eight bits of the
// state.
std::string Pattern(std::size_t size)
{
    std::string data(size, '\0');
    std::uint32_t x = 2463534242u;
    for (auto& c : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return data;
}

// Two lowercase hex digits per byte, the form FileDigest returns; the three-byte buffer holds both
// digits and the terminating NUL.
std::string Hex(const unsigned char* bytes, std::size_t size)
{
    std::string text;
    char two[3];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        text += two;
    }
    return text;
}

// The digest of data in memory, in one call, as the file digest must equal it.
std::string InMemoryDigest(int code, const std::string& data)
{
    if (code == kDigestCrc32) {
        DigestCrc32 crc;
        crc.Update(data.data(), data.size());
        return crc.Text();
    }
    // Any code other than CRC-32, MD5 or SHA-1 falls through to SHA-256, so callers pass only the
    // four known codes.
    const EVP_MD* md = code == kDigestMd5 ? EVP_md5() : code == kDigestSha1 ? EVP_sha1() : EVP_sha256();
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // EVP_Digest returns 1 on success and stores the digest length in len: 16, 20 or 32 bytes for
    // these methods.
    EXPECT_EQ(EVP_Digest(data.data(), data.size(), out, &len, md, nullptr), 1);
    return Hex(out, len);
}

// Everything a reader delivers, or nullopt when it failed; checks that every
// chunk but the last has the full chunk size.
std::optional<std::string> ReadAll(FileChunkReader& reader)
{
    // Next yields nullopt on failure and an empty chunk at the end; the size check runs before
    // appending, so it tests the earlier chunks: after a 100-byte chunk, all.size() is 100 when
    // the next one arrives and the modulo check fails.
    std::string all;
    for (;;) {
        const auto chunk = reader.Next();
        if (!chunk)
            return std::nullopt;
        if (chunk->empty())
            return all;
        EXPECT_EQ(all.size() % FileChunkReader::kChunkSize, 0u) << "short chunk before the end";
        all.append(reinterpret_cast<const char*>(chunk->data()), chunk->size());
    }
}

// One expected digest text for a method code and its input bytes.
struct KnownDigest {
    int code;
    std::string input;
    std::string text;
};

TEST(FileDigest, KnownTextsForEveryMethod)
{
    const std::string million(1000000, 'a'); // not a multiple of any read size
    const KnownDigest cases[] = {
        {kDigestCrc32, "abc", "73bb8c64"},
        {kDigestCrc32, "123456789", "181989fc"}, // CRC-32/BZIP2 check value 0xFC891918
        {kDigestCrc32, "", "00000000"},
        {kDigestMd5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {kDigestMd5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {kDigestMd5, million, "7707d6ae4e027c70eea2a935c2296f21"},
        {kDigestSha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {kDigestSha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {kDigestSha1, million, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {kDigestSha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {kDigestSha256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {kDigestSha256, million, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.write("f", c.input);
        EXPECT_EQ(FileDigest(c.code, path), c.text) << c.code << " over " << c.input.size() << " bytes";
    }
}

TEST(FileDigest, CrcMatchesBitwiseDefinitionAcrossLengths)
{
    std::string data;
    for (int i = 0; i < 70000; ++i)
        data += static_cast<char>((i * 131 + 7) ^ (i >> 5));
    // Lengths on and either side of 8, 16 and 8192, plus odd ones, each compared with the bitwise
    // definition.
    for (std::size_t len : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 33u, 8191u, 8192u, 8193u, 70000u}) {
        const std::string part = data.substr(0, len);
        DigestCrc32 crc;
        crc.Update(part.data(), part.size());
        EXPECT_EQ(crc.Value(), ReferenceCrc(part)) << len;
    }
    // Fed in uneven pieces the result is the same.
    DigestCrc32 whole, pieces;
    whole.Update(data.data(), data.size());
    // Piece sizes follow step = step * 3 % 1000 + 1, giving 1, 4, 13, 40, 121, 364, 93, 280, 841,
    // 524 and so on; the min clamps the final piece to the bytes left.
    for (std::size_t at = 0, step = 1; at < data.size(); at += step, step = step * 3 % 1000 + 1)
        pieces.Update(data.data() + at, std::min(step, data.size() - at));
    EXPECT_EQ(whole.Value(), pieces.Value());

    TempDir dir;
    const std::uint32_t v = ReferenceCrc(data);
    char text[9];
    // The text lists the CRC's bytes lowest first: the value 0xFC891918 becomes 18 19 89 fc, which
    // is why the known text for "123456789" reads "181989fc".
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
    EXPECT_EQ(FileDigest(kDigestCrc32, dir.write("big", data)), std::string(text));
}

TEST(FileDigest, FailsWithoutCrashing)
{
    TempDir dir;
    const std::string file = dir.write("abc.txt", "abc");
    // Codes 0, 261 and -1 match none of the four method constants, so each must give nullopt
    // rather than a digest.
    EXPECT_EQ(FileDigest(0, file), std::nullopt);
    EXPECT_EQ(FileDigest(261, file), std::nullopt);
    EXPECT_EQ(FileDigest(-1, file), std::nullopt);
    EXPECT_EQ(FileDigest(kDigestMd5, dir / "missing"), std::nullopt);
    // An empty path, a missing file and a folder each have to fail at the open or at the read.
    EXPECT_EQ(FileDigest(kDigestMd5, ""), std::nullopt);
    EXPECT_EQ(FileDigest(kDigestMd5, dir.mkdir("folder")), std::nullopt);

    const std::string fifo = dir / "pipe";
    // The FIFO has no writer, and a plain blocking open for reading would wait for one; getting
    // nullopt back shows the digest neither blocks nor treats the pipe as content.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(FileDigest(kDigestMd5, fifo), std::nullopt); // must not block waiting for a writer
}

TEST(FileDigest, FileOpenForWritingElsewhereFails)
{
    TempDir dir;
    const std::string file = dir.write("busy", "abc");
    {
        // The writer descriptor belongs to this test's own process; while it stays open the digest
        // must fail, and once it is closed the same file gives the CRC of "abc".
        const int writer = ::open(file.c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
        EXPECT_EQ(FileDigest(kDigestCrc32, file), std::nullopt);
        ::close(writer);
    }
    EXPECT_EQ(FileDigest(kDigestCrc32, file), "73bb8c64");
    // A second reader does not get in the way.
    const int reader = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(FileDigest(kDigestCrc32, file), "73bb8c64");
    ::close(reader);
}

TEST(FileDigest, LargeFilesWithAndWithoutReadAheadGiveTheInMemoryDigest)
{
    // Above the read-ahead threshold and not a multiple of the chunk size.
    const std::string data = Pattern(3 * std::size_t(FileChunkReader::kReadAheadThreshold) + 12345);
    TempDir dir;
    const std::string path = dir.write("large", data);
    // Each method is run on the calling thread (FileDigest) and with read-ahead on; both must
    // equal the one-shot digest of the same bytes.
    for (int code : {kDigestCrc32, kDigestMd5, kDigestSha1, kDigestSha256}) {
        const std::string expected = InMemoryDigest(code, data);
        EXPECT_EQ(FileDigest(code, path), expected) << code;
        EXPECT_EQ(FileDigestWithReadAhead(code, path, true), expected) << code;
    }
}

TEST(FileChunkReader, DeliversExactlyTheFileInFullChunks)
{
    constexpr std::size_t kChunk = FileChunkReader::kChunkSize;
    TempDir dir;
    for (bool readAhead : {false, true}) {
        // Sizes cover the empty file, one byte, either side of one chunk, and two chunks more than
        // the ring holds plus 7 bytes, so the read-ahead thread has to wait for free buffers.
        for (std::size_t size : {std::size_t(0), std::size_t(1), kChunk - 1, kChunk, kChunk + 1,
                                 (FileChunkReader::kRingSize + 2) * kChunk + 7}) {
            const std::string data = Pattern(size);
            const std::string path = dir.write("f", data);
            const int fd = ::open(path.c_str(), O_RDONLY);
            ASSERT_GE(fd, 0);
            {
                FileChunkReader reader(fd, static_cast<std::int64_t>(size), readAhead);
                // Read-ahead starts only when asked for and the size exceeds one chunk, so a file
                // of exactly kChunk bytes is still read on the calling thread.
                EXPECT_EQ(reader.readsAhead(), readAhead && size > kChunk) << size;
                EXPECT_EQ(ReadAll(reader), data) << "read-ahead " << readAhead << ", " << size << " bytes";
                // Past the end, Next keeps returning an empty chunk and does not turn into a
                // failure.
                const auto after = reader.Next();
                ASSERT_TRUE(after.has_value());
                EXPECT_TRUE(after->empty());
            }
            ::close(fd);
        }
    }
}

TEST(FileChunkReader, SizeTakenAtOpenIsReadExactly)
{
    constexpr std::size_t kChunk = FileChunkReader::kChunkSize;
    TempDir dir;
    // A file shorter than the size taken at the open, as when another process
    // truncated it meanwhile: the chunks before the gap arrive, then failure.
    const std::string data = Pattern(3 * kChunk + 100);
    const std::string path = dir.write("short", data);
    for (bool readAhead : {false, true}) {
        // Both claims exceed the 3 * kChunk + 100 bytes on disk: one by a single byte, the other
        // by several chunks.
        for (std::int64_t claimed : {std::int64_t(data.size() + 1), std::int64_t(8 * kChunk)}) {
            const int fd = ::open(path.c_str(), O_RDONLY);
            ASSERT_GE(fd, 0);
            {
                FileChunkReader reader(fd, claimed, readAhead);
                std::size_t delivered = 0;
                std::optional<std::span<const unsigned char>> chunk;
                while ((chunk = reader.Next()) && !chunk->empty())
                    delivered += chunk->size();
                EXPECT_FALSE(chunk.has_value()) << readAhead << " " << claimed;
                // The three full chunks arrive; the 100-byte tail is not handed over as a short
                // chunk, because the claimed size says more must follow, so failure is reported
                // instead.
                EXPECT_EQ(delivered, 3 * kChunk);
                EXPECT_FALSE(reader.Next().has_value()) << "failure must stay";
            }
            ::close(fd);
        }
    }
    // A file that grew after the open: only the size taken then is delivered.
    for (bool readAhead : {false, true}) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        {
            // A claim of 2 * kChunk + 1 bytes means two full chunks and a one-byte last chunk,
            // even though the file holds more.
            FileChunkReader reader(fd, std::int64_t(2 * kChunk + 1), readAhead);
            EXPECT_EQ(ReadAll(reader), data.substr(0, 2 * kChunk + 1)) << readAhead;
        }
        ::close(fd);
    }
    // A read error (a folder opened for reading) fails the same way.
    const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    for (bool readAhead : {false, true}) {
        // 4 * kChunk is above one chunk, so with read-ahead on the failing read runs on the reader
        // thread and must still surface as nullopt from the first Next.
        FileChunkReader reader(folder, 4 * kChunk, readAhead);
        EXPECT_FALSE(reader.Next().has_value());
    }
    ::close(folder);
}

TEST(FileChunkReader, StoppingEarlyJoinsTheReadAheadThread)
{
    // The consumer gives up after one chunk (a digest error) while the reader
    // waits for a free buffer: destruction must end it, not hang.
    const std::string data = Pattern(4 * FileChunkReader::kRingSize * FileChunkReader::kChunkSize);
    TempDir dir;
    const std::string path = dir.write("f", data);
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The data spans four times the ring's chunks, so the thread fills every buffer and then waits
    // while the test takes 0, 1 or 3 chunks and lets the reader go out of scope.
    for (int taken : {0, 1, 3}) {
        // All rounds share one descriptor, so each round rewinds it before a new reader is built
        // on it.
        ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
        FileChunkReader reader(fd, static_cast<std::int64_t>(data.size()), true);
        ASSERT_TRUE(reader.readsAhead());
        for (int i = 0; i < taken; ++i) {
            const auto chunk = reader.Next();
            ASSERT_TRUE(chunk.has_value());
            // Chunk i must hold the file's bytes starting at i * kChunkSize.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk->data()), chunk->size()),
                      data.substr(i * FileChunkReader::kChunkSize, FileChunkReader::kChunkSize));
        }
    }
    ::close(fd);
}

} // namespace
} // namespace dorvane
