// The file container: layout, progress and cancel, every failure message,
// and the rules that keep user data safe (nothing destroyed by a wrong
// password, a damaged container, a cancel or a full disk).

#include "crypto/container/Containers.h"
#include "crypto/container/tests/TestData.h"
#include "platform/engine/FileSystem.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane {
namespace {

using testing::AsString;
using testing::MixedBytes;
using testing::TempDir;

// Runs f and returns the message of the EContainerError it throws.
template <typename F>
std::string MessageOf(F&& f)
{
    // Only EContainerError is caught here. Any other exception leaves MessageOf and fails the test
    // on its own.
    try {
        f();
    } catch (const EContainerError& e) {
        return e.what();
    }
    // This is reached when f returns normally. The fixed text takes the place of a message, so the
    // EXPECT_EQ that follows fails and shows a readable value.
    return "(no exception)";
}

std::string Quoted(const std::string& s)
{
    // File names in the expected error messages are quoted this way, for example /tmp/x becomes
    // "/tmp/x".
    return "\"" + s + "\"";
}

// Everything in the folder, so tests can tell that no temporary file stayed.
std::vector<std::string> Entries(const TempDir& dir)
{
    std::vector<std::string> names;
    // ListWhat::Everything lists folders as well as files, so a leftover temporary directory also
    // shows up. The expected lists in the tests are in name order, not in the order the files were
    // made.
    for (const auto& e : ListDirectory(dir.path(), "*", ListWhat::Everything))
        names.push_back(e.name);
    return names;
}

TEST(FileContainer, EmptySourceGivesHeaderOnly)
{
    TempDir dir;
    const std::string source = dir.write("empty.txt");
    // Method 1 with a password and an empty source writes no record, so the container is the bare
    // 128-byte file header.
    ASSERT_TRUE(CompressAndEncryptFile(source, dir / "empty.dvc", "pw", nullptr, 1));
    const std::string container = TempDir::read(dir / "empty.dvc");
    ASSERT_EQ(container.size(), 128u);
    EXPECT_EQ(container.substr(0, 4), "EHFS");
    // The four bytes after the magic and the little-endian 32-bit value at offset 9 are pinned as
    // fixed values. Byte 8 is 1 here, with a password; UnencryptedHeaderIsZeroed shows it as 0
    // without one.
    EXPECT_EQ(container.substr(4, 4), "\xD7\xA3\x80\x40");
    EXPECT_EQ(container[8], 1);
    EXPECT_EQ(LoadLe32(reinterpret_cast<const std::uint8_t*>(container.data()) + 9), 0xC141F43Fu);
    EXPECT_EQ(container[13], 1);
    EXPECT_TRUE(FileIsEncrypted(dir / "empty.dvc"));
    // The destination already exists with content, so the read-back checks that it is truncated to
    // the empty plaintext, not merely created.
    dir.write("back.txt", "old");
    ASSERT_TRUE(DecompressAndDecryptFile(dir / "empty.dvc", dir / "back.txt", "pw", nullptr));
    EXPECT_EQ(TempDir::read(dir / "back.txt"), "");
}

TEST(FileContainer, UnencryptedHeaderIsZeroed)
{
    TempDir dir;
    ASSERT_TRUE(CompressAndEncryptFile(dir.write("a", "hallo"), dir / "a.dvc", "", nullptr, 0));
    const std::string container = TempDir::read(dir / "a.dvc");
    // Bytes 8..12 and 14..127 must be zero when there is no password and method 0 is used. Byte 13
    // is left out of this check.
    EXPECT_EQ(container.substr(8, 5), std::string(5, '\0'));
    EXPECT_EQ(container.substr(14, 114), std::string(114, '\0'));
    EXPECT_FALSE(FileIsEncrypted(dir / "a.dvc"));
    ASSERT_TRUE(DecompressAndDecryptFile(dir / "a.dvc", dir / "b", "", nullptr));
    EXPECT_EQ(TempDir::read(dir / "b"), "hallo");
}

TEST(FileContainer, BlocksFollowTheMethodAndRoundTrip)
{
    TempDir dir;
    // For each listed method there are two sources: exactly one block, and one block plus a byte.
    for (const int method : {0, 1, 5, 6, 7}) {
        SCOPED_TRACE(method);
        const std::size_t block = static_cast<std::size_t>(MethodBlockSize(method));
        for (const std::size_t size : {block, block + 1}) {
            // PPM methods get text input; the other methods get mixed bytes seeded by the method
            // number.
            const bool ppm = MethodParameters(method).family == TCompressorFamily::Ppm;
            const std::string content =
                AsString(ppm ? testing::TextBytes(size) : MixedBytes(size, static_cast<std::uint32_t>(method)));
            const std::string source = dir.write("src.bin", content);
            ASSERT_TRUE(CompressAndEncryptFile(source, dir / "c.dvc", "Passwort", nullptr, method));
            // Walk the records: each holds one block, the last the rest.
            const std::string container = TempDir::read(dir / "c.dvc");
            std::vector<std::uint32_t> blocks;
            // Each record has a 24-byte header: the tag "AACS", the payload length L at offset 4,
            // the block length at 8, the method at 16 and the checksum flag at 17. The next record
            // starts 24 + L bytes further on.
            for (std::size_t at = 128; at < container.size();) {
                const auto* p = reinterpret_cast<const std::uint8_t*>(container.data()) + at;
                ASSERT_EQ(std::string(reinterpret_cast<const char*>(p), 4), "AACS");
                EXPECT_EQ(p[16], method);
                EXPECT_EQ(p[17], 0); // no checksum in file records
                blocks.push_back(LoadLe32(p + 8));
                at += 24 + LoadLe32(p + 4);
            }
            // A source of exactly one block gives one record of block bytes. A source of block + 1
            // gives a full record followed by a one-byte record.
            const std::vector<std::uint32_t> expected =
                size == block ? std::vector<std::uint32_t>{static_cast<std::uint32_t>(block)}
                              : std::vector<std::uint32_t>{static_cast<std::uint32_t>(block), 1u};
            EXPECT_EQ(blocks, expected);
            ASSERT_TRUE(DecompressAndDecryptFile(dir / "c.dvc", dir / "back.bin", "Passwort", nullptr));
            // The comparison uses == inside EXPECT_TRUE, so a mismatch does not print both
            // multi-block strings.
            EXPECT_TRUE(TempDir::read(dir / "back.bin") == content);
        }
    }
}

TEST(FileContainer, ProgressReportsRoundedPercentages)
{
    TempDir dir;
    // Three blocks of 524288 bytes with method 1 give one progress call per block. The values are
    // 1/3, 2/3 and 3/3, rounded to 33, 67 and 100.
    const std::string source = dir.write("src.bin", AsString(MixedBytes(3 * 524288)));
    std::vector<double> seen;
    const ContainerProgress record = [&](double percent, bool& cancel) {
        // The handler is always entered with cancel false. Setting it to true would stop the run.
        EXPECT_FALSE(cancel);
        seen.push_back(percent);
    };
    ASSERT_TRUE(CompressAndEncryptFile(source, dir / "c.dvc", "pw", record, 1));
    EXPECT_EQ(seen, (std::vector<double>{33, 67, 100}));
    seen.clear();
    ASSERT_TRUE(DecompressAndDecryptFile(dir / "c.dvc", dir / "back.bin", "pw", record));
    // For reading, only the number of calls and the final 100 are pinned.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.back(), 100);
}

TEST(FileContainer, CancelLeavesNothingAndKeepsAnExistingDestination)
{
    TempDir dir;
    const std::string content = AsString(MixedBytes(3 * 524288));
    const std::string source = dir.write("src.bin", content);
    const ContainerProgress cancelAtOnce = [](double, bool& cancel) { cancel = true; };

    dir.write("c.dvc", "older container");
    // A cancel on the first callback makes the writer return false rather than throw. The older
    // container at the destination keeps its bytes.
    EXPECT_FALSE(CompressAndEncryptFile(source, dir / "c.dvc", "pw", cancelAtOnce, 1));
    EXPECT_EQ(TempDir::read(dir / "c.dvc"), "older container");

    ASSERT_TRUE(CompressAndEncryptFile(source, dir / "c.dvc", "pw", nullptr, 1));
    dir.write("back.bin", "keep me");
    // Cancelling a read behaves the same way: it returns false and leaves the existing destination
    // untouched.
    EXPECT_FALSE(DecompressAndDecryptFile(dir / "c.dvc", dir / "back.bin", "pw", cancelAtOnce));
    EXPECT_EQ(TempDir::read(dir / "back.bin"), "keep me");
    // Neither cancelled run leaves a temporary file behind; only the three named files remain.
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"back.bin", "c.dvc", "src.bin"}));
}

