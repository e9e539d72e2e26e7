// The sealed container on real files: both formats through one round-trip
// table, every kind of tampering refused with nothing written, hostile key
// derivation parameters refused, and the probe.

#include "crypto/sealed/SealedContainer.h"
#include "crypto/container/Containers.h"
#include "crypto/container/tests/TestData.h"
#include "crypto/sealed/SealedFormat.h"
#include "platform/engine/FileSystem.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane {
namespace {

using testing::AsString;
using testing::MixedBytes;
using testing::TempDir;

// Small key derivation: the parameters travel in the header, and the tests
// are about the format, not the cost.
constexpr TSealParams kFast{64, 1, 1};
constexpr char kPassword[] = "Passwörter 𝄞 ÿ"; // UTF-8 beyond Windows-1252 on purpose

// Compatible runs through CompressAndEncryptFile with the plain password "Passwort" and the
// method's own key derivation, while Sealed runs through SealFile with kPassword and the small
// kFast parameters.
enum class Format { Compatible, Sealed };

// ASSERT_TRUE inside a void helper returns only from the helper, so a failed write does not stop
// the calling test; the following Read then fails on its own.
void Write(const std::string& source, const std::string& dest, Format format, int method, unsigned threads)
{
    if (format == Format::Sealed)
        ASSERT_TRUE(SealFile(source, dest, kPassword, nullptr, method, threads, kFast));
    else
        ASSERT_TRUE(CompressAndEncryptFile(source, dest, "Passwort", nullptr, method, threads));
}

void Read(const std::string& source, const std::string& dest, Format format, unsigned threads)
{
    if (format == Format::Sealed)
        ASSERT_TRUE(OpenSealedFile(source, dest, kPassword, nullptr, threads));
    else
        ASSERT_TRUE(DecompressAndDecryptFile(source, dest, "Passwort", nullptr, threads));
}

TEST(SealedContainer, BothFormatsRoundTripEveryMethod)
{
    for (const Format format : {Format::Compatible, Format::Sealed}) {
        for (int method = 0; method < kMethodCount; ++method) {
            // The block size of the method decides the sizes tried, so every method gets an empty
            // file, a single byte, one block plus a byte (two records) and two and a half blocks
            // (three records).
            const std::size_t block = static_cast<std::size_t>(MethodBlockSize(method));
            // Empty, one byte, a block and one byte more, two and a half blocks.
            for (const std::size_t size : {std::size_t(0), std::size_t(1), block + 1, block * 5 / 2}) {
                // PPM methods other than 6 keep only the sizes up to one block plus a byte; every
                // other method runs all four sizes.
                if (size > block + 1 && MethodParameters(method).family == TCompressorFamily::Ppm && method != 6)
                    continue; // the large PPM models: two blocks say it all, and cost enough
                SCOPED_TRACE(::testing::Message() << (format == Format::Sealed ? "sealed" : "compatible") << " method "
                                                  << method << " size " << size);
                TempDir dir;
                // The generator is seeded with size + method, so each case gets different bytes.
                const std::string content = AsString(MixedBytes(size, static_cast<std::uint32_t>(size + method)));
                const std::string source = dir.write("plain.bin", content);
                // Even sizes are written with two threads and odd sizes with one, and the read
                // below uses 3 - threads. For example, size 0 writes with 2 threads and reads with
                // 1, so every case crosses thread counts between writer and reader.
                const unsigned threads = size % 2 == 0 ? 2 : 1;
                Write(source, dir / "plain.bin.dvc", format, method, threads);
                // The sealed probe must answer true only for containers written in the sealed
                // format.
                EXPECT_EQ(FileIsSealedContainer(dir / "plain.bin.dvc"), format == Format::Sealed);
                // The compatible probe knows only its own format.
                if (format == Format::Sealed) {
                    EXPECT_FALSE(FileIsEncrypted(dir / "plain.bin.dvc"));
                }
                Read(dir / "plain.bin.dvc", dir / "back.bin", format, 3 - threads);
                EXPECT_TRUE(TempDir::read(dir / "back.bin") == content);
            }
        }
    }
}

// A stored container's space is reserved while its key is derived: exactly
// its size, since space reserved beyond the end would stay taken.
TEST(SealedContainer, AStoredContainerTakesNoMoreSpaceThanItsSize)
{
    TempDir dir;
    // With method 0 the blocks are 1 MiB. That gives 9437184 bytes in nine full records plus a
    // tenth record of 5 bytes.
    const std::size_t size = 9 * 1024 * 1024 + 5; // ten records, the last of 5 bytes
    const std::string content = AsString(MixedBytes(size, 9));
    const std::string source = dir.write("plain.bin", content);
    Write(source, dir / "plain.bin.dvc", Format::Sealed, 0, 1);
    struct stat info {};
    ASSERT_EQ(stat((dir / "plain.bin.dvc").c_str(), &info), 0);
    // Stored blocks add no bytes, so each record costs exactly 24 more than its data: a 4-byte
    // length, a 4-byte size field and a 16-byte tag. That is 92 + 9437189 + 240 = 9437521 bytes.
    EXPECT_EQ(static_cast<std::size_t>(info.st_size), sealed::kHeaderSize + size + 10 * 24);
    // Rounded up to whole pages, with room for the file system's own blocks.
    const auto pages = (static_cast<std::int64_t>(info.st_size) + 4095) / 4096 * 4096;
    // st_blocks counts 512-byte units; 16 extra pages (65536 bytes) are allowed for the file
    // system's own metadata.
    EXPECT_LE(static_cast<std::int64_t>(info.st_blocks) * 512, pages + 16 * 4096);
    Read(dir / "plain.bin.dvc", dir / "back.bin", Format::Sealed, 1);
    EXPECT_TRUE(TempDir::read(dir / "back.bin") == content);
}

TEST(SealedContainer, SameContentAndPasswordGiveDifferentContainers)
{
    TempDir dir;
    const std::string source = dir.write("a.txt", "gleicher Inhalt");
    ASSERT_TRUE(SealFile(source, dir / "1.dvc", kPassword, nullptr, 0, 1, kFast));
    ASSERT_TRUE(SealFile(source, dir / "2.dvc", kPassword, nullptr, 0, 1, kFast));
    EXPECT_NE(TempDir::read(dir / "1.dvc"), TempDir::read(dir / "2.dvc")); // fresh salt per file
    // Method 0 stores the text without compressing it, so finding it in the container would mean
    // the record was not encrypted.
    EXPECT_EQ(TempDir::read(dir / "1.dvc").find("gleicher"), std::string::npos);
}

// A container of three records (two whole 1 MiB blocks and a short one) and
// the spans of its records, for the tamper cases.
struct TSample {
    std::string bytes;
    // The length kept here includes the 4-byte length field itself, so offsets add up straight
    // from one record to the next.
    std::vector<std::pair<std::size_t, std::size_t>> records; // offset, length with the length field
};

TSample MakeSample(const TempDir& dir, int method)
{
    const std::string content = AsString(MixedBytes(2 * 1048576 + 1000, 7));
    const std::string source = dir.write("sample.bin", content);
    EXPECT_TRUE(SealFile(source, dir / "sample.dvc", kPassword, nullptr, method, 2, kFast));
    TSample sample;
    sample.bytes = TempDir::read(dir / "sample.dvc");
    std::size_t at = sealed::kHeaderSize;
    while (at + 4 <= sample.bytes.size()) {
        const std::size_t length = 4 + LoadLe32(reinterpret_cast<const std::uint8_t*>(sample.bytes.data() + at));
        sample.records.emplace_back(at, length);
        at += length;
    }
    EXPECT_EQ(at, sample.bytes.size());
    EXPECT_EQ(sample.records.size(), 3u);
    // Removing the source leaves only the container in the folder, so the tamper test can count
    // exactly three entries: sample.dvc, t.dvc and out.bin.
    std::filesystem::remove(source);
    return sample;
}

std::string Record(const TSample& sample, std::size_t i)
{
    return sample.bytes.substr(sample.records[i].first, sample.records[i].second);
}

std::string Header(const TSample& sample)
{
    return sample.bytes.substr(0, sealed::kHeaderSize);
}

// The header with one field changed and the digest made to match again: what
// someone who rewrites the header on purpose leaves behind.
std::string RewrittenHeader(const TSample& sample, std::size_t at, std::uint8_t value)
{
    // The field is changed in the header string first; the fields are then read back from their
    // fixed offsets rather than through DecodeHeader, so values out of range survive the trip.
    std::string header = Header(sample);
    header[at] = static_cast<char>(value);
    sealed::THeaderBytes bytes{};
    std::memcpy(bytes.data(), header.data(), bytes.size());
    sealed::THeader decoded;
    decoded.method = bytes[10];
    decoded.blockSize = LoadLe32(bytes.data() + 12);
    decoded.params = {LoadLe32(bytes.data() + 16), LoadLe32(bytes.data() + 20), LoadLe32(bytes.data() + 24)};
    std::memcpy(decoded.salt.data(), bytes.data() + 28, 16);
    std::memcpy(decoded.keyCheck.data(), bytes.data() + 44, 32);
    // EncodeHeader writes magic, version, KDF and reserved bytes itself and computes a fresh
    // digest over the rest, so the result passes the digest check. Bytes 8, 9 and 11 cannot be
    // rewritten this way.
    const auto encoded = sealed::EncodeHeader(decoded);
    return std::string(encoded.begin(), encoded.end());
}

std::string Flipped(std::string bytes, std::size_t at)
{
    // Bit 2 (0x04) is flipped; in a length field this moves the length by 4 either way.
    bytes[at] = static_cast<char>(bytes[at] ^ 0x04);
    return bytes;
}

TEST(SealedContainer, EveryTamperingIsRefusedWithNothingWritten)
{
    // Both methods use 1 MiB blocks, so MakeSample yields three records in each case.
    for (const int method : {0, 2}) { // stored and zlib, both 1 MiB blocks
        TempDir dir;
        const TSample s = MakeSample(dir, method);
        // r1 is where the second record starts, at its length field; r1End is where the third
        // begins.
        const std::size_t r1 = s.records[1].first;
        const std::size_t r1End = r1 + s.records[1].second;
        struct Case {
            const char* what;
            std::string bytes;
            TContainerErrorKind kind;
        };
        // The digest is checked before the fields, so a flipped bit in method, memory, salt or key
        // check reads as Damaged, not Invalid. A rewrite with a matching digest gets past that
        // check. A changed salt then derives different keys, and a changed method changes the
        // first 44 bytes that go into the HKDF info. In both cases the derived key check no longer
        // matches, and the reader reports a wrong password. Offset r1 + 5 lies inside the
        // encrypted block size field (bytes 4 to 7 of the record), and r1End - 3 lies inside the
        // tag. Swapped, dropped or repeated records fail because the nonce carries the index and
        // the final flag.
        const Case cases[] = {
            {"magic changed", Flipped(s.bytes, 2), TContainerErrorKind::InvalidHeader},
            {"version changed", Flipped(s.bytes, 8), TContainerErrorKind::InvalidHeader},
            {"method bit flipped", Flipped(s.bytes, 10), TContainerErrorKind::Damaged},
            {"memory bit flipped", Flipped(s.bytes, 17), TContainerErrorKind::Damaged},
            {"salt bit flipped", Flipped(s.bytes, 30), TContainerErrorKind::Damaged},
            {"key check bit flipped", Flipped(s.bytes, 50), TContainerErrorKind::Damaged},
            {"digest bit flipped", Flipped(s.bytes, 80), TContainerErrorKind::Damaged},
            {"salt rewritten with a matching digest", RewrittenHeader(s, 30, 0x5A) + s.bytes.substr(92),
             TContainerErrorKind::PasswordWrong},
            {"method rewritten with a matching digest",
             RewrittenHeader(s, 10, method == 0 ? 2 : 0) + s.bytes.substr(92), TContainerErrorKind::PasswordWrong},
            {"record length bit flipped", Flipped(s.bytes, r1), TContainerErrorKind::Damaged},
            {"record payload bit flipped", Flipped(s.bytes, r1 + 100), TContainerErrorKind::Damaged},
            {"record block size bit flipped", Flipped(s.bytes, r1 + 5), TContainerErrorKind::Damaged},
            {"record tag bit flipped", Flipped(s.bytes, r1End - 3), TContainerErrorKind::Damaged},
            {"records swapped", Header(s) + Record(s, 1) + Record(s, 0) + Record(s, 2), TContainerErrorKind::Damaged},
            {"record dropped", Header(s) + Record(s, 0) + Record(s, 2), TContainerErrorKind::Damaged},
            {"record duplicated", Header(s) + Record(s, 0) + Record(s, 0) + Record(s, 1) + Record(s, 2),
             TContainerErrorKind::Damaged},
            {"final record repeated", s.bytes + Record(s, 2), TContainerErrorKind::Damaged},
            {"cut at a record boundary", s.bytes.substr(0, r1End), TContainerErrorKind::Damaged},
            {"cut after the first record", s.bytes.substr(0, r1), TContainerErrorKind::Damaged},
            {"cut inside a record", s.bytes.substr(0, r1 + 1000), TContainerErrorKind::Damaged},
            {"cut inside the final tag", s.bytes.substr(0, s.bytes.size() - 1), TContainerErrorKind::Damaged},
            {"cut after the header", Header(s), TContainerErrorKind::Damaged},
            {"cut inside the header", s.bytes.substr(0, 50), TContainerErrorKind::Damaged},
            {"bytes appended", s.bytes + "x", TContainerErrorKind::Damaged},
            {"zero bytes appended", s.bytes + std::string(20, '\0'), TContainerErrorKind::Damaged},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "method " << method << ": " << c.what);
            // Each case writes a fresh t.dvc and resets out.bin to known content, so a reader that
            // touched the output would show.
            const std::string container = dir.write("t.dvc", c.bytes);
            const std::string dest = dir.write("out.bin", "vorher");
            try {
                // The return value is ignored: anything but an EContainerError counts as a
                // failure, including a false return.
                OpenSealedFile(container, dest, kPassword, nullptr, 2);
                ADD_FAILURE() << "opened";
            } catch (const EContainerError& error) {
                EXPECT_EQ(error.Kind(), c.kind) << error.what();
                if (c.kind == TContainerErrorKind::Damaged) {
                    // Only Damaged errors must carry the container's path in this fixed wording;
                    // the other kinds are checked by kind alone.
                    EXPECT_NE(std::string(error.what()).find("Sealed container \"" + container + "\" has been damaged"),
                              std::string::npos)
                        << error.what();
                }
            }
            EXPECT_EQ(TempDir::read(dest), "vorher"); // untouched
            // Three entries are sample.dvc, t.dvc and out.bin; a fourth would be a temporary file
            // left behind by the failed read.
            EXPECT_EQ(ListDirectory(dir.path(), "*", ListWhat::Everything).size(), 3u) << "no temporary file left";
        }
    }
}

