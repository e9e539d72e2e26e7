// The tests' temporary folder cleans up what a test left read-only, and
// never reaches through a symbolic link to change what lies outside it.

#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane::testing {
namespace {

mode_t ModeOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(TempDir, CleanupRemovesReadOnlyEntriesAndLeavesLinkTargetsAlone)
{
    const TempDir outside;
    const std::string file = outside.write("keep.txt", "outside");
    const std::string folder = outside.mkdir("keep");
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);

    std::string root;
    {
        const TempDir inner;
        root = inner.path();
        const std::string locked = inner.mkdir("locked");
        inner.write("locked/data.txt", "x");
        ASSERT_EQ(chmod((locked + "data.txt").c_str(), 0400), 0);
        ASSERT_EQ(chmod(locked.c_str(), 0500), 0);
        ASSERT_EQ(symlink(file.c_str(), (inner / "file-link").c_str()), 0);
        ASSERT_EQ(symlink(folder.c_str(), (inner / "folder-link").c_str()), 0);
        ASSERT_EQ(symlink((inner / "gone").c_str(), (inner / "dangling").c_str()), 0);
    }
    EXPECT_NE(access(root.c_str(), F_OK), 0); // everything inside went, read-only or not
    EXPECT_EQ(ModeOf(file), 0444u);
    EXPECT_EQ(ModeOf(folder), 0555u);
    EXPECT_EQ(TempDir::read(file), "outside");
}

} // namespace
} // namespace dorvane::testing