TEST(FileContainer, WrongPasswordAndDamageNeverTouchAnExistingFile)
{
    TempDir dir;
    // 2 * 524288 + 77 bytes make three records, so damage in the second record lands after one
    // block has already been decoded.
    const std::string content = AsString(MixedBytes(2 * 524288 + 77));
    ASSERT_TRUE(CompressAndEncryptFile(dir.write("src.bin", content), dir / "c.dvc", "Richtig", nullptr, 1));
    dir.write("out.bin", "precious");

    // The password differs only in case here. A wrong password and an empty one each produce their
    // own message.
    EXPECT_EQ(MessageOf([&] { (void)DecompressAndDecryptFile(dir / "c.dvc", dir / "out.bin", "richtig", nullptr); }),
              "Cannot decrypt file " + Quoted(dir / "c.dvc") + ". Invalid password.");
    EXPECT_EQ(MessageOf([&] { (void)DecompressAndDecryptFile(dir / "c.dvc", dir / "out.bin", "", nullptr); }),
              "Cannot decrypt file " + Quoted(dir / "c.dvc") + ". Please specify password.");

    // Damage inside the second record: the first block was already decoded,
    // but the existing file keeps its content.
    std::string damaged = TempDir::read(dir / "c.dvc");
    // Offset 132 (128 + 4) holds the first record's payload length. The second record starts 24
    // bytes plus that length after offset 128.
    const std::size_t second = 128 + 24 + LoadLe32(reinterpret_cast<const std::uint8_t*>(damaged.data()) + 132);
    // This flips one bit 50 bytes into the second record's payload.
    damaged[second + 24 + 50] ^= 0x20;
    dir.write("damaged.dvc", damaged);
    EXPECT_EQ(
        MessageOf([&] { (void)DecompressAndDecryptFile(dir / "damaged.dvc", dir / "out.bin", "Richtig", nullptr); }),
        "Decompression error.");
    // Even though the first block was already decoded, the existing file keeps its content.
    EXPECT_EQ(TempDir::read(dir / "out.bin"), "precious");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"c.dvc", "damaged.dvc", "out.bin", "src.bin"}));
}

