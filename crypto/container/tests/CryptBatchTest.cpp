// A run of the encrypt tool over a list of files, on real files: repeated
// entries, colliding outputs, damaged containers, files that change or are
// replaced while they are read, permissions, and what may be deleted.

#include "crypto/container/CryptBatch.h"
#include "crypto/container/CompressionMethod.h"
#include "crypto/container/Containers.h"
#include "crypto/container/tests/TestData.h"
#include "platform/engine/FileSystem.h"
#include "platform/testing/TempDir.h"
#include "shredder/engine/FileShredder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane {
namespace {

using testing::AsString;
using testing::MixedBytes;
using testing::TempDir;

struct TRow {
    TCryptFileResult result;
    std::string reason;
};

// A run with its outcomes in list order (rows a cancel left undone are absent).
struct TRecordedRun {
    TCryptRunSummary summary;
    std::vector<std::size_t> started;
    std::map<std::size_t, TRow> rows;

    TCryptRunHooks Hooks()
    {
        TCryptRunHooks hooks;
        hooks.beforeRow = [this](std::size_t index) { started.push_back(index); };
        hooks.afterRow = [this](std::size_t index, const TCryptRowOutcome& outcome) {
            rows[index] = {outcome.result,
                           outcome.result == TCryptFileResult::Done ? outcome.report.warning : outcome.report.reason};
        };
        return hooks;
    }
    TCryptFileResult Result(std::size_t index) const { return rows.at(index).result; }
    const std::string& Reason(std::size_t index) const { return rows.at(index).reason; }
};

TCryptOptions Options(bool originals = true, const std::string& outputFolder = {})
{
    TCryptOptions options;
    SetTypedPassword(options, "Geheim");
    options.method = 1;
    options.deletionType = 0;
    options.originals = originals;
    options.outputFolder = outputFolder;
    return options;
}

TRecordedRun Encrypt(const std::vector<std::string>& files, const TCryptOptions& options, const RunControl& run = {})
{
    TRecordedRun recorded;
    TFileShredder shredder;
    recorded.summary = EncryptFiles(files, options, run, recorded.Hooks(), shredder);
    return recorded;
}

TRecordedRun Decrypt(const std::vector<std::string>& files, const TCryptOptions& options, const RunControl& run = {})
{
    TRecordedRun recorded;
    recorded.summary = DecryptFiles(files, options, run, recorded.Hooks());
    return recorded;
}

mode_t ModeOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

void AppendTo(const std::string& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary | std::ios::app) << data;
}

void WriteFile(const std::string& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary) << data;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Puts the file's times well into the past, so that any later write shows
// in its modification time whatever the clock's granularity.
void Backdate(const std::string& path)
{
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
}

TEST(CryptBatch, ProgressAndCancelGoThroughTheRunControl)
{
    TempDir dir;
    const std::size_t block = static_cast<std::size_t>(MethodBlockSize(0));
    const std::string a = dir.write("a.bin", AsString(MixedBytes(4 * block)));
    const std::string b = dir.write("b.bin", "zweite Datei");
    std::vector<std::int64_t> percents;
    RunControl run;
    run.progress = [&](std::int64_t done, std::int64_t total) {
        EXPECT_EQ(total, 100);
        percents.push_back(done);
    };
    // The user cancels once the first block of the first file is through.
    run.cancelled = [&] { return !percents.empty(); };
    TCryptOptions options = Options();
    options.method = 0; // stored: of the four blocks the first is 25 %
    const TRecordedRun recorded = Encrypt({a, b}, options, run);
    EXPECT_TRUE(recorded.summary.cancelled);
    EXPECT_EQ(recorded.summary.total, 2u);
    EXPECT_EQ(recorded.summary.successes, 0u);
    EXPECT_EQ(recorded.started, (std::vector<std::size_t>{0}));
    EXPECT_EQ(recorded.Result(0), TCryptFileResult::Cancelled);
    EXPECT_EQ(percents.front(), 25);
    EXPECT_TRUE(FileExists(a));
    EXPECT_FALSE(FileExists(a + ".dvc"));
    EXPECT_FALSE(FileExists(b + ".dvc"));
}

