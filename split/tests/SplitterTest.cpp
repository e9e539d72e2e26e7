/*
 * Tests SplitFile and SplitFiles, which cut a source into consecutive parts named after the source
 * with a part index and ".dvp" in an output folder, and report success, a reason and the written
 * part paths. Each test builds content in its own TempDir with PatternBytes, splits with either an
 * empty RunControl or one from RecordingRun, and then compares the folder listing, part sizes,
 * joined content, copied times, attributes and permission bits. Many cases check the failure path:
 * cancel, a full disk, a changing source, entries already at part names, a killed process. After a
 * failure the output folder must hold no part under a final name.
 */
#include "split/engine/Splitter.h"
#include "split/engine/PartNames.h"
#include "split/engine/PartSize.h"
#include "split/tests/SplitTestSupport.h"

#include "platform/engine/EntryKey.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dorvane {
namespace {

using testing::PatternBytes;
using testing::TempDir;

// Collects the entry names in the order ListDirectory yields them; the callers compare the result
// to ordered vectors and take front() as the first part, so they depend on that order.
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
        // Empty means SplitFile must return false and must not create the output folder.
        std::vector<std::string> names; // empty: not split
        // Expected size of the final part; every earlier part must be exactly partSize bytes.
        std::size_t lastPart;
    };
    // The nine-part and ten-part cases show how the index widens: nine parts get "1".."9", while
    // ten get "01".."10". In the last case 3 * 65539 = 196617 bytes fill three parts, so the
    // fourth holds 200000 - 196617 = 3383 bytes.
    const std::vector<Case> cases = {
        {2000, 1000, {"f.1.dvp", "f.2.dvp"}, 1000},         // exact multiple
        {2001, 1000, {"f.1.dvp", "f.2.dvp", "f.3.dvp"}, 1}, // one byte over
        {1000, 1000, {}, 0},                                // exactly one part
        {999, 1000, {}, 0},
        {0, 1000, {}, 0},
        {9 * 70000,
         70000,
         {"f.1.dvp", "f.2.dvp", "f.3.dvp", "f.4.dvp", "f.5.dvp", "f.6.dvp", "f.7.dvp", "f.8.dvp", "f.9.dvp"},
         70000},
        {9 * 70000 + 5,
         70000,
         {"f.01.dvp", "f.02.dvp", "f.03.dvp", "f.04.dvp", "f.05.dvp", "f.06.dvp", "f.07.dvp", "f.08.dvp", "f.09.dvp",
          "f.10.dvp"},
         5},
        {200000, 65536 + 3, {"f.1.dvp", "f.2.dvp", "f.3.dvp", "f.4.dvp"}, 200000 - 3 * 65539},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // Seeding with the size gives each case its own byte sequence.
        const std::string content = PatternBytes(c.size, static_cast<unsigned>(c.size));
        const std::string source = dir.write("src/f", content);
        // The output folder does not exist yet; the trailing slash marks it as a folder path.
        const std::string out = dir / "out/";
        SCOPED_TRACE(std::to_string(c.size) + " / " + std::to_string(c.partSize));

        // A source not larger than one part, including an empty one, is expected to fail rather
        // than yield a single part.
        EXPECT_EQ(SplitFile(source, out, c.partSize, {}), !c.names.empty());
        if (c.names.empty()) {
            EXPECT_FALSE(FolderExists(out)); // nothing at all is written
            continue;
        }
        // ASSERT rather than EXPECT, because the loop below opens each expected name.
        ASSERT_EQ(Listing(out), c.names);
        std::string joined;
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            const std::string part = TempDir::read(out + c.names[i]);
            EXPECT_EQ(part.size(), i + 1 < c.names.size() ? static_cast<std::size_t>(c.partSize) : c.lastPart);
            joined += part;
        }
        // The parts joined in index order must rebuild the source, and the source itself must be
        // unchanged.
        EXPECT_EQ(joined, content);
        EXPECT_EQ(TempDir::read(source), content);
    }
}