TEST(FileContainer, ReaderMessages)
{
    TempDir dir;
    ASSERT_TRUE(
        CompressAndEncryptFile(dir.write("src.bin", AsString(MixedBytes(3000))), dir / "c.dvc", "pw", nullptr, 7));
    const std::string good = TempDir::read(dir / "c.dvc");
    const std::string out = dir / "out.bin";
    const auto read = [&](const std::string& container) {
        return MessageOf([&] { (void)DecompressAndDecryptFile(container, out, "pw", nullptr); });
    };

    EXPECT_EQ(read(dir / "missing.dvc"), "Cannot open file " + Quoted(dir / "missing.dvc"));
    // At 100 bytes the file is shorter than the 128-byte header. The reader fails its header read,
    // and the probe answers false instead of throwing.
    const std::string shortFile = dir.write("short.dvc", good.substr(0, 100));
    EXPECT_EQ(read(shortFile), "Cannot read from file " + Quoted(shortFile));
    EXPECT_FALSE(FileIsEncrypted(shortFile));
    const std::string notOurs = dir.write("plain.dvc", "XHFS" + good.substr(4));
    EXPECT_EQ(read(notOurs), "File " + Quoted(notOurs) + " is not an encrypted container file or has invalid header.");
    // 128 + 10 bytes keep the file header whole but only 10 of the first record's 24 header bytes.
    const std::string cutHeader = dir.write("cut-header.dvc", good.substr(0, 128 + 10));
    EXPECT_EQ(read(cutHeader), "Cannot read buffer header from file " + Quoted(cutHeader));
    // Dropping the last byte leaves the record header whole but the payload one byte short.
    const std::string cutPayload = dir.write("cut-payload.dvc", good.substr(0, good.size() - 1));
    EXPECT_EQ(read(cutPayload), "Cannot read buffer from file " + Quoted(cutPayload));

    // A hostile payload length far beyond the file is refused before any allocation.
    std::string hostile = good;
    // Bytes 132..135 are the first record's payload length. An oversized value is reported the
    // same way as a truncated payload.
    hostile[128 + 4] = '\xF0';
    hostile[128 + 5] = '\xFF';
    hostile[128 + 6] = '\xFF';
    hostile[128 + 7] = '\x7F';
    EXPECT_EQ(read(dir.write("hostile.dvc", hostile)), "Cannot read buffer from file " + Quoted(dir / "hostile.dvc"));

    // A record with extra bytes: the reader takes exactly 24 + L bytes.
    std::string extra = good;
    // A nonzero byte at offset 20 of the record header is refused by the buffer decoder with an
    // invalid-length message, not by the file reader.
    extra[128 + 20] = 1;
    EXPECT_EQ(read(dir.write("extra.dvc", extra)),
              "DecompressAndDecryptBuffer error: Invalid length of compressed data");

    // Missing folder for the output.
    EXPECT_EQ(MessageOf([&] { (void)DecompressAndDecryptFile(dir / "c.dvc", dir / "nope/out.bin", "pw", nullptr); }),
              "Cannot create file " + Quoted(dir / "nope/out.bin"));
    // Every read in this test failed, so none of them may have left out.bin behind.
    EXPECT_FALSE(FileExists(out));
}

