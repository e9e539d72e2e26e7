/*
 * Tests ProcessCommandLine and ExpandLongPath against real files in a temporary folder. Recorder
 * changes into a folder, runs the command line with three callbacks that log each container or
 * part path and count pumps, then returns to the previous folder. The cases show that arguments
 * split at blanks are joined again until they name an existing file, that relative arguments
 * resolve against the current folder, and that ExpandLongPath adopts each stored name's letter
 * case while keeping an unmatched tail exactly as given.
 */
#include "app/shell/CommandLine.h"

#include "platform/engine/FileSystem.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace dorvane {
namespace {

using testing::TempDir;

// Runs the command line inside folder (the current folder for relative
// arguments) and records what would be opened.
struct Recorder {
    // Each entry is prefixed with the callback that received it, so one vector checks both the
    // order of opening and which of the two handlers ran.
    std::vector<std::string> opened; // "dvc:<path>" or "dvp:<path>"
    // Counts calls of the third callback; every case expects one per argument, including arguments
    // that are dropped or still being joined.
    int pumps = 0;

    // Changing the process's current folder is what makes relative arguments such as "Brief.dvc"
    // resolve against folder; the previous folder is restored so later cases start from the same
    // place.
    void Run(const std::string& folder, const std::vector<std::string>& arguments)
    {
        // getcwd returns null when the path does not fit in these 4096 bytes, which fails the
        // assertion before the folder is changed.
        char previous[4096];
        ASSERT_NE(::getcwd(previous, sizeof(previous)), nullptr);
        ASSERT_EQ(::chdir(folder.c_str()), 0);
        // The braces build the callback set in order: container opener, part opener, then the pump
        // called once per argument.
        ProcessCommandLine(arguments,
                           {[this](const std::string& p) { opened.push_back("dvc:" + p); },
                            [this](const std::string& p) { opened.push_back("dvp:" + p); }, [this] { ++pumps; }});
        ASSERT_EQ(::chdir(previous), 0);
    }
};

TEST(ProcessCommandLine, OpensFilesByExtension)
{
    TempDir dir;
    const std::string d = dir.path();
    dir.write("Brief.dvc", "EHFS");
    dir.write("Zweiter.dvc", "EHFS");
    dir.write("My Files/Brief.dvc", "EHFS");
    // The part sits in a nested folder with an upper-case extension, so the extension check must
    // ignore letter case to route it to the part handler.
    dir.write("Parts/Film.avi.1.DVP", "x");
    dir.write("notes.txt", "x");
    // sub exists so that "sub/../" has a real folder to resolve through and so that a folder can
    // be passed as an argument.
    dir.mkdir("sub");

    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::vector<std::string> opened;
    };
    // "My" alone is no file, so an absolute start is kept and joined to the next argument with a
    // blank, giving the existing "My Files/Brief.dvc"; a relative start that does not exist is
    // dropped at once, so "My" then "Files/Brief.dvc" opens nothing.
    const std::vector<Case> cases = {
        {"one quoted path", {d + "Brief.dvc"}, {"dvc:" + d + "Brief.dvc"}},
        {"a path with a blank split in two", {d + "My", "Files/Brief.dvc"}, {"dvc:" + d + "My Files/Brief.dvc"}},
        {"upper-case part extension", {d + "Parts/Film.avi.1.DVP"}, {"dvp:" + d + "Parts/Film.avi.1.DVP"}},
        {"two containers, each opened in turn",
         {d + "Brief.dvc", d + "Zweiter.dvc"},
         {"dvc:" + d + "Brief.dvc", "dvc:" + d + "Zweiter.dvc"}},
        {"relative path in the current folder", {"Brief.dvc"}, {"dvc:" + d + "Brief.dvc"}},
        {"relative path that does not exist is dropped", {"nothing", "Brief.dvc"}, {"dvc:" + d + "Brief.dvc"}},
        {"relative start of a split path is dropped", {"My", "Files/Brief.dvc"}, {}},
        {"dots resolved to the long form",
         {d + "sub/../Parts/./Film.avi.1.DVP"},
         {"dvp:" + d + "Parts/Film.avi.1.DVP"}},
        {"other extensions are ignored", {d + "notes.txt", d + "Brief.dvc"}, {"dvc:" + d + "Brief.dvc"}},
        {"an absolute prefix that never completes", {d + "missing", "part"}, {}},
        // A folder is no file, so like any absolute prefix it waits for more.
        {"a folder keeps accumulating", {d + "sub", d + "Brief.dvc"}, {}},
        {"nothing given", {}, {}},
    };
    // Each case gets a fresh Recorder, so opened paths and pump counts never carry over from the
    // previous case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder recorder;
        recorder.Run(d, c.arguments);
        EXPECT_EQ(recorder.opened, c.opened);
        EXPECT_EQ(recorder.pumps, static_cast<int>(c.arguments.size()));
    }
}

