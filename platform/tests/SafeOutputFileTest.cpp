/*
 * Tests for an output file that is written to the side and only takes the destination's name on
 * Commit, plus the file stamp that tells whether a file changed. Each test opens a TSafeOutputFile
 * with Create, writes through WriteText, and then checks through Commit, Error and the helpers
 * here what the folder holds: the old content until the commit, no leftover entries, the final
 * mode, and how links and existing names are treated. Each options helper changes one field of a
 * default TSafeOutputOptions.
 */
#include "platform/engine/SafeOutputFile.h"
#include "platform/engine/FileStamp.h"
#include "platform/testing/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dorvane;
using dorvane::testing::TempDir;

namespace {

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, because
// the failed stream yields no characters.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool WriteText(TSafeOutputFile& out, std::string_view text)
{
    return out.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Counts the direct entries of a folder, so a temporary file left beside the destination shows up
// as one entry too many.
std::size_t EntriesIn(const std::string& folder)
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// Returns the permission, set-id and sticky bits, following links. A failed stat leaves st zeroed,
// so the result is 0.
mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TSafeOutputOptions WithMode(mode_t mode)
{
    TSafeOutputOptions options;
    options.mode = mode;
    return options;
}

TSafeOutputOptions WritingThroughLinks()
{
    TSafeOutputOptions options;
    options.link = TLinkAtDestination::WriteThrough;
    return options;
}

TSafeOutputOptions RefusingExisting()
{
    TSafeOutputOptions options;
    options.existing = TExistingDestination::Refuse;
    return options;
}

} // namespace

TEST(SafeOutputFile, ReplacesOnlyOnCommitAndKeepsTheReplacedMode)
{
    TempDir dir;
    const std::string dest = dir.write("out.bin", "old");
    chmod(dest.c_str(), 0640);
    {
        TSafeOutputFile out;
        ASSERT_TRUE(out.Create(dest));
        ASSERT_TRUE(WriteText(out, "partial"));
        // Data has been written, yet before the commit the destination still reads the old
        // content.
        EXPECT_EQ(ReadAll(dest), "old");
    } // no commit: the old file stays, nothing else is left
    EXPECT_EQ(ReadAll(dest), "old");
    // Only out.bin remains, so dropping the object without Commit removed its temporary file.
    EXPECT_EQ(EntriesIn(dir.path()), 1u);

    TSafeOutputFile out;
    ASSERT_TRUE(out.Create(dest));
    ASSERT_TRUE(WriteText(out, "new"));
    ASSERT_TRUE(out.Commit()) << out.Error();
    EXPECT_EQ(ReadAll(dest), "new");
    // The replacement keeps the 0640 of the file it replaced rather than getting a default mode.
    EXPECT_EQ(ModeOf(dest), 0640u);
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(SafeOutputFile, TemporaryContentIsPrivateAndTheFinalModeIsTheChosenOne)
{
    TempDir dir;
    TSafeOutputFile out;
    ASSERT_TRUE(out.Create(dir / "secret.txt", WithMode(0600)));
    struct stat st {};
    // fstat on the open descriptor checks the temporary file before the commit: it has no group or
    // other bits while the data is being written.
    ASSERT_EQ(fstat(out.Descriptor(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
    ASSERT_TRUE(WriteText(out, "x"));
    ASSERT_TRUE(out.Commit());
    // After the commit the file has exactly the mode given in the options.
    EXPECT_EQ(ModeOf(dir / "secret.txt"), 0600u);
}

TEST(SafeOutputFile, LinkAtTheNameIsRefusedOrWrittenThroughAsChosen)
{
    TempDir dir;
    const std::string target = dir.write("elsewhere/target.txt", "target");
    chmod(target.c_str(), 0604);
    ASSERT_EQ(symlink(target.c_str(), (dir / "link.txt").c_str()), 0);

    TSafeOutputFile refused;
    // With default options, a symbolic link at the output name makes Create fail, and the target
    // keeps its content.
    EXPECT_FALSE(refused.Create(dir / "link.txt"));
    EXPECT_EQ(refused.Error(), "refused: symbolic link at the output name");
    EXPECT_EQ(ReadAll(target), "target");

    TSafeOutputFile through;
    ASSERT_TRUE(through.Create(dir / "link.txt", WritingThroughLinks()));
    ASSERT_TRUE(WriteText(through, "written"));
    ASSERT_TRUE(through.Commit()) << through.Error();
    struct stat st {};
    // After the commit lstat still finds a link at the name, so the content went into the target,
    // which also keeps its 0604.
    ASSERT_EQ(lstat((dir / "link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadAll(target), "written");
    EXPECT_EQ(ModeOf(target), 0604u);
}

TEST(SafeOutputFile, RefusingAnExistingFileNeverReplacesOne)
{
    TempDir dir;
    const std::string dest = dir.write("c.dvc", "keep");
    TSafeOutputFile out;
    EXPECT_FALSE(out.Create(dest, RefusingExisting()));
    EXPECT_EQ(out.Error(), "the output file exists already");

    // A file that appears while the output is written is not replaced either.
    const std::string late = dir / "late.dvc";
    ASSERT_TRUE(out.Create(late, RefusingExisting()));
    ASSERT_TRUE(WriteText(out, "mine"));
    // Another file takes the name after Create but before Commit, so Commit must fail and leave
    // that file's content.
    dir.write("late.dvc", "theirs");
    EXPECT_FALSE(out.Commit());
    EXPECT_EQ(ReadAll(late), "theirs");
    // Only c.dvc and late.dvc are left, so the refused commit removed its temporary file.
    EXPECT_EQ(EntriesIn(dir.path()), 2u);
}

TEST(SafeOutputFile, RefusesFoldersAndReadOnlyFiles)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    const std::string readOnly = dir.write("ro.txt", "ro");
    chmod(readOnly.c_str(), 0444);
    TSafeOutputFile out;
    // A folder at the name and a read-only file are both refused at Create, with an error text set
    // and the read-only content kept.
    EXPECT_FALSE(out.Create(dir / "folder"));
    EXPECT_FALSE(out.Create(readOnly));
    EXPECT_FALSE(out.Error().empty());
    EXPECT_EQ(ReadAll(readOnly), "ro");
}

TEST(FileStamp, ChangesOfContentNameAndInodeAreSeen)
{
    TempDir dir;
    const std::string path = dir.write("a.txt", "one");
    const auto before = StampOf(path);
    ASSERT_TRUE(before);
    // Two stamps of an untouched file match both as the same file and as unchanged.
    EXPECT_TRUE(before->SameFileUnchanged(*StampOf(path)));

    std::ofstream(path, std::ios::app) << "more";
    // Appending keeps the file's identity, but its stamp no longer counts as unchanged.
    EXPECT_TRUE(before->SameFile(*StampOf(path)));
    EXPECT_FALSE(before->SameFileUnchanged(*StampOf(path)));

    const std::string other = dir.write("b.txt", "one");
    // A different file with equal content is not the same file.
    EXPECT_FALSE(before->SameFile(*StampOf(other)));
}
