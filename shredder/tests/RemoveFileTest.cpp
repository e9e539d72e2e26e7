// The shared removal step and the erase run on real files: links, hard
// links, read-only files, a file that changed after it was read, deletion
// types, a file swapped in during the renames, stopping after a pass, and
// the reasons every failed row carries out.

#include "shredder/engine/RemoveFile.h"
#include "platform/engine/EntryKey.h"
#include "platform/engine/FileStamp.h"
#include "platform/engine/FileSystem.h"
#include "platform/testing/TempDir.h"
#include "shredder/engine/EraseFiles.h"
#include "shredder/engine/FileShredder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dorvane {
namespace {

using testing::TempDir;

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(RemoveFile, HostileEntriesFailWithTheirReasonAndStayAsTheyWere)
{
    struct Case {
        const char* name;
        int deletionType;
        const char* reason; // empty: removed
    };
    // Each case builds its entry "victim" in a fresh folder.
    const std::vector<Case> cases = {
        {"missing", 2, "No such file or directory"},
        {"link to a file", 2, "refused: symbolic link"},
        {"link, plain delete", 0, "refused: symbolic link"},
        {"folder", 1, "Is a directory"},
        {"hard link", 1, "file has more than one hard link"},
        {"hard link, read-only", 3, "file has more than one hard link"},
        {"hard link, plain delete", 0, ""}, // only this name goes; the data stays with the other
        {"read-only", 2, ""},
        {"read-only, plain delete", 0, ""},
        {"kept by deletion type", 9, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const std::string other = dir.write("other.txt", "other content");
        const std::string victim = dir / "victim";
        const std::string what = c.name;
        if (what.rfind("link", 0) == 0) {
            ASSERT_EQ(symlink(other.c_str(), victim.c_str()), 0);
        } else if (what == "folder") {
            dir.mkdir("victim");
        } else if (what.rfind("hard link", 0) == 0) {
            ASSERT_EQ(link(other.c_str(), victim.c_str()), 0);
        } else if (what != "missing") {
            dir.write("victim", "victim content");
        }
        if (what.find("read-only") != std::string::npos) {
            ASSERT_EQ(chmod(victim.c_str(), 0444), 0);
        }
        const mode_t modeBefore = ModeOf(victim);
        TFileShredder shredder;

        const TRemoveResult result = RemoveFileByDeletionType(victim, c.deletionType, shredder);

        EXPECT_EQ(result.reason, c.reason);
        const bool kept = what == "kept by deletion type";
        EXPECT_EQ(result.removed, std::string(c.reason).empty());
        if (result.removed && !kept) {
            EXPECT_FALSE(StampOf(victim).has_value());
        } else {
            EXPECT_EQ(ModeOf(victim), modeBefore); // a read-only file gets its attribute back
        }
        EXPECT_EQ(TempDir::read(other), "other content");
    }
}

TEST(RemoveFile, RefusesAFileThatChangedAfterItWasRead)
{
    const TempDir dir;
    const std::string path = dir.write("original.txt", "as it was read");
    const auto stamp = StampOf(path);
    ASSERT_TRUE(stamp);
    std::ofstream(path, std::ios::app) << " and more";
    TFileShredder shredder;

    for (const int type : {0, 2}) {
        const TRemoveResult result = RemoveFileByDeletionType(path, type, shredder, &*stamp);
        EXPECT_FALSE(result.removed);
        EXPECT_EQ(result.reason, "refused: the file changed after it was read");
    }
    EXPECT_EQ(TempDir::read(path), "as it was read and more");

    // Unchanged, the stamp lets it go, read-only or not.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    const auto fresh = StampOf(path);
    EXPECT_TRUE(RemoveFileByDeletionType(path, 1, shredder, &*fresh).removed);
    EXPECT_FALSE(FileExists(path));
}

TEST(ShredderDeleteFile, StopsAfterThePassWhenTheRunIsCancelled)
{
    const TempDir dir;
    // 43 passes over 16 MiB take far longer than the first look at the cancel test.
    const std::string path = dir.write("large.bin", std::string(16 << 20, 'L'));
    TFileShredder shredder;
    shredder.SetSecurityLevel(slHighest);
    bool cancelled = false;
    shredder.SetCancelTest([&] { return cancelled; });
    shredder.SetPump([&] { cancelled = true; });

    EXPECT_FALSE(shredder.DeleteFile(path, false));

    EXPECT_EQ(shredder.FailureReason(), "only partly overwritten: cancelled");
    EXPECT_FALSE(shredder.Aborted());
    const std::string content = TempDir::read(path); // still under its name
    ASSERT_GE(content.size(), std::size_t{16} << 20);
    // Whole passes only: the end of the file is overwritten as well as its start.
    EXPECT_NE(content.substr(0, 4096), std::string(4096, 'L'));
    EXPECT_NE(content.substr((16 << 20) - 4096, 4096), std::string(4096, 'L'));

    // Cancelled before the next file starts: that file is not touched.
    const std::string next = dir.write("next.bin", "untouched");
    EXPECT_FALSE(shredder.DeleteFile(next, false));
    EXPECT_EQ(shredder.FailureReason(), "cancelled");
    EXPECT_EQ(TempDir::read(next), "untouched");
}

TEST(ShredderDeleteFile, StopsRenamingWhenAnotherFileTakesTheName)
{
    const TempDir dir;
    const std::string path = dir.write("README", "secret");
    const std::string stranger = dir.write("stranger", "somebody else's");
    TFileShredder shredder;
    bool swapped = false;
    // After the first rename the file is called AAAAAA; another program puts
    // its own file under that name.
    shredder.SetPump([&] {
        if (!swapped && FileExists(dir / "AAAAAA")) {
            swapped = true;
            std::rename(stranger.c_str(), (dir / "AAAAAA").c_str());
        }
    });

    EXPECT_FALSE(shredder.DeleteFile(path, false));

    EXPECT_TRUE(swapped);
    EXPECT_EQ(shredder.FailureReason(), "refused: the file was replaced while it was being deleted");
    EXPECT_EQ(TempDir::read(dir / "AAAAAA"), "somebody else's");
}

TEST(EraseFiles, MarksEveryRowWithItsReasonAndStopsWhenCancelled)
{
    const TempDir dir;
    const std::string plain = dir.write("plain.txt", "p");
    const std::string linked = dir.write("linked.txt", "shared");
    ASSERT_EQ(link(linked.c_str(), (dir / "second-name.txt").c_str()), 0);
    const std::string missing = dir / "missing.txt";
    const std::string cancelledHere = dir.write("cancelled.txt", "c");
    const std::string notReached = dir.write("not-reached.txt", "n");
    const std::vector<std::string> files = {plain, linked, missing, cancelledHere, notReached};

    TFileShredder shredder;
    bool cancel = false;
    std::vector<std::int64_t> progressTotals;
    RunControl run;
    run.cancelled = [&] { return cancel; };
    run.progress = [&](std::int64_t, std::int64_t total) { progressTotals.push_back(total); };
    std::vector<std::string> log;
    TRowHooks hooks;
    hooks.beforeRow = [&](std::size_t i) {
        log.push_back("before " + std::to_string(i));
        if (i == 3)
            cancel = true; // "Abbrechen" just as this file comes up
    };
    hooks.afterRow = [&](std::size_t i, bool ok, const std::string& reason) {
        log.push_back(std::to_string(i) + (ok ? " ok" : " failed: " + reason));
    };

    const TBatchSummary summary = EraseFiles(files, slLowest, shredder, run, hooks);

    EXPECT_EQ(log, (std::vector<std::string>{
                       "before 0", "0 ok", "before 1", "1 failed: file has more than one hard link", "before 2",
                       "2 failed: No such file or directory", "before 3", "3 failed: cancelled"}));
    EXPECT_EQ(summary.Successes, 1u);
    EXPECT_EQ(summary.Total, 5u);
    EXPECT_TRUE(summary.Cancelled);
    EXPECT_EQ(TempDir::read(linked), "shared");
    EXPECT_EQ(TempDir::read(cancelledHere), "c");
    EXPECT_EQ(TempDir::read(notReached), "n");
    ASSERT_FALSE(progressTotals.empty()); // thousandths of the file
    EXPECT_EQ(progressTotals.front(), 1000);
    // The shredder's own handlers are back once the run is over.
    EXPECT_FALSE(shredder.OnProgress());
    EXPECT_FALSE(shredder.CancelTest());
}

TEST(EraseFiles, AFileListedTwiceIsErasedOnce)
{
    struct Case {
        const char* what;
        std::vector<std::string> list; // relative to the temporary folder
        std::vector<std::string> rows;
    };
    const std::string earlier = kListedEarlier;
    const std::vector<Case> cases = {
        {"the same path twice", {"f/a", "f/a"}, {"0 ok", "1 ok " + earlier}},
        {"other spellings", {"f/a", "f/./a", "f//a"}, {"0 ok", "1 ok " + earlier, "2 ok " + earlier}},
        {"a file, its folder's files, the file",
         {"f/a", "f/a", "f/b", "f/a"},
         {"0 ok", "1 ok " + earlier, "2 ok", "3 ok " + earlier}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir dir;
        dir.write("f/a", "a");
        dir.write("f/b", "b");
        std::vector<std::string> files;
        for (const std::string& path : c.list)
            files.push_back(dir / path);
        std::vector<std::string> rows;
        TRowHooks hooks;
        hooks.afterRow = [&](std::size_t i, bool ok, const std::string& reason) {
            rows.push_back(std::to_string(i) + (ok ? " ok" : " failed") + (reason.empty() ? "" : " " + reason));
        };
        TFileShredder shredder;
        const TBatchSummary summary = EraseFiles(files, slLowest, shredder, {}, hooks);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(summary.Successes, summary.Total);
        EXPECT_FALSE(FileExists(dir / "f/a"));
    }
}

} // namespace
} // namespace dorvane
