/*
 * Tests the engine's file layer against real files, each test in its own TempDir so no test sees
 * another's files. Mask matching, listing order and kind filtering are checked first; then byte
 * handling of names that are not UTF-8, attributes mapped onto Unix modes, times and attributes on
 * symbolic links, no-replace renames, read-only deletion and the path helpers. The umask test
 * changes process-wide state and puts the old umask back at its end.
 */
#include "platform/engine/FileSystem.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dorvane;
using dorvane::testing::TempDir;

struct MaskCase {
    const char* name;
    const char* mask;
    bool matches;
};

TEST(MatchesMask, WindowsWildcardRules)
{
    // "*.*" and "report.*" also match names without a dot, "*." matches names with no extension or
    // an empty one, and case differences match, even in a non-ASCII letter. A longer extension
    // such as ".mp3x" does not match "*.mp3".
    const MaskCase cases[] = {
        {"report.txt", "report.*", true},
        {"report", "report.*", true},
        {"report2.txt", "report.*", false},
        {"song.MP3", "*.mp3", true},
        {"old.mp3x", "*.mp3", false},
        {"anything", "*.*", true},
        {"a.b.c", "*.c", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"noext", "*.", true},
        {"x.", "*.", true},
        {"file.tar.gz", "*.gz", true},
        {"file.tar.gz", "*.tar", false},
        {"Über.txt", "über.TXT", true},
        {"dat.dvc", "*.DVC", true},
        {"dat.dvcx", "*.dvc", false},
        {"", "*", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " vs " << c.mask;
}

TEST(ListDirectory, SortsCaseInsensitiveThenExactAndFiltersKinds)
{
    TempDir dir;
    dir.write("b.txt");
    dir.write("B.txt");
    dir.write("a.TXT");
    dir.write(".hidden");
    dir.mkdir("sub");
    // One link to a folder and one to a file, so the listing must report what each link points to.
    ASSERT_EQ(symlink((dir / "sub").c_str(), (dir / "linkdir").c_str()), 0);
    ASSERT_EQ(symlink((dir / "b.txt").c_str(), (dir / "linkfile").c_str()), 0);

    std::vector<std::string> names;
    for (const auto& e : ListDirectory(dir.path(), "*.*", ListWhat::FilesOnly))
        names.push_back(e.name);
    // FilesOnly keeps the dot file and the link to a file but drops "sub" and "linkdir"; "a.TXT"
    // sorts before "B.txt" once case is folded, and "B.txt" before "b.txt" by exact bytes.
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "a.TXT", "B.txt", "b.txt", "linkfile"}));

    names.clear();
    for (const auto& e : ListDirectory(dir.path(), "*.txt", ListWhat::Everything))
        names.push_back(e.name);
    // The mask "*.txt" also takes "a.TXT", and Everything still leaves out the entries whose names
    // do not match.
    EXPECT_EQ(names, (std::vector<std::string>{"a.TXT", "B.txt", "b.txt"}));

    const auto all = ListDirectory(dir.path(), "*", ListWhat::Everything);
    const auto link = std::find_if(all.begin(), all.end(), [](const DirEntry& e) { return e.name == "linkdir"; });
    ASSERT_NE(link, all.end());
    EXPECT_EQ(link->kind, EntryKind::LinkToDirectory);
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(ListDirectory(dir / "missing/", "*", ListWhat::Everything).empty());
}