TEST(FileContainer, WriterMessages)
{
    TempDir dir;
    const std::string source = dir.write("src.bin", AsString(MixedBytes(3000)));
    EXPECT_EQ(MessageOf([&] { (void)CompressAndEncryptFile(dir / "missing", dir / "c.dvc", "pw", nullptr, 1); }),
              "Cannot open file " + Quoted(dir / "missing"));
    EXPECT_EQ(MessageOf([&] { (void)CompressAndEncryptFile(source, dir / "no/c.dvc", "pw", nullptr, 1); }),
              "Cannot create file " + Quoted(dir / "no/c.dvc"));
    // Method 10 makes the writer fail with the plain compression message.
    EXPECT_EQ(MessageOf([&] { (void)CompressAndEncryptFile(source, dir / "c.dvc", "pw", nullptr, 10); }),
              "Compression error.");
    const std::string folder = dir.mkdir("folder");
    // A folder given as the source is reported as a file that cannot be opened.
    EXPECT_EQ(MessageOf([&] { (void)CompressAndEncryptFile(folder, dir / "c.dvc", "pw", nullptr, 1); }),
              "Cannot open file " + Quoted(folder));
    // A pipe would block the run: it cannot be opened as a source, and is no container.
    const std::string pipe = dir / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(MessageOf([&] { (void)CompressAndEncryptFile(pipe, dir / "c.dvc", "pw", nullptr, 1); }),
              "Cannot open file " + Quoted(pipe));
    // For a pipe the probe returns false; it neither blocks nor throws.
    EXPECT_FALSE(FileIsEncrypted(pipe));
    unlink(pipe.c_str());
    // A read-only file of the output name is not replaced.
    const std::string locked = dir.write("locked.dvc", "old");
    // With the read-only attribute set, creating the output fails before the old content is
    // replaced.
    ASSERT_TRUE(SetFileAttributes(locked, kAttrReadOnly));
    EXPECT_EQ(MessageOf([&] { (void)CompressAndEncryptFile(source, locked, "pw", nullptr, 1); }),
              "Cannot create file " + Quoted(locked));
    EXPECT_EQ(TempDir::read(locked), "old");
    // The folder is the only entry added by this test. No failed write left a c.dvc or a temporary
    // file.
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"folder", "locked.dvc", "src.bin"}));
}

