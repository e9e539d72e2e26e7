#include "split/engine/PartNames.h"
#include "split/engine/PartSize.h"
#include "split/engine/Splitter.h"
#include "split/tests/SplitTestSupport.h"

#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace dorvane {
namespace {

using testing::PatternBytes;
using testing::TempDir;

std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : ListDirectory(folder, "*", ListWhat::Everything))
        names.push_back(e.name);
    return names;
}

TEST(SplitFile, PartCountsSizesAndNames)
{
    struct Case {
        std::size_t size;
        std::int64_t partSize;
        std::vector<std::string> names; // empty: not split
        std::size_t lastPart;
    };
    const std::vector<Case> cases = {
        {2000, 1000, {"f.1.dvp", "f.2.dvp"}, 1000},                         // exact multiple
        {2001, 1000, {"f.1.dvp", "f.2.dvp", "f.3.dvp"}, 1},                 // one byte over
        {1000, 1000, {}, 0},                                                // exactly one part
        {999, 1000, {}, 0},
        {0, 1000, {}, 0},
        {9 * 70000, 70000, {"f.1.dvp", "f.2.dvp", "f.3.dvp", "f.4.dvp", "f.5.dvp", "f.6.dvp", "f.7.dvp", "f.8.dvp", "f.9.dvp"}, 70000},
        {9 * 70000 + 5, 70000, {"f.01.dvp", "f.02.dvp", "f.03.dvp", "f.04.dvp", "f.05.dvp", "f.06.dvp", "f.07.dvp", "f.08.dvp", "f.09.dvp", "f.10.dvp"}, 5},
        {200000, 65536 + 3, {"f.1.dvp", "f.2.dvp", "f.3.dvp", "f.4.dvp"}, 200000 - 3 * 65539},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string content = PatternBytes(c.size, static_cast<unsigned>(c.size));
        const std::string source = dir.write("src/f", content);
        const std::string out = dir / "out/";
        SCOPED_TRACE(std::to_string(c.size) + " / " + std::to_string(c.partSize));

        EXPECT_EQ(SplitFile(source, out, c.partSize, {}), !c.names.empty());
        if (c.names.empty()) {
            EXPECT_FALSE(FolderExists(out)); // nothing at all is written
            continue;
        }
        ASSERT_EQ(Listing(out), c.names);
        std::string joined;
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            const std::string part = TempDir::read(out + c.names[i]);
            EXPECT_EQ(part.size(), i + 1 < c.names.size() ? static_cast<std::size_t>(c.partSize) : c.lastPart);
            joined += part;
        }
        EXPECT_EQ(joined, content);
        EXPECT_EQ(TempDir::read(source), content);
    }
}

TEST(SplitFile, RefusesSizesThatAreNotPositiveAndMissingSources)
{
    TempDir dir;
    const std::string source = dir.write("f", PatternBytes(5000));
    for (const std::int64_t size : {std::int64_t{0}, std::int64_t{-1}, INT64_MIN})
        EXPECT_FALSE(SplitFile(source, dir / "out/", size, {}));
    EXPECT_FALSE(SplitFile(dir / "missing", dir / "out/", 10, {}));
    EXPECT_FALSE(SplitFile(dir.mkdir("folder"), dir / "out/", 10, {}));
    ::mkfifo((dir / "fifo").c_str(), 0600);
    EXPECT_FALSE(SplitFile(dir / "fifo", dir / "out/", 10, {})); // neither blocks nor splits
    EXPECT_FALSE(FolderExists(dir / "out/"));
}

TEST(SplitFile, PartsCarryTheSourceTimesAndAttributes)
{
    TempDir dir;
    const std::string source = dir.write("Bericht.pdf", PatternBytes(300000));
    ASSERT_TRUE(SetFileTimes(source, testing::SampleTimes()));
    ASSERT_TRUE(SetFileAttributes(source, kAttrReadOnly | kAttrArchive | kAttrSystem));

    const std::string out = dir / "deep/er/out/";
    ASSERT_TRUE(SplitFile(source, out, 100000, {}));
    for (const std::string name : {"Bericht.pdf.1.dvp", "Bericht.pdf.2.dvp", "Bericht.pdf.3.dvp"}) {
        const auto info = GetFileInfo(out + name);
        ASSERT_TRUE(info) << name;
        EXPECT_EQ(info->attributes, kAttrReadOnly | kAttrArchive | kAttrSystem) << name;
        EXPECT_EQ(info->times.creation, testing::SampleTimes().creation) << name;
        EXPECT_EQ(info->times.lastAccess, testing::SampleTimes().lastAccess) << name;
        EXPECT_EQ(info->times.lastWrite, testing::SampleTimes().lastWrite) << name;
    }

    // A second run into the same folder stops at the first, read-only part.
    const std::string firstPart = TempDir::read(out + "Bericht.pdf.1.dvp");
    EXPECT_FALSE(SplitFile(source, out, 50000, {}));
    EXPECT_EQ(TempDir::read(out + "Bericht.pdf.1.dvp"), firstPart);
    EXPECT_FALSE(FileExists(out + "Bericht.pdf.6.dvp"));
}