TEST(SealedContainer, PasswordsAreToldApartFromDamage)
{
    TempDir dir;
    const std::string source = dir.write("a.txt", "Inhalt");
    ASSERT_TRUE(SealFile(source, dir / "a.dvc", kPassword, nullptr, 1, 1, kFast));
    struct Case {
        std::string password;
        TContainerErrorKind kind;
        std::string message;
    };
    const std::string name = "\"" + dir / "a.dvc" + "\"";
    const Case cases[] = {
        {"Passwort", TContainerErrorKind::PasswordWrong, "Wrong password for sealed container " + name + "."},
        // The same text in Windows-1252 is another password: UTF-8 is what counts.
        {"Passw\xF6rter", TContainerErrorKind::PasswordWrong, "Wrong password for sealed container " + name + "."},
        {"", TContainerErrorKind::PasswordMissing,
         "Cannot decrypt sealed container " + name + ". Please specify password."},
    };
    for (const Case& c : cases) {
        try {
            OpenSealedFile(dir / "a.dvc", dir / "out.txt", c.password, nullptr, 1);
            ADD_FAILURE() << "opened with " << c.password;
        } catch (const EContainerError& error) {
            EXPECT_EQ(error.Kind(), c.kind);
            EXPECT_EQ(error.what(), c.message);
        }
        // The output must not be created at all, not only left empty.
        EXPECT_FALSE(FileExists(dir / "out.txt"));
    }
}

