// The file container on several threads: the same bytes as one thread
// writes, results in file order however the workers finish, progress and
// cancel on the caller's thread, and failures reported as one thread would.

#include "crypto/container/BlockPipeline.h"
#include "crypto/container/Containers.h"
#include "crypto/container/tests/TestData.h"
#include "platform/engine/FileSystem.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace dorvane {
namespace {

using testing::AsString;
using testing::MixedBytes;
using testing::TempDir;

template <typename F>
std::string MessageOf(F&& f)
{
    try {
        f();
    } catch (const EContainerError& e) {
        return e.what();
    }
    return "(no exception)";
}

std::vector<std::string> Entries(const TempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& e : ListDirectory(dir.path(), "*", ListWhat::Everything))
        names.push_back(e.name);
    return names;
}

// Threads of this process, from /proc: the test can tell that every worker was joined.
std::size_t ThreadsOfProcess()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// Offsets of the records of a container.
std::vector<std::size_t> RecordOffsets(const std::string& container)
{
    std::vector<std::size_t> offsets;
    for (std::size_t at = kFileHeaderSize; at + 24 <= container.size();) {
        offsets.push_back(at);
        at += 24 + LoadLe32(reinterpret_cast<const std::uint8_t*>(container.data()) + at + 4);
    }
    return offsets;
}

// Jobs that finish in reverse order still come back in the order handed in,
// each coded once, and the ring never holds more than two jobs per worker.
TEST(BlockPipeline, ResultsComeBackInOrder)
{
    for (const unsigned threads : {1u, 2u, 4u}) {
        SCOPED_TRACE(threads);
        TBlockPipeline pipeline(threads, [](TBlockJob& job, TPpmModel&) {
            const int index = job.input[0];
            std::this_thread::sleep_for(std::chrono::milliseconds(index % 4 == 0 ? 12 : 1));
            job.output.assign(1, static_cast<std::uint8_t>(index * 3));
            job.ok = true;
        });
        constexpr int kJobs = 40;
        int handedIn = 0;
        std::vector<int> seen;
        while (static_cast<int>(seen.size()) < kJobs) {
            while (handedIn < kJobs && pipeline.HasFreeSlot()) {
                pipeline.FreeSlot().input.assign(1, static_cast<std::uint8_t>(handedIn));
                ++handedIn;
                pipeline.Submit(handedIn == kJobs);
            }
            EXPECT_LE(pipeline.InFlight(), threads == 1 ? 1u : 2u * threads);
            TBlockJob& job = pipeline.WaitOldest();
            ASSERT_TRUE(job.ok);
            seen.push_back(job.output[0] / 3);
            pipeline.ReleaseOldest();
        }
        std::vector<int> expected(kJobs);
        for (int i = 0; i < kJobs; ++i)
            expected[i] = i;
        EXPECT_EQ(seen, expected);
    }
}

// Every method, two blocks plus a tail: the containers of 1 and of 3 threads
// are the header followed by each block's record as CompressAndEncryptBuffer
// makes it on its own (a fresh PPM model per block), and 2 threads read
// them back.
TEST(ParallelContainer, SameBytesAsOneThreadForEveryMethod)
{
    TempDir dir;
    for (int method = 0; method < kMethodCount; ++method) {
        SCOPED_TRACE(method);
        const bool ppm = MethodParameters(method).family == TCompressorFamily::Ppm;
        const std::size_t block = static_cast<std::size_t>(MethodBlockSize(method));
        // Text for PPM, which it models fast; a tail block that finishes first.
        const std::size_t size = 2 * block + 1000;
        const std::string content =
            AsString(ppm ? testing::TextBytes(size, 3) : MixedBytes(size, static_cast<std::uint32_t>(method)));
        const std::string source = dir.write("src.bin", content);
        ASSERT_TRUE(CompressAndEncryptFile(source, dir / "one.dvc", "Passwort", nullptr, method, 1));
        const std::string single = TempDir::read(dir / "one.dvc");
        std::string expected = single.substr(0, kFileHeaderSize);
        for (std::size_t at = 0; at < size; at += block) {
            Bytes record;
            const auto* data = reinterpret_cast<const std::uint8_t*>(content.data()) + at;
            ASSERT_TRUE(CompressAndEncryptBuffer(data, static_cast<std::int64_t>(std::min(block, size - at)), record,
                                                 "Passwort", method, true));
            expected += AsString(record);
        }
        EXPECT_TRUE(single == expected);
        ASSERT_TRUE(CompressAndEncryptFile(source, dir / "many.dvc", "Passwort", nullptr, method, 3));
        EXPECT_TRUE(TempDir::read(dir / "many.dvc") == expected);
        ASSERT_TRUE(DecompressAndDecryptFile(dir / "many.dvc", dir / "back.bin", "Passwort", nullptr, 2));
        EXPECT_TRUE(TempDir::read(dir / "back.bin") == content);
    }
}

