// Containers written by an independent implementation of the format: every
// one reads as its manifest says, and our writer reproduces them byte for
// byte from the same plaintext, password and method.

#include "crypto/container/Containers.h"
#include "crypto/container/PayloadCipher.h"
#include "platform/engine/FileSystem.h"
#include "platform/engine/Text.h"
#include "platform/testing/TempDir.h"

#include <bzlib.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <fstream>
#include <sstream>

namespace dorvane {
namespace {

using testing::TempDir;

const std::string kFixtures = std::string(DORVANE_FIXTURES_DIR) + "/containers/";

struct TFixtureCase {
    std::string file, password, passwordHex, plaintext, sha256, expected;
    int method = 0;
    int records = 0;
    bool isEncrypted = false;
};

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '\t'))
        fields.push_back(field);
    if (!line.empty() && line.back() == '\t')
        fields.emplace_back();
    return fields;
}

std::vector<TFixtureCase> LoadManifest()
{
    std::ifstream in(kFixtures + "manifest.tsv");
    std::string line;
    std::getline(in, line); // column names
    std::vector<TFixtureCase> cases;
    while (std::getline(in, line)) {
        const auto f = SplitTabs(line);
        if (f.size() < 9)
            continue;
        TFixtureCase c;
        c.file = f[0];
        c.password = f[1];
        c.passwordHex = f[2];
        c.method = std::stoi(f[3]);
        c.plaintext = f[4];
        c.sha256 = f[5];
        c.expected = f[6];
        c.records = std::stoi(f[7]);
        c.isEncrypted = f[8] == "true";
        cases.push_back(c);
    }
    return cases;
}

std::string Hex(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char b : bytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

std::string Sha256Hex(const std::string& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    return Hex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

std::string ReplaceSource(std::string text, const std::string& source)
{
    const auto at = text.find("{src}");
    if (at != std::string::npos)
        text.replace(at, 5, source);
    return text;
}

// bzip2 payloads are deterministic for one library version; the fixtures
// were made with libbz2 1.0.8. Our zlib methods compress with libdeflate,
// whose streams differ from zlib's bytes while any zlib reader reads them.
bool SameBzip2Version()
{
    return std::string(BZ2_bzlibVersion()).rfind("1.0.8", 0) == 0;
}

struct TRecordView {
    TBufferHeader header;
    std::string record; // header and payload as stored
};

// The records of a container file, in order (the file header's extra size skipped).
std::vector<TRecordView> RecordsOf(const std::string& file)
{
    std::vector<TRecordView> records;
    std::size_t position = kFileHeaderSize + static_cast<std::size_t>(
                                                 LoadLeInt32(reinterpret_cast<const std::uint8_t*>(file.data()) + 14));
    while (position < file.size()) {
        TRecordView view;
        const auto* at = reinterpret_cast<const std::uint8_t*>(file.data()) + position;
        if (!ReadBufferHeader(at, file.size() - position, view.header)) {
            ADD_FAILURE() << "no record at " << position;
            break;
        }
        const std::size_t length =
            kRecordHeaderSize + static_cast<std::size_t>(view.header.extraSize) + view.header.payloadSize;
        view.record = file.substr(position, length);
        records.push_back(view);
        position += length;
    }
    return records;
}

// A record's payload, decrypted when it is encrypted, inflated by zlib.
std::string InflatedPayload(const TRecordView& view, const std::string& password)
{
    std::string payload = view.record.substr(kRecordHeaderSize + static_cast<std::size_t>(view.header.extraSize));
    if (view.header.encrypted)
        DecodeWithPassword(password, reinterpret_cast<std::uint8_t*>(payload.data()), payload.size());
    std::string block(view.header.uncompressedSize, '\0');
    uLongf length = static_cast<uLongf>(block.size());
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(block.data()), &length,
                         reinterpret_cast<const Bytef*>(payload.data()), static_cast<uLong>(payload.size())),
              Z_OK);
    block.resize(length);
    return block;
}

TEST(FixtureContainers, ManifestIsComplete)
{
    EXPECT_EQ(LoadManifest().size(), 14u);
}