TEST(SplitFile, RefusesSizesThatAreNotPositiveAndMissingSources)
{
    TempDir dir;
    const std::string source = dir.write("f", PatternBytes(5000));
    // Zero, negative and INT64_MIN part sizes are each refused.
    for (const std::int64_t size : {std::int64_t{0}, std::int64_t{-1}, INT64_MIN})
        EXPECT_FALSE(SplitFile(source, dir / "out/", size, {}));
    EXPECT_FALSE(SplitFile(dir / "missing", dir / "out/", 10, {}));
    EXPECT_FALSE(SplitFile(dir.mkdir("folder"), dir / "out/", 10, {}));
    ::mkfifo((dir / "fifo").c_str(), 0600);
    // A FIFO has no end to read up to, so it is rejected before anything is opened for reading.
    EXPECT_FALSE(SplitFile(dir / "fifo", dir / "out/", 10, {})); // neither blocks nor splits
    // None of the refused calls may create the output folder.
    EXPECT_FALSE(FolderExists(dir / "out/"));
}

TEST(SplitFile, PartsCarryTheSourceTimesAndAttributes)
{
    TempDir dir;
    const std::string source = dir.write("Bericht.pdf", PatternBytes(300000));
    ASSERT_TRUE(SetFileTimes(source, testing::SampleTimes()));
    // The read-only attribute carries over to the parts, and the second run below depends on that.
    ASSERT_TRUE(SetFileAttributes(source, kAttrReadOnly | kAttrArchive | kAttrSystem));

    // Nested folders that do not exist yet are created.
    const std::string out = dir / "deep/er/out/";
    ASSERT_TRUE(SplitFile(source, out, 100000, {}));
    // 300000 / 100000 gives exactly three parts.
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
    // At 50000 bytes the run would need six parts, but f.1 is read-only, so it fails at once: f.1
    // keeps its old bytes and f.6 is never written.
    EXPECT_FALSE(SplitFile(source, out, 50000, {}));
    EXPECT_EQ(TempDir::read(out + "Bericht.pdf.1.dvp"), firstPart);
    EXPECT_FALSE(FileExists(out + "Bericht.pdf.6.dvp"));
}

TEST(SplitFile, SecondRunReplacesWritableParts)
{
    TempDir dir;
    const std::string source = dir.write("f", PatternBytes(3000, 7));
    // Parts are written beside the source in the same folder.
    ASSERT_TRUE(SplitFile(source, dir.path(), 1000, {}));
    dir.write("f", PatternBytes(2500, 8));
    // 2500 bytes again give three parts (1000, 1000, 500), and each one overwrites a writable part
    // from the first run.
    ASSERT_TRUE(SplitFile(source, dir.path(), 1000, {}));
    EXPECT_EQ(TempDir::read(dir / "f.1.dvp") + TempDir::read(dir / "f.2.dvp") + TempDir::read(dir / "f.3.dvp"),
              PatternBytes(2500, 8));
}

TEST(SplitFile, RefusesWhenOlderPartsOfTheNameWouldStayBesideTheNewOnes)
{
    struct Case {
        std::size_t oldSize;
        std::size_t newSize;
        bool split; // else refused with the older parts left as they were
    };
    // Under 1000-byte parts, 3500 bytes give f.1..f.4 (last 500), so a new 3000-byte split would
    // leave f.4 behind. 12000 bytes use two-digit names, so the 3000-byte f.1..f.3 would stand
    // beside all twelve of them.
    const std::vector<Case> cases = {
        {5000, 3000, false},                       // f.4.dvp and f.5.dvp would join with the new three parts
        {3000, 12000, false},                      // f.1.dvp .. f.3.dvp beside f.01.dvp .. f.12.dvp
        {12000, 3000, false}, {3500, 3000, false}, // a short older last part counts too
        {3000, 5000, true},                        // every older part is rewritten
        {3000, 3000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.oldSize) + " then " + std::to_string(c.newSize));
        TempDir dir;
        const std::string source = dir.write("src/f", PatternBytes(c.oldSize, 1));
        const std::string out = dir / "out/";
        ASSERT_TRUE(SplitFile(source, out, 1000, {}));
        const std::vector<std::string> before = Listing(out);
        dir.write("src/f", PatternBytes(c.newSize, 2));

        TSplitReport report;
        // The report must name the older parts as the reason for a refusal.
        EXPECT_EQ(SplitFile(source, out, 1000, {}, &report), c.split);
        if (c.split) {
            // (n + 999) / 1000 rounds up: 5000 gives 5 parts and 3000 gives 3, so no stray old
            // names remain.
            EXPECT_EQ(Listing(out).size(), static_cast<std::size_t>((c.newSize + 999) / 1000));
            continue;
        }
        EXPECT_NE(report.reason.find("older part"), std::string::npos) << report.reason;
        EXPECT_EQ(Listing(out), before);
        // The first older part still holds the old content's first 1000 bytes, which shows nothing
        // was written into it.
        EXPECT_EQ(TempDir::read(out + before.front()), PatternBytes(c.oldSize, 1).substr(0, 1000));
    }
}