TEST(SealedContainer, HostileKeyDerivationParametersAreRefusedBeforeDerivation)
{
    TempDir dir;
    const TSample s = MakeSample(dir, 0);
    // Each rewritten header asks for more than the limits; the digest matches,
    // so only the limit check stands between it and a huge allocation.
    struct Case {
        std::size_t at;
        std::uint32_t value;
    };
    // The cases set memory (offset 16) to the largest 32-bit value and to one past
    // kSealedMaxMemoryKiB, and set passes (20) and lanes (24) to the largest value and to 0. Zero
    // passes and zero lanes must also be reported as beyond the limits.
    for (const Case c : {Case{16, 0xFFFFFFFFu}, Case{16, kSealedMaxMemoryKiB + 1}, Case{20, 0xFFFFFFFFu}, Case{20, 0},
                         Case{24, 0xFFFFFFFFu}, Case{24, 0}}) {
        std::string header = Header(s);
        StoreLe32(reinterpret_cast<std::uint8_t*>(header.data()) + c.at, c.value);
        // Setting reserved byte 11 to 0 changes nothing; the call only recomputes the digest over
        // the value stored above. The header is wrapped in a TSample because RewrittenHeader takes
        // one.
        header = RewrittenHeader(TSample{header, {}}, 11, 0);
        const std::string container = dir.write("hostile.dvc", header + s.bytes.substr(92));
        try {
            OpenSealedFile(container, dir / "out.bin", kPassword, nullptr, 1);
            ADD_FAILURE() << "opened";
        } catch (const EContainerError& error) {
            EXPECT_EQ(error.Kind(), TContainerErrorKind::InvalidHeader);
            EXPECT_NE(std::string(error.what()).find("beyond the limits"), std::string::npos) << error.what();
        }
        EXPECT_FALSE(FileExists(dir / "out.bin"));
    }
    // The writer refuses them as well, before it creates anything.
    const std::string source = dir.write("a.txt", "x");
    // Argon2id needs at least 8 KiB of memory per lane, so 16 KiB with 4 lanes (at least 32
    // needed) is refused, as are memory over the limit, zero passes and zero lanes.
    for (const TSealParams params : {TSealParams{kSealedMaxMemoryKiB + 1, 1, 1}, TSealParams{64, 0, 1},
                                     TSealParams{64, 1, 0}, TSealParams{16, 1, 4}}) {
        EXPECT_THROW(SealFile(source, dir / "a.dvc", kPassword, nullptr, 0, 1, params), EContainerError);
        EXPECT_FALSE(FileExists(dir / "a.dvc"));
    }
}