// Each existing component is replaced by the name stored on disk; from the first component without
// a match on, the rest stays as given, so "parts/Missing/FILM.DVP" becomes
// "Parts/Missing/FILM.DVP".
TEST(ExpandLongPath, FollowsTheStoredLetterCaseAndKeepsTheUnknownRest)
{
    TempDir dir;
    const std::string d = dir.path();
    dir.write("Parts/Film.DVP", "x");
    EXPECT_EQ(ExpandLongPath(d + "Parts/Film.DVP"), d + "Parts/Film.DVP");
    EXPECT_EQ(ExpandLongPath(d + "parts/film.dvp"), d + "Parts/Film.DVP");
    EXPECT_EQ(ExpandLongPath(d + "PARTS/"), d + "Parts/");
    EXPECT_EQ(ExpandLongPath(d + "parts/Missing/FILM.DVP"), d + "Parts/Missing/FILM.DVP");
    // ".." of a folder that does not exist is not resolved as text.
    EXPECT_EQ(ExpandLongPath(d + "parts/x/../film.dvp"), d + "Parts/x/../film.dvp");
    EXPECT_EQ(ExpandLongPath(d + "parts/f?lm.dvp"), d + "Parts/f?lm.dvp"); // no wildcard lookup
    // The root has no component to look up and comes back unchanged.
    EXPECT_EQ(ExpandLongPath("/"), "/");

    // Where the exact name exists beside a case variant, the exact one wins.
    dir.write("Parts/film.dvp", "y");
    // With both Film.DVP and film.dvp present, "film.dvp" matches one name exactly, so that name
    // is taken instead of a case-insensitive match.
    EXPECT_EQ(ExpandLongPath(d + "parts/film.dvp"), d + "Parts/film.dvp");
}

// Shows that ".." is resolved after links are followed, that "." is dropped, and that a name with
// several case-insensitive matches and no exact one is left as given.
TEST(ExpandLongPath, ResolvesLikeTheFileSystem)
{
    TempDir dir;
    const std::string d = dir.path();
    dir.write("real/Brief.dvc");
    dir.mkdir("real/sub");
    dir.write("Brief.dvc", "a decoy beside the link");
    dir.write("twins/A.dvc");
    dir.write("twins/a.DVC");
    dir.write("one/Only.dvc");
    // link points at real/sub, so "link/.." is real, not the temporary folder; the decoy Brief.dvc
    // there would be returned if ".." were removed as text.
    ASSERT_EQ(symlink((d + "real/sub").c_str(), (d + "link").c_str()), 0);
    const struct {
        std::string given;
        std::string expanded;
    } cases[] = {
        {d + "link/../Brief.dvc", d + "real/Brief.dvc"}, // the parent of the link's target
        {d + "real/sub/../brief.DVC", d + "real/Brief.dvc"},
        {d + "./real/./Brief.dvc", d + "real/Brief.dvc"},
        {d + "twins/a.dvc", d + "twins/a.dvc"}, // two names fit: none is chosen
        {d + "ONE/only.DVC", d + "one/Only.dvc"},
        {d + "twins/A.dvc", d + "twins/A.dvc"},
    };
    // For "twins/a.dvc" both A.dvc and a.DVC fit without letter case and neither fits exactly, so
    // the given spelling is kept; "twins/A.dvc" fits one exactly.
    for (const auto& c : cases)
        EXPECT_EQ(ExpandLongPath(c.given), c.expanded) << c.given;
}

} // namespace
} // namespace dorvane