TEST(SplitFile, NeverTruncatesTheSourceThroughALinkedPartName)
{
    TempDir dir;
    const std::string content = PatternBytes(3000);
    const std::string source = dir.write("f", content);
    const std::string out = dir.mkdir("out");
    // The first part name is a hard link to the source itself, so truncating that name for writing
    // would empty the source.
    ASSERT_EQ(::link(source.c_str(), (out + "f.1.dvp").c_str()), 0);
    EXPECT_FALSE(SplitFile(source, out, 1000, {}));
    EXPECT_EQ(TempDir::read(source), content);
}

TEST(SplitFile, ProgressCountsBytesOfTheSourceAndCancelRemovesThePartsOfTheRun)
{
    TempDir dir;
    // Three MiB plus 17 bytes split into four parts, the last of 17 bytes.
    const std::int64_t size = 3 * 1048576 + 17;
    const std::string source = dir.write("big", PatternBytes(size));
    ASSERT_TRUE(SetFileTimes(source, testing::SampleTimes()));

    testing::RecordingRun full;
    ASSERT_TRUE(SplitFile(source, dir / "a/", 1048576, full.Control()));
    ASSERT_FALSE(full.progress.empty());
    // Progress counts bytes of the whole source, not of the current part, so it ends at (size,
    // size).
    EXPECT_EQ(full.progress.back(), std::make_pair(size, size));
    for (std::size_t i = 1; i < full.progress.size(); ++i) {
        EXPECT_GE(full.progress[i].first, full.progress[i - 1].first);
        // Progress never steps back and never jumps by more than 64 KiB between reports.
        EXPECT_LE(full.progress[i].first - full.progress[i - 1].first, 65536);
    }
    // At least one pump per 64 KiB chunk: (3 * 1048576 + 17) / 65536 = 48.
    EXPECT_GE(full.pumps, static_cast<int>(size / 65536));

    // Cancelled in the second part: the first, complete part goes too.
    testing::RecordingRun cancelled;
    // 1 MiB + 5 * 64 KiB lies inside the second part, after the first part is complete.
    cancelled.cancelAfterBytes = 1048576 + 5 * 65536;
    TSplitReport report;
    EXPECT_FALSE(SplitFile(source, dir / "b/", 1048576, cancelled.Control(), &report));
    EXPECT_EQ(report.reason, "cancelled");
    // The finished first part is removed along with the partial second one.
    EXPECT_TRUE(Listing(dir / "b/").empty());
    EXPECT_EQ(TempDir::read(source), PatternBytes(size));
}

TEST(SplitFile, AFullDiskRemovesThePartsItWrote)
{
    TempDir dir;
    const std::string content = PatternBytes(500000);
    const std::string source = dir.write("f", content);
    // Starts true so that only a real failure from SplitFile makes the check below pass.
    bool split = true;
    TSplitReport report;
    {
        const testing::FileSizeLimit limit(250000); // the first part of 300000 bytes runs into it
        split = SplitFile(source, dir / "out/", 300000, {}, &report);
    }
    EXPECT_FALSE(split);
    // The reason is the standard message for EFBIG from the failed write.
    EXPECT_EQ(report.reason, "File too large");
    // The parts written before the failure are removed, so no partial set remains.
    EXPECT_TRUE(Listing(dir / "out/").empty()); // no full parts that a join would take for a whole file
}