TEST(SealedContainer, CancelAndFailuresLeaveNothing)
{
    TempDir dir;
    const std::string content = AsString(MixedBytes(3 * 1048576, 3));
    const std::string source = dir.write("a.bin", content);
    // Cancelling on the first progress call makes sealing and opening return false instead of
    // throwing, and neither may leave an output behind.
    const ContainerProgress cancelAtOnce = [](double, bool& cancel) { cancel = true; };
    EXPECT_FALSE(SealFile(source, dir / "a.dvc", kPassword, cancelAtOnce, 0, 2, kFast));
    EXPECT_FALSE(FileExists(dir / "a.dvc"));
    ASSERT_TRUE(SealFile(source, dir / "a.dvc", kPassword, nullptr, 0, 2, kFast));
    EXPECT_FALSE(OpenSealedFile(dir / "a.dvc", dir / "b.bin", kPassword, cancelAtOnce, 2));
    EXPECT_FALSE(FileExists(dir / "b.bin"));

    // Progress reaches 100 once, on the last record.
    std::vector<double> seen;
    const ContainerProgress record = [&seen](double percent, bool&) { seen.push_back(percent); };
    ASSERT_TRUE(OpenSealedFile(dir / "a.dvc", dir / "b.bin", kPassword, record, 2));
    // 3 MiB in 1 MiB blocks means three records, so there is one progress call per record.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.back(), 100.0);

    // Sources that cannot be read, and an empty password for sealing.
    EXPECT_THROW(SealFile(dir / "missing", dir / "m.dvc", kPassword, nullptr, 0, 1, kFast), EContainerError);
    // Sealing refuses an empty password with an exception, while opening reports it as
    // PasswordMissing.
    EXPECT_THROW(SealFile(source, dir / "c.dvc", "", nullptr, 0, 1, kFast), EContainerError);
    // A folder passed as the source must be refused like a missing file.
    EXPECT_THROW(SealFile(dir.mkdir("folder"), dir / "f.dvc", kPassword, nullptr, 0, 1, kFast), EContainerError);
    EXPECT_FALSE(FileExists(dir / "c.dvc"));
    EXPECT_FALSE(FileExists(dir / "m.dvc"));
}

