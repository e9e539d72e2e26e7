// The worked example of docs/sealed-format.md, kept as fixtures: the reader
// opens them, and the example is rebuilt byte for byte from its documented
// inputs, every intermediate value checked against the document's.

#include "crypto/container/Bytes.h"
#include "crypto/container/ContainerError.h"
#include "crypto/sealed/SealedContainer.h"
#include "crypto/sealed/SealedFormat.h"
#include "platform/testing/TempDir.h"

#include <argon2.h>
#include <openssl/sha.h>

#include <gtest/gtest.h>

namespace dorvane::sealed {
namespace {

using testing::TempDir;

// The fixture folder is built into the test at compile time through DORVANE_FIXTURES_DIR, and it
// keeps its trailing slash so file names can be appended directly.
const std::string kFixtures = std::string(DORVANE_FIXTURES_DIR) + "/sealed/";
// The last character is non-ASCII, and the wrong-password case below differs only there.
constexpr char kPassword[] = "Beispiel-Passwort ü";

// Writes two lowercase digits per byte, high nibble first, so the result can be compared as text
// with the document's hex and gives a readable difference on failure.
std::string Hex(const std::uint8_t* data, std::size_t size)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 15];
    }
    return text;
}

// The characters are read as unsigned bytes, so a byte above 0x7F still indexes kDigits with a
// shift of 0 to 15.
std::string Hex(const std::string& bytes)
{
    return Hex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(SealedFixture, WorkedExampleOpens)
{
    TempDir dir;
    ASSERT_TRUE(OpenSealedFile(kFixtures + "example.dvc", dir / "example.txt", kPassword, nullptr, 1));
    EXPECT_EQ(TempDir::read(dir / "example.txt"), TempDir::read(kFixtures + "example.txt"));
    EXPECT_EQ(TempDir::read(dir / "example.txt"), "Hallo, versiegelte Welt!\n");
    // The file must also be recognised as a sealed container by its content, not only open.
    EXPECT_TRUE(FileIsSealedContainer(kFixtures + "example.dvc"));
}

TEST(SealedFixture, WorkedExampleIsRebuiltFromItsDocumentedInputs)
{
    const std::string password = kPassword;
    // Checks that the literal reached the compiler as the password bytes the document gives, so a
    // different source encoding fails here and not later in the key derivation.
    EXPECT_EQ(Hex(password), "42f3a24be5c1f35c6abaee4fa1b1c6ed8dd699bc");
    THeader header;
    header.method = 0;
    header.blockSize = 1048576;
    // The order is memory in KiB, passes, lanes, the same values that the direct Argon2id call
    // below receives as 2, 64, 1.
    header.params = {64, 2, 1};
    // Salt byte i is 0xA0 + i, so the first byte is 0xA0 and the second 0xA1.
    for (std::size_t i = 0; i < header.salt.size(); ++i)
        header.salt[i] = static_cast<std::uint8_t>(0xA0 + i);
    const THeaderBytes prefix = EncodeHeader(header);
    // Only the bound prefix is compared, because the key check is still unset here and the header
    // is encoded again once it is filled in.
    EXPECT_EQ(Hex(prefix.data(), kBoundPrefixSize),
              "44565345414c45440101000000001000400000000200000001000000a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");

    std::uint8_t master[32];
    // Argon2id is run directly with the header's passes, memory, lanes and salt, so the document's
    // master value is checked against the library on its own, apart from DeriveKeys.
    ASSERT_EQ(argon2id_hash_raw(2, 64, 1, password.data(), password.size(), header.salt.data(), header.salt.size(),
                                master, sizeof master),
              ARGON2_OK);
    EXPECT_EQ(Hex(master, sizeof master), "80663a085681781dc85da5629422267a04e7647ead07faa01466ecbd58765c72");

    TKeys keys;
    std::string reason;
    ASSERT_TRUE(DeriveKeys(password, prefix, keys, reason)) << reason;
    EXPECT_EQ(Hex(keys.keyCheck.data(), 32), "0d493910df2f7bf3506cb3ed192ae33c63bc865680f7ebb49fe3aca104b9c4a8");
    EXPECT_EQ(Hex(keys.recordKey.data(), 32), "87a38f5245dc19e919dbf5cd8511afb61934476b6c65e7881b57460bd3735cc3");

    // The key check from the derived keys goes into the header before the final encoding, so the
    // digest checked next covers it.
    header.keyCheck = keys.keyCheck;
    const THeaderBytes bytes = EncodeHeader(header);
    EXPECT_EQ(Hex(bytes.data() + kDigestOffset, kDigestSize), "9b5cd7ee90c24dc4bea27c526d25eedd");

    const std::string plain = "Hallo, versiegelte Welt!\n";
    std::uint8_t size[4];
    // Holds the 4-byte little-endian size of the 25-byte text, sealed ahead of the text.
    StoreLe32(size, static_cast<std::uint32_t>(plain.size()));
    Bytes record(4 + 4 + plain.size() + kTagSize);
    // The leading length counts everything after itself, 4 + 25 + kTagSize, and it stays outside
    // the sealed part.
    StoreLe32(record.data(), static_cast<std::uint32_t>(record.size() - 4));
    const TRecordCipher cipher(keys, bytes);
    // Seals as record 0 with the final flag, since this one record is both first and last, writing
    // behind the 4-byte length.
    ASSERT_TRUE(cipher.Seal(0, true, size, 4, reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(),
                            record.data() + 4));
    EXPECT_EQ(Hex(record.data(), record.size()),
              "2d000000a2b1463c5454a95a3f339170d11d7af15b9a32a0d27c719b61cf18e6393f755292c9a018fa257d428dba341f49");

    const std::string file = std::string(bytes.begin(), bytes.end()) + std::string(record.begin(), record.end());
    // The file rebuilt as header bytes plus record must match the fixture byte for byte.
    EXPECT_EQ(Hex(file), Hex(TempDir::read(kFixtures + "example.dvc")));
}

TEST(SealedFixture, ThreeRecordZlibFixtureOpens)
{
    TempDir dir;
    ASSERT_TRUE(OpenSealedFile(kFixtures + "text-zlib.dvc", dir / "text.txt", kPassword, nullptr, 2));
    const std::string text = TempDir::read(dir / "text.txt");
    std::uint8_t digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), digest);
    // The output is checked by its length and SHA-256, so the text itself need not be kept as a
    // fixture.
    EXPECT_EQ(text.size(), 1254000u);
    EXPECT_EQ(Hex(digest, sizeof digest), "dcc905a7a96fef2d97e1942c1848e86c4bb814bc61b43a855ce3f8feba391cc4");
    // The same file with the wrong password, and cut after its second record.
    EXPECT_THROW(OpenSealedFile(kFixtures + "text-zlib.dvc", dir / "x", "Beispiel-Passwort u", nullptr, 1),
                 EContainerError);
    const std::string cut = dir.write("cut.dvc", TempDir::read(kFixtures + "text-zlib.dvc").substr(0, 42714));
    EXPECT_THROW(OpenSealedFile(cut, dir / "x", kPassword, nullptr, 1), EContainerError);
    // Neither failed open leaves an output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "x"));
}

} // namespace
} // namespace dorvane::sealed