// A path listed twice (a file and then its folder, another spelling, a
// link to its folder) is done once; a hard link is a name of its own.
TEST(CryptBatch, RepeatedFilesAreDoneOnce)
{
    TempDir dir;
    const std::string a = dir.write("daten/a.txt", "Alpha");
    const std::string b = dir.write("daten/b.txt", "Beta");
    ASSERT_EQ(symlink((dir / "daten").c_str(), (dir / "verweis").c_str()), 0);
    ASSERT_EQ(link(b.c_str(), (dir / "daten/b-link.txt").c_str()), 0);
    const std::vector<std::string> files = {
        a, dir / "daten/./a.txt", b, dir / "verweis/a.txt", a, dir / "daten/b-link.txt", dir / "daten//b.txt"};
    TRecordedRun encrypted = Encrypt(files, Options());
    EXPECT_EQ(encrypted.summary.total, 3u);
    EXPECT_EQ(encrypted.summary.successes, 3u);
    EXPECT_EQ(encrypted.started, (std::vector<std::size_t>{0, 2, 5}));
    for (const std::size_t repeated : {1u, 3u, 4u, 6u}) {
        EXPECT_EQ(encrypted.Result(repeated), TCryptFileResult::Repeated) << repeated;
        EXPECT_EQ(encrypted.Reason(repeated), "the same file is listed earlier in this run");
    }
    EXPECT_TRUE(FileIsEncrypted(a + ".dvc"));
    EXPECT_TRUE(FileIsEncrypted(dir / "daten/b-link.txt.dvc"));

    // The same for decryption: the container is read once, its row is no failure.
    TRecordedRun decrypted = Decrypt({a + ".dvc", dir / "verweis/a.txt.dvc", a + ".dvc"}, Options());
    EXPECT_EQ(decrypted.summary.total, 1u);
    EXPECT_EQ(decrypted.summary.successes, 1u);
    EXPECT_EQ(TempDir::read(a), "Alpha");
    EXPECT_FALSE(FileExists(a + ".dvc"));
}

// Outputs that collide within one run: the later row fails with the reason,
// the first output stays as it was written.
TEST(CryptBatch, CollidingOutputsFailTheLaterRow)
{
    TempDir dir;
    const std::string first = dir.write("bank1/konto.txt", "erstes Konto");
    const std::string second = dir.write("bank2/konto.txt", "zweites Konto");
    const std::string out = dir.mkdir("aus");
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        TCryptOptions copies = Options(false, out);
        copies.overwriteExisting = overwrite; // allows an old container, never one of this run
        ASSERT_TRUE(!FileExists(out + "konto.txt.dvc") || std::remove((out + "konto.txt.dvc").c_str()) == 0);
        const TRecordedRun run = Encrypt({first, second}, copies);
        EXPECT_EQ(run.Result(0), TCryptFileResult::Done);
        EXPECT_EQ(run.Result(1), TCryptFileResult::Failed);
        EXPECT_EQ(run.Reason(1),
                  "refused: the output name \"" + out + "konto.txt.dvc\" is taken by another file of this run");
        EXPECT_EQ(run.summary.successes, 1u);
        EXPECT_TRUE(FileExists(second));
    }

    // Decrypting both containers as copies into one folder: the same.
    const std::string back = dir.mkdir("zurueck");
    ASSERT_TRUE(CompressAndEncryptFile(second, dir / "bank2/konto.txt.dvc", "Geheim", nullptr, 1));
    const TRecordedRun decrypted = Decrypt({out + "konto.txt.dvc", dir / "bank2/konto.txt.dvc"}, Options(false, back));
    EXPECT_EQ(decrypted.Result(0), TCryptFileResult::Done);
    EXPECT_EQ(decrypted.Result(1), TCryptFileResult::Failed);
    EXPECT_TRUE(Contains(decrypted.Reason(1), "is taken by another file of this run"));
    EXPECT_EQ(TempDir::read(back + "konto.txt"), "erstes Konto");

    // An output that would replace a listed container of the same run.
    const std::string inner = dir / "bank1/x.dvc";
    ASSERT_TRUE(CompressAndEncryptFile(first, inner, "Geheim", nullptr, 1));
    ASSERT_TRUE(CompressAndEncryptFile(inner, inner + ".dvc", "Geheim", nullptr, 1));
    const std::string innerBefore = TempDir::read(inner);
    const TRecordedRun nested = Decrypt({inner + ".dvc", inner}, Options());
    EXPECT_EQ(nested.Result(0), TCryptFileResult::Failed);
    EXPECT_EQ(nested.Result(1), TCryptFileResult::Done);
    EXPECT_TRUE(FileExists(inner + ".dvc"));
}