TEST(SplitFile, SecondRunReplacesWritableParts)
{
    TempDir dir;
    const std::string source = dir.write("f", PatternBytes(3000, 7));
    ASSERT_TRUE(SplitFile(source, dir.path(), 1000, {}));
    dir.write("f", PatternBytes(2500, 8));
    ASSERT_TRUE(SplitFile(source, dir.path(), 1000, {}));
    EXPECT_EQ(TempDir::read(dir / "f.1.dvp") + TempDir::read(dir / "f.2.dvp") + TempDir::read(dir / "f.3.dvp"),
              PatternBytes(2500, 8));
}

TEST(SplitFile, NeverTruncatesTheSourceThroughALinkedPartName)
{
    TempDir dir;
    const std::string content = PatternBytes(3000);
    const std::string source = dir.write("f", content);
    const std::string out = dir.mkdir("out");
    ASSERT_EQ(::link(source.c_str(), (out + "f.1.dvp").c_str()), 0);
    EXPECT_FALSE(SplitFile(source, out, 1000, {}));
    EXPECT_EQ(TempDir::read(source), content);
}

TEST(SplitFile, ProgressCountsBytesOfTheSourceAndCancelLeavesAShortPart)
{
    TempDir dir;
    const std::int64_t size = 3 * 1048576 + 17;
    const std::string source = dir.write("big", PatternBytes(size));
    ASSERT_TRUE(SetFileTimes(source, testing::SampleTimes()));

    testing::RecordingRun full;
    ASSERT_TRUE(SplitFile(source, dir / "a/", 1048576, full.Control()));
    ASSERT_FALSE(full.progress.empty());
    EXPECT_EQ(full.progress.back(), std::make_pair(size, size));
    for (std::size_t i = 1; i < full.progress.size(); ++i) {
        EXPECT_GE(full.progress[i].first, full.progress[i - 1].first);
        EXPECT_LE(full.progress[i].first - full.progress[i - 1].first, 65536);
    }
    EXPECT_GE(full.pumps, static_cast<int>(size / 65536));

    testing::RecordingRun cancelled;
    cancelled.cancelAfterBytes = 5 * 65536;
    EXPECT_FALSE(SplitFile(source, dir / "b/", 1048576, cancelled.Control()));
    EXPECT_EQ(FileSize(dir / "b/big.1.dvp"), 5 * 65536);
    EXPECT_EQ(GetFileTimes(dir / "b/big.1.dvp")->lastWrite, testing::SampleTimes().lastWrite);
    EXPECT_FALSE(FileExists(dir / "b/big.2.dvp"));
    EXPECT_EQ(TempDir::read(dir / "b/big.1.dvp"), PatternBytes(size).substr(0, 5 * 65536));
}

TEST(SplitFile, AFullDiskLeavesTheShortPartWithTheSourceMetadata)
{
    TempDir dir;
    const std::string content = PatternBytes(500000);
    const std::string source = dir.write("f", content);
    ASSERT_TRUE(SetFileTimes(source, testing::SampleTimes()));
    bool split = true;
    {
        const testing::FileSizeLimit limit(150000);
        split = SplitFile(source, dir / "out/", 200000, {});
    }
    EXPECT_FALSE(split);
    EXPECT_EQ(TempDir::read(dir / "out/f.1.dvp"), content.substr(0, 150000));
    EXPECT_EQ(GetFileTimes(dir / "out/f.1.dvp")->lastWrite, testing::SampleTimes().lastWrite);
    EXPECT_FALSE(FileExists(dir / "out/f.2.dvp"));
}

TEST(SplitFile, DvdPresetOnAFileBeyondFourGigabytes)
{
    TempDir dir;
    const std::int64_t size = 4280000001LL;
    const std::string source = dir / "image.iso";
    ASSERT_TRUE(testing::MakeSparseFile(source, size, {{0, "head"}, {4279999990LL, "ABCDEFGHIJK"}}));

    const std::int64_t partSize = SelectedPartSize({TSplitPreset::DVD47}).bytes;
    ASSERT_TRUE(SplitFile(source, dir / "out/", partSize, {}));
    EXPECT_EQ(FileSize(dir / "out/image.iso.1.dvp"), 4280000000LL);
    EXPECT_EQ(FileSize(dir / "out/image.iso.2.dvp"), 1);
    EXPECT_EQ(testing::ReadAt(dir / "out/image.iso.1.dvp", 0, 4), "head");
    EXPECT_EQ(testing::ReadAt(dir / "out/image.iso.1.dvp", 4279999990LL, 20), "ABCDEFGHIJ");
    EXPECT_EQ(TempDir::read(dir / "out/image.iso.2.dvp"), "K");
    EXPECT_EQ(testing::ReadAt(dir / "out/image.iso.1.dvp", 2000000000LL, 4), std::string(4, '\0'));

    // The holes of the source stay holes in the part.
    struct stat st{};
    ASSERT_EQ(::stat((dir / "out/image.iso.1.dvp").c_str(), &st), 0);
    EXPECT_LT(st.st_blocks * 512, 10 * 1048576);
}

} // namespace
} // namespace dorvane