TEST(ListDirectory, ListingOrderFoldsAsciiLettersComparesBytesAndBreaksTiesExactly)
{
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    // Letters fold to lowercase: "Zx" compares as "zx", and 'z' (0x7a) is above '_' (0x5f). "AB"
    // and "ab" fold equal, so their bytes decide: 0x41 < 0x61.
    const Case cases[] = {
        {"a", "B", true},      {"B", "a", false}, // letters without case first
        {"B", "b", true},      {"b", "B", false}, // then the exact bytes
        {"AB", "ab", true},    {"ab", "AB", false},  {"a", "ab", true}, {"ab", "a", false}, // a prefix first
        {"_x", "ax", true},    {"Zx", "_x", false},  // '_' (0x5f) before every letter, 'Z' too
        {"z", "\xE9", true},   {"\xE9", "z", false}, // bytes above 0x7f after ASCII
        {"abc", "abc", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListingOrderLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(FileSystem, NamesThatAreNotUtf8AreHandledAsBytes)
{
    TempDir dir;
    // 0xE9 and 0xFF are not valid UTF-8 here; the name must come back byte for byte, and "*.TXT"
    // must still match its ".txt".
    const std::string odd = dir.write("caf\xE9-\xFF.txt", "x");
    const auto entries = ListDirectory(dir.path(), "*.TXT", ListWhat::FilesOnly);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "caf\xE9-\xFF.txt");
    EXPECT_TRUE(FileExists(odd));
    EXPECT_TRUE(MoveFileNoReplace(odd, dir / "renamed\xFE"));
    EXPECT_TRUE(DeleteFilePlain(dir / "renamed\xFE"));
}

TEST(FileSystem, AttributesRoundTrip)
{
    TempDir dir;
    const std::string file = dir.write("plain.txt", "x");
    // A freshly written file reports no attributes at all, not even Archive.
    EXPECT_EQ(*GetFileAttributes(file), 0u);
    EXPECT_EQ(*GetFileAttributes(dir.path()) & kAttrDirectory, kAttrDirectory);

    ASSERT_TRUE(SetFileAttributes(file, kAttrArchive | kAttrSystem | kAttrHidden));
    EXPECT_EQ(*GetFileAttributes(file), kAttrArchive | kAttrSystem | kAttrHidden);
    ASSERT_TRUE(SetFileAttributes(file, kAttrReadOnly | kAttrArchive));
    EXPECT_EQ(*GetFileAttributes(file), kAttrReadOnly | kAttrArchive);
    struct stat st {};
    stat(file.c_str(), &st);
    // Read-only clears the write bits of owner, group and others alike.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    ASSERT_TRUE(SetFileAttributes(file, 0));
    EXPECT_EQ(*GetFileAttributes(file), 0u);

    const std::string dotted = dir.write(".dotted");
    EXPECT_EQ(*GetFileAttributes(dotted), kAttrHidden);
    // A leading dot always reports Hidden, so clearing every attribute fails on such a name.
    EXPECT_FALSE(SetFileAttributes(dotted, 0)); // the name keeps it hidden
}

TEST(FileSystem, ClearingReadOnlyGivesBackTheWriteBitsTheUmaskAllows)
{
    struct Case {
        mode_t mode;
        mode_t umask;
        mode_t after;
    };
    // Write is given back only where read is set, less the umask: 0440 with umask 002 gives 0440 +
    // 0220 = 0660, and 0400 gives 0600 whatever the umask.
    const Case cases[] = {
        {0444, 022, 0644}, {0444, 002, 0664}, {0444, 000, 0666}, {0555, 022, 0755},
        {0444, 077, 0644}, {0400, 000, 0600}, // a file nobody else may read does not become writable for them
        {0440, 002, 0660},
    };
    TempDir dir;
    const std::string file = dir.write("f", "x");
    // The umask belongs to the whole process, so the one in force before is saved here and set
    // again after the loop.
    const mode_t previous = umask(022);
    for (const Case& c : cases) {
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        umask(c.umask);
        EXPECT_TRUE(SetFileAttributes(file, 0));
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.after) << std::oct << c.mode << " umask " << c.umask;
    }
    umask(previous);
}

TEST(FileSystem, AttributesAndTimesNeverFollowALink)
{
    TempDir dir;
    const std::string target = dir.write("outside/target.txt", "x");
    const std::string link = dir.mkdir("chosen") + "link";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    struct stat before {};
    ASSERT_EQ(stat(target.c_str(), &before), 0);
    const FileTimes targetTimes = *GetFileTimes(target);

    std::string reason;
    EXPECT_FALSE(SetFileAttributes(link, kAttrReadOnly | kAttrHidden, &reason));
    // Attributes on a link are refused outright, with this exact reason.
    EXPECT_EQ(reason, "refused: symbolic link");
    EXPECT_FALSE(SetFileCreationTime(link, 130000000000000000LL));

    // Last write and last access go to the link itself.
    const FileTime when = 131000000000000000LL;
    EXPECT_TRUE(SetFileLastWriteTime(link, when));
    EXPECT_TRUE(SetFileLastAccessTime(link, when));
    // Read through the link itself (noFollow), which shows the new write time landed on the link
    // and not on its target.
    EXPECT_EQ(GetFileInfo(link, /*noFollow=*/true)->times.lastWrite, when);

    struct stat after {};
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    // The target's mode, attributes and times must be as before the calls on the link.
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(*GetFileAttributes(target), 0u);
    EXPECT_EQ(GetFileTimes(target)->lastWrite, targetTimes.lastWrite);
    EXPECT_EQ(GetFileTimes(target)->creation, targetTimes.creation);
}

TEST(FileSystem, TimesRoundTripEachAlone)
{
    TempDir dir;
    const std::string file = dir.write("t.bin", "x");
    const FileTime creation = 130000000000000000LL + 1234567;
    const FileTime write = 131000000000000000LL + 7654321;
    const FileTime access = 132000000000000000LL;
    // Each time is set by its own call; reading all three back shows that no call changed
    // another's value.
    ASSERT_TRUE(SetFileCreationTime(file, creation));
    ASSERT_TRUE(SetFileLastWriteTime(file, write));
    ASSERT_TRUE(SetFileLastAccessTime(file, access));
    const auto times = GetFileTimes(file);
    ASSERT_TRUE(times);
    EXPECT_EQ(times->creation, creation);
    EXPECT_EQ(times->lastWrite, write);
    EXPECT_EQ(times->lastAccess, access);

    // Creation time stays settable on a read-only file (the owner may change metadata).
    ASSERT_TRUE(SetFileAttributes(file, kAttrReadOnly));
    // Creation time still changes after the file became read-only.
    EXPECT_TRUE(SetFileCreationTime(file, creation + 10));
    EXPECT_EQ(GetFileTimes(file)->creation, creation + 10);
}

TEST(FileSystem, DeleteRefusesReadOnlyAndRenameRefusesExistingTarget)
{
    TempDir dir;
    const std::string a = dir.write("a", "1");
    const std::string b = dir.write("b", "2");
    EXPECT_FALSE(MoveFileNoReplace(a, b));
    // The refused rename leaves the existing target with its own content.
    EXPECT_EQ(TempDir::read(b), "2");
    // "A" differs from "a" only in case and is taken as a new name, so this rename succeeds.
    EXPECT_TRUE(MoveFileNoReplace(a, dir / "A"));
    EXPECT_FALSE(FileExists(a));

    ASSERT_TRUE(SetFileAttributes(b, kAttrReadOnly));
    EXPECT_FALSE(DeleteFilePlain(b));
    EXPECT_TRUE(FileExists(b));
    ASSERT_TRUE(SetFileAttributes(b, 0));
    EXPECT_TRUE(DeleteFilePlain(b));
    // The second delete fails because the file is already gone.
    EXPECT_FALSE(DeleteFilePlain(b));
}

TEST(FileSystem, FoldersAndPathHelpers)
{
    TempDir dir;
    EXPECT_TRUE(CreateFolderWithParents(dir / "x/y/z"));
    // A folder is found with a trailing '/', yet FileExists says no for a folder.
    EXPECT_TRUE(FolderExists(dir / "x/y/z/"));
    EXPECT_FALSE(FileExists(dir / "x"));
    EXPECT_EQ(ParentFolder("/a/b/c.txt"), "/a/b/");
    EXPECT_EQ(FileNameOf("/a/b/c.txt"), "c.txt");
    // The extension is taken from the last dot, keeps that dot and keeps its case.
    EXPECT_EQ(ExtensionOf("c.tar.GZ"), ".GZ");
    EXPECT_EQ(ExtensionOf("noext"), "");
    EXPECT_EQ(ExpandFileName("/a/./b/../c"), "/a/c");
    EXPECT_EQ(ExpandFileName("/a/b/"), "/a/b/");
    // ".." at the root stays at "/", and "." and ".." are resolved in the text alone.
    EXPECT_EQ(ExpandFileName("/.."), "/");
    EXPECT_EQ(WithTrailingSeparator("/a"), "/a/");
}
