// One file of an encrypt or decrypt run: outputs, file times, and when an
// original may go (only after its replacement is complete).

#include "crypto/container/CryptFileSteps.h"
#include "crypto/container/Containers.h"
#include "crypto/container/tests/TestData.h"
#include "platform/engine/FileSystem.h"
#include "platform/testing/TempDir.h"
#include "shredder/engine/FileShredder.h"

#include <gtest/gtest.h>

namespace dorvane {
namespace {

using testing::AsString;
using testing::MixedBytes;
using testing::TempDir;

// Three different file times, so a container that swapped creation, access and write time would
// fail the checks below.
constexpr FileTime kCreated = 132000000000000000;
constexpr FileTime kAccessed = 133000000000000000;
constexpr FileTime kWritten = 132500000000000000;

// Sets the password directly, with no conversion through SetTypedPassword, and leaves every other
// field at its default. The tests below expect outputs beside the source and no overwrite, so that
// is what those defaults give.
TCryptOptions Originals(int deletionType = 0)
{
    TCryptOptions options;
    options.password = "Geheim";
    options.method = 1;
    options.deletionType = deletionType;
    return options;
}

TEST(CryptFileSteps, OutputNames)
{
    TCryptOptions copies = Originals();
    copies.originals = false;
    copies.outputFolder = "/out";
    // Originals mode keeps the folder and appends ".dvc". Copies mode keeps only the name and puts
    // it in the output folder: "/out" with no trailing slash still gives "/out/Brief.txt.dvc".
    EXPECT_EQ(EncryptedOutputName("/a/b/Brief.txt", Originals()), "/a/b/Brief.txt.dvc");
    EXPECT_EQ(EncryptedOutputName("/a/b/Brief.txt", copies), "/out/Brief.txt.dvc");
    EXPECT_EQ(DecryptedOutputName("/a/b/Brief.txt.dvc", Originals()), "/a/b/Brief.txt");
    // The ".dvc" suffix is stripped whatever its case, so "Brief.txt.DVC" gives "Brief.txt".
    EXPECT_EQ(DecryptedOutputName("/a/b/Brief.txt.DVC", copies), "/out/Brief.txt");
}

// Every deletion type removes the original (read-only or not) only once the
// container is there, and the container keeps the three file times and the
// permission bits (so a read-only original gives a read-only container).
TEST(CryptFileSteps, OriginalsAreReplacedByEveryDeletionType)
{
    // Types 0 to 3 each remove the source. OtherDeletionTypesKeepTheOriginal shows a type outside
    // this range keeping it.
    for (const int deletionType : {0, 1, 2, 3}) {
        SCOPED_TRACE(deletionType);
        TempDir dir;
        const std::string content = AsString(MixedBytes(70000));
        const std::string source = dir.write("Bericht.doc", content);
        // The times and the read-only attribute go on the source, so the container can only have
        // them by copying them over.
        ASSERT_TRUE(SetFileTimes(source, {kCreated, kAccessed, kWritten}));
        ASSERT_TRUE(SetFileAttributes(source, kAttrReadOnly));
        TFileShredder shredder;
        EXPECT_EQ(EncryptOneFile(source, Originals(deletionType), nullptr, shredder), TCryptFileResult::Done);
        EXPECT_FALSE(FileExists(source));
        const auto times = GetFileTimes(source + ".dvc");
        ASSERT_TRUE(times);
        EXPECT_EQ(times->creation, kCreated);
        EXPECT_EQ(times->lastWrite, kWritten);
        EXPECT_EQ(times->lastAccess, kAccessed);
        // The read-only bit must survive, and other bits may be present. A missing attribute
        // result would be dereferenced, which ends the test.
        EXPECT_EQ(*GetFileAttributes(source + ".dvc") & kAttrReadOnly, kAttrReadOnly);

        // And back: the container goes, the file returns with the container's times.
        ASSERT_TRUE(SetFileAttributes(source + ".dvc", 0));
        // The read-only flag is cleared on the line above because a read-only container stays
        // after decryption (see ReadOnlyContainerStaysButCounts), and then the container would
        // still exist at the check that follows.
        ASSERT_TRUE(SetFileTimes(source + ".dvc", {kCreated, kAccessed, kWritten}));
        EXPECT_EQ(DecryptOneFile(source + ".dvc", Originals(), nullptr), TCryptFileResult::Done);
        EXPECT_FALSE(FileExists(source + ".dvc"));
        // Only the write and access times are checked on the way back. The creation time of the
        // restored file is not.
        EXPECT_EQ(GetFileTimes(source)->lastWrite, kWritten);
        EXPECT_EQ(GetFileTimes(source)->lastAccess, kAccessed);
        EXPECT_TRUE(TempDir::read(source) == content);
    }
}

TEST(CryptFileSteps, OtherDeletionTypesKeepTheOriginal)
{
    TempDir dir;
    const std::string source = dir.write("a.txt", "text");
    TFileShredder shredder;
    // Deletion type 7 is none of the four tried above. The container is still written and the
    // source keeps its place.
    EXPECT_EQ(EncryptOneFile(source, Originals(7), nullptr, shredder), TCryptFileResult::Done);
    EXPECT_TRUE(FileExists(source));
    EXPECT_TRUE(FileIsEncrypted(source + ".dvc"));
}

TEST(CryptFileSteps, ContainersAndPlainFilesAreRefused)
{
    TempDir dir;
    TFileShredder shredder;
    const std::string source = dir.write("a.txt", "text");
    // Type 7 is used only to get a container while keeping a.txt for the decryption step further
    // down.
    ASSERT_EQ(EncryptOneFile(source, Originals(7), nullptr, shredder), TCryptFileResult::Done);
    // A container in the encryption list stays as it is.
    const std::string container = TempDir::read(source + ".dvc");
    // A container is refused before anything is written. It stays byte for byte, and no ".dvc.dvc"
    // appears.
    EXPECT_EQ(EncryptOneFile(source + ".dvc", Originals(), nullptr, shredder), TCryptFileResult::Failed);
    EXPECT_EQ(TempDir::read(source + ".dvc"), container);
    EXPECT_FALSE(FileExists(source + ".dvc.dvc"));
    // A plain file in the decryption list fails.
    EXPECT_EQ(DecryptOneFile(source, Originals(), nullptr), TCryptFileResult::Failed);
    // The plain file is read but never replaced.
    EXPECT_EQ(TempDir::read(source), "text");
}

TEST(CryptFileSteps, WrongPasswordKeepsContainerAndExistingFile)
{
    TempDir dir;
    TFileShredder shredder;
    const std::string source = dir.write("a.txt", "first");
    ASSERT_EQ(EncryptOneFile(source, Originals(7), nullptr, shredder), TCryptFileResult::Done);
    // The source is rewritten after encryption. This way a failed decryption would show if it had
    // touched a file that already has the output name.
    dir.write("a.txt", "newer text");
    TCryptOptions wrong = Originals();
    // Differs from "Geheim" only in case, which is enough to be refused.
    wrong.password = "geheim";
    EXPECT_EQ(DecryptOneFile(source + ".dvc", wrong, nullptr), TCryptFileResult::Failed);
    EXPECT_TRUE(FileExists(source + ".dvc"));
    EXPECT_EQ(TempDir::read(source), "newer text");
}

TEST(CryptFileSteps, ReadOnlyContainerStaysButCounts)
{
    TempDir dir;
    TFileShredder shredder;
    const std::string source = dir.write("a.txt", "content");
    ASSERT_EQ(EncryptOneFile(source, Originals(), nullptr, shredder), TCryptFileResult::Done);
    ASSERT_TRUE(SetFileAttributes(source + ".dvc", kAttrReadOnly));
    // Done even though the container cannot be removed. ReportTellsWhy shows the warning that
    // comes with this case.
    EXPECT_EQ(DecryptOneFile(source + ".dvc", Originals(), nullptr), TCryptFileResult::Done);
    EXPECT_TRUE(FileExists(source + ".dvc"));
    EXPECT_EQ(TempDir::read(source), "content");
}

TEST(CryptFileSteps, CancelKeepsTheOriginalAndLeavesNoOutput)
{
    TempDir dir;
    TFileShredder shredder;
    const std::string content = AsString(MixedBytes(3 * 524288));
    const std::string source = dir.write("big.bin", content);
    // Sets stop on the first progress call, so the run ends after its first step of work.
    const ContainerProgress cancel = [](double, bool& stop) { stop = true; };
    EXPECT_EQ(EncryptOneFile(source, Originals(), cancel, shredder), TCryptFileResult::Cancelled);
    EXPECT_TRUE(TempDir::read(source) == content);
    // Only the source is left, with no partial or temporary container beside it.
    EXPECT_EQ(ListDirectory(dir.path(), "*", ListWhat::Everything).size(), 1u);
}

TEST(CryptFileSteps, CopiesLeaveTheSourcesAlone)
{
    TempDir dir;
    TFileShredder shredder;
    const std::string source = dir.write("in/a.txt", "alpha");
    TCryptOptions copies = Originals();
    copies.originals = false;
    copies.outputFolder = dir.mkdir("out");
    EXPECT_EQ(EncryptOneFile(source, copies, nullptr, shredder), TCryptFileResult::Done);
    EXPECT_TRUE(FileExists(source));
    copies.outputFolder = dir.mkdir("back");
    EXPECT_EQ(DecryptOneFile(dir / "out/a.txt.dvc", copies, nullptr), TCryptFileResult::Done);
    EXPECT_TRUE(FileExists(dir / "out/a.txt.dvc"));
    EXPECT_EQ(TempDir::read(dir / "back/a.txt"), "alpha");

    // A second file of the same name does not replace the first copy unless
    // that is asked for; a decrypted copy replaces an older file.
    const std::string other = dir.write("other/a.txt", "beta");
    // Written with a trailing slash, so the output name is this folder plus "a.txt.dvc", the
    // container made from in/a.txt above.
    copies.outputFolder = dir / "out/";
    // Fails because out/a.txt.dvc already exists and overwriteExisting is still false.
    EXPECT_EQ(EncryptOneFile(other, copies, nullptr, shredder), TCryptFileResult::Failed);
    copies.overwriteExisting = true;
    EXPECT_EQ(EncryptOneFile(other, copies, nullptr, shredder), TCryptFileResult::Done);
    copies.outputFolder = dir / "back/";
    // overwriteExisting is still true from above, so back/a.txt from the first decryption gives
    // way to "beta".
    EXPECT_EQ(DecryptOneFile(dir / "out/a.txt.dvc", copies, nullptr), TCryptFileResult::Done);
    EXPECT_EQ(TempDir::read(dir / "back/a.txt"), "beta");
    // One container in out: the second encryption replaced the first rather than adding a file
    // beside it.
    EXPECT_EQ(ListDirectory(dir / "out/", "*", ListWhat::Everything).size(), 1u);
}

// A front end that shows why a file failed gets the container's message or
// the step's own reason, and the output name once it is known.
TEST(CryptFileSteps, ReportTellsWhy)
{
    TempDir dir;
    TFileShredder shredder;
    const std::string source = dir.write("a.txt", "content");
    TCryptFileReport report;
    // The report is optional. When it is given, it gets the output name and, on success, an empty
    // reason.
    ASSERT_EQ(EncryptOneFile(source, Originals(7), nullptr, shredder, &report), TCryptFileResult::Done);
    EXPECT_EQ(report.output, source + ".dvc");
    EXPECT_EQ(report.reason, "");

    // Each call gets a fresh report, so a reason left over from an earlier call cannot leak into
    // the pair.
    const auto encrypt = [&](const std::string& file, const TCryptOptions& options, const ContainerProgress& progress) {
        TCryptFileReport r;
        const TCryptFileResult result = EncryptOneFile(file, options, progress, shredder, &r);
        return std::make_pair(result, r.reason);
    };
    const auto decrypt = [&](const std::string& file, const TCryptOptions& options) {
        TCryptFileReport r;
        const TCryptFileResult result = DecryptOneFile(file, options, nullptr, &r);
        return std::make_pair(result, r.reason);
    };
    using Outcome = std::pair<TCryptFileResult, std::string>;
    const ContainerProgress cancel = [](double, bool& stop) { stop = true; };
    TCryptOptions wrong = Originals();
    wrong.password = "falsch";
    EXPECT_EQ(encrypt(source + ".dvc", Originals(), nullptr),
              Outcome(TCryptFileResult::Failed, "the file already is an encrypted container"));
    EXPECT_EQ(encrypt(dir / "missing", Originals(), nullptr),
              Outcome(TCryptFileResult::Failed, "Cannot open file \"" + dir / "missing" + "\""));
    TCryptOptions again = Originals(7);
    again.overwriteExisting = true;
    // overwriteExisting lets this call get past the existing container, so it reaches the cancel
    // at the first progress call and reports "cancelled".
    EXPECT_EQ(encrypt(source, again, cancel), Outcome(TCryptFileResult::Cancelled, "cancelled"));
    // Without overwrite, the container written at the top of the test blocks the output name.
    EXPECT_EQ(
        encrypt(source, Originals(7), nullptr),
        Outcome(TCryptFileResult::Failed, "Cannot create file \"" + source + ".dvc\": the output file exists already"));
    // The header check fails on a plain file, so its reason names the file as no container.
    EXPECT_EQ(decrypt(source, Originals()),
              Outcome(TCryptFileResult::Failed,
                      "File \"" + source + "\" is not an encrypted container file or has invalid header."));
    EXPECT_EQ(decrypt(dir / "missing.dvc", Originals()),
              Outcome(TCryptFileResult::Failed, "Cannot open file \"" + dir / "missing.dvc" + "\""));
    // The wrong password is found after the container opens, and the reason names the container.
    EXPECT_EQ(decrypt(source + ".dvc", wrong),
              Outcome(TCryptFileResult::Failed, "Cannot decrypt file \"" + source + ".dvc\". Invalid password."));

    // A container that cannot be removed after decryption: done, with a warning.
    ASSERT_TRUE(SetFileAttributes(source + ".dvc", kAttrReadOnly));
    TCryptFileReport kept;
    // For a Done result the text is in warning rather than reason. The run hooks read it there
    // too.
    EXPECT_EQ(DecryptOneFile(source + ".dvc", Originals(), nullptr, &kept), TCryptFileResult::Done);
    EXPECT_EQ(kept.warning, "decrypted; the container stays (read-only or not deletable)");
}

} // namespace
} // namespace dorvane
