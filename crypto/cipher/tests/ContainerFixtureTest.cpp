// Containers written by an independent implementation: their password check
// blocks and stored payloads must decrypt with our key setup and cmCTS, and
// encrypting the plaintext must give their bytes back exactly.

#include "crypto/cipher/BufferCrc32.h"
#include "crypto/cipher/Cipher.h"
#include "crypto/cipher/tests/TestHex.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace dorvane {
namespace {

using testing::FromHex;

const std::string kFixtures = std::string(DORVANE_FIXTURES_DIR) + "/containers/";

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Row {
    std::string file, passwordBytes, plaintext;
};

std::vector<Row> Manifest()
{
    std::vector<Row> rows;
    std::istringstream lines(ReadAll(kFixtures + "manifest.tsv"));
    std::string line;
    std::getline(lines, line); // column names
    while (std::getline(lines, line)) {
        std::vector<std::string> cols;
        std::size_t at = 0;
        for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
            cols.push_back(line.substr(at, tab - at));
        cols.push_back(line.substr(at));
        if (cols.size() < 5)
            continue;
        const auto pw = FromHex(cols[2]);
        rows.push_back({cols[0], std::string(pw.begin(), pw.end()), cols[4]});
    }
    return rows;
}

std::uint32_t Le32(const std::string& s, std::size_t at)
{
    return std::uint32_t(std::uint8_t(s[at])) | std::uint32_t(std::uint8_t(s[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(s[at + 2])) << 16 | std::uint32_t(std::uint8_t(s[at + 3])) << 24;
}

TEST(ContainerFixtures, CheckBlocksDecryptToTheCountingBytes)
{
    const auto rows = Manifest();
    ASSERT_GE(rows.size(), 14u);
    std::string counting(100, '\0');
    for (int i = 0; i < 100; ++i)
        counting[i] = static_cast<char>(i);
    EXPECT_EQ(BufferCrc32(0, counting.data(), 100), 0xC141F43Fu);

    int checked = 0;
    for (const auto& row : rows) {
        const std::string dvc = ReadAll(kFixtures + row.file);
        ASSERT_GE(dvc.size(), 128u) << row.file;
        if (dvc[8] == 0)
            continue; // not encrypted
        std::string block = dvc.substr(28, 100);
        // The wrong-password case was written with "Richtig!"; the listed password must fail.
        const bool wrongPassword = row.file.rfind("13_", 0) == 0;
        TCipher_Rijndael(row.passwordBytes).DecodeBuffer(block.data(), block.data(), block.size());
        EXPECT_EQ(block == counting, !wrongPassword) << row.file;
        EXPECT_EQ(Le32(dvc, 9), 0xC141F43Fu) << row.file;

        if (wrongPassword) {
            std::string again = dvc.substr(28, 100);
            TCipher_Rijndael("Richtig!").DecodeBuffer(again.data(), again.data(), again.size());
            EXPECT_EQ(again, counting);
        }
        // Encrypting the counting bytes gives the stored block exactly.
        std::string encoded = counting;
        TCipher_Rijndael(wrongPassword ? "Richtig!" : row.passwordBytes)
            .EncodeBuffer(encoded.data(), encoded.data(), 100);
        EXPECT_EQ(encoded, dvc.substr(28, 100)) << row.file;
        ++checked;
    }
    EXPECT_GE(checked, 12);
}

TEST(ContainerFixtures, StoredPayloadsDecryptToThePlaintext)
{
    int checked = 0;
    for (const auto& row : Manifest()) {
        const std::string dvc = ReadAll(kFixtures + row.file);
        // Method 0 in the header: the payload is the block itself, encrypted whole.
        if (dvc.size() < 128 + 24 || dvc[13] != 0 || dvc[8] == 0)
            continue;
        const std::string plain = ReadAll(kFixtures + row.plaintext);
        ASSERT_EQ(dvc.substr(128, 4), "AACS") << row.file;
        const std::uint32_t payloadSize = Le32(dvc, 128 + 4);
        ASSERT_EQ(payloadSize, plain.size()) << row.file;
        const std::string payload = dvc.substr(128 + 24, payloadSize);

        std::string decoded = payload;
        TCipher_Rijndael(row.passwordBytes).DecodeBuffer(decoded.data(), decoded.data(), decoded.size());
        EXPECT_EQ(decoded, plain) << row.file;

        std::string encoded = plain;
        TCipher_Rijndael(row.passwordBytes).EncodeBuffer(encoded.data(), encoded.data(), encoded.size());
        EXPECT_EQ(encoded, payload) << row.file;
        ++checked;
    }
    EXPECT_EQ(checked, 2); // one byte (tail rule only) and 40,001 bytes (blocks and a tail)
}

} // namespace
} // namespace dorvane
