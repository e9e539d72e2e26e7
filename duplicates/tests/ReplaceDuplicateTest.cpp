/*
 * Tests the two ways of replacing a duplicate by the file it duplicates. ReplaceWithHardLink turns
 * the duplicate's name into a hard link to the kept file. ShareDataWithKept keeps both files and
 * their metadata and has them share the data. Both take stamps recorded when the files were
 * grouped. They must refuse, leaving both files as they were, when either file changed, the kept
 * file is gone, or the duplicate is read-only, a symlink, on another file system or holds other
 * bytes. Refusals are checked by the start of the reason text.
 */
#include "duplicates/engine/ReplaceDuplicate.h"
#include "platform/engine/FileSystem.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane {
namespace {

using testing::TempDir;

TFileStamp Stamp(const std::string& path)
{
    return *StampOf(path);
}

// Uses lstat, so a symlink gives its own inode, not its target's.
ino_t InodeOf(const std::string& path)
{
    struct stat st {};
    lstat(path.c_str(), &st);
    return st.st_ino;
}

// Counts regular files and symlinks in a folder, so a leftover temporary name of either kind shows
// in the count.
std::size_t EntriesIn(const std::string& folder)
{
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        count += entry.is_regular_file() || entry.is_symlink() ? 1 : 0;
    return count;
}

// After success the two names share one inode, the bytes read the same, and sub holds only
// copy.bin.
TEST(ReplaceWithHardLink, TheDuplicateBecomesALinkToTheKeptFile)
{
    TempDir dir;
    const std::string kept = dir.write("kept.bin", "same bytes");
    const std::string duplicate = dir.write("sub/copy.bin", "same bytes");
    const TReplaceResult result = ReplaceWithHardLink(duplicate, Stamp(duplicate), kept, Stamp(kept));
    ASSERT_TRUE(result.Ok) << result.Reason;
    EXPECT_EQ(InodeOf(duplicate), InodeOf(kept));
    EXPECT_EQ(TempDir::read(duplicate), "same bytes");
    EXPECT_EQ(EntriesIn(dir / "sub"), 1u); // no temporary name left behind
}

// Each refusal leaves both files as they were.
TEST(ReplaceDuplicate, RefusesChangedReadOnlyAndLinkedFilesAndKeepsThem)
{
    struct Case {
        const char* name;
        void (*spoil)(const std::string& duplicate, const std::string& kept);
        const char* reason;
    };
    // Each spoil runs after the stamps are taken, so the stamps describe the files as they were
    // when grouped.
    const Case cases[] = {
        {"duplicate changed",
         [](const std::string& duplicate, const std::string&) { std::ofstream(duplicate, std::ios::app) << "!"; },
         "the file has changed since it was grouped"},
        {"kept file changed",
         [](const std::string&, const std::string& kept) { std::ofstream(kept, std::ios::app) << "!"; },
         "the kept file has changed since it was grouped"},
        {"kept file gone", [](const std::string&, const std::string& kept) { ::unlink(kept.c_str()); },
         "the kept file cannot be examined"},
        {"read-only", [](const std::string& duplicate, const std::string&) { ::chmod(duplicate.c_str(), 0444); },
         "the file is read-only"},
    };
    // Every case runs against both functions, each time in a fresh folder.
    for (const Case& c : cases) {
        for (const bool share : {false, true}) {
            TempDir dir;
            const std::string kept = dir.write("kept", "content");
            const std::string duplicate = dir.write("copy", "content");
            const TFileStamp keptStamp = Stamp(kept);
            const TFileStamp duplicateStamp = Stamp(duplicate);
            const ino_t inode = InodeOf(duplicate);
            c.spoil(duplicate, kept);
            const TReplaceResult result = share ? ShareDataWithKept(duplicate, duplicateStamp, kept, keptStamp)
                                                : ReplaceWithHardLink(duplicate, duplicateStamp, kept, keptStamp);
            EXPECT_FALSE(result.Ok) << c.name;
            // Only the start of the reason is compared; the text may go on after it.
            EXPECT_EQ(result.Reason.substr(0, std::string(c.reason).size()), c.reason) << c.name;
            EXPECT_EQ(InodeOf(duplicate), inode) << c.name;
            // Only the first 7 bytes are compared, because when the duplicate itself was spoiled
            // it reads "content!".
            EXPECT_EQ(TempDir::read(duplicate).substr(0, 7), "content") << c.name;
            // Two entries remain unless the case removed the kept file.
            EXPECT_EQ(EntriesIn(dir.path()), FileExists(kept) ? 2u : 1u) << c.name;
        }
    }
}

// The duplicate's name is a symlink to a file with the same content. The replace is refused and
// the name is still a symlink.
TEST(ReplaceDuplicate, RefusesALinkAtTheDuplicatesName)
{
    TempDir dir;
    const std::string kept = dir.write("kept", "content");
    const std::string target = dir.write("target", "content");
    const std::string link = dir / "link";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    const TReplaceResult result = ReplaceWithHardLink(link, Stamp(link), kept, Stamp(kept));
    EXPECT_FALSE(result.Ok);
    struct stat st {};
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A second file system, where the machine has one: /dev/shm is usually a
// tmpfs apart from the temporary folder's.
TEST(ReplaceDuplicate, RefusesAKeptFileOnAnotherFileSystem)
{
    TempDir dir;
    // mkdtemp fills in the X's in place, so pattern names the created folder for the rmdir below.
    char pattern[] = "/dev/shm/dorvane-test-XXXXXX";
    struct stat here {};
    struct stat there {};
    // Skipped when /dev/shm cannot be examined, lies on the same device as the temporary folder,
    // or no folder can be made there.
    if (stat(dir.path().c_str(), &here) != 0 || stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev ||
        mkdtemp(pattern) == nullptr)
        GTEST_SKIP() << "no second file system beside the temporary folder";
    const std::string other = std::string(pattern) + "/kept";
    {
        std::ofstream(other) << "content";
    }
    const std::string duplicate = dir.write("copy", "content");
    for (const bool share : {false, true}) {
        const TReplaceResult result = share ? ShareDataWithKept(duplicate, Stamp(duplicate), other, Stamp(other))
                                            : ReplaceWithHardLink(duplicate, Stamp(duplicate), other, Stamp(other));
        EXPECT_FALSE(result.Ok);
        EXPECT_EQ(result.Reason, "the kept file lies on another file system");
    }
    ::unlink(other.c_str());
    ::rmdir(pattern);
    EXPECT_EQ(TempDir::read(duplicate), "content");
}

// Uses 256 KiB of data and sets the duplicate's mode to 0640 so the test can see that the mode
// survives. A file system without block sharing gives a skip, not a failure.
TEST(ShareDataWithKept, SharesTheBlocksWhereTheFileSystemCan)
{
    TempDir dir;
    const std::string data(256 * 1024, 'd');
    const std::string kept = dir.write("kept", data);
    const std::string duplicate = dir.write("copy", data);
    ::chmod(duplicate.c_str(), 0640);
    const TReplaceResult result = ShareDataWithKept(duplicate, Stamp(duplicate), kept, Stamp(kept));
    if (!result.Ok && result.Reason == "the file system cannot share data between files")
        GTEST_SKIP() << "the temporary folder's file system cannot share data between files (no reflinks); "
                        "the refusal left the file as it was";
    ASSERT_TRUE(result.Ok) << result.Reason;
    EXPECT_NE(InodeOf(duplicate), InodeOf(kept)); // both names and their metadata stay
    EXPECT_EQ(TempDir::read(duplicate), data);
    struct stat st {};
    stat(duplicate.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

} // namespace
} // namespace dorvane

namespace dorvane {
namespace {

// The stamps say nothing about the bytes: a link is made only over a file
// whose bytes are still those of the kept file.
TEST(ReplaceWithHardLink, RefusesAFileWhoseBytesDiffer)
{
    // "content" and "CONTENT" are both 7 bytes, so only the bytes tell them apart. The result
    // names Differs and the file keeps its bytes.
    TempDir dir;
    const std::string kept = dir.write("kept", "content");
    const std::string other = dir.write("other", "CONTENT");
    const TReplaceResult result = ReplaceWithHardLink(other, Stamp(other), kept, Stamp(kept));
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Failure, TReplaceFailure::Differs);
    EXPECT_EQ(TempDir::read(other), "CONTENT");
}

} // namespace
} // namespace dorvane