// The handler runs on the caller's thread once per block, with the
// percentages one thread gives.
TEST(ParallelContainer, ProgressOnTheCallersThreadPerBlock)
{
    TempDir dir;
    const std::string source = dir.write("src.bin", AsString(MixedBytes(7 * 524288 + 5)));
    const auto caller = std::this_thread::get_id();
    std::vector<double> seen;
    const ContainerProgress record = [&](double percent, bool&) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        seen.push_back(percent);
    };
    ASSERT_TRUE(CompressAndEncryptFile(source, dir / "c.dvc", "pw", record, 1, 1));
    const std::vector<double> writer = seen;
    EXPECT_EQ(writer, (std::vector<double>{14, 29, 43, 57, 71, 86, 100, 100}));
    seen.clear();
    ASSERT_TRUE(CompressAndEncryptFile(source, dir / "c.dvc", "pw", record, 1, 4));
    EXPECT_EQ(seen, writer);
    seen.clear();
    ASSERT_TRUE(DecompressAndDecryptFile(dir / "c.dvc", dir / "back.bin", "pw", record, 1));
    const std::vector<double> reader = seen;
    ASSERT_EQ(reader.size(), 8u);
    seen.clear();
    ASSERT_TRUE(DecompressAndDecryptFile(dir / "c.dvc", dir / "back.bin", "pw", record, 4));
    EXPECT_EQ(seen, reader);
}

// A cancel at the second block stops both directions with every worker
// joined, no output and no temporary file; an existing file stays.
TEST(ParallelContainer, CancelStopsPromptlyAndLeavesNothing)
{
    TempDir dir;
    const std::string content = AsString(MixedBytes(12 * 524288));
    const std::string source = dir.write("src.bin", content);
    ASSERT_TRUE(CompressAndEncryptFile(source, dir / "c.dvc", "pw", nullptr, 1, 1));
    dir.write("old.dvc", "older container");
    dir.write("out.bin", "keep me");
    const std::size_t threadsBefore = ThreadsOfProcess();
    int calls = 0;
    const ContainerProgress cancelSecond = [&](double, bool& cancel) { cancel = ++calls == 2; };

    EXPECT_FALSE(CompressAndEncryptFile(source, dir / "old.dvc", "pw", cancelSecond, 1, 4));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ThreadsOfProcess(), threadsBefore);
    EXPECT_EQ(TempDir::read(dir / "old.dvc"), "older container");

    calls = 0;
    EXPECT_FALSE(DecompressAndDecryptFile(dir / "c.dvc", dir / "out.bin", "pw", cancelSecond, 4));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ThreadsOfProcess(), threadsBefore);
    EXPECT_EQ(TempDir::read(dir / "out.bin"), "keep me");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"c.dvc", "old.dvc", "out.bin", "src.bin"}));
}