// An existing container of the output name is never replaced silently.
TEST(CryptBatch, ExistingContainerIsKeptUnlessOverwriteIsAsked)
{
    TempDir dir;
    const std::string source = dir.write("brief.txt", "neuer Inhalt");
    const std::string container = dir.write("brief.txt.dvc", "the only good container");
    const TRecordedRun refused = Encrypt({source}, Options());
    EXPECT_EQ(refused.Result(0), TCryptFileResult::Failed);
    EXPECT_EQ(refused.Reason(0), "Cannot create file \"" + container + "\": the output file exists already");
    EXPECT_EQ(TempDir::read(container), "the only good container");
    EXPECT_EQ(TempDir::read(source), "neuer Inhalt");

    TCryptOptions overwrite = Options();
    overwrite.overwriteExisting = true;
    EXPECT_EQ(Encrypt({source}, overwrite).Result(0), TCryptFileResult::Done);
    EXPECT_TRUE(FileIsEncrypted(container));
    EXPECT_FALSE(FileExists(source));
}

// A source that changes while it is read fails its row; the original stays
// with every byte written to it, and no container appears.
TEST(CryptBatch, SourceChangedDuringEncryptionKeepsTheOriginal)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> change;
    };
    const Case cases[] = {
        {"append", [](const std::string& path) { AppendTo(path, std::string(1 << 20, 'x')); }},
        {"edit in place",
         [](const std::string& path) {
             const int fd = open(path.c_str(), O_WRONLY);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(pwrite(fd, "EDIT", 4, 0), 4);
             close(fd);
         }},
        {"replaced by another file",
         [](const std::string& path) {
             WriteFile(path + ".neu", "ein anderer Inhalt");
             ASSERT_EQ(std::rename((path + ".neu").c_str(), path.c_str()), 0);
         }},
    };
    for (const Case& c : cases) {
        for (const int deletionType : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + " deletion " + std::to_string(deletionType));
            TempDir dir;
            const std::string source = dir.write("daten.bin", AsString(MixedBytes(3 * 262144)));
            Backdate(source);
            bool changed = false;
            RunControl run;
            run.progress = [&](std::int64_t, std::int64_t) {
                if (!changed)
                    c.change(source);
                changed = true;
            };
            TCryptOptions options = Options();
            options.deletionType = deletionType;
            const std::string before = TempDir::read(source);
            const TRecordedRun recorded = Encrypt({source}, options, run);
            ASSERT_TRUE(changed);
            EXPECT_EQ(recorded.Result(0), TCryptFileResult::Failed);
            EXPECT_EQ(recorded.Reason(0), "File \"" + source + "\" changed while it was being read.");
            EXPECT_TRUE(FileExists(source));
            EXPECT_NE(TempDir::read(source), before); // the change itself is kept
            EXPECT_FALSE(FileExists(source + ".dvc"));
            EXPECT_EQ(ListDirectory(dir.path(), "*", ListWhat::Everything).size(), 1u);
        }
    }
}

// A container replaced while it is decrypted is not deleted afterwards, and
// nothing half-read is left.
TEST(CryptBatch, ContainerChangedDuringDecryptionStays)
{
    TempDir dir;
    const std::string content = AsString(MixedBytes(3 * 262144));
    const std::string container = dir / "daten.bin.dvc";
    ASSERT_TRUE(CompressAndEncryptFile(dir.write("quelle", content), container, "Geheim", nullptr, 0));
    Backdate(container);
    bool changed = false;
    RunControl run;
    run.progress = [&](std::int64_t, std::int64_t) {
        if (!changed)
            AppendTo(container, "angehängt");
        changed = true;
    };
    const TRecordedRun recorded = Decrypt({container}, Options(), run);
    EXPECT_EQ(recorded.Result(0), TCryptFileResult::Failed);
    EXPECT_EQ(recorded.Reason(0), "File \"" + container + "\" changed while it was being read.");
    EXPECT_TRUE(FileExists(container));
    EXPECT_FALSE(FileExists(dir / "daten.bin"));
}