TEST(SplitFile, HostileEntriesAtPartNamesFailTheFileAndAreLeftAlone)
{
    struct Case {
        const char* what;
        const char* reason; // empty: the split succeeds
    };
    const std::vector<Case> cases = {
        {"symbolic link", "refused: symbolic link at the output name"},
        {"dangling symbolic link", "refused: symbolic link at the output name"},
        {"folder", "the output name is a folder"},
        {"read-only part", "an existing part of that name is read-only"},
        {"hard link to another file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string content = PatternBytes(2500, 4);
        const std::string source = dir.write("f", content);
        const std::string bystander = dir.write("elsewhere/bystander", "must stay");
        const std::string out = dir.mkdir("out");
        // Placing the entry at the second name means the first part is already written when the
        // clash is met, so the rollback at the end can be checked.
        const std::string second = out + "f.2.dvp"; // the entry stands at the second part's name
        const std::string what = c.what;
        if (what == "symbolic link") {
            ASSERT_EQ(symlink(bystander.c_str(), second.c_str()), 0);
        } else if (what == "dangling symbolic link") {
            // The target does not exist; the test later checks that following the link never
            // created it.
            ASSERT_EQ(symlink((dir / "elsewhere/new").c_str(), second.c_str()), 0);
        } else if (what == "folder") {
            dir.mkdir("out/f.2.dvp");
        } else if (what == "read-only part") {
            ASSERT_EQ(chmod(dir.write("out/f.2.dvp", "old").c_str(), 0444), 0);
        } else {
            // A hard link to an unrelated file does not stop the split. The bystander still reads
            // "must stay" while the name holds the second part, so the name gets a new file
            // instead of being written through.
            ASSERT_EQ(link(bystander.c_str(), second.c_str()), 0);
        }

        TSplitReport report;
        EXPECT_EQ(SplitFile(source, out, 1000, {}, &report), std::string(c.reason).empty());
        EXPECT_EQ(report.reason, c.reason);
        EXPECT_EQ(TempDir::read(bystander), "must stay");
        EXPECT_FALSE(FileExists(dir / "elsewhere/new"));
        if (!report.reason.empty()) {
            // On refusal the first part, already written, must be removed again.
            EXPECT_FALSE(FileExists(out + "f.1.dvp")); // the part written before is gone again
        } else {
            EXPECT_EQ(TempDir::read(second), content.substr(1000, 1000));
        }
    }
}

TEST(SplitFile, ASourceThatChangesWhileItIsSplitFailsAndLeavesNoParts)
{
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change; // done once the first part is written
    };
    const std::vector<Case> cases = {
        {"shrinks", [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 150000), 0); }},
        {"grows", [](const std::string& path) { std::ofstream(path, std::ios::app) << std::string(70000, 'g'); }},
        {"is edited in place",
         [](const std::string& path) {
             std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(10);
             file << "edited";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string source = dir.write("f", PatternBytes(300000, 6));
        bool changed = false;
        RunControl run;
        // The change fires once, after 100000 bytes, which is the whole first of three parts.
        run.progress = [&](std::int64_t done, std::int64_t) {
            if (!changed && done >= 100000) {
                changed = true;
                c.change(source);
            }
        };
        TSplitReport report;
        EXPECT_FALSE(SplitFile(source, dir / "out/", 100000, run, &report));
        EXPECT_TRUE(changed);
        EXPECT_EQ(report.reason, "file changed while it was being split");
        // No part from the failed run may remain.
        EXPECT_TRUE(Listing(dir / "out/").empty());
    }
}

TEST(SplitFile, PartsGetTheSourcePermissionBits)
{
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0604}}) {
        TempDir dir;
        const std::string source = dir.write("f", PatternBytes(2500));
        ASSERT_EQ(chmod(source.c_str(), mode), 0);
        TSplitReport report;
        ASSERT_TRUE(SplitFile(source, dir / "out/", 1000, {}, &report));
        ASSERT_EQ(report.parts.size(), 3u);
        for (const std::string& part : report.parts) {
            struct stat st {};
            ASSERT_EQ(stat(part.c_str(), &st), 0);
            // The low twelve mode bits of each part must equal the source's mode exactly.
            EXPECT_EQ(st.st_mode & 07777, mode) << part;
        }
    }
}