// Damage in the middle of a container, with more damage behind it: every
// thread count reports what one thread reports (the first failing record in
// file order), leaves no output and joins its workers.
TEST(ParallelContainer, FailuresAreThoseOfTheFirstBadRecord)
{
    TempDir dir;
    const std::string content = AsString(MixedBytes(8 * 524288 + 300));
    ASSERT_TRUE(CompressAndEncryptFile(dir.write("src.bin", content), dir / "c.dvc", "pw", nullptr, 1, 1));
    const std::string good = TempDir::read(dir / "c.dvc");
    const auto at = RecordOffsets(good);
    ASSERT_EQ(at.size(), 9u);

    struct TCase {
        const char* name;
        std::string container;
        std::string message;
    };
    std::vector<TCase> cases;
    {
        // A damaged payload in record 3, a file cut short in record 8.
        std::string c = good.substr(0, at[7] + 30);
        c[at[2] + 24 + 100] ^= 0x41;
        cases.push_back({"payload", c, "Decompression error."});
    }
    {
        // Extra bytes claimed by record 4 (a worker throws), a damaged payload in record 6.
        std::string c = good;
        c[at[3] + 20] = 1;
        c[at[5] + 24 + 100] ^= 0x41;
        cases.push_back({"length", c, "DecompressAndDecryptBuffer error: Invalid length of compressed data"});
    }
    {
        // Record 5 cut in its header; the records before it are sound.
        const std::string name = dir / "cut.dvc";
        cases.push_back({"cut", good.substr(0, at[4] + 10), "Cannot read buffer header from file \"" + name + "\""});
    }
    const std::size_t threadsBefore = ThreadsOfProcess();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string container = dir.write(std::string(c.name) == "cut" ? "cut.dvc" : "damaged.dvc", c.container);
        for (const unsigned threads : {1u, 2u, 4u}) {
            EXPECT_EQ(
                MessageOf([&] { (void)DecompressAndDecryptFile(container, dir / "out.bin", "pw", nullptr, threads); }),
                c.message)
                << threads << " threads";
            EXPECT_FALSE(FileExists(dir / "out.bin"));
        }
        std::filesystem::remove(container);
    }
    EXPECT_EQ(ThreadsOfProcess(), threadsBefore);
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"c.dvc", "src.bin"}));
}

// A record far larger than this writer makes (here a 5 MiB stored block
// between small ones) is read once the records before it are out, and the
// content comes back whole.
TEST(ParallelContainer, LargeRecordBetweenSmallOnes)
{
    TempDir dir;
    const Bytes small = MixedBytes(300000, 5);
    const Bytes large = MixedBytes(5 * 1024 * 1024, 6);
    ASSERT_TRUE(CompressAndEncryptFile(dir.write("src.bin", AsString(small)), dir / "c.dvc", "pw", nullptr, 0, 1));
    std::string container = TempDir::read(dir / "c.dvc");
    Bytes record;
    ASSERT_TRUE(CompressAndEncryptBuffer(large.data(), static_cast<std::int64_t>(large.size()), record, "pw", 0, true));
    const std::string smallRecord = container.substr(kFileHeaderSize);
    container += AsString(record) + smallRecord + smallRecord + AsString(record) + smallRecord;
    dir.write("mixed.dvc", container);
    const std::string expected =
        AsString(small) + AsString(large) + AsString(small) + AsString(small) + AsString(large) + AsString(small);
    for (const unsigned threads : {1u, 3u}) {
        ASSERT_TRUE(DecompressAndDecryptFile(dir / "mixed.dvc", dir / "out.bin", "pw", nullptr, threads));
        EXPECT_TRUE(TempDir::read(dir / "out.bin") == expected) << threads << " threads";
    }
}

TEST(ParallelContainer, MachineDefaultIsAtLeastOneThread)
{
    EXPECT_GE(ContainerThreadCount(0), 1u);
    EXPECT_EQ(ContainerThreadCount(3), 3u);
}

} // namespace
} // namespace dorvane