// Damaged and unusual containers in a decryption in originals mode: each
// either restores its content or fails, and a failure never deletes the
// container or leaves an output.
TEST(CryptBatch, HostileContainers)
{
    struct Case {
        const char* name;
        std::function<std::string(std::string)> damage; // from a good encrypted container
        bool done;
        std::string reasonPart;
    };
    const auto setExtra = [](std::string c, std::int64_t extra) {
        for (int i = 0; i < 4; ++i)
            c[14 + i] = static_cast<char>((extra >> (8 * i)) & 0xFF);
        return c;
    };
    const auto flip = [](std::string c, std::size_t at) {
        c.replace(at, 1, 1, static_cast<char>(c.at(at) ^ 0x55));
        return c;
    };
    const Case cases[] = {
        {"intact", [](std::string c) { return c; }, true, ""},
        {"extra bytes before the first record",
         [&](std::string c) { return setExtra(c.insert(128, std::string(16, '\0')), 16); }, true, ""},
        {"extra size past the end", [&](std::string c) { return setExtra(c, 0x7FFFFFF0); }, false,
         "is not an encrypted container file or has invalid header."},
        {"extra size at the end", [&](std::string c) { return setExtra(c, static_cast<std::int64_t>(c.size()) - 128); },
         false, "is not an encrypted container file or has invalid header."},
        {"extra size negative", [&](std::string c) { return setExtra(c, -4); }, false, "has invalid header."},
        {"extra size inside the records", [&](std::string c) { return setExtra(c, 7); }, false, ""},
        {"magic", [&](std::string c) { return flip(c, 0); }, false, "has invalid header."},
        {"header cut short", [](std::string c) { return c.substr(0, 100); }, false, "has invalid header."},
        {"last record cut short", [](std::string c) { return c.substr(0, c.size() - 3); }, false,
         "Cannot read buffer from file"},
        {"payload damaged", [&](std::string c) { return flip(c, c.size() - 10); }, false, "Decompression error."},
        {"check block damaged", [&](std::string c) { return flip(c, 40); }, false, "Invalid password."},
        {"empty", [](std::string) { return std::string(); }, false, "has invalid header."},
    };
    TempDir source;
    const std::string content = AsString(MixedBytes(300000));
    ASSERT_TRUE(CompressAndEncryptFile(source.write("q", content), source / "good.dvc", "Geheim", nullptr, 1));
    const std::string good = TempDir::read(source / "good.dvc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string container = dir.write("daten.txt.dvc", c.damage(good));
        const TRecordedRun recorded = Decrypt({container}, Options());
        EXPECT_EQ(recorded.Result(0), c.done ? TCryptFileResult::Done : TCryptFileResult::Failed);
        EXPECT_TRUE(Contains(recorded.Reason(0), c.reasonPart)) << recorded.Reason(0);
        if (c.done) {
            EXPECT_TRUE(TempDir::read(dir / "daten.txt") == content);
            EXPECT_FALSE(FileExists(container));
        } else {
            EXPECT_TRUE(FileExists(container));
            EXPECT_EQ(ListDirectory(dir.path(), "*", ListWhat::Everything).size(), 1u);
        }
    }
}

// A container written without a password (encryption flag 0) is read
// whatever password is typed.
TEST(CryptBatch, UnencryptedContainersAreDecrypted)
{
    TempDir dir;
    ASSERT_TRUE(CompressAndEncryptFile(dir.write("q", "offen"), dir / "offen.txt.dvc", "", nullptr, 1));
    ASSERT_FALSE(FileIsEncrypted(dir / "offen.txt.dvc"));
    ASSERT_TRUE(FileIsContainer(dir / "offen.txt.dvc"));
    const TRecordedRun recorded = Decrypt({dir / "offen.txt.dvc"}, Options());
    EXPECT_EQ(recorded.Result(0), TCryptFileResult::Done);
    EXPECT_EQ(TempDir::read(dir / "offen.txt"), "offen");
}

