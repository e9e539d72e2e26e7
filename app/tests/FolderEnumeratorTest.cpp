#include "app/engine/FolderEnumerator.h"
#include "platform/engine/FileSystem.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace dorvane;
using dorvane::testing::TempDir;

namespace {

// Gathers the callback's paths in the order they are delivered; a default RunControl never
// cancels.
std::vector<std::string> Collect(const std::string& folder, std::string_view mask, bool recursive,
                                 const RunControl& run = {})
{
    std::vector<std::string> found;
    CollectFolderFiles(folder, mask, recursive, run, [&](const std::string& path) { found.push_back(path); });
    return found;
}

} // namespace

TEST(CollectFolderFiles, OwnFilesFirstThenSubfoldersDepthFirstWithHiddenFiles)
{
    TempDir dir;
    dir.write("b.txt");
    dir.write(".hidden");
    dir.write("A/z.bin");
    dir.write("A/deep/x.bin");
    dir.write("c/y.bin");
    dir.write("a.txt");
    const std::string root = dir.path();
    // Own files come before any subfolder, and each subfolder is finished before the next one
    // starts: ".hidden", "a.txt" and "b.txt" come first, then A's own z.bin before A/deep, then c.
    // Hidden files count as ordinary files.
    EXPECT_EQ(Collect(root, "*.*", true),
              (std::vector<std::string>{root + ".hidden", root + "a.txt", root + "b.txt", root + "A/z.bin",
                                        root + "A/deep/x.bin", root + "c/y.bin"}));
    // Without recursion, only the three files directly in root are listed.
    EXPECT_EQ(Collect(root, "*.*", false),
              (std::vector<std::string>{root + ".hidden", root + "a.txt", root + "b.txt"}));
}

TEST(CollectFolderFiles, MaskIsNotCaseSensitiveAndFoldersAreNotListed)
{
    TempDir dir;
    dir.write("one.dvc");
    dir.write("TWO.DVC");
    dir.write("three.dvc.txt");
    dir.mkdir("folder.dvc");
    dir.write("sub/four.Dvc");
    const std::string root = dir.path();
    // "three.dvc.txt" is left out because the mask must match the whole name. "folder.dvc" is left
    // out because folders are never reported, even when their names match.
    EXPECT_EQ(Collect(root, "*.dvc", true),
              (std::vector<std::string>{root + "one.dvc", root + "TWO.DVC", root + "sub/four.Dvc"}));
}

TEST(CollectFolderFiles, StopsAtOnceWhenCancelled)
{
    TempDir dir;
    for (const char* name : {"1", "2", "3", "sub/4"})
        dir.write(name);
    int pumps = 0;
    std::vector<std::string> found;
    RunControl run;
    run.pump = [&] { ++pumps; };
    // Cancellation turns true once two paths have been found, so the third file is never
    // delivered. The check therefore runs before each delivery.
    run.cancelled = [&] { return found.size() >= 2; };
    const bool complete =
        CollectFolderFiles(dir.path(), "*", true, run, [&](const std::string& p) { found.push_back(p); });
    // A cancelled walk reports itself as incomplete.
    EXPECT_FALSE(complete);
    EXPECT_EQ(found.size(), 2u);
    EXPECT_GE(pumps, 2);
}

TEST(CollectFolderFiles, UnreadableOrMissingFolderContributesNothing)
{
    TempDir dir;
    // A folder that cannot be read yields an empty result rather than an error.
    EXPECT_TRUE(Collect(dir / "missing/", "*", true).empty());
}

