/*
 * Tests moving files into the home trash. SetUp points XDG_DATA_HOME into a temporary folder, so
 * the trash lies at data/Trash/ there: files/ holds the moved entries and info/ one .trashinfo
 * record each. The tests check the record's escaped path and date, numbering when names clash,
 * links, long names, folders, and the removal entry point that can also delete for good.
 */
#include "platform/engine/Trash.h"
#include "platform/testing/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

using namespace dorvane;
using dorvane::testing::TempDir;

namespace {

// Points the home trash into a temporary folder for one test.
class TrashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The previous value is saved so that TearDown can restore it, or unset the variable when
        // there was none.
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            m_oldDataHome = old;
        // m_home is built in the fixture's constructor, before SetUp runs, so its path is ready
        // here. The final 1 overwrites any existing value.
        setenv("XDG_DATA_HOME", (m_home / "data").c_str(), 1);
    }
    void TearDown() override
    {
        if (m_oldDataHome)
            setenv("XDG_DATA_HOME", m_oldDataHome->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    std::string Trash() const { return m_home / "data/Trash/"; }
    // Reads the record of a trashed entry, found by its name in files/ with .trashinfo appended.
    std::string Record(const std::string& name) const { return TempDir::read(Trash() + "info/" + name + ".trashinfo"); }

    TempDir m_home;
    TempDir m_files;
    std::optional<std::string> m_oldDataHome;
};

bool Exists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Resolves links and relative parts and adds a trailing slash, to match the absolute folder that
// the record holds.
std::string Canonical(const std::string& folder)
{
    return std::filesystem::canonical(folder).string() + "/";
}

TEST(TrashPathEscape, KeepsUnreservedBytesAndEscapesEveryOtherByte)
{
    // Letters, digits, '/' and -_.!~*'() stay as they are. Every other byte, including '%' itself
    // and the high bytes, becomes '%' and two upper-case hex digits.
    const std::pair<std::string, std::string> cases[] = {
        {"/home/a/b.txt", "/home/a/b.txt"},
        {"/a b", "/a%20b"},
        {"/100%", "/100%25"},
        {"/\xff\xfe.bin", "/%FF%FE.bin"},
        {"/Fotos/Gr\xc3\xbc\xc3\x9f"
         "e",
         "/Fotos/Gr%C3%BC%C3%9Fe"},
        {"/-_.!~*'()", "/-_.!~*'()"},
        {"/#?&=+;:@,$\n", "/%23%3F%26%3D%2B%3B%3A%40%2C%24%0A"},
    };
    for (const auto& [path, escaped] : cases)
        EXPECT_EQ(TrashPathEscape(path), escaped) << path;
}

TEST_F(TrashTest, MovesTheFileIntoFilesAndWritesItsRecord)
{
    // The name holds a blank, a percent sign and a raw high byte, so all three must come out
    // escaped in the record.
    const std::string path = m_files.write("Urlaub Bilder/100% \xff.jpg", "picture");
    const TRemoveResult result = MoveToTrash(path);
    ASSERT_TRUE(result.Ok) << result.Reason;
    EXPECT_EQ(result.TrashFolder, Trash());
    EXPECT_EQ(result.TrashedName, "100% \xff.jpg");
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(TempDir::read(Trash() + "files/100% \xff.jpg"), "picture");

    const std::string record = Record("100% \xff.jpg");
    // The expected Path is the canonical folder plus the file name, escaped byte by byte. The find
    // confirms that the blank, the '%' and the high byte were each escaped.
    const std::string expectedPath = TrashPathEscape(Canonical(m_files.path() + "Urlaub Bilder") + "100% \xff.jpg");
    EXPECT_NE(expectedPath.find("Urlaub%20Bilder/100%25%20%FF.jpg"), std::string::npos);
    // The record must be exactly the header line, the Path line and a DeletionDate in the form
    // YYYY-MM-DDThh:mm:ss, with nothing more.
    const std::regex shape(
        "\\[Trash Info\\]\nPath=([^\n]*)\nDeletionDate=(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(record, match, shape)) << record;
    EXPECT_EQ(match[1].str(), expectedPath);

    struct stat st {};
    ASSERT_EQ(stat(Trash().c_str(), &st), 0);
    // The trash folder created by the move is open to its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(TrashTest, EqualNamesGetNumberedAndNeverReplaceAnEntryInTheTrash)
{
    const std::string first = m_files.write("a/bericht.pdf", "1");
    const std::string second = m_files.write("b/bericht.pdf", "2");
    const std::string third = m_files.write("c/bericht.pdf", "3");
    const std::string fourth = m_files.write("d/README", "4");
    const std::string fifth = m_files.write("e/README", "5");
    ASSERT_TRUE(MoveToTrash(first).Ok);
    ASSERT_TRUE(MoveToTrash(second).Ok);
    // A stray entry without a record keeps its name too.
    m_home.write("data/Trash/files/bericht.3.pdf", "stray");
    // The third bericht.pdf skips 3 because files/ already holds that name, so it lands at
    // bericht.4.pdf. The number goes before the extension.
    const TRemoveResult thirdResult = MoveToTrash(third);
    ASSERT_TRUE(thirdResult.Ok);
    ASSERT_TRUE(MoveToTrash(fourth).Ok);
    const TRemoveResult fifthResult = MoveToTrash(fifth);

    EXPECT_EQ(thirdResult.TrashedName, "bericht.4.pdf");
    // A name without an extension gets the number at its end.
    EXPECT_EQ(fifthResult.TrashedName, "README.2");
    EXPECT_EQ(TempDir::read(Trash() + "files/bericht.pdf"), "1");
    EXPECT_EQ(TempDir::read(Trash() + "files/bericht.2.pdf"), "2");
    EXPECT_EQ(TempDir::read(Trash() + "files/bericht.3.pdf"), "stray");
    EXPECT_EQ(TempDir::read(Trash() + "files/bericht.4.pdf"), "3");
    // No record is made for the stray entry.
    EXPECT_FALSE(Exists(Trash() + "info/bericht.3.pdf.trashinfo"));
    // The record of bericht.2.pdf holds the original name in folder b, not the numbered name.
    EXPECT_NE(Record("bericht.2.pdf").find(TrashPathEscape(Canonical(m_files / "b")) + "bericht.pdf\n"),
              std::string::npos);
}

TEST_F(TrashTest, ALinkIsTrashedAsTheLinkAndItsTargetStays)
{
    const std::string target = m_files.write("target.txt", "keep me");
    const std::string link = m_files / "link.txt";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    // The link itself is moved. The lstat below shows it is still a link inside files/.
    ASSERT_TRUE(MoveToTrash(link).Ok);
    EXPECT_FALSE(Exists(link));
    EXPECT_EQ(TempDir::read(target), "keep me");
    struct stat st {};
    ASSERT_EQ(lstat((Trash() + "files/link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(TrashTest, LongNamesAreShortenedInTheTrashButRecordedInFull)
{
    // The name is 244 bytes long. The trashed name must come out shorter, while the record still
    // holds the full name.
    const std::string name = std::string(240, 'n') + ".txt";
    const std::string path = m_files.write(name, "x");
    const TRemoveResult result = MoveToTrash(path);
    ASSERT_TRUE(result.Ok) << result.Reason;
    EXPECT_LT(result.TrashedName.size(), name.size());
    EXPECT_NE(Record(result.TrashedName).find(name), std::string::npos);
}

TEST_F(TrashTest, RemoveChosenFileRefusesReadOnlyAndMissingFilesAndDeletesForGoodOnRequest)
{
    const std::string readOnly = m_files.write("ro.txt", "r");
    chmod(readOnly.c_str(), 0444);
    const std::string plain = m_files.write("plain.txt", "p");

    // With true the file is meant for the trash. With false, below, the file is gone and nothing
    // appears in files/.
    const TRemoveResult refused = RemoveChosenFile(readOnly, true);
    EXPECT_FALSE(refused.Ok);
    EXPECT_EQ(refused.Failure, TRemoveFailure::ReadOnly);
    EXPECT_TRUE(Exists(readOnly));
    // A missing path is reported as Missing rather than as a general failure.
    EXPECT_EQ(RemoveChosenFile(m_files / "missing", true).Failure, TRemoveFailure::Missing);

    ASSERT_TRUE(RemoveChosenFile(plain, false).Ok);
    EXPECT_FALSE(Exists(plain));
    EXPECT_FALSE(Exists(Trash() + "files/plain.txt"));
}

TEST_F(TrashTest, AFolderIsNotTrashed)
{
    const std::string folder = m_files.mkdir("folder");
    // mkdir returns the path with a trailing slash, which is cut off so the path names the folder
    // itself. The move is refused and the folder stays.
    const TRemoveResult result = MoveToTrash(folder.substr(0, folder.size() - 1));
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(Exists(folder));
}

} // namespace
