// TFileShredder end to end on real files in a temporary folder: growth to
// whole blocks, truncation, the 62 renames, deletion, progress delivery,
// abort, refused links and folders, and failed writes.

#include "shredder/engine/FileShredder.h"
#include "platform/engine/FileSystem.h"
#include "platform/testing/TempDir.h"
#include "shredder/engine/OverwriteFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dorvane {
namespace {

using testing::TempDir;

// Lists every entry of a folder by name. Tests compare the result with alphabetically ordered
// vectors, so they depend on ListDirectory's order.
std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const DirEntry& entry : ListDirectory(folder, "*", ListWhat::Everything))
        names.push_back(entry.name);
    return names;
}

struct Delivery {
    TPromille progress = 0;
    TMaxLoop current = 0;
    TMaxLoop max = 0;
    // Stays -1 when FileSize returns no value at delivery time.
    std::int64_t sizeUnderOwnName = -1; // at delivery time; -1 when gone
};

// Binds OnProgress to a list of deliveries that also notes the file's size.
void RecordDeliveries(TFileShredder& shredder, const std::string& path, std::vector<Delivery>& deliveries)
{
    // path is captured by value, and deliveries and shredder by reference, so both must outlive
    // the shredder's use of the handler. The handler also checks that the sender is this shredder.
    shredder.SetOnProgress(
        [&deliveries, &shredder, path](TFileShredder& sender, TPromille progress, TMaxLoop current, TMaxLoop max) {
            EXPECT_EQ(&sender, &shredder);
            deliveries.push_back({progress, current, max, FileSize(path).value_or(-1)});
        });
}

struct GrowthCase {
    const char* name;
    std::size_t size;
    bool detectClusterSize;
    // The file's size after the overwrite is blocks times the block size.
    std::int64_t blocks; // block count per pass
};

class ShredderGrowth : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(ShredderGrowth, OverwritesWholeBlocksThenTruncatesRenamesAndDeletes)
{
    const TempDir dir;
    const std::string path = dir.write("Bericht.2019.doc", std::string(GetParam().size, 's'));
    // With cluster detection the block size is the file's cluster size, otherwise
    // kShredDefaultBufferSize.
    const std::int64_t blockSize = GetParam().detectClusterSize ? ClusterSizeOf(path) : kShredDefaultBufferSize;
    TFileShredder shredder;
    // At slLower the last delivery reports pass 3 of 3.
    shredder.SetSecurityLevel(slLower);
    shredder.SetTimerInterval(1);
    std::vector<Delivery> deliveries;
    RecordDeliveries(shredder, path, deliveries);

    // The second argument turns cluster-size detection on or off for this call.
    EXPECT_TRUE(shredder.DeleteFile(path, GetParam().detectClusterSize));