TEST(SplitFiles, ALaterFileOfTheSameNameFailsInsteadOfMixingParts)
{
    TempDir dir;
    const std::string first = dir.write("a/daten.bin", PatternBytes(2500, 1));
    const std::string second = dir.write("b/daten.bin", PatternBytes(3500, 2));
    // This name differs from the first only in case and is still refused, so names are compared
    // without regard to case.
    const std::string third = dir.write("c/DATEN.BIN", PatternBytes(1500, 3));
    // Four bytes is not larger than one part, so this row fails with its own reason.
    const std::string small = dir.write("d/small", "tiny");
    const std::string other = dir.write("d/other.bin", PatternBytes(1500, 4));
    std::vector<std::string> rows;
    TRowHooks hooks;
    // Called once per row with its index, its outcome and its reason text.
    hooks.afterRow = [&](std::size_t i, bool ok, const std::string& reason) {
        rows.push_back(std::to_string(i) + (ok ? " ok" : " " + reason));
    };

    const TBatchSummary summary = SplitFiles({first, second, third, small, other}, dir / "out/", 1000, {}, hooks);

    const std::string clash = "refused: a file of the same name was split into this folder earlier in this run";
    EXPECT_EQ(rows, (std::vector<std::string>{"0 ok", "1 " + clash, "2 " + clash,
                                              "3 not larger than one part (1000 bytes); not split", "4 ok"}));
    // Only the first daten.bin and other.bin succeed; the three refused rows and the small file do
    // not count.
    EXPECT_EQ(summary.Successes, 2u);
    EXPECT_EQ(summary.Total, 5u);
    EXPECT_FALSE(summary.Cancelled);
    // The parts hold the first file's content; the 3500-byte second file would have added a fourth
    // part.
    EXPECT_EQ(TempDir::read(dir / "out/daten.bin.1.dvp") + TempDir::read(dir / "out/daten.bin.2.dvp") +
                  TempDir::read(dir / "out/daten.bin.3.dvp"),
              PatternBytes(2500, 1));
    EXPECT_FALSE(FileExists(dir / "out/daten.bin.4.dvp"));
}

TEST(SplitFile, AKilledSplitLeavesNoPartUnderItsName)
{
    // Killed while the last parts are written: the parts written so far were
    // never named, so nothing is left that a join could take for the file.
    // Beyond 64 parts they wait under hidden temporary names instead.
    for (const std::int64_t parts : {std::int64_t{3}, std::int64_t{70}}) {
        SCOPED_TRACE(parts);
        TempDir dir;
        const std::int64_t partSize = 1000;
        const std::string source = dir.write("f", PatternBytes(static_cast<std::size_t>(parts * partSize), 5));
        const std::string out = dir.mkdir("out");
        // The split runs in a child process so that SIGKILL ends it without unwinding or cleanup.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RunControl run;
            run.progress = [&](std::int64_t done, std::int64_t) {
                // With 3 parts this fires once 2000 bytes are done, as the last part begins.
                if (done >= (parts - 1) * partSize)
                    ::raise(SIGKILL);
            };
            SplitFile(source, out, partSize, run);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The child must have died by the signal and not returned from SplitFile.
        ASSERT_TRUE(WIFSIGNALED(status));
        // Any entry left behind must start with the hidden temporary prefix; rfind at position 0
        // is a starts-with test.
        for (const std::string& name : Listing(out))
            EXPECT_EQ(name.rfind(".dorvane-part-", 0), 0u) << name;
    }
}

TEST(SplitFile, ManyPartsAreNamedCompleteWithoutTemporariesLeft)
{
    TempDir dir;
    // 15007 bytes in 100-byte parts give 150 full parts plus one of 7, so 151 in all, well past
    // 64.
    const std::string content = PatternBytes(150 * 100 + 7, 8);
    const std::string source = dir.write("f", content);
    ASSERT_TRUE(SetFileTimes(source, testing::SampleTimes()));
    TSplitReport report;
    ASSERT_TRUE(SplitFile(source, dir / "out/", 100, {}, &report));
    ASSERT_EQ(report.parts.size(), 151u);
    std::string joined;
    for (const std::string& part : report.parts) {
        joined += TempDir::read(part);
        const auto times = GetFileTimes(part);
        ASSERT_TRUE(times);
        EXPECT_EQ(times->lastWrite, testing::SampleTimes().lastWrite) << part;
    }
    EXPECT_EQ(joined, content);
    // Exactly 151 entries: no temporary name is left next to the final parts.
    EXPECT_EQ(Listing(dir / "out/").size(), 151u); // no temporary name stays

    // Cancelled among the parts under temporary names: none of them stays.
    testing::RecordingRun cancelled;
    // 12000 bytes is the 120th part, one of those that wait under temporary names.
    cancelled.cancelAfterBytes = 120 * 100;
    EXPECT_FALSE(SplitFile(source, dir / "cancelled/", 100, cancelled.Control()));
    EXPECT_TRUE(Listing(dir / "cancelled/").empty());
}

