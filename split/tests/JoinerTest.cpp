/*
 * Tests the join half of the split engine. Each test first makes parts with SplitFile, usually
 * through SplitInto. It then calls JoinParts on one named part and checks the rebuilt file, the
 * reason text handed back and what is left on disk. Sibling parts are found by name, and a set is
 * refused before anything is written when numbers, widths or sizes (as CheckPartSizes judges them)
 * cannot come from one split. Output is never written through a link or over a part, and a cancel
 * or write failure leaves an older file untouched. JoinPartSets runs many joins and reports one
 * row each.
 */
#include "split/engine/Joiner.h"
#include "split/engine/PartNames.h"
#include "split/engine/Splitter.h"
#include "split/tests/SplitTestSupport.h"

#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sys/stat.h>

namespace dorvane {
namespace {

using testing::PatternBytes;
using testing::TempDir;

// Splits a fresh file named name into parts folder; returns its content.
std::string SplitInto(const TempDir& dir, const std::string& name, std::size_t size, std::int64_t partSize,
                      const std::string& partsFolder, unsigned seed = 3)
{
    // The source sits under src/ so the parts folder holds nothing but parts; the seed lets two
    // calls with the same name produce different content.
    const std::string content = PatternBytes(size, seed);
    const std::string source = dir.write("src/" + name, content);
    // EXPECT rather than ASSERT, because gtest's ASSERT can only return from a void function; a
    // failed split is recorded and the caller still gets the content.
    EXPECT_TRUE(SplitFile(source, partsFolder, partSize, {}));
    return content;
}

TEST(FindSiblingParts, ListsEveryMatchInNameOrder)
{
    TempDir dir;
    // Going by the expected list below, matching ignores letter case and does not check the number
    // field (a.bin.x.dvp is listed), while a leading dot and another base name are left out.
    for (const char* name : {"a.bin.2.dvp", "A.BIN.3.dvp", "a.bin.1.dvp", ".a.bin.1.dvp", "a.bin.x.dvp", "b.bin.1.dvp"})
        dir.write(std::string("p/") + name, "x");
    dir.mkdir("p/a.bin.9.dvp"); // folders never count

    // The vector starts with an entry that is not on disk and it is still first afterwards, so
    // matches are appended to what the caller passed; the return value 4 counts only the appended
    // ones.
    std::vector<std::string> parts{dir / "p/a.bin.0.dvp"};
    EXPECT_EQ(FindSiblingParts(dir / "p/a.bin.2.dvp", parts, {}), 4);
    EXPECT_EQ(parts, (std::vector<std::string>{dir / "p/a.bin.0.dvp", dir / "p/a.bin.1.dvp", dir / "p/a.bin.2.dvp",
                                               dir / "p/A.BIN.3.dvp", dir / "p/a.bin.x.dvp"}));
}

TEST(JoinParts, AnyPartRebuildsTheSourceWithItsMetadata)
{
    TempDir dir;
    // 11999 bytes at 1000 per part give 11 full parts and a 999-byte twelfth, so part numbers take
    // two digits, 01 to 12.
    const std::string content = PatternBytes(12 * 1000 - 1, 5);
    const std::string source = dir.write("src/Bericht.pdf", content);
    ASSERT_TRUE(SetFileTimes(source, testing::SampleTimes()));
    ASSERT_TRUE(SetFileAttributes(source, kAttrReadOnly | kAttrArchive));
    ASSERT_TRUE(SplitFile(source, dir / "parts/", 1000, {}));

    // The first, a middle and the last part must each lead to the same full set.
    for (const std::string named : {"Bericht.pdf.01.dvp", "Bericht.pdf.07.dvp", "Bericht.pdf.12.dvp"}) {
        const std::string out = dir / ("out-" + named + "/");
        // RecordingRun collects the progress calls so the final pair can be checked.
        testing::RecordingRun run;
        ASSERT_TRUE(JoinParts(dir / "parts/" + named, out, run.Control())) << named;
        const auto info = GetFileInfo(out + "Bericht.pdf"); // before reading touches the access time
        ASSERT_TRUE(info);
        EXPECT_EQ(TempDir::read(out + "Bericht.pdf"), content);
        EXPECT_EQ(info->attributes, kAttrReadOnly | kAttrArchive);
        EXPECT_EQ(info->times.creation, testing::SampleTimes().creation);
        EXPECT_EQ(info->times.lastAccess, testing::SampleTimes().lastAccess);
        EXPECT_EQ(info->times.lastWrite, testing::SampleTimes().lastWrite);
        // The last progress call reports done equal to total, 11999 of 11999.
        EXPECT_EQ(run.progress.back(), (std::pair<std::int64_t, std::int64_t>(11999, 11999)));
    }
    EXPECT_EQ(ListDirectory(dir / "parts/", "*", ListWhat::Everything).size(), 12u); // parts stay
}

TEST(JoinParts, ReplacesAReadOnlyFileOfTheSameName)
{
    TempDir dir;
    // 2500 bytes in 1000-byte parts give three parts with one-digit numbers, f.dat.1.dvp to
    // f.dat.3.dvp.
    const std::string content = SplitInto(dir, "f.dat", 2500, 1000, dir / "parts/");
    const std::string old = dir.write("out/f.dat", "older content");
    ASSERT_TRUE(SetFileAttributes(old, kAttrReadOnly));
    ASSERT_TRUE(JoinParts(dir / "parts/f.dat.2.dvp", dir / "out/", {}));
    // The read-only older file is replaced by the joined content rather than blocking the join.
    EXPECT_EQ(TempDir::read(old), content);
}

TEST(JoinParts, IncompleteOrMixedSetsFailBeforeWritingAnything)
{
    struct Case {
        const char* what;
        std::vector<std::string> remove; // parts deleted after a 12-part split
        std::vector<std::string> add;    // foreign files put beside them
    };
    // Every case starts from 1200 bytes in 100-byte parts, so twelve parts numbered 01 to 12. Any
    // added one-digit numbers (a width that clashes), a 14 leaving 13 as a gap, a 00 or a case
    // variant must spoil the set.
    const std::vector<Case> cases = {
        {"only one part", {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11"}, {}},
        {"middle part missing", {"05"}, {}},
        {"first part missing", {"01"}, {}},
        {"last parts missing across the width", {"10", "11", "12"}, {}},
        {"a nine-part split beside", {}, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"a gap after the last part", {}, {"14"}},
        {"number zero", {}, {"00"}},
        {"same number in another letter case", {}, {"UPPER"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        SplitInto(dir, "f.dat", 12 * 100, 100, dir / "parts/");
        for (const auto& n : c.remove)
            ASSERT_TRUE(DeleteFilePlain(dir / ("parts/f.dat." + n + ".dvp")));
        for (const auto& n : c.add)
            dir.write(n == "UPPER" ? "parts/F.DAT.03.dvp" : "parts/f.dat." + n + ".dvp", "zz");
        // With eleven parts removed only 12 is left to name; in every other case 06 exists.
        const std::string named = c.remove.size() == 11 ? "parts/f.dat.12.dvp" : "parts/f.dat.06.dvp";
        EXPECT_FALSE(JoinParts(dir / named, dir / "out/", {}));
        // No output file shows the set was refused before any writing began.
        EXPECT_FALSE(FileExists(dir / "out/f.dat"));
    }
}

TEST(JoinParts, AMissingLastPartCannotBeSeenFromTheNames)
{
    TempDir dir;
    // 900 bytes in 100-byte parts give nine one-digit parts. Without part 9, parts 1 to 8 have no
    // gap, share one width and are all 100 bytes, which passes as a set whose last part is full,
    // so the join succeeds with 800 bytes.
    const std::string content = SplitInto(dir, "f.dat", 9 * 100, 100, dir / "parts/");
    ASSERT_TRUE(DeleteFilePlain(dir / "parts/f.dat.9.dvp"));
    EXPECT_TRUE(JoinParts(dir / "parts/f.dat.1.dvp", dir / "out/", {}));
    EXPECT_EQ(TempDir::read(dir / "out/f.dat"), content.substr(0, 800));
}

TEST(JoinParts, IgnoresMatchesThatAreNotPartsOfThisFile)
{
    TempDir dir;
    const std::string content = SplitInto(dir, "a.bin", 3000, 1000, dir / "parts/", 1);
    // Splitting a.bin.1 gives a.bin.1.1.dvp and so on. Their number field "1.1" is not all digits,
    // so, like a.bin.alt.dvp, they are skipped and only the three parts of a.bin are joined.
    SplitInto(dir, "a.bin.1", 2500, 1000, dir / "parts/", 2); // a.bin.1.1.dvp ... also match a.bin.*.dvp
    dir.write("parts/a.bin.alt.dvp", "not a part");
    ASSERT_TRUE(JoinParts(dir / "parts/a.bin.2.dvp", dir / "out/", {}));
    EXPECT_EQ(TempDir::read(dir / "out/a.bin"), content);
}

TEST(JoinParts, NeverWritesOverOneOfItsParts)
{
    TempDir dir;
    SplitInto(dir, "f.dat", 2500, 1000, dir / "parts/");
    const std::string part1 = TempDir::read(dir / "parts/f.dat.1.dvp");
    dir.mkdir("out");
    // The output name is a symbolic link to part 1; the refusal names the part, not the link rule
    // tested further down.
    ASSERT_EQ(::symlink((dir / "parts/f.dat.1.dvp").c_str(), (dir / "out/f.dat").c_str()), 0);
    std::string reason;
    EXPECT_FALSE(JoinParts(dir / "parts/f.dat.1.dvp", dir / "out/", {}, &reason)); // a link to a part
    EXPECT_EQ(reason, "refused: the joined file would replace one of its parts");
    // A hard link to part 2 is made beside the folder and then renamed into out2, so out2/f.dat is
    // the very file of part 2 without any link to spot by name.
    ASSERT_EQ(::link((dir / "parts/f.dat.2.dvp").c_str(), (dir / "out2-f.dat").c_str()), 0);
    ASSERT_EQ(::rename((dir / "out2-f.dat").c_str(), (dir.mkdir("out2") + "f.dat").c_str()), 0);
    EXPECT_FALSE(JoinParts(dir / "parts/f.dat.1.dvp", dir / "out2/", {}, &reason));
    EXPECT_EQ(reason, "refused: the joined file would replace one of its parts");
    EXPECT_EQ(TempDir::read(dir / "parts/f.dat.1.dvp"), part1);
    // Part 2 keeping its 1000 bytes shows it was not truncated before the refusal.
    EXPECT_EQ(FileSize(dir / "parts/f.dat.2.dvp"), 1000);
}

TEST(JoinParts, ACancelOrAFullDiskLeavesAnExistingFileIntactAndNoTemporaryFile)
{
    struct Case {
        const char* what;
        std::int64_t cancelAfter; // -1: no cancel
        std::int64_t sizeLimit;   // 0: no limit
        const char* reason;
    };
    // Three parts of 200000 bytes: cancelling after 250000 bytes stops inside part 2, and a
    // 250000-byte file size limit makes a write fail with the system's "File too large" text.
    const std::vector<Case> cases = {
        {"cancel inside the second part", 250000, 0, "cancelled"},
        {"disk full", -1, 250000, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        SplitInto(dir, "f", 3 * 200000, 200000, dir / "parts/");
        const std::string existing = dir.write("out/f", "the file that was there");
        testing::RecordingRun run;
        run.cancelAfterBytes = c.cancelAfter;
        std::string reason;
        bool joined = true;
        {
            std::optional<testing::FileSizeLimit> limit;
            if (c.sizeLimit > 0)
                limit.emplace(c.sizeLimit);
            joined = JoinParts(dir / "parts/f.1.dvp", dir / "out/", run.Control(), &reason);
        }
        EXPECT_FALSE(joined);
        EXPECT_EQ(reason, c.reason);
        // The older file keeps its text, so the join did not write into it in place.
        EXPECT_EQ(TempDir::read(existing), "the file that was there");
        EXPECT_EQ(ListDirectory(dir / "out/", "*", ListWhat::Everything).size(), 1u); // no temporary file left
    }
}

TEST(JoinParts, RefusesSetsWhosePartSizesCannotBeOneSplit)
{
    struct Case {
        const char* what;
        std::vector<std::int64_t> sizes;
        TPartSetProblem problem;
    };
    // The accepted sets show the rule: every part but the last has the first part's size, and the
    // last has from 1 up to that many bytes; one part alone is TooFewParts.
    const std::vector<Case> cases = {
        {"last part shorter", {100, 100, 50}, TPartSetProblem::None},
        {"last part full", {100, 100, 100}, TPartSetProblem::None},
        {"two parts", {100, 1}, TPartSetProblem::None},
        {"short middle part (killed split)", {100, 40, 100}, TPartSetProblem::SizesDoNotFit},
        {"empty last part (killed split)", {100, 100, 0}, TPartSetProblem::SizesDoNotFit},
        {"last part larger (older parts beside)", {100, 100, 150}, TPartSetProblem::SizesDoNotFit},
        {"first part shorter", {50, 100, 100}, TPartSetProblem::SizesDoNotFit},
        {"all empty", {0, 0}, TPartSetProblem::SizesDoNotFit},
        {"one part", {100}, TPartSetProblem::TooFewParts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CheckPartSizes(c.sizes), c.problem);
    }

    // The same on disk: the parts of a smaller file over the first two of an
    // older, larger one (as copied together by hand; the splitter itself
    // refuses to leave older parts beside new ones), and a killed split.
    TempDir dir;
    // Sizes 1000, 200 and 500: part 2 is shorter than part 1, so the sizes do not fit.
    dir.write("parts/f.dat.1.dvp", std::string(1000, 'n'));
    dir.write("parts/f.dat.2.dvp", std::string(200, 'n'));
    dir.write("parts/f.dat.3.dvp", std::string(500, 'o'));
    std::string reason;
    EXPECT_FALSE(JoinParts(dir / "parts/f.dat.1.dvp", dir / "out/", {}, &reason));
    EXPECT_EQ(reason, PartSetProblemText(TPartSetProblem::SizesDoNotFit));
    // Sizes 1000, 1000 and 0: an empty last part, as a killed split leaves it.
    dir.write("killed/g.1.dvp", std::string(1000, 'a'));
    dir.write("killed/g.2.dvp", std::string(1000, 'b'));
    dir.write("killed/g.3.dvp", "");
    EXPECT_FALSE(JoinParts(dir / "killed/g.1.dvp", dir / "out/", {}, &reason));
    EXPECT_EQ(reason, PartSetProblemText(TPartSetProblem::SizesDoNotFit));
    EXPECT_FALSE(FileExists(dir / "out/f.dat"));
    EXPECT_FALSE(FileExists(dir / "out/g"));
}

TEST(JoinParts, NeverWritesThroughALinkAtTheOutputName)
{
    TempDir dir;
    SplitInto(dir, "f.dat", 2500, 1000, dir / "parts/");
    const std::string target = dir.write("elsewhere/precious", "precious");
    dir.mkdir("out");
    // out/f.dat points at an existing file; out2/f.dat is a dangling link to a file that does not
    // exist yet.
    ASSERT_EQ(::symlink(target.c_str(), (dir / "out/f.dat").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "elsewhere/new").c_str(), (dir.mkdir("out2") + "f.dat").c_str()), 0);
    for (const char* out : {"out/", "out2/"}) {
        std::string reason;
        EXPECT_FALSE(JoinParts(dir / "parts/f.dat.1.dvp", dir / out, {}, &reason));
        EXPECT_EQ(reason, "refused: symbolic link at the output name");
    }
    EXPECT_EQ(TempDir::read(target), "precious");
    // The dangling link's target was not created, so nothing was opened through it.
    EXPECT_FALSE(FileExists(dir / "elsewhere/new"));
}

TEST(JoinParts, APartThatChangesWhileItIsReadFailsTheJoin)
{
    TempDir dir;
    // Three parts of 100000 bytes; a done count of 150000 falls inside part 2, while part 3 is
    // still unread.
    SplitInto(dir, "f", 3 * 100000, 100000, dir / "parts/");
    bool grown = false;
    RunControl run;
    run.progress = [&](std::int64_t done, std::int64_t) {
        if (!grown && done >= 150000) { // inside the second part: the third grows
            grown = true;
            // Four bytes are appended to part 3 mid-join, after its size was already taken; the
            // join must fail instead of copying the changed part.
            std::ofstream(dir / "parts/f.3.dvp", std::ios::app) << "more";
        }
    };
    std::string reason;
    EXPECT_FALSE(JoinParts(dir / "parts/f.1.dvp", dir / "out/", run, &reason));
    EXPECT_TRUE(grown);
    EXPECT_EQ(reason, "a part changed while it was being joined");
    // The failed join leaves no output file.
    EXPECT_FALSE(FileExists(dir / "out/f"));
}

TEST(JoinParts, TheJoinedFileGetsTheFirstPartsPermissionBits)
{
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}}) {
        TempDir dir;
        const std::string source = dir.write("src/f", PatternBytes(2500));
        ASSERT_EQ(chmod(source.c_str(), mode), 0);
        ASSERT_TRUE(SplitFile(source, dir / "parts/", 1000, {}));
        // The older output has mode 0644; the joined file must show the source's mode instead.
        dir.write("out/f", "an older, world-readable file"); // replaced, its mode is not taken over
        ASSERT_EQ(chmod((dir / "out/f").c_str(), 0644), 0);
        ASSERT_TRUE(JoinParts(dir / "parts/f.2.dvp", dir / "out/", {}));
        struct stat st {};
        ASSERT_EQ(stat((dir / "out/f").c_str(), &st), 0);
        // Only the permission bits under 07777 are compared, not the file type bits.
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
}

TEST(JoinPartSets, OneJoinPerSetAndNoSecondSetOnTheSameOutputName)
{
    TempDir dir;
    // a/ and b/ hold two different splits of f.dat, with three and four parts.
    const std::string first = SplitInto(dir, "f.dat", 2500, 1000, dir / "a/", 1);
    SplitInto(dir, "f.dat", 3500, 1000, dir / "b/", 2);
    dir.write("c/lonely.1.dvp", "x");
    std::vector<std::string> rows;
    TRowHooks hooks;
    hooks.afterRow = [&](std::size_t i, bool ok, const std::string& reason) {
        rows.push_back(std::to_string(i) + (ok ? " ok" : " " + reason));
    };

    // Rows 0 and 1 name two parts of one set and both report ok. Row 2 is b's set aiming at the
    // same out/f.dat and is refused. Row 3 has a single part, and row 4 does not exist and reports
    // the system error text.
    const TBatchSummary summary = JoinPartSets({dir / "a/f.dat.1.dvp", dir / "a/f.dat.3.dvp", dir / "b/f.dat.2.dvp",
                                                dir / "c/lonely.1.dvp", dir / "c/missing.1.dvp"},
                                               dir / "out/", {}, hooks);

    EXPECT_EQ(rows, (std::vector<std::string>{
                        "0 ok", "1 ok",
                        "2 refused: another set of parts was joined to the same output name earlier in this run",
                        "3 fewer than two parts found", "4 No such file or directory"}));
    EXPECT_EQ(summary.Successes, 2u);
    // out/f.dat holds a's content, so the refused set of b wrote nothing.
    EXPECT_TRUE(TempDir::read(dir / "out/f.dat") == first);
}

TEST(JoinParts, SparsePartsBeyondFourGigabytes)
{
    TempDir dir;
    // 4280000006 bytes in 4280000000-byte parts: a full first part and a 6-byte second one, at
    // offsets beyond 32 bits.
    const std::int64_t size = 4280000001LL + 5;
    const std::string source = dir / "image.iso";
    // WXYZ starts two bytes before the part boundary, so two letters land in each part; the rest
    // is a hole.
    ASSERT_TRUE(testing::MakeSparseFile(source, size, {{4279999998LL, "WXYZ"}, {size - 3, "end"}}));
    ASSERT_TRUE(SplitFile(source, dir / "parts/", 4280000000LL, {}));
    ASSERT_TRUE(JoinParts(dir / "parts/image.iso.2.dvp", dir / "out/", {}));
    EXPECT_EQ(FileSize(dir / "out/image.iso"), size);
    EXPECT_EQ(testing::ReadAt(dir / "out/image.iso", 4279999998LL, 4), "WXYZ");
    // Asking for 10 bytes three before the end returns only "end", so the joined file ends exactly
    // at size.
    EXPECT_EQ(testing::ReadAt(dir / "out/image.iso", size - 3, 10), "end");
}

} // namespace
} // namespace dorvane
