/*
 * Runs the duplicate finder over small temporary trees and checks the groups it reports: their
 * members and order, their digest text and size text, and the counts of candidates, found files
 * and bytes read. Other cases drive the criteria (name, date, attributes, minimum size), the
 * selection rules (ticked files, overlapping entries, links, trash folders, vanished entries), the
 * events, cancellation at each stage, and exceptions raised inside the comparison. Fake digests
 * force equal texts for different contents, to show that grouping also needs equal bytes and
 * sizes. A final case compares the finder with a plain pairwise walk on random trees.
 */
#include "duplicates/engine/DuplicateFinder.h"
#include "platform/engine/FileSystem.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <sys/resource.h>

namespace dorvane {
namespace {

using testing::TempDir;

// Digest texts expected for the contents "abc", "xyz" and the empty file under the default method.
const std::string kMd5Abc = "900150983cd24fb0d6963f7d28e17f72";
const std::string kMd5Xyz = "d16fb36f0911f878998c136191af705e";
const std::string kMd5Empty = "d41d8cd98f00b204e9800998ecf8427e";

// Options with every criterion off and no minimum size.
TDuplicateOptions AllFiles()
{
    // Empty files stay ignored here, so cases that want them must clear IgnoreZerofiles
    // themselves.
    TDuplicateOptions options;
    options.UseMinSize = false;
    options.IgnoreZerofiles = true;
    return options;
}

// With no factory passed, the digest follows options.DigestMethod. GroupTextFollowsTheChosenDigest
// relies on this by varying only the method.
TDuplicateResult Find(const std::vector<std::string>& selection, const TDuplicateOptions& options = AllFiles(),
                      TDigestFactory digest = {})
{
    TDuplicateFinder finder(options, RunControl{}, {}, std::move(digest));
    return finder.FindDuplicates(selection);
}

// A digest whose text is the first byte fed: different contents of one size
// collide on purpose.
class FirstByteDigest final : public TContentDigest {
public:
    void Update(const unsigned char* data, std::size_t size) override
    {
        // Only the first non-empty chunk sets the text, so a file read in several chunks keeps the
        // text of its very first byte.
        if (m_text.empty() && size > 0)
            m_text = "first-" + std::string(1, static_cast<char>(data[0]));
    }
    // An empty file never feeds a byte, so its text is the bare prefix.
    std::string Text() const override { return m_text.empty() ? "first-" : m_text; }
    // The copy carries the text taken so far, so a clone made mid-file gives the same result as
    // the original.
    std::unique_ptr<TContentDigest> Clone() const override { return std::make_unique<FirstByteDigest>(*this); }

private:
    std::string m_text;
};

// Ignores the method, so it fits wherever a TDigestFactory is expected.
std::unique_ptr<TContentDigest> MakeFirstByteDigest(int)
{
    return std::make_unique<FirstByteDigest>();
}

using Rows = std::vector<std::string>;

TEST(FindDuplicates, TwoIdenticalFilesFormOneGroupOfTwo)
{
    TempDir dir;
    const std::string a = dir.write("a.txt", "abc");
    const std::string b = dir.write("b.txt", "abc");
    dir.write("c.txt", "abd"); // same size, other content
    dir.write("d.txt", "abcd");

    // A folder path followed by "*" selects the folder with its whole tree. All four files are
    // non-empty, so there are four candidates. c has the same size but other bytes, and d is the
    // only file of size 4.
    const TDuplicateResult result = Find({dir.path() + "*"});
    ASSERT_EQ(result.Groups.size(), 1u);
    EXPECT_EQ(result.Groups[0].Digest, kMd5Abc);
    // Three bytes still show as "1 KB".
    EXPECT_EQ(result.Groups[0].SizeText, "1 KB");
    // Within one size the file found last is compared first.
    EXPECT_EQ(result.Groups[0].Files, (Rows{b, a}));
    EXPECT_EQ(result.Found, 2u);
    EXPECT_EQ(result.Candidates, 4u);
    EXPECT_FALSE(result.Cancelled);
}

TEST(FindDuplicates, ThreeIdenticalFilesAcrossFoldersFormOneGroupOfThree)
{
    TempDir dir;
    const std::string a = dir.write("a.bin", "abc");
    const std::string b = dir.write("sub/b.bin", "abc");
    const std::string c = dir.write("sub/deeper/c.bin", "abc");

    const TDuplicateResult result = Find({dir.path() + "*"});
    ASSERT_EQ(result.Groups.size(), 1u);
    // A folder's files come before its subfolders' in discovery order.
    EXPECT_EQ(result.Groups[0].Files, (Rows{c, b, a}));
    EXPECT_EQ(result.Found, 3u);
}

TEST(FindDuplicates, TwoPairsOfOneSizeGiveTwoGroupsNewestOnTop)
{
    TempDir dir;
    const std::string p1 = dir.write("p1", "abc");
    const std::string p2 = dir.write("p2", "abc");
    const std::string q1 = dir.write("q1", "xyz");
    const std::string q2 = dir.write("q2", "xyz");

    const TDuplicateResult result = Find({dir.path() + "*"});
    ASSERT_EQ(result.Groups.size(), 2u);
    // List order q2 q1 p2 p1: the xyz group is made first, so abc is on top.
    EXPECT_EQ(result.Groups[0].Digest, kMd5Abc);
    EXPECT_EQ(result.Groups[0].Files, (Rows{p2, p1}));
    EXPECT_EQ(result.Groups[1].Digest, kMd5Xyz);
    EXPECT_EQ(result.Groups[1].Files, (Rows{q2, q1}));
    EXPECT_EQ(result.Found, 4u);
}

TEST(FindDuplicates, LargerFilesEndUpOnTopWithTheirSizeInKilobytes)
{
    TempDir dir;
    for (const int size : {500, 2047, 2048, 3000}) {
        const std::string content(static_cast<std::size_t>(size), 'x');
        dir.write("a" + std::to_string(size), content);
        dir.write("b" + std::to_string(size), content);
    }
    const TDuplicateResult result = Find({dir.path() + "*"});
    Rows sizes;
    for (const TDuplicateGroup& group : result.Groups)
        sizes.push_back(group.SizeText);
    // For 3000 and 2048 bytes, 3000 / 1024 and 2048 / 1024 both round down to 2. For 500 and 2047
    // bytes the text is 1 KB. Larger sizes sit on top.
    EXPECT_EQ(sizes, (Rows{"2 KB", "2 KB", "1 KB", "1 KB"}));
}

TEST(FindDuplicates, SameNameCriterionIsCaseSensitive)
{
    TempDir dir;
    dir.write("one/Report.txt", "abc");
    dir.write("two/report.txt", "abc");
    TDuplicateOptions options = AllFiles();
    options.SameFileName = true;
    // "Report.txt" and "report.txt" differ only in case, yet they form no group. A third
    // "report.txt" then pairs with the one in "two".
    EXPECT_TRUE(Find({dir.path() + "*"}, options).Groups.empty());

    const std::string third = dir.write("three/report.txt", "abc");
    const TDuplicateResult result = Find({dir.path() + "*"}, options);
    ASSERT_EQ(result.Groups.size(), 1u);
    EXPECT_EQ(result.Groups[0].Files, (Rows{dir / "two/report.txt", third}));
}

TEST(FindDuplicates, SameDateAndSameAttributesCriteria)
{
    TempDir dir;
    const std::string a = dir.write("a", "abc");
    const std::string b = dir.write("b", "abc");
    const FileTime t = 133000000000000000LL;
    ASSERT_TRUE(SetFileLastWriteTime(a, t));
    ASSERT_TRUE(SetFileLastWriteTime(b, t + 1)); // 100 ns apart

    TDuplicateOptions byDate = AllFiles();
    byDate.SameFileDate = true;
    // The two write times differ by one unit, so the same-date criterion on the last write time
    // gives no group. After switching to last access, with both access times set equal, the pair
    // groups again.
    EXPECT_TRUE(Find({dir.path() + "*"}, byDate).Groups.empty());
    byDate.FileDate = TDuplicateDate::ddLastAccess;
    ASSERT_TRUE(SetFileLastAccessTime(a, t));
    ASSERT_TRUE(SetFileLastAccessTime(b, t));
    EXPECT_EQ(Find({dir.path() + "*"}, byDate).Groups.size(), 1u);

    TDuplicateOptions byAttributes = AllFiles();
    byAttributes.SameAttributes = true;
    EXPECT_EQ(Find({dir.path() + "*"}, byAttributes).Groups.size(), 1u);
    // The read-only attribute is set on a only, so the attributes differ and the pair splits.
    ASSERT_TRUE(SetFileAttributes(a, kAttrReadOnly));
    EXPECT_TRUE(Find({dir.path() + "*"}, byAttributes).Groups.empty());
}

TEST(FindDuplicates, OneMegabyteMinimumAdmitsFilesOfExactlyOneMegabyte)
{
    TempDir dir;
    const std::string below(1048575, 'b');
    const std::string exact(1048576, 'e');
    dir.write("below1", below);
    dir.write("below2", below);
    dir.write("exact1", exact);
    dir.write("exact2", exact);

    TDuplicateOptions options = AllFiles();
    options.UseMinSize = true;
    // Item 0 is 1048575, so the files one byte below a megabyte fail the size test and only the
    // two exact files are candidates.
    options.MinSize = MinSizeForItem(0);
    const TDuplicateResult result = Find({dir.path() + "*"}, options);
    EXPECT_EQ(result.Candidates, 2u);
    ASSERT_EQ(result.Groups.size(), 1u);
    // 1048576 / 1024 = 1024.
    EXPECT_EQ(result.Groups[0].SizeText, "1024 KB");
    EXPECT_EQ(result.Groups[0].Files, (Rows{dir / "exact2", dir / "exact1"}));
}

TEST(FindDuplicates, EmptyFilesCountOnlyWhenNotIgnored)
{
    TempDir dir;
    // Writing with no content leaves an empty file, which IgnoreZerofiles keeps out of the
    // candidates.
    dir.write("empty1");
    dir.write("empty2");
    TDuplicateOptions options = AllFiles();
    options.IgnoreZerofiles = true;
    const TDuplicateResult ignored = Find({dir.path() + "*"}, options);
    EXPECT_EQ(ignored.Candidates, 0u);
    EXPECT_TRUE(ignored.Groups.empty());

    options.IgnoreZerofiles = false;
    const TDuplicateResult listed = Find({dir.path() + "*"}, options);
    ASSERT_EQ(listed.Groups.size(), 1u);
    EXPECT_EQ(listed.Groups[0].Digest, kMd5Empty);
    EXPECT_EQ(listed.Groups[0].SizeText, "0 KB");
    EXPECT_EQ(listed.Groups[0].Files.size(), 2u);
}

TEST(FindDuplicates, GroupTextFollowsTheChosenDigest)
{
    TempDir dir;
    dir.write("a", "abc");
    dir.write("b", "abc");
    // The same contents are checked under each method, so the group text is the digest that the
    // options choose rather than a fixed one.
    const std::pair<int, std::string> cases[] = {
        {kDigestCrc32, "73bb8c64"},
        {kDigestMd5, kMd5Abc},
        {kDigestSha1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {kDigestSha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    };
    for (const auto& [method, text] : cases) {
        TDuplicateOptions options = AllFiles();
        options.DigestMethod = method;
        const TDuplicateResult result = Find({dir.path() + "*"}, options);
        ASSERT_EQ(result.Groups.size(), 1u) << method;
        EXPECT_EQ(result.Groups[0].Digest, text);
    }
}

TEST(FindDuplicates, FileHeldOpenForWritingIsNeverReported)
{
    TempDir dir;
    dir.write("a", "abc");
    const std::string busy = dir.write("b", "abc");
    // The writer stays open in append mode while Find runs. The expectation is that b is left out,
    // so a has no partner.
    std::ofstream writer(busy, std::ios::app);
    ASSERT_TRUE(writer.is_open());
    EXPECT_TRUE(Find({dir.path() + "*"}).Groups.empty());
}

TEST(FindDuplicates, TwoTickedFilesOfOneFolderScanItOnceWithoutSubfolders)
{
    TempDir dir;
    const std::string a = dir.write("a", "abc");
    const std::string b = dir.write("b", "abc");
    dir.write("sub/c", "abc");

    std::vector<std::string> scanned;
    TDuplicateEvents events;
    events.Scanning = [&](const std::string& folder) { scanned.push_back(folder); };
    TDuplicateFinder finder(AllFiles(), RunControl{}, events);
    // Two file entries of one folder. Scanning names that folder once, and sub/c is never reached
    // because only the ticked files are taken.
    const TDuplicateResult result = finder.FindDuplicates({a, b});
    EXPECT_EQ(scanned, (Rows{dir.path()}));
    ASSERT_EQ(result.Groups.size(), 1u);
    EXPECT_EQ(result.Groups[0].Files, (Rows{b, a}));
}

// Overlapping selection entries, and a link beside its target, reach one file
// twice. Listed twice, the file would be grouped with itself and deleting
// "the duplicate" would delete the only copy.
TEST(FindDuplicates, AFileReachedTwiceIsListedOnce)
{
    TempDir dir;
    const std::string a = dir.write("d1/a", "abc");
    dir.write("d1/b", "xyz");
    const std::string other = dir.write("d2/other", "123");
    std::filesystem::create_symlink(a, dir / "d2/link-to-a");

    // Each selection reaches at least one file by two routes. Every file left alone is unique in
    // content, so any group here would pair a file with itself.
    const std::vector<std::vector<std::string>> selections = {
        {dir / "d1/*", a},            // a file entry inside a folder entry
        {a, other, dir / "d1/b"},     // file entries of d1 separated by another folder's
        {dir / "d1/*", dir / "d1/*"}, // one folder ticked twice
        {dir / "d1/*", dir / "d2/*"}, // the link and its target
    };
    for (const auto& selection : selections) {
        const TDuplicateResult result = Find(selection);
        // The message after << is evaluated only when the expectation fails, that is when Groups
        // is non-empty. So front() always has an element to read there.
        EXPECT_TRUE(result.Groups.empty()) << selection.front() << " " << result.Groups.front().Files.front();
        EXPECT_EQ(result.Found, 0u);
    }
}

TEST(FindDuplicates, ReadsOnlyFilesThatShareASizeAndEachOnce)
{
    TempDir dir;
    // Twelve one-byte files whose contents cycle a, b, c, giving three classes of four. "four" is
    // the only four-byte file, so it is never opened, and reads total 12 files of one byte each.
    for (int i = 0; i < 12; ++i)
        dir.write("same" + std::to_string(i), std::string(1, static_cast<char>('a' + i % 3)));
    dir.write("unique-size", "four");
    const TDuplicateResult result = Find({dir.path() + "*"});
    EXPECT_EQ(result.Groups.size(), 3u);
    EXPECT_EQ(result.Found, 12u);
    EXPECT_EQ(result.FilesRead, 12u);
    EXPECT_EQ(result.BytesRead, 12u);
}

TEST(FindDuplicates, AFileWhoseStartDiffersIsNotReadToItsEnd)
{
    TempDir dir;
    // a, b and c share their first 307196 bytes, while d differs at byte 0. All four are opened.
    // The bounds say a, b and c are read whole, and d is read for less than a quarter of its size
    // before it drops out.
    const std::size_t size = 300 * 1024;
    const std::string start(size - 4, 's');
    const std::string a = dir.write("a", start + "same");
    const std::string b = dir.write("b", start + "same");
    dir.write("c", start + "diff");                 // same start, other end
    dir.write("d", "t" + start.substr(1) + "same"); // other start

    const TDuplicateResult result = Find({dir.path() + "*"});
    ASSERT_EQ(result.Groups.size(), 1u);
    EXPECT_EQ(result.Groups[0].Files, (Rows{b, a}));
    // The group text equals the whole-file digest of a member, even though d's read stopped early.
    EXPECT_EQ(result.Groups[0].Digest, FileDigest(kDigestMd5, a));
    EXPECT_EQ(result.FilesRead, 4u);
    EXPECT_GE(result.BytesRead, 3 * size);
    EXPECT_LT(result.BytesRead, 3 * size + size / 4);
}

// Different contents that share a digest text (forced by a fake digest)
// never share a group, and neither do equal digests of different sizes.
TEST(FindDuplicates, EqualDigestsOfDifferentContentsOrSizesNeverShareAGroup)
{
    TempDir dir;
    const std::string xa1 = dir.write("xa1", "xa");
    const std::string xa2 = dir.write("xa2", "xa");
    const std::string xb1 = dir.write("xb1", "xb");
    const std::string xb2 = dir.write("xb2", "xb");
    dir.write("xc", "xc"); // same size and digest as all of them, alone in its content
    const std::string long1 = dir.write("long1", "xyz");
    const std::string long2 = dir.write("long2", "xyz");

    // FirstByteDigest gives "first-x" to every two-byte file and to "xyz". The groups must
    // therefore be split by bytes and size: xa and xb form separate groups, xc has no partner, and
    // the three-byte pair has its own group, on top as the larger size.
    const TDuplicateResult result = Find({dir.path() + "*"}, AllFiles(), &MakeFirstByteDigest);
    ASSERT_EQ(result.Groups.size(), 3u);
    for (const TDuplicateGroup& group : result.Groups)
        EXPECT_EQ(group.Digest, "first-x");
    EXPECT_EQ(result.Groups[0].Files, (Rows{long2, long1}));
    EXPECT_EQ(result.Groups[1].Files, (Rows{xa2, xa1}));
    EXPECT_EQ(result.Groups[2].Files, (Rows{xb2, xb1}));
    EXPECT_EQ(result.Found, 6u);
}

TEST(FindDuplicates, ATickedEntryThatNoLongerExistsAddsNothing)
{
    TempDir dir;
    dir.write("a", "abc");
    dir.write("b", "abc");
    dir.write("sub/c", "abc");
    std::vector<std::string> scanned;
    TDuplicateEvents events;
    events.Scanning = [&](const std::string& folder) { scanned.push_back(folder); };
    TDuplicateFinder finder(AllFiles(), RunControl{}, events);
    // Neither entry exists, so no folder is scanned and nothing is listed.
    const TDuplicateResult result = finder.FindDuplicates({dir / "renamed-meanwhile", dir / "gone/*"});
    EXPECT_TRUE(scanned.empty());
    EXPECT_EQ(result.Candidates, 0u);
    EXPECT_TRUE(result.Groups.empty());
}

TEST(FindDuplicates, TrashFoldersAreNotEntered)
{
    TempDir dir;
    const std::string a = dir.write("a", "abc");
    // The two names under the scanned root and the Trash folder under XDG_DATA_HOME are skipped.
    // ".Trash-old" is entered, so its file pairs with a.
    dir.write(".Trash-1000/files/a", "abc");
    dir.write(".Trash/1000/files/a", "abc");
    dir.write("data/Trash/files/a", "abc");
    const std::string keep = dir.write("sub/.Trash-old/a", "abc"); // not a trash folder's name
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old != nullptr ? old : "";
    // The variable is set only around Find and restored before the assertions, because a failing
    // ASSERT returns at once and would otherwise leave it changed.
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const TDuplicateResult result = Find({dir.path() + "*"});
    if (old != nullptr)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(result.Groups.size(), 1u);
    EXPECT_EQ(result.Groups[0].Files, (Rows{keep, a}));
}

TEST(FindDuplicates, AFileChangedSinceItWasListedIsLeftOutWithItsReason)
{
    TempDir dir;
    const std::string a = dir.write("a", "abc");
    const std::string b = dir.write("b", "abc");
    const std::string c = dir.write("c", "abc");
    std::vector<std::string> unreadable;
    TDuplicateEvents events;
    events.Unreadable = [&](const std::string& path, const std::string& reason) {
        unreadable.push_back(FileNameOf(path) + ": " + reason);
    };
    TDuplicateFinder finder(AllFiles(), RunControl{}, events);
    TCandidateList list;
    // Listing and comparing run as separate calls, so b can grow between them. The finder leaves b
    // out, reports it through Unreadable with its reason, and still pairs c and a.
    ASSERT_TRUE(finder.CollectSelection({dir.path() + "*"}, list));
    dir.write("b", "abcd"); // grew after the listing
    const TDuplicateResult result = finder.IdentifyDuplicates(list);
    ASSERT_EQ(result.Groups.size(), 1u);
    EXPECT_EQ(result.Groups[0].Files, (Rows{c, a}));
    EXPECT_EQ(unreadable, (Rows{"b: changed since it was listed"}));
}

// More identical files than are held open at once (at most an eighth of the
// descriptor limit, and never more than 4096).
TEST(FindDuplicates, ALargeClassIsComparedWithoutHoldingEveryFileOpen)
{
    TempDir dir;
    // A common desktop limit keeps the test small: 1024 descriptors, 128 held open.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit lowered = saved;
    // Only the soft limit is lowered, to at most 1024, and it is restored right after Find and
    // before any assertion can return.
    lowered.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 1024);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    // With a limit of 1024: 1024 / 8 = 128, plus 10 gives 138 files, more than the 128 the comment
    // says are held open at once. The floor of 64 keeps the class large under a smaller limit.
    const int count = static_cast<int>(std::max<rlim_t>(lowered.rlim_cur / 8, 64)) + 10;
    for (int i = 0; i < count; ++i)
        dir.write("f" + std::to_string(10000 + i), std::string(70 * 1024, 'q'));
    // The file has the same size but differs in its last byte, so it joins the size class and is
    // read, yet it ends up in no group.
    dir.write("other", std::string(70 * 1024 - 1, 'q') + "r");
    const TDuplicateResult result = Find({dir.path() + "*"});
    setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_EQ(result.Groups.size(), 1u);
    EXPECT_EQ(result.Groups[0].Files.size(), static_cast<std::size_t>(count));
}

// A digest that cancels the run when a class's text is taken, that is when
// its first class is finished.
struct CancellingDigestFactory {
    // Passed to each digest so that taking a text sets the run's cancel flag.
    bool* cancel;
    std::unique_ptr<TContentDigest> operator()(int method) const;
};

class CancellingDigest final : public TContentDigest {
public:
    CancellingDigest(std::unique_ptr<TContentDigest> inner, bool* cancel) : m_inner(std::move(inner)), m_cancel(cancel)
    {
    }
    void Update(const unsigned char* data, std::size_t size) override { m_inner->Update(data, size); }
    std::string Text() const override
    {
        *m_cancel = true;
        return m_inner->Text();
    }
    std::unique_ptr<TContentDigest> Clone() const override
    {
        // The clone wraps a clone of the inner digest and shares the same flag.
        return std::make_unique<CancellingDigest>(m_inner->Clone(), m_cancel);
    }

private:
    std::unique_ptr<TContentDigest> m_inner;
    bool* m_cancel;
};

std::unique_ptr<TContentDigest> CancellingDigestFactory::operator()(int method) const
{
    return std::make_unique<CancellingDigest>(MakeContentDigest(method), cancel);
}

TEST(FindDuplicates, CancelWhileASizeIsComparedKeepsItsFinishedGroups)
{
    TempDir dir;
    const std::size_t size = 100 * 1024;
    dir.write("a1", std::string(size, 'a'));
    dir.write("a2", std::string(size, 'a'));
    const std::string b1 = dir.write("b1", std::string(size, 'b'));
    const std::string b2 = dir.write("b2", std::string(size, 'b'));
    bool cancel = false;
    RunControl run;
    run.cancelled = [&] { return cancel; };
    TDuplicateFinder finder(AllFiles(), run, {}, CancellingDigestFactory{&cancel});
    // With no worker threads, the classes are compared in list order on this thread, which the
    // expected result below relies on.
    finder.SetWorkerThreads(0);
    const TDuplicateResult result = finder.FindDuplicates({dir.path() + "*"});
    EXPECT_TRUE(result.Cancelled);
    // The list holds b2 b1 a2 a1: the b class is finished first.
    ASSERT_EQ(result.Groups.size(), 1u);
    EXPECT_EQ(result.Groups[0].Files, (Rows{b2, b1}));
    EXPECT_EQ(result.Groups[0].Digest, FileDigest(kDigestMd5, b1));
    EXPECT_EQ(result.Found, 2u);
}

// An exception while sizes are compared reaches the caller, whichever thread
// met it, and leaves no thread behind.
TEST(FindDuplicates, AnExceptionOfTheComparisonReachesTheCaller)
{
    TempDir dir;
    dir.write("a", "abc");
    dir.write("b", "abc");
    // The factory throws on its first call. The loop checks this both with no workers and with
    // two.
    const TDigestFactory failing = [](int) -> std::unique_ptr<TContentDigest> {
        throw std::runtime_error("no memory");
    };
    for (const unsigned workers : {0u, 2u}) {
        TDuplicateFinder finder(AllFiles(), RunControl{}, {}, failing);
        finder.SetWorkerThreads(workers);
        EXPECT_THROW(finder.FindDuplicates({dir.path() + "*"}), std::runtime_error) << workers;
    }
}

TEST(FindDuplicates, CancelDuringCollectionSkipsTheGrouping)
{
    TempDir dir;
    for (int i = 0; i < 5; ++i)
        dir.write("f" + std::to_string(i), "abc");
    int pumps = 0;
    RunControl run;
    run.pump = [&] { ++pumps; };
    // cancelled turns true after the third pump, which falls while the files are still being
    // listed. No file is read and no group is made.
    run.cancelled = [&] { return pumps >= 3; };
    TDuplicateFinder finder(AllFiles(), run, {});
    const TDuplicateResult result = finder.FindDuplicates({dir.path() + "*"});
    EXPECT_TRUE(result.Cancelled);
    EXPECT_TRUE(result.Groups.empty());
    EXPECT_EQ(result.FilesRead, 0u);
}

TEST(FindDuplicates, CancelDuringGroupingKeepsTheGroupsFoundSoFar)
{
    TempDir dir;
    for (int size = 1; size <= 6; ++size) {
        dir.write("a" + std::to_string(size), std::string(static_cast<std::size_t>(size), 'z'));
        dir.write("b" + std::to_string(size), std::string(static_cast<std::size_t>(size), 'z'));
    }
    bool stop = false;
    RunControl run;
    run.cancelled = [&] { return stop; };
    TDuplicateEvents events;
    // Sizes 1 to 6 each have a pair. The size-1 group brings Found to 2 and the size-2 group
    // brings it to 4, which sets stop. Two groups remain, with the later one, size 2, on top.
    events.Found = [&](std::size_t found) { stop = found >= 4; };
    TDuplicateFinder finder(AllFiles(), run, events);
    const TDuplicateResult result = finder.FindDuplicates({dir.path() + "*"});
    EXPECT_TRUE(result.Cancelled);
    ASSERT_EQ(result.Groups.size(), 2u);
    EXPECT_EQ(result.Groups[0].Digest, FileDigest(kDigestMd5, dir / "a2"));
    EXPECT_EQ(result.Found, 4u);
}

TEST(FindDuplicates, EventsReportGroupsAndCountsInStepAndProgressStaysInRange)
{
    TempDir dir;
    for (int i = 0; i < 3; ++i)
        dir.write("x" + std::to_string(i), "abc");
    dir.write("y0", "zz");
    dir.write("y1", "zz");

    std::vector<std::string> log;
    std::int64_t lastDone = -1, lastTotal = 0;
    RunControl run;
    // done never decreases and never passes the total. At the end both are 3.
    run.progress = [&](std::int64_t done, std::int64_t total) {
        EXPECT_GE(done, lastDone);
        EXPECT_LE(done, total);
        lastDone = done;
        lastTotal = total;
    };
    TDuplicateEvents events;
    events.Identifying = [&](std::size_t n) { log.push_back("identify " + std::to_string(n)); };
    events.Groups.GroupCreated = [&](std::size_t id, const std::string&, const std::string& size) {
        log.push_back("group " + std::to_string(id) + " " + size);
    };
    events.Groups.FileAdded = [&](std::size_t id, const std::string& path) {
        log.push_back("file " + std::to_string(id) + " " + FileNameOf(path));
    };
    events.Found = [&](std::size_t n) { log.push_back("found " + std::to_string(n)); };
    TDuplicateFinder finder(AllFiles(), run, events);
    finder.FindDuplicates({dir.path() + "*"});

    // The y files are smaller, so they come first in the list: group 0 is made with its first
    // pair, then Found reports 2. Group 1 starts with x2 and x1, Found reports 4, then x0 joins
    // through FileAdded alone, and Found reports 5. A group is announced with its first pair, and
    // later matches only add files.
    EXPECT_EQ(log, (Rows{"identify 5", "group 0 1 KB", "file 0 y1", "file 0 y0", "found 2", "group 1 1 KB", "file 1 x2",
                         "file 1 x1", "found 4", "file 1 x0", "found 5"}));
    EXPECT_EQ(lastTotal, 3);
    EXPECT_EQ(lastDone, 3);
}

// ---------------------------------------------------------------------------
// The grouping against a literal pairwise walk over the size-sorted list.

struct ReferenceGroup {
    std::string digest;
    std::string sizeText;
    Rows files;
    // The defaulted equality lets the walk's groups be compared with the finder's groups in one
    // expectation.
    bool operator==(const ReferenceGroup&) const = default;
};

using WholeFileDigest = std::function<std::optional<std::string>(int method, const std::string& path)>;

// The walk with the byte comparison: V and G match when their digests and
// their bytes are equal, and a group is found by its size and content.
struct WalkEntry {
    std::int64_t Size = 0;
    TDuplicatesData Data;
};

// For each entry not yet added whose next neighbour has its size, the walk digests it and compares
// it with every later entry of that size that is not added and passes the criteria. A match needs
// an equal digest and equal bytes, marks the later entry as added, and places the pair in the
// tree.
std::vector<ReferenceGroup> PairwiseWalk(TCandidateList& candidates, const TDuplicateOptions& options,
                                         const WholeFileDigest& digest)
{
    std::vector<WalkEntry> list;
    for (const TCandidateEntry& entry : candidates.Entries())
        list.push_back({entry.Size, candidates.Data(entry)});
    std::vector<ReferenceGroup> tree; // top first
    auto place = [&](const std::string& a, const WalkEntry& v, const WalkEntry& g) {
        // An existing group is reused only when the digest, size text, size and bytes all match.
        // Equal fake digests of other contents therefore start a group of their own.
        for (ReferenceGroup& group : tree) {
            if (group.digest != a || group.sizeText != GroupSizeText(v.Size) ||
                FileSize(group.files.front()) != v.Size ||
                TempDir::read(group.files.front()) != TempDir::read(v.Data.DupFileName))
                continue;
            for (const std::string* path : {&v.Data.DupFileName, &g.Data.DupFileName})
                if (std::find(group.files.begin(), group.files.end(), *path) == group.files.end())
                    group.files.push_back(*path);
            return;
        }
        // A new group goes to the front, so the newest group is on top, as in the finder's result.
        tree.insert(tree.begin(), {a, GroupSizeText(v.Size), {v.Data.DupFileName, g.Data.DupFileName}});
    };
    auto criteriaPass = [&](const WalkEntry& v, const WalkEntry& g) {
        if (options.SameFileName && FileNameOf(v.Data.DupFileName) != FileNameOf(g.Data.DupFileName))
            return false;
        const auto iv = GetFileInfo(v.Data.DupFileName), ig = GetFileInfo(g.Data.DupFileName);
        if (options.SameFileDate) {
            auto pick = [&](const FileTimes& t) {
                return options.FileDate == TDuplicateDate::ddCreation     ? t.creation
                       : options.FileDate == TDuplicateDate::ddLastAccess ? t.lastAccess
                                                                          : t.lastWrite;
            };
            if (!iv || !ig || pick(iv->times) != pick(ig->times))
                return false;
        }
        return !options.SameAttributes || (iv && ig && iv->attributes == ig->attributes);
    };
    // The walk's DupHash per file: empty, the digest text, or "added".
    std::vector<std::optional<std::string>> hash(list.size(), std::string());
    std::vector<bool> added(list.size(), false);
    for (std::size_t v = 0; v + 1 < list.size(); ++v) {
        // The list is sorted by size, so when the next entry differs in size no later entry can
        // match v.
        if (added[v] || list[v + 1].Size != list[v].Size)
            continue;
        // A digest already taken for v as a later entry is reused rather than read again.
        const auto a = hash[v]->empty() ? digest(options.DigestMethod, list[v].Data.DupFileName) : hash[v];
        if (!a)
            continue;
        for (std::size_t g = v + 1; g < list.size() && list[g].Size == list[v].Size; ++g) {
            if (added[g] || !criteriaPass(list[v], list[g]))
                continue;
            std::optional<std::string> b = hash[g];
            if (b->empty()) {
                b = digest(options.DigestMethod, list[g].Data.DupFileName);
                if (b)
                    hash[g] = *b;
            }
            // The byte comparison keeps colliding fake digests from joining files with different
            // contents.
            if (b && *a == *b && TempDir::read(list[v].Data.DupFileName) == TempDir::read(list[g].Data.DupFileName)) {
                added[g] = true;
                place(*a, list[v], list[g]);
            }
        }
    }
    return tree;
}

// The whole-file form of FirstByteDigest, for the walk.
std::optional<std::string> FirstByteOfFile(int, const std::string& path)
{
    const std::string content = TempDir::read(path);
    // substr(0, 1) of empty content gives the bare prefix, the same as FirstByteDigest for an
    // empty file.
    return "first-" + content.substr(0, 1);
}

TEST(FindDuplicates, MatchesThePairwiseWalkOnRandomTrees)
{
    // A fixed seed makes every round build the same tree on each run.
    std::mt19937 random(20261212);
    const WholeFileDigest digests[] = {&FileDigest, &FirstByteOfFile};
    const TDigestFactory factories[] = {&MakeContentDigest, &MakeFirstByteDigest};
    for (int round = 0; round < 32; ++round) {
        TempDir dir;
        const char* names[] = {"a", "b", "B", "c", "x1"};
        const char* folders[] = {"", "p/", "p/q/", "r/"};
        for (int i = 0; i < 40; ++i) {
            // Short files, and long ones that share their first bytes and
            // differ only at the end.
            const bool longFile = random() % 4 == 0;
            // One to three random bytes of 'a' or 'b'. In a quarter of the files they follow 70 KB
            // of 'p', so long files share their start and differ only at the end.
            const std::size_t size = 1 + random() % 3;
            std::string content(size, 'a');
            for (char& c : content)
                c = static_cast<char>('a' + random() % 2);
            if (longFile)
                content.insert(0, std::string(70 * 1024, 'p'));
            const std::string path = dir.write(
                std::string(folders[random() % 4]) + std::to_string(i % 7) + "/" + names[random() % 5], content);
            // Each write time is one of two values, and a quarter of the files become read-only,
            // so the date and attribute criteria both split and join files.
            SetFileLastWriteTime(path, 133000000000000000LL + static_cast<FileTime>(random() % 2));
            if (random() % 4 == 0)
                SetFileAttributes(path, kAttrReadOnly);
        }
        TDuplicateOptions options = AllFiles();
        // Rounds 0 to 7 run all eight combinations of the three criteria. Rounds 8 to 15 repeat
        // them with the first-byte digest, and the cycle then starts over.
        options.SameFileName = round % 2 == 1;
        options.SameFileDate = round % 4 >= 2;
        options.SameAttributes = round % 8 >= 4;
        const bool realDigest = (round / 8) % 2 == 0;
        const WholeFileDigest& digest = digests[realDigest ? 0 : 1];

        TDuplicateFinder finder(options, RunControl{}, {}, factories[realDigest ? 0 : 1]);
        // Worker threads must not change the answer.
        finder.SetWorkerThreads(round % 3 == 0 ? 0u : 2u);
        TCandidateList list;
        ASSERT_TRUE(finder.CollectSelection({dir.path() + "*"}, list));
        // The walk reads the same list the finder will compare, before the finder runs.
        const std::vector<ReferenceGroup> expected = PairwiseWalk(list, options, digest);
        const TDuplicateResult result = finder.IdentifyDuplicates(list);

        std::vector<ReferenceGroup> actual;
        std::size_t rows = 0;
        for (const TDuplicateGroup& group : result.Groups) {
            actual.push_back({group.Digest, group.SizeText, group.Files});
            rows += group.Files.size();
        }
        EXPECT_EQ(actual, expected) << "round " << round;
        // Found counts every file row across all groups.
        EXPECT_EQ(result.Found, rows);
    }
}

} // namespace
} // namespace dorvane