TEST(ExpandTreeSelection, FileEntriesFolderEntriesAndVanishedFiles)
{
    TempDir dir;
    const std::string file = dir.write("top/file.txt");
    dir.write("top/other.txt");
    dir.write("tree/a.bin");
    dir.write("tree/sub/b.bin");
    dir.write("gone/kept.txt");
    // The entries are one plain file, one folder entry, a file that no longer exists and a folder
    // that does not exist. Only the plain file and the folder's recursive contents come back;
    // other.txt, beside the ticked file, is never added.
    const std::vector<std::string> entries = {file, dir / "tree/*", dir / "gone/vanished.txt", dir / "missing/*"};
    std::vector<std::string> found;
    ExpandTreeSelection(entries, "*.*", true, {}, [&](const std::string& p) { found.push_back(p); });
    // A vanished file adds nothing: never the other files of its folder.
    EXPECT_EQ(found, (std::vector<std::string>{file, dir / "tree/a.bin", dir / "tree/sub/b.bin"}));

    found.clear();
    // With recursion off, a folder entry gives only the files directly in it, so tree/sub/b.bin is
    // dropped.
    ExpandTreeSelection({dir / "tree/*"}, "*.*", false, {}, [&](const std::string& p) { found.push_back(p); });
    EXPECT_EQ(found, (std::vector<std::string>{dir / "tree/a.bin"}));
}

TEST(ExpandTreeSelection, CancelStopsBeforeTheNextEntry)
{
    TempDir dir;
    const std::string a = dir.write("a");
    const std::string b = dir.write("b");
    bool cancel = false;
    RunControl run;
    run.cancelled = [&] { return cancel; };
    std::vector<std::string> found;
    // The callback requests cancellation after the first item, so entry b is never expanded.
    ExpandTreeSelection({a, b}, "*", true, run, [&](const std::string& p) {
        found.push_back(p);
        cancel = true;
    });
    EXPECT_EQ(found, (std::vector<std::string>{a}));
}

// Trees a user can make that must not widen a selection: each case lists the
// entries the tree gives and the items the expansion may produce, nothing else.
TEST(ExpandTreeSelection, HostileTreesGiveExactlyWhatWasTicked)
{
    TempDir dir;
    dir.write("A/f.txt");
    dir.write("A/sub/unticked.txt");
    dir.write("outside/secret.txt");
    // A/link points at a folder outside A. A/dangling points at a path that was never created.
    symlink((dir / "outside").c_str(), (dir / "A/link").c_str());
    symlink((dir / "nowhere").c_str(), (dir / "A/dangling").c_str());
    dir.write("S/*");
    dir.write("S/plain.txt");
    dir.write("S/deep/d.txt");
    dir.write("x*y/in.txt");
    dir.write("n\xff/f\xfe.bin");
    // The dotfile's path is kept because the duplicate case names it twice.
    const std::string dot = dir.write("D/.hidden");

    const struct {
        const char* name;
        std::vector<std::string> entries;
        std::vector<std::string> items;
    } cases[] = {
        {"vanished file", {dir / "A/gone.txt"}, {}},
        {"vanished folder", {dir / "Gone/*"}, {}},
        {"link to a folder beside an unticked subfolder",
         {dir / "A/f.txt", dir / "A/link"},
         {dir / "A/f.txt", dir / "A/link"}},
        {"a link named explicitly as a folder", {dir / "A/link/*"}, {dir / "A/link/secret.txt"}},
        {"dangling link", {dir / "A/dangling"}, {dir / "A/dangling"}},
        {"folder holding a file named *", {dir / "S/*"}, {dir / "S/*", dir / "S/plain.txt", dir / "S/deep/d.txt"}},
        {"the file named * on its own", {dir / "S//*", dir / "S/plain.txt"}, {dir / "S/*", dir / "S/plain.txt"}},
        {"folder with * in its name", {dir / "x*y/*"}, {dir / "x*y/in.txt"}},
        {"names that are not UTF-8", {dir / "n\xff/*", dir / "n\xff/f\xfe.bin"}, {dir / "n\xff/f\xfe.bin"}},
        {"a file named twice is one item", {dot, dir / "D/*", dot}, {dot}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> found;
        ExpandTreeSelection(c.entries, "*.*", true, {}, [&](const std::string& p) { found.push_back(p); });
        EXPECT_EQ(found, c.items) << c.name;
    }
}

TEST(ClassifyTreeEntry, TheFileNamedStarRoundTripsThroughItsEntry)
{
    EXPECT_EQ(TreeEntryOfFile("/d/*"), "/d//*");
    EXPECT_EQ(TreeEntryOfFile("/d/a*"), "/d/a*");
    EXPECT_EQ(TreeEntryOfFolder("/d/x*y/"), "/d/x*y/*");
    EXPECT_EQ(TreeEntryOfFolder("/"), "/*");
}
