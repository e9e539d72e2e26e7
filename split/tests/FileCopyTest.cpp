#include "split/engine/FileCopy.h"
#include "split/tests/SplitTestSupport.h"

#include "platform/testing/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/mman.h>

namespace dorvane {
namespace {

using testing::PatternBytes;
using testing::TempDir;

// Copies in from its current position to out, step by step, as the tools do.
std::vector<std::int64_t> CopyAll(int in, int out)
{
    TChunkCopier copier;
    std::vector<std::int64_t> steps;
    for (;;) {
        const TCopyStep step = copier.Step(in, out, kSplitBlockSize);
        EXPECT_FALSE(step.readError || step.shortWrite);
        if (step.readError || step.shortWrite || step.bytes == 0)
            return steps;
        steps.push_back(step.bytes);
    }
}

// An in-memory file lies on another file system than the temporary folder,
// where the kernel refuses to copy between them: the buffer carries the data.
TEST(ChunkCopier, CopiesAcrossFileSystemsThroughTheBuffer)
{
    TempDir dir;
    const std::string content = PatternBytes(200000, 11);
    TFileHandle in(::memfd_create("source", MFD_CLOEXEC));
    ASSERT_TRUE(in.IsOpen());
    ASSERT_EQ(::write(in.Get(), content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ASSERT_EQ(::lseek(in.Get(), 1000, SEEK_SET), 1000);
    TFileHandle out = CreateFileForWriting(dir / "copy");

    const std::vector<std::int64_t> steps = CopyAll(in.Get(), out.Get());
    EXPECT_EQ(steps, (std::vector<std::int64_t>{65536, 65536, 65536, 199000 - 3 * 65536}));
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(TempDir::read(dir / "copy"), content.substr(1000));
}

TEST(ChunkCopier, HolesStayHolesAndDataAroundThemIsKept)
{
    TempDir dir;
    const std::int64_t size = 64 * 1048576 + 3;
    ASSERT_TRUE(testing::MakeSparseFile(dir / "sparse", size, {{5, "start"}, {40000000, "middle"}, {size - 3, "end"}}));
    TFileHandle in = OpenRegularFileForReading(dir / "sparse");
    TFileHandle out = CreateFileForWriting(dir / "copy");
    const std::vector<std::int64_t> steps = CopyAll(in.Get(), out.Get());
    // The same full-size steps as for a file without holes.
    ASSERT_EQ(steps.size(), static_cast<std::size_t>(size / 65536 + 1));
    EXPECT_EQ(std::count(steps.begin(), steps.end(), 65536), size / 65536);
    EXPECT_EQ(steps.back(), 3);
    ASSERT_TRUE(out.Close());

    EXPECT_EQ(FileSize(dir / "copy"), size);
    EXPECT_EQ(testing::ReadAt(dir / "copy", 0, 10), std::string("\0\0\0\0\0start", 10));
    EXPECT_EQ(testing::ReadAt(dir / "copy", 40000000 - 2, 8), std::string("\0\0middle", 8));
    EXPECT_EQ(testing::ReadAt(dir / "copy", size - 4, 4), std::string("\0end", 4));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "copy").c_str(), &st), 0);
    EXPECT_LT(st.st_blocks * 512, 4 * 1048576);
}

TEST(ChunkCopier, PercentOfRoundsAndTreatsAnEmptyTotalAsDone)
{
    EXPECT_EQ(PercentOf(0, 1000), 0);
    EXPECT_EQ(PercentOf(5, 1000), 1); // 0.5 % rounds up
    EXPECT_EQ(PercentOf(994, 1000), 99);
    EXPECT_EQ(PercentOf(4280000000LL, 4280000001LL), 100);
    EXPECT_EQ(PercentOf(0, 0), 100);
}

} // namespace
} // namespace dorvane