    EXPECT_TRUE(NamesIn(dir.path()).empty());
    ASSERT_FALSE(deliveries.empty());
    // The last delivery comes after the overwrite and before the truncation:
    // the file still has its name and has grown to whole blocks.
    const Delivery& last = deliveries.back();
    EXPECT_EQ(last.progress, 1000);
    EXPECT_EQ(last.current, 3);
    EXPECT_EQ(last.max, 3);
    // For example, 131073 bytes in 131072-byte blocks grows to 2 × 131072 = 262144, while an empty
    // file stays at 0.
    EXPECT_EQ(last.sizeUnderOwnName, GetParam().blocks * blockSize);
    // Progress never decreases from one delivery to the next.
    for (std::size_t i = 1; i < deliveries.size(); ++i)
        EXPECT_LE(deliveries[i - 1].progress, deliveries[i].progress);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShredderGrowth,
                         ::testing::Values(GrowthCase{"Empty", 0, true, 0}, GrowthCase{"OneByte", 1, true, 1},
                                           GrowthCase{"OneBlockAndAByte", 131073, false, 2},
                                           GrowthCase{"ExactBlocks", 262144, false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShredderRename, WalksTheAlphabetKeepingDots)
{
    // Every character except a dot becomes the alphabet entry for the given number. Number 1 gives
    // 'A', 2 gives 'B', 27 gives 'a' and 62 gives '0', and dots keep their places.
    EXPECT_EQ(ShredRenameName("Bericht.2019.doc", 1), "AAAAAAA.AAAA.AAA");
    EXPECT_EQ(ShredRenameName("Bericht.2019.doc", 62), "0000000.0000.000");
    EXPECT_EQ(ShredRenameName("README", 2), "BBBBBB");
    EXPECT_EQ(ShredRenameName(".hidden..x.", 27), ".aaaaaa..a.");

    const TempDir dir;
    const std::string path = dir.write("Bericht.2019.doc", "content");
    TFileShredder shredder;
    std::vector<std::string> namesAfterEachRename;
    // The pump runs after each of the 62 renames and records the single name left in the folder.
    shredder.SetPump([&] {
        const std::vector<std::string> names = NamesIn(dir.path());
        namesAfterEachRename.push_back(names.size() == 1 ? names.front() : "?");
    });

    EXPECT_TRUE(shredder.RenameAndDeleteFile(path));

    ASSERT_EQ(namesAfterEachRename.size(), 62u);
    for (int i = 1; i <= 62; ++i)
        EXPECT_EQ(namesAfterEachRename[i - 1], std::string(7, kShredRenameAlphabet[i - 1]) + "." +
                                                   std::string(4, kShredRenameAlphabet[i - 1]) + "." +
                                                   std::string(3, kShredRenameAlphabet[i - 1]));
    EXPECT_TRUE(NamesIn(dir.path()).empty());
}

// When the next name, CCCCCC, is taken, that rename is skipped and the file keeps BBBBBB. The
// following rename goes on to DDDDDD, and the owner of CCCCCC is untouched.
TEST(ShredderRename, SkipsANameThatIsTakenAndLeavesItsOwner)
{
    const TempDir dir;
    const std::string path = dir.write("README", "secret");
    const std::string bystander = dir.write("CCCCCC", "keep me");
    TFileShredder shredder;
    std::vector<std::string> names;
    shredder.SetPump([&] {
        for (const std::string& name : NamesIn(dir.path()))
            if (name != "CCCCCC")
                names.push_back(name);
    });

    EXPECT_TRUE(shredder.RenameAndDeleteFile(path));

    EXPECT_EQ(names[1], "BBBBBB");
    EXPECT_EQ(names[2], "BBBBBB"); // the third rename was refused
    EXPECT_EQ(names[3], "DDDDDD");
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"CCCCCC"});
    EXPECT_EQ(TempDir::read(bystander), "keep me");
}

// A link, a missing path and a folder each return false without any progress delivery, and nothing
// in the folder changes.
TEST(ShredderDeleteFile, RefusesWhatIsNoRegularFile)
{
    const TempDir dir;
    const std::string target = dir.write("target.txt", "precious");
    const std::string link = dir / "link.txt";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    const std::string folder = dir.mkdir("folder");
    TFileShredder shredder;
    bool delivered = false;
    shredder.SetOnProgress([&](TFileShredder&, TPromille, TMaxLoop, TMaxLoop) { delivered = true; });

    // A link is never written through, and not deleted either.
    EXPECT_FALSE(shredder.DeleteFile(link, true));
    EXPECT_FALSE(shredder.DeleteFile(dir / "missing.txt", true));
    EXPECT_FALSE(shredder.DeleteFile(folder, true));

    EXPECT_FALSE(delivered);
    EXPECT_EQ(TempDir::read(target), "precious");
    EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"folder", "link.txt", "target.txt"}));
}

TEST(ShredderDeleteFile, RaisesForAReadOnlyFileAndLeavesIt)
{
    const TempDir dir;
    const std::string path = dir.write("locked.txt", "data");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0); // refused even where privileges would allow the open
    TFileShredder shredder;

    // A read-only file raises EOSError instead of returning false.
    EXPECT_THROW(shredder.DeleteFile(path, true), EOSError);
    EXPECT_EQ(TempDir::read(path), "data");
}

