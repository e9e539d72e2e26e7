// The encrypt tool's per-file steps with the sealed format: the option picks
// the format for new containers, decryption reads either one by its content,
// and the reasons of failures name the sealed format.

#include "crypto/container/Containers.h"
#include "crypto/container/CryptFileSteps.h"
#include "crypto/sealed/SealedContainer.h"
#include "platform/engine/FileSystem.h"
#include "platform/testing/TempDir.h"
#include "shredder/engine/FileShredder.h"

#include <gtest/gtest.h>

namespace dorvane {
namespace {

using testing::TempDir;

TCryptOptions Options(bool sealed)
{
    TCryptOptions options;
    options.originals = true;
    options.password = "Passw\xF6rter"; // Windows-1252
    options.passwordUtf8 = "Passwörter";
    options.sealed = sealed;
    options.method = 1;
    options.threads = 1;
    return options;
}

TEST(SealedSteps, EncryptPicksTheFormatAndDecryptReadsBoth)
{
    TempDir dir;
    TFileShredder shredder;
    for (const bool sealed : {true, false}) {
        const std::string source = dir.write(sealed ? "s.txt" : "c.txt", "Inhalt der Datei");
        ASSERT_EQ(EncryptOneFile(source, Options(sealed), nullptr, shredder), TCryptFileResult::Done);
        EXPECT_FALSE(FileExists(source));
        EXPECT_EQ(FileIsSealedContainer(source + ".dvc"), sealed);
        EXPECT_EQ(FileIsEncrypted(source + ".dvc"), !sealed);
        // The format option matters only for new containers.
        ASSERT_EQ(DecryptOneFile(source + ".dvc", Options(!sealed), nullptr), TCryptFileResult::Done);
        EXPECT_EQ(TempDir::read(source), "Inhalt der Datei");
        EXPECT_FALSE(FileExists(source + ".dvc"));
    }
}

TEST(SealedSteps, FailuresNameTheSealedFormat)
{
    TempDir dir;
    TFileShredder shredder;
    const std::string source = dir.write("a.txt", "Inhalt");
    TCryptOptions copies = Options(true);
    copies.originals = false;
    copies.outputFolder = dir.mkdir("out");
    ASSERT_EQ(EncryptOneFile(source, copies, nullptr, shredder), TCryptFileResult::Done);
    const std::string container = dir / "out/a.txt.dvc";

    TCryptFileReport report;
    EXPECT_EQ(EncryptOneFile(container, copies, nullptr, shredder, &report), TCryptFileResult::Failed);
    EXPECT_EQ(report.reason, "the file already is a sealed container");

    TCryptOptions wrong = Options(false);
    wrong.passwordUtf8 = "Passworter";
    report = {};
    EXPECT_EQ(DecryptOneFile(container, wrong, nullptr, &report), TCryptFileResult::Failed);
    EXPECT_EQ(report.reason, "Wrong password for sealed container \"" + container + "\".");
    EXPECT_TRUE(FileExists(container));
    EXPECT_FALSE(FileExists(dir / "a.txt.restored"));

    // A cut container: the reason says so, the container stays, nothing is written.
    const std::string bytes = TempDir::read(container);
    const std::string cut = dir.write("cut.txt.dvc", bytes.substr(0, bytes.size() - 1));
    report = {};
    EXPECT_EQ(DecryptOneFile(cut, Options(false), nullptr, &report), TCryptFileResult::Failed);
    EXPECT_EQ(report.reason, "Sealed container \"" + cut + "\" has been damaged or cut.");
    EXPECT_TRUE(FileExists(cut));
    EXPECT_FALSE(FileExists(dir / "cut.txt"));
}

} // namespace
} // namespace dorvane