TEST(SealedContainer, ExistingOutputPermissionsAndAChangingSource)
{
    TempDir dir;
    const std::string source = dir.write("a.bin", AsString(MixedBytes(2 * 1048576 + 5, 9)));
    chmod(source.c_str(), 0640);
    // An existing container is left alone when replacing is refused.
    const std::string kept = dir.write("kept.dvc", "alt");
    EXPECT_THROW(SealFile(source, kept, kPassword, nullptr, 0, 1, kFast, TExistingDestination::Refuse),
                 EContainerError);
    EXPECT_EQ(TempDir::read(kept), "alt");
    ASSERT_TRUE(SealFile(source, kept, kPassword, nullptr, 0, 1, kFast, TExistingDestination::Replace));
    struct stat info {};
    ASSERT_EQ(stat(kept.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u); // the source's permission bits

    // Data appended while the file is read fails the sealing; nothing is written.
    const ContainerProgress append = [&source](double, bool&) {
        std::ofstream(source, std::ios::binary | std::ios::app) << "mehr";
    };
    try {
        SealFile(source, dir / "changed.dvc", kPassword, append, 0, 1, kFast);
        ADD_FAILURE() << "sealed a changing file";
    } catch (const EContainerError& error) {
        EXPECT_EQ(error.Kind(), TContainerErrorKind::SourceChanged);
        EXPECT_EQ(error.what(), "File \"" + source + "\" changed while it was being read.");
    }
    EXPECT_FALSE(FileExists(dir / "changed.dvc"));
}

TEST(SealedContainer, ARefusedOutputCarriesTheWritersReason)
{
    // A symbolic link at the output name is refused by writer and reader alike,
    // with the reason beside the format's message, and the link's target untouched.
    TempDir dir;
    const std::string source = dir.write("a.txt", "geheim");
    ASSERT_TRUE(SealFile(source, dir / "a.dvc", kPassword, nullptr, 0, 1, kFast));
    const std::string target = dir.write("target", "bleibt");
    ASSERT_EQ(symlink(target.c_str(), (dir / "link").c_str()), 0);
    // The writer and the reader are each pointed at the same link.
    const std::function<void()> steps[] = {
        [&] { SealFile(source, dir / "link", kPassword, nullptr, 0, 1, kFast); },
        [&] { OpenSealedFile(dir / "a.dvc", dir / "link", kPassword, nullptr, 1); },
    };
    for (const auto& step : steps) {
        try {
            step();
            ADD_FAILURE() << "wrote through a symbolic link";
        } catch (const EContainerError& error) {
            EXPECT_EQ(error.Kind(), TContainerErrorKind::CreateFailed);
            EXPECT_EQ(error.what(), "Cannot create file \"" + (dir / "link") + "\"");
            // Detail carries the writer's reason, separate from the message that names the file.
            EXPECT_EQ(error.Detail(), "refused: symbolic link at the output name");
        }
        // The link's target must keep its content after each refused step.
        EXPECT_EQ(TempDir::read(target), "bleibt");
    }
}

TEST(SealedContainer, RestoredFileTakesTheContainersPermissions)
{
    // The restored file is written 0600 (or unnamed) and gets its mode only on
    // commit: the container's permission bits, as the compatible format does.
    TempDir dir;
    const std::string source = dir.write("a.txt", "geheim");
    ASSERT_TRUE(SealFile(source, dir / "a.dvc", kPassword, nullptr, 0, 1, kFast));
    // The container's mode is changed after sealing, so the restored file can only get 0604 by
    // copying it from the container.
    chmod((dir / "a.dvc").c_str(), 0604);
    ASSERT_TRUE(OpenSealedFile(dir / "a.dvc", dir / "b.txt", kPassword, nullptr, 1));
    struct stat info {};
    ASSERT_EQ(stat((dir / "b.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0604u);
}

TEST(SealedContainer, ProbeTellsTheFormats)
{
    TempDir dir;
    const std::string plain = dir.write("plain.txt", std::string(200, 'x'));
    ASSERT_TRUE(SealFile(plain, dir / "s.dvc", kPassword, nullptr, 0, 1, kFast));
    ASSERT_TRUE(CompressAndEncryptFile(plain, dir / "c.dvc", "Passwort", nullptr, 0, 1));
    const std::string sealedBytes = TempDir::read(dir / "s.dvc");
    struct Case {
        std::string path;
        bool sealed;
    };
    const Case cases[] = {
        {dir / "s.dvc", true},
        {dir / "c.dvc", false},
        {plain, false},
        {dir / "missing.dvc", false},
        {dir.mkdir("folder"), false},
        {dir.write("short.dvc", sealedBytes.substr(0, 115)), false},
        {dir.write("shortest.dvc", sealedBytes.substr(0, 116)), true},
        {dir.write("magic-only.dvc", "DVSEALED"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileIsSealedContainer(c.path), c.sealed) << c.path;
    EXPECT_FALSE(FileIsEncrypted(dir / "s.dvc"));
    // Root is not stopped by file permissions, so the unreadable case is skipped there.
    if (geteuid() != 0) {
        chmod((dir / "s.dvc").c_str(), 0);
        EXPECT_THROW(FileIsSealedContainer(dir / "s.dvc"), EContainerError);
    }
}

} // namespace
} // namespace dorvane