// A disk that fills up: the file size limit makes writes fail part-way.
TEST(FileContainer, ShortWriteIsReportedAndCleanedUp)
{
    TempDir dir;
    const std::string source = dir.write("src.bin", AsString(MixedBytes(200000)));
    const std::string dest = dir.write("c.dvc", "old");
    // SIGXFSZ is ignored, so going past the size limit makes the write fail instead of ending the
    // process. Both the limit and the handler are restored right after the call, before the
    // expectations run.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    // 4096 bytes is far below what 200000 stored bytes need, so the write fails part-way through.
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string message = MessageOf([&] { (void)CompressAndEncryptFile(source, dest, "", nullptr, 0); });
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(message, "Cannot write to file " + Quoted(dest));
    // The partial output is discarded, and the old destination keeps its three bytes.
    EXPECT_EQ(TempDir::read(dest), "old");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"c.dvc", "src.bin"}));
}

TEST(FileContainer, FileIsEncryptedProbe)
{
    TempDir dir;
    EXPECT_FALSE(FileIsEncrypted(dir / "missing"));
    EXPECT_FALSE(FileIsEncrypted(dir.mkdir("folder")));
    EXPECT_FALSE(FileIsEncrypted(dir.write("tiny", "EH")));
    std::string header(128, '\0');
    header.replace(0, 4, "EHFS");
    // A full 128-byte header starting with "EHFS" and with byte 8 set counts as encrypted. The
    // same header one byte short does not.
    header[8] = 1;
    EXPECT_TRUE(FileIsEncrypted(dir.write("ehfs", header)));
    EXPECT_FALSE(FileIsEncrypted(dir.write("ehfs-short", header.substr(0, 127))));
    std::string record(128, '\0');
    record.replace(0, 4, "AACS");
    EXPECT_FALSE(FileIsEncrypted(dir.write("aacs-plain", record)));
    // A lone record counts as encrypted only when its byte 18 is set.
    record[18] = 1;
    EXPECT_TRUE(FileIsEncrypted(dir.write("aacs", record)));
    EXPECT_FALSE(FileIsEncrypted(dir.write("other", std::string(200, 'x'))));

    // What the reader takes: any "EHFS" file of a full header, encrypted or
    // not, and no lone record.
    EXPECT_TRUE(FileIsContainer(dir / "ehfs"));
    // With byte 8 cleared the file is still a container, but no longer an encrypted one.
    header[8] = 0;
    EXPECT_TRUE(FileIsContainer(dir.write("ehfs-open", header)));
    EXPECT_FALSE(FileIsEncrypted(dir / "ehfs-open"));
    EXPECT_FALSE(FileIsContainer(dir / "ehfs-short"));
    // FileIsEncrypted accepts a lone encrypted record, but FileIsContainer does not, because the
    // reader needs the file header.
    EXPECT_FALSE(FileIsContainer(dir / "aacs"));
    EXPECT_FALSE(FileIsContainer(dir / "missing"));
}

TEST(FileContainer, UnreadableFileMakesTheProbeThrow)
{
    TempDir dir;
    std::string header(128, '\0');
    header.replace(0, 4, "EHFS");
    // Root can read a file with mode 0, so the open would not fail and the test is skipped.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const std::string locked = dir.write("unreadable", header);
    chmod(locked.c_str(), 0);
    // A file that exists but cannot be opened makes the probe throw, while a missing file only
    // gives false.
    EXPECT_EQ(MessageOf([&] { (void)FileIsEncrypted(locked); }), "Cannot open file " + Quoted(locked));
}

} // namespace
} // namespace dorvane