TEST(SplitFiles, AFileListedTwiceIsSplitOnce)
{
    struct Case {
        const char* what;
        std::vector<std::string> list; // relative to the temporary folder
        // A repeated row counts as a success carrying the kListedEarlier reason, so Successes must
        // equal Total.
        std::vector<std::string> rows;
    };
    // Copied into a std::string so that rows can be built with + concatenation.
    const std::string earlier = kListedEarlier;
    const std::vector<Case> cases = {
        {"the same path twice", {"f/a", "f/a"}, {"0 ok", "1 ok " + earlier}},
        {"other spellings", {"f/a", "f/./a", "f//a"}, {"0 ok", "1 ok " + earlier, "2 ok " + earlier}},
        {"a file and its folder's files", {"f/a", "f/b", "f/a"}, {"0 ok", "1 ok", "2 ok " + earlier}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("f/a", PatternBytes(2500, 1));
        dir.write("f/b", PatternBytes(1500, 2));
        std::vector<std::string> files;
        for (const std::string& path : c.list)
            files.push_back(dir / path);
        std::vector<std::string> rows;
        TRowHooks hooks;
        hooks.afterRow = [&](std::size_t i, bool ok, const std::string& reason) {
            rows.push_back(std::to_string(i) + (ok ? " ok" : " failed") + (reason.empty() ? "" : " " + reason));
        };
        const TBatchSummary summary = SplitFiles(files, dir / "p/", 1000, {}, hooks);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(summary.Successes, summary.Total);
        // The file listed more than once still yields exactly one set of three parts with its
        // content.
        EXPECT_EQ(TempDir::read(dir / "p/a.1.dvp") + TempDir::read(dir / "p/a.2.dvp") +
                      TempDir::read(dir / "p/a.3.dvp"),
                  PatternBytes(2500, 1));
    }
}

TEST(SplitFile, DvdPresetOnAFileBeyondFourGigabytes)
{
    TempDir dir;
    // The size is beyond 2^32, so the offsets need all 64 bits.
    const std::int64_t size = 4280000001LL;
    const std::string source = dir / "image.iso";
    // The 11-byte marker starts 10 bytes before the preset part boundary: "ABCDEFGHIJ" ends the
    // first part and "K" opens the second.
    ASSERT_TRUE(testing::MakeSparseFile(source, size, {{0, "head"}, {4279999990LL, "ABCDEFGHIJK"}}));

    const std::int64_t partSize = SelectedPartSize({TSplitPreset::DVD47}).bytes;
    ASSERT_TRUE(SplitFile(source, dir / "out/", partSize, {}));
    // The preset part size is therefore 4280000000 bytes, leaving 1 byte for the second part.
    EXPECT_EQ(FileSize(dir / "out/image.iso.1.dvp"), 4280000000LL);
    EXPECT_EQ(FileSize(dir / "out/image.iso.2.dvp"), 1);
    EXPECT_EQ(testing::ReadAt(dir / "out/image.iso.1.dvp", 0, 4), "head");
    // The read asks for 20 bytes but stops at the end of the part, so only 10 come back.
    EXPECT_EQ(testing::ReadAt(dir / "out/image.iso.1.dvp", 4279999990LL, 20), "ABCDEFGHIJ");
    EXPECT_EQ(TempDir::read(dir / "out/image.iso.2.dvp"), "K");
    // A point in the middle of the hole reads as zeros.
    EXPECT_EQ(testing::ReadAt(dir / "out/image.iso.1.dvp", 2000000000LL, 4), std::string(4, '\0'));

    // The holes of the source stay holes in the part.
    struct stat st {};
    ASSERT_EQ(::stat((dir / "out/image.iso.1.dvp").c_str(), &st), 0);
    // st_blocks counts 512-byte blocks, so under 10 MiB of them are allocated for a 4.28 GB part.
    EXPECT_LT(st.st_blocks * 512, 10 * 1048576);
}

} // namespace
} // namespace dorvane