TEST(ShredderDeleteFile, AbortLeavesTheFileUnderItsName)
{
    const TempDir dir;
    // 43 passes over 16 MiB take far longer than the first pump comes.
    const std::string path = dir.write("large.bin", std::string(16 << 20, 'L'));
    TFileShredder shredder;
    shredder.SetSecurityLevel(slHighest);
    bool delivered = false;
    shredder.SetOnProgress([&](TFileShredder&, TPromille, TMaxLoop, TMaxLoop) { delivered = true; });
    // The pump aborts on its first call, long before 43 passes over 16 MiB could finish.
    shredder.SetPump([&] { shredder.Abort(); });

    EXPECT_FALSE(shredder.DeleteFile(path, false));

    EXPECT_TRUE(shredder.Aborted());
    EXPECT_FALSE(delivered); // nothing is delivered while the abort flag is set
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"large.bin"});
    // The file keeps at least its original size under its own name. It is neither truncated nor
    // renamed.
    EXPECT_GE(FileSize(path).value_or(0), 16 << 20);

    // The next call starts afresh.
    shredder.SetPump({});
    shredder.SetSecurityLevel(slLowest);
    EXPECT_TRUE(shredder.DeleteFile(path, false));
    EXPECT_FALSE(shredder.Aborted());
}

// Lowers the file-size limit of the process for one test, so that growing a
// file past it fails the way a full disk does.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored so that writing past the limit makes the write fail with an error instead
    // of ending the process. Only the soft limit is lowered.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Restores the saved limit and the saved signal handler.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST(ShredderDeleteFile, AFailedWriteIsNeverReportedAsDeleted)
{
    const TempDir dir;
    const std::string path = dir.write("big.bin", std::string(200000, 'B'));
    TFileShredder shredder;
    shredder.SetSecurityLevel(slNormal);
    {
        // The second 131072-byte block would grow the file past the limit.
        const FileSizeLimit limit(200000);
        // Growing 200000 bytes to two 131072-byte blocks, 262144 bytes, passes the limit, so
        // DeleteFile returns false.
        EXPECT_FALSE(shredder.DeleteFile(path, false));
    }
    // The reason text joins "only partly overwritten: " and the system's error text. A failed
    // write does not count as an abort.
    EXPECT_EQ(shredder.FailureReason(), "only partly overwritten: File too large");
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"big.bin"});
    EXPECT_FALSE(shredder.Aborted());
}

TEST(ShredderDeleteFile, AThrowingProgressHandlerDoesNotStopTheDeletion)
{
    const TempDir dir;
    const std::string path = dir.write("file.txt", "abc");
    TFileShredder shredder;
    // An exception thrown by the handler does not reach DeleteFile's caller, and the file is still
    // deleted.
    shredder.SetOnProgress([](TFileShredder&, TPromille, TMaxLoop, TMaxLoop) { throw std::runtime_error("x"); });
    EXPECT_TRUE(shredder.DeleteFile(path, true));
    EXPECT_FALSE(FileExists(path));
}

TEST(ShredderDeleteFolder, RenamesAnEmptyFolderAwayAndRefusesAnyOther)
{
    const TempDir dir;
    const std::string full = dir.mkdir("full");
    dir.write("full/one.txt", "1");
    const std::string target = dir.mkdir("target");
    const std::string link = dir / "link";
    ASSERT_EQ(symlink(dir.mkdir("empty").c_str(), link.c_str()), 0);
    TFileShredder shredder;
    std::vector<std::string> seen;
    shredder.SetPump([&] {
        for (const std::string& name : NamesIn(dir.path()))
            if (name != "full" && name != "link" && name != "empty")
                seen.push_back(name);
    });

    // A folder that is not empty, and a link to an empty folder, are both refused before any
    // rename happens.
    EXPECT_FALSE(shredder.DeleteFolder(full));
    EXPECT_FALSE(shredder.DeleteFolder(link));
    EXPECT_TRUE(seen.empty()); // nothing renamed
    EXPECT_TRUE(FileExists(dir / "full/one.txt"));

    // An empty folder is renamed 62 times, from AAAAAA to 000000, and then removed.
    EXPECT_TRUE(shredder.DeleteFolder(target)); // with its trailing '/'
    ASSERT_EQ(seen.size(), 62u);
    EXPECT_EQ(seen.front(), "AAAAAA");
    EXPECT_EQ(seen.back(), "000000");
    EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"empty", "full", "link"}));
}

} // namespace
} // namespace dorvane