// Permission bits travel with the data, both ways, and never get wider.
TEST(CryptBatch, PermissionsTravelWithTheData)
{
    for (const mode_t mode : {0600, 0640, 0755, 0444}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        const std::string source = dir.write("geheim.txt", "nur für mich");
        ASSERT_EQ(chmod(source.c_str(), mode | S_ISUID), 0);
        const mode_t kept = mode; // set-id bits are never passed on
        TCryptOptions copies = Options(false, dir.mkdir("kopie"));
        ASSERT_EQ(Encrypt({source}, copies).Result(0), TCryptFileResult::Done);
        EXPECT_EQ(ModeOf(dir / "kopie/geheim.txt.dvc"), kept);
        copies.outputFolder = dir.mkdir("zurueck");
        ASSERT_EQ(Decrypt({dir / "kopie/geheim.txt.dvc"}, copies).Result(0), TCryptFileResult::Done);
        EXPECT_EQ(ModeOf(dir / "zurueck/geheim.txt"), kept);
    }
}

// An original goes only as long as it is what was read, and a file with
// further hard links is never overwritten.
TEST(CryptBatch, OriginalsGoOnlyWhenSafe)
{
    TempDir dir;
    const std::string linked = dir.write("verlinkt.txt", "zwei Namen");
    ASSERT_EQ(link(linked.c_str(), (dir / "zweiter-name.txt").c_str()), 0);
    TCryptOptions shred = Options();
    shred.deletionType = 1;
    const TRecordedRun refused = Encrypt({linked}, shred);
    EXPECT_EQ(refused.Result(0), TCryptFileResult::Failed);
    EXPECT_EQ(refused.Reason(0),
              "the container was written, but the original was kept: file has more than one hard link");
    EXPECT_EQ(TempDir::read(dir / "zweiter-name.txt"), "zwei Namen");
    EXPECT_EQ(TempDir::read(linked), "zwei Namen");
    EXPECT_TRUE(FileIsEncrypted(linked + ".dvc"));

    // A plain delete removes just the one name.
    ASSERT_EQ(std::remove((linked + ".dvc").c_str()), 0);
    EXPECT_EQ(Encrypt({linked}, Options()).Result(0), TCryptFileResult::Done);
    EXPECT_FALSE(FileExists(linked));
    EXPECT_EQ(TempDir::read(dir / "zweiter-name.txt"), "zwei Namen");
}

TEST(CryptBatch, PasswordsOutsideWindows1252AreRefusedForEncryption)
{
    struct Case {
        const char* password;
        bool fits;
    };
    const Case cases[] = {
        {"Grüße€", true},  {"a?b", true},   {"", true},          {"пароль", false},
        {"ЖЖЖЖЖЖ", false}, {"日本", false}, {"\xC2\x80", false}, // U+0080: a control character without a 1252 form
        {"\xFF", false},                                         // not UTF-8 at all
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasswordFitsCompatibleFormat(c.password), c.fits) << c.password;

    TempDir dir;
    const std::string source = dir.write("a.txt", "Alpha");
    TCryptOptions options = Options();
    SetTypedPassword(options, "пароль");
    EXPECT_EQ(options.password, "??????");
    const TRecordedRun refused = Encrypt({source}, options);
    EXPECT_EQ(refused.Result(0), TCryptFileResult::Failed);
    EXPECT_EQ(refused.Reason(0), kPasswordOutsideCp1252);
    EXPECT_FALSE(FileExists(source + ".dvc"));

    // Decryption keeps the conversion: a container made with "??????" (as
    // such a password always became) still opens with the typed password.
    ASSERT_TRUE(CompressAndEncryptFile(source, dir / "alt.txt.dvc", "??????", nullptr, 1));
    EXPECT_EQ(Decrypt({dir / "alt.txt.dvc"}, options).Result(0), TCryptFileResult::Done);
    EXPECT_EQ(TempDir::read(dir / "alt.txt"), "Alpha");
}

} // namespace
} // namespace dorvane