TEST(FixtureContainers, ReadAsTheManifestSays)
{
    for (const TFixtureCase& c : LoadManifest()) {
        SCOPED_TRACE(c.file);
        const std::string source = kFixtures + c.file;
        const std::string password = Utf8ToCp1252(c.password);
        EXPECT_EQ(Hex(password), c.passwordHex);
        EXPECT_EQ(FileIsEncrypted(source), c.isEncrypted);

        TempDir dir;
        const std::string dest = dir / "out.bin";
        if (c.expected == "ok") {
            ASSERT_TRUE(DecompressAndDecryptFile(source, dest, password, nullptr));
            EXPECT_EQ(Sha256Hex(TempDir::read(dest)), c.sha256);
            EXPECT_EQ(TempDir::read(dest), TempDir::read(kFixtures + c.plaintext));
        } else {
            try {
                (void)DecompressAndDecryptFile(source, dest, password, nullptr);
                ADD_FAILURE() << "no exception";
            } catch (const EContainerError& e) {
                EXPECT_EQ("error: " + std::string(e.what()), ReplaceSource(c.expected, source));
            }
            EXPECT_FALSE(FileExists(dest));
        }
        // Nothing but the output may be left in the folder.
        EXPECT_EQ(ListDirectory(dir.path(), "*", ListWhat::Everything).size(), c.expected == "ok" ? 1u : 0u);
    }
}

TEST(FixtureContainers, UnencryptedContainerIgnoresThePassword)
{
    TempDir dir;
    const std::string source = kFixtures + "11_unencrypted_m2.dvc";
    ASSERT_TRUE(DecompressAndDecryptFile(source, dir / "a", "irgendwas", nullptr));
    EXPECT_EQ(TempDir::read(dir / "a"), TempDir::read(kFixtures + "plain/text_20000.bin"));
}

// Our writer, given the same plaintext, password and method, writes the same
// file header (with its check block) and the same records: byte for byte for
// stored and bzip2 payloads; for zlib payloads the same record fields, and
// payloads that zlib inflates to the same blocks as the fixture's own.
TEST(FixtureContainers, WriterReproducesThem)
{
    for (const TFixtureCase& c : LoadManifest()) {
        if (c.expected != "ok")
            continue;
        SCOPED_TRACE(c.file);
        TempDir dir;
        const std::string dest = dir / "copy.dvc";
        const std::string password = Utf8ToCp1252(c.password);
        ASSERT_TRUE(CompressAndEncryptFile(kFixtures + c.plaintext, dest, password, nullptr, c.method));
        const std::string ours = TempDir::read(dest);
        const std::string theirs = TempDir::read(kFixtures + c.file);
        const TCompressorFamily family = MethodParameters(c.method).family;
        if (family == TCompressorFamily::Stored || (family == TCompressorFamily::Bzip2 && SameBzip2Version())) {
            EXPECT_TRUE(ours == theirs) << "containers differ";
            continue;
        }
        ASSERT_GE(ours.size(), kFileHeaderSize);
        EXPECT_EQ(ours.substr(0, kFileHeaderSize), theirs.substr(0, kFileHeaderSize));
        const auto ourRecords = RecordsOf(ours);
        const auto theirRecords = RecordsOf(theirs);
        ASSERT_EQ(ourRecords.size(), theirRecords.size());
        EXPECT_EQ(static_cast<int>(ourRecords.size()), c.records);
        // Read back whole, the copy gives the plaintext.
        ASSERT_TRUE(DecompressAndDecryptFile(dest, dir / "back.bin", password, nullptr));
        EXPECT_TRUE(TempDir::read(dir / "back.bin") == TempDir::read(kFixtures + c.plaintext));
        if (family != TCompressorFamily::Zlib)
            continue;
        for (std::size_t i = 0; i < ourRecords.size(); ++i) {
            SCOPED_TRACE(i);
            const TBufferHeader& a = ourRecords[i].header;
            const TBufferHeader& b = theirRecords[i].header;
            EXPECT_EQ(a.uncompressedSize, b.uncompressedSize);
            EXPECT_EQ(a.checksum, b.checksum);
            EXPECT_EQ(a.method, b.method);
            EXPECT_EQ(a.hasChecksum, b.hasChecksum);
            EXPECT_EQ(a.encrypted, b.encrypted);
            EXPECT_EQ(a.passwordFlag, b.passwordFlag);
            EXPECT_EQ(a.extraSize, b.extraSize);
            const std::string block = InflatedPayload(ourRecords[i], password);
            EXPECT_EQ(block.size(), a.uncompressedSize);
            EXPECT_TRUE(block == InflatedPayload(theirRecords[i], password)) << "blocks differ";
        }
    }
}

} // namespace
} // namespace dorvane
