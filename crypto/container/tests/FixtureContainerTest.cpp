// Containers written by an independent implementation of the format: every
// one reads as its manifest says, and our writer reproduces them byte for
// byte from the same plaintext, password and method.

#include "crypto/container/Containers.h"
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

// Compressed payloads are deterministic for one library version; the
// fixtures were made with zlib 1.2.13 and libbz2 1.0.8.
bool SameCompressorVersions()
{
    return std::string(zlibVersion()) == "1.2.13" && std::string(BZ2_bzlibVersion()).rfind("1.0.8", 0) == 0;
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

TEST(FixtureContainers, WriterReproducesThem)
{
    const bool wholeFile = SameCompressorVersions();
    for (const TFixtureCase& c : LoadManifest()) {
        if (c.expected != "ok")
            continue;
        SCOPED_TRACE(c.file);
        TempDir dir;
        const std::string dest = dir / "copy.dvc";
        ASSERT_TRUE(CompressAndEncryptFile(kFixtures + c.plaintext, dest, Utf8ToCp1252(c.password), nullptr, c.method));
        const std::string ours = TempDir::read(dest);
        const std::string theirs = TempDir::read(kFixtures + c.file);
        if (wholeFile || c.method == 0) {
            EXPECT_TRUE(ours == theirs) << "containers differ";
        } else {
            // Other compressor versions may compress differently: the header
            // and its check block are still fixed.
            EXPECT_EQ(ours.substr(0, 128), theirs.substr(0, 128));
        }
    }
}

} // namespace
} // namespace dorvane
