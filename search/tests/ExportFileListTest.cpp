/*
 * Checks ExportFileList. Each path is written as its stored bytes followed by CR LF. An existing
 * target is replaced with its permission bits kept and no temporary file left behind, a symbolic
 * link is written through rather than replaced, and a failure throws std::runtime_error naming the
 * file and leaves it unchanged.
 */
#include "search/engine/ExportFileList.h"

#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace dorvane {
namespace {

TEST(ExportFileList, EveryLineEndsInCrLfWithTheBytesAsStored)
{
    testing::TempDir dir;
    const std::string target = dir / "list.txt";
    // A name in Latin-1 bytes, which is not valid UTF-8, is written unchanged.
    ExportFileList(target, {"/a/b.txt", "/c/d\xE4.txt"});
    // The second path holds a byte that is not valid UTF-8; the expected text shows that it passes
    // through without conversion.
    EXPECT_EQ(testing::TempDir::read(target), "/a/b.txt\r\n/c/d\xE4.txt\r\n");
}

TEST(ExportFileList, ReplacesAnExistingFileAndKeepsItsPermissions)
{
    testing::TempDir dir;
    const std::string target = dir.write("list.txt", "a much longer old content\r\n");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    // An empty list gives an empty file, shorter than the old content, so any bytes left over from
    // the old file would show.
    ExportFileList(target, {});
    EXPECT_EQ(testing::TempDir::read(target), "");
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // Masking with 0777 drops the file type bits, so only the permission bits set above are
    // compared.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ExportFileList, WritesThroughALinkInsteadOfReplacingIt)
{
    testing::TempDir dir;
    const std::string real = dir.write("real.txt", "old");
    std::filesystem::create_symlink(real, dir / "link.txt");
    ExportFileList(dir / "link.txt", {"x"});
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt"));
    EXPECT_EQ(testing::TempDir::read(real), "x\r\n");
}

TEST(ExportFileList, FailuresNameTheFileAndLeaveItUntouched)
{
    testing::TempDir dir;
    // The parent folder does not exist, so nothing can be created there.
    EXPECT_THROW(ExportFileList(dir / "missing/list.txt", {"x"}), std::runtime_error);
    const std::string readOnly = dir.write("ro.txt", "keep");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    try {
        ExportFileList(readOnly, {"x"});
        ADD_FAILURE() << "read-only file replaced";
    } catch (const std::runtime_error& e) {
        // The message has to contain the full path of the read-only file.
        EXPECT_NE(std::string(e.what()).find(readOnly), std::string::npos);
    }
    EXPECT_EQ(testing::TempDir::read(readOnly), "keep");
}

} // namespace
} // namespace dorvane
