// The duplicate finder's pages and result tree driven offscreen.

#include "duplicates/panel/DuplicatesPanel.h"

#include "app/testing/PanelTestMain.h"
#include "app/ui/Dialogs.h"
#include "app/ui/FolderTree.h"
#include "app/ui/Marks.h"
#include "app/ui/OpenPath.h"
#include "app/ui/Paths.h"
#include "crypto/digest/FileDigest.h"
#include "platform/engine/FileStamp.h"
#include "platform/engine/FileSystem.h"
#include "platform/testing/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <memory>
#include <sys/stat.h>

using dorvane::testing::TempDir;
using namespace dorvane::ui;

// Runs the duplicate panel against a fresh temporary folder for each test. init writes three
// identical 3-byte files, two identical 6-byte files and one file with its own content, so a
// search with no minimum size yields two groups and five duplicates. Message-box answers are
// queued in TestHooks before an action and used up in order. The messages shown and the paths
// handed to the shell are read back afterwards.
class DuplicatesPanelTest final : public QObject {
    Q_OBJECT

private:
    // Recreated in init and dropped in cleanup, so every test starts from the same six files.
    std::unique_ptr<TempDir> m_dir;
    // Handed to the panel by reference; the cancel tests read it back to see that pressing
    // Abbrechen set it.
    bool m_cancel = false;
    // The panel is built over this object. Tests change its fields between actions (empty files,
    // trash) and expect the panel's next action to follow the new value.
    dorvane::TSettings m_settings;
    std::unique_ptr<TDuplicatesPanel> m_panel;

    QTreeWidget* Tree() const { return m_panel->ElTreeDuplicatesExecuting; }
    // Absolute path of a file in the temporary folder, in the form the tree rows and the shell
    // hooks show it.
    QString Path(const char* relative) const { return QString::fromStdString(*m_dir / relative); }
    // Lists the file rows under one group with the temporary folder's path cut off the front, so
    // "…/two/b.dat" reads "two/b.dat". The expected lists carry no leading slash, which means the
    // folder path ends with a separator.
    QStringList Rows(int group) const
    {
        QStringList rows;
        const QTreeWidgetItem* item = Tree()->topLevelItem(group);
        for (int f = 0; f < item->childCount(); ++f)
            rows << item->child(f)->text(0).mid(static_cast<int>(m_dir->path().size()));
        return rows;
    }
    QTreeWidgetItem* FileRow(int group, int file) const { return Tree()->topLevelItem(group)->child(file); }
    // Ticking goes through setCheckState, as a click would, so the test sees how the panel reacts
    // to the item change (counts, header).
    void Tick(int group, int file, bool ticked = true)
    {
        FileRow(group, file)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    }
    // Page 1 to the end of a search over the temporary folder, no minimum size.
    void Search()
    {
        m_panel->JamShellTreeDuplicates->SetChecked(m_dir->path(), true);
        QTest::mouseClick(m_panel->NextButton(), Qt::LeftButton);
        QCOMPARE(m_panel->CurrentPage(), m_panel->TrsPanelDuplicates2);
        m_panel->FlatCheckBoxDuplicatesFilesize->setChecked(false);
        QTest::mouseClick(m_panel->NextButton(), Qt::LeftButton);
        QCOMPARE(m_panel->CurrentPage(), m_panel->TrsPanelDuplicates3);
    }
    // The trash folder under XDG_DATA_HOME, where the delete-to-trash test counts entries.
    std::string TrashFiles() const { return std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files/"; }
    // Digest of a file in the form the group rows show it in column 0. It is taken with MD5, the
    // method page 2 preselects.
    QString Md5(const char* relative) const
    {
        return QString::fromStdString(*dorvane::FileDigest(dorvane::kDigestMd5, *m_dir / relative));
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<TempDir>();
        m_dir->write("one/a.dat", "abc");
        m_dir->write("two/b.dat", "abc");
        m_dir->write("two/deeper/c.dat", "abc");
        m_dir->write("one/x.dat", "xyzxyz");
        m_dir->write("two/y.dat", "xyzxyz");
        m_dir->write("one/single.dat", "only");
        m_cancel = false;
        // Fresh defaults. With them, empty files are left out of the search, as
        // emptyFilesFollowTheSetting shows.
        m_settings = dorvane::TSettings{};
        m_panel = std::make_unique<TDuplicatesPanel>(m_cancel, m_settings);
        m_panel->resize(560, 520);
        m_panel->show();
        // The folder tree is rooted at the temporary folder so that Search can tick that folder
        // alone.
        m_panel->JamShellTreeDuplicates->SetRootFolder(QString::fromStdString(m_dir->path()));
        // The hooks outlive each test, so answers queued and messages recorded by an earlier test
        // are cleared here.
        TestHooks().answers.clear();
        TestHooks().shownMessages.clear();
        TestHooks().shellOpened.clear();
    }
    void cleanup()
    {
        // The panel is destroyed before the folder it searched.
        m_panel.reset();
        m_dir.reset();
    }

    // Walks from page 1 to page 2 and back, checking the button texts and that Back is off on page
    // 1. On page 2 it checks the defaults: only the size filter is on, set to 1 MB out of seven
    // sizes, and MD5 is the method.
    void optionsPageStartsWithTheDocumentedChoices()
    {
        QCOMPARE(m_panel->CurrentPage(), m_panel->TrsPanelDuplicates1);
        QTest::mouseClick(m_panel->NextButton(), Qt::LeftButton);
        QCOMPARE(m_panel->CurrentPage(), m_panel->TrsPanelDuplicates2);
        QCOMPARE(m_panel->NextButton()->text(), QStringLiteral("Suche starten"));
        QVERIFY(m_panel->BackButton()->isEnabled());

        QVERIFY(!m_panel->FlatCheckBoxDuplicatesFilename->isChecked());
        QVERIFY(!m_panel->FlatCheckBoxDuplicatesFiledate->isChecked());
        QVERIFY(!m_panel->FlatCheckBoxDuplicatesFileattributes->isChecked());
        QVERIFY(m_panel->FlatCheckBoxDuplicatesFilesize->isChecked());
        QCOMPARE(m_panel->FlatCheckBoxDuplicatesFilesize->text(), QStringLiteral("Min. Dateigröße:"));
        QCOMPARE(m_panel->FlatComboBoxDuplicatesFilesize->count(), 7);
        QCOMPARE(m_panel->FlatComboBoxDuplicatesFilesize->currentText(), QStringLiteral("1 MB"));
        QCOMPARE(m_panel->FlatComboBoxDuplicatesFilesize->itemText(6), QStringLiteral("100 MB"));
        QCOMPARE(m_panel->FlatComboBoxDuplicatesFiledate->currentText(), QStringLiteral("Änderungsdatum"));
        QCOMPARE(m_panel->FlatComboBoxDuplicatesFiledate->itemText(2), QStringLiteral("Zugriffsdatum"));
        QCOMPARE(m_panel->FlatComboBoxDuplicatesMethod->currentText(), QStringLiteral("MD5 (128 Bit)"));
        QCOMPARE(m_panel->FlatComboBoxDuplicatesMethod->itemText(3), QStringLiteral("SHA-256 (256 Bit)"));

        QTest::mouseClick(m_panel->BackButton(), Qt::LeftButton);
        QCOMPARE(m_panel->CurrentPage(), m_panel->TrsPanelDuplicates1);
        QCOMPARE(m_panel->NextButton()->text(), QStringLiteral("Weiter"));
        QVERIFY(!m_panel->BackButton()->isEnabled());
    }

    // Searches the six files and expects the 3-byte and 6-byte groups. Each group row shows the
    // digest and the size rounded up to whole KB, so 6 bytes gives "1 KB". Group rows are
    // expanded, coloured and not tickable. File rows are tickable, start unticked, and appear in
    // the order the expected lists give.
    void searchFillsTheTreeWithGroupsAndFiles()
    {
        Search();
        QCOMPARE(Tree()->topLevelItemCount(), 2);
        // The 3-byte group is made first, so the 6-byte group stands on top.
        QTreeWidgetItem* top = Tree()->topLevelItem(0);
        QCOMPARE(top->text(0), Md5("one/x.dat"));
        QCOMPARE(top->text(1), QStringLiteral("1 KB"));
        QCOMPARE(Rows(0), (QStringList{"two/y.dat", "one/x.dat"}));
        QCOMPARE(Tree()->topLevelItem(1)->text(0), Md5("one/a.dat"));
        QCOMPARE(Rows(1), (QStringList{"two/deeper/c.dat", "two/b.dat", "one/a.dat"}));

        QVERIFY(top->isExpanded());
        QVERIFY(!(top->flags() & Qt::ItemIsUserCheckable));
        QCOMPARE(top->data(0, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(top->foreground(0).color(), QColor(166, 13, 0));
        QTreeWidgetItem* file = FileRow(0, 0);
        QVERIFY(file->flags() & Qt::ItemIsUserCheckable);
        QCOMPARE(file->checkState(0), Qt::Unchecked);
        QCOMPARE(file->background(0).color(), QColor(255, 249, 244));
        QCOMPARE(file->text(1), QString());

        // After the run the labels count the five file rows with none ticked. Next offers a new
        // search, Back is off and the progress bar is hidden.
        QCOMPARE(m_panel->LabelDuplicatesExecution->text(), QStringLiteral("Suchvorgang beendet"));
        QCOMPARE(m_panel->LabelDuplicatesFound->text(), QStringLiteral("5 Duplikate gefunden"));
        QCOMPARE(m_panel->LabelDuplicatesCurrentInfo->text(), QStringLiteral("Ausgewählt:"));
        QCOMPARE(m_panel->LabelDuplicatesCurrent->text(), QStringLiteral("0 Dateien"));
        QCOMPARE(m_panel->GewhlteDateien1->text(), QStringLiteral("Ausgewählte Dateien (0):"));
        QVERIFY(!m_panel->GewhlteDateien1->isEnabled());
        QCOMPARE(m_panel->NextButton()->text(), QStringLiteral("Neue Suche"));
        QVERIFY(m_panel->NextButton()->isEnabled());
        QCOMPARE(m_panel->BackButton()->text(), QStringLiteral("Zurück"));
        QVERIFY(!m_panel->BackButton()->isEnabled());
        QVERIFY(m_panel->LMDProgressFillDuplicates->isHidden());
    }

    // Adds two empty files. With the default setting they form no group; with IgnoreZerofiles off,
    // the next search adds them as a third group of "0 KB".
    void emptyFilesFollowTheSetting()
    {
        m_dir->write("empty1");
        m_dir->write("one/empty2");
        Search();
        QCOMPARE(Tree()->topLevelItemCount(), 2);

        QTest::mouseClick(m_panel->NextButton(), Qt::LeftButton); // "Neue Suche"
        m_settings.IgnoreZerofiles = false;
        Search();
        QCOMPARE(Tree()->topLevelItemCount(), 3);
        QCOMPARE(Tree()->topLevelItem(2)->text(1), QStringLiteral("0 KB"));
        QCOMPARE(Tree()->topLevelItem(2)->text(0), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    }

    // Ticks one file in each group, then unticks one. The menu header and the "Dateien" label both
    // follow the count, from 2 to 1.
    void ticksKeepMenuHeaderAndLabelInStep()
    {
        Search();
        Tick(1, 0);
        Tick(0, 1);
        QCOMPARE(m_panel->GewhlteDateien1->text(), QStringLiteral("Ausgewählte Dateien (2):"));
        QCOMPARE(m_panel->LabelDuplicatesCurrent->text(), QStringLiteral("2 Dateien"));
        Tick(1, 0, false);
        QCOMPARE(m_panel->GewhlteDateien1->text(), QStringLiteral("Ausgewählte Dateien (1):"));
        QCOMPARE(m_panel->LabelDuplicatesCurrent->text(), QStringLiteral("1 Dateien"));
    }

    // With a queued No, both ticked files stay on disk, all three rows stay and both ticks stay.
    // The same ticks with Yes delete c.dat and b.dat. The group keeps its one remaining row, the
    // found count drops from 5 to 3 and the ticks are cleared.
    void deleteAsksFirstAndNoKeepsEverything()
    {
        Search();
        Tick(1, 0);
        Tick(1, 1);
        TestHooks().answers.push_back(QMessageBox::No);
        m_panel->MenuItem13->trigger();
        QCOMPARE(TestHooks().shownMessages.size(), 1);
        QVERIFY(TestHooks().shownMessages.front().contains(QStringLiteral("Dateien löschen möchten?")));
        QVERIFY(dorvane::FileExists(*m_dir / "two/deeper/c.dat"));
        QCOMPARE(Rows(1).size(), 3);
        QCOMPARE(m_panel->LabelDuplicatesCurrent->text(), QStringLiteral("2 Dateien"));

        TestHooks().answers.push_back(QMessageBox::Yes);
        m_panel->MenuItem13->trigger();
        QVERIFY(!dorvane::FileExists(*m_dir / "two/deeper/c.dat"));
        QVERIFY(!dorvane::FileExists(*m_dir / "two/b.dat"));
        QVERIFY(dorvane::FileExists(*m_dir / "one/a.dat"));
        QCOMPARE(Rows(1), (QStringList{"one/a.dat"}));
        QCOMPARE(m_panel->LabelDuplicatesFound->text(), QStringLiteral("3 Duplikate gefunden"));
        QCOMPARE(m_panel->LabelDuplicatesCurrent->text(), QStringLiteral("0 Dateien"));
        QCOMPARE(m_panel->GewhlteDateien1->text(), QStringLiteral("Ausgewählte Dateien (0):"));
    }

    // Ticks all five files, with one/x.dat made read-only. Ticking every file of a group brings a
    // second question. After two Yes answers, the abc group is deleted and removed from the tree
    // and y.dat goes. x.dat stays, still ticked, with the read-only reason on its row, so one
    // duplicate and one tick remain.
    void deleteRemovesEmptiedGroupsAndKeepsReadOnlyFiles()
    {
        Search();
        QVERIFY(dorvane::SetFileAttributes(*m_dir / "one/x.dat", dorvane::kAttrReadOnly));
        Tick(0, 0);
        Tick(0, 1); // one/x.dat, read-only
        for (int f = 0; f < 3; ++f)
            Tick(1, f);
        TestHooks().answers.push_back(QMessageBox::Yes);
        TestHooks().answers.push_back(QMessageBox::Yes); // every file of both groups: asked once more
        m_panel->MenuItem13->trigger();
        QCOMPARE(TestHooks().shownMessages.size(), 2);

        QCOMPARE(Tree()->topLevelItemCount(), 1); // the emptied abc group is gone
        QCOMPARE(Rows(0), (QStringList{"one/x.dat"}));
        QCOMPARE(FileRow(0, 0)->checkState(0), Qt::Checked);
        QCOMPARE(ReasonOf(FileRow(0, 0)), QStringLiteral("Die Datei ist schreibgeschützt."));
        QVERIFY(dorvane::FileExists(*m_dir / "one/x.dat"));
        QVERIFY(!dorvane::FileExists(*m_dir / "two/y.dat"));
        QCOMPARE(m_panel->LabelDuplicatesFound->text(), QStringLiteral("1 Duplikate gefunden"));
        QCOMPARE(m_panel->LabelDuplicatesCurrent->text(), QStringLiteral("1 Dateien"));
    }

    // The label is spoiled first. With nothing ticked no question comes, yet the labels are
    // recounted back to "5 Duplikate gefunden" and both groups stay.
    void deleteWithNothingTickedAsksNothing()
    {
        Search();
        m_panel->LabelDuplicatesFound->setText(QStringLiteral("stale"));
        m_panel->MenuItem13->trigger();
        QVERIFY(TestHooks().shownMessages.isEmpty());
        QCOMPARE(m_panel->LabelDuplicatesFound->text(), QStringLiteral("5 Duplikate gefunden"));
        QCOMPARE(Tree()->topLevelItemCount(), 2);
    }

    // The wording of the question follows DeleteToTrash. With it on, c.dat leaves the folder and
    // the trash holds at least one entry. With it off, b.dat is deleted and the trash count does
    // not change. Once c.dat's row is gone, b.dat is row 0 of group 1, which the second Tick
    // relies on.
    void deleteMovesToTheTrashOrDeletesForGoodAsTheSettingSays()
    {
        Search();
        Tick(1, 0); // two/deeper/c.dat
        TestHooks().answers.push_back(QMessageBox::Yes);
        m_panel->MenuItem13->trigger();
        QCOMPARE(TestHooks().shownMessages.size(), 1);
        QVERIFY(TestHooks().shownMessages[0].startsWith(
            QStringLiteral("Sind Sie sicher, dass Sie die gewählten\r\nDateien löschen möchten?")));
        QVERIFY(TestHooks().shownMessages[0].contains(QStringLiteral("in den Papierkorb verschoben")));
        QVERIFY(!dorvane::FileExists(*m_dir / "two/deeper/c.dat"));
        // The trash is the test program's own; earlier tests may have filled it.
        const auto inTrash = [this] { return std::distance(std::filesystem::directory_iterator(TrashFiles()), {}); };
        const auto trashed = inTrash();
        QVERIFY(trashed >= 1);

        // Changed on the live settings object without a new search; the next delete reads the new
        // value.
        m_settings.DeleteToTrash = false;
        TestHooks().shownMessages.clear();
        Tick(1, 0); // two/b.dat
        TestHooks().answers.push_back(QMessageBox::Yes);
        m_panel->MenuItem13->trigger();
        QVERIFY(TestHooks().shownMessages[0].contains(QStringLiteral("endgültig gelöscht")));
        QVERIFY(!dorvane::FileExists(*m_dir / "two/b.dat"));
        QCOMPARE(inTrash(), trashed);
        QCOMPARE(Rows(1), (QStringList{"one/a.dat"}));
    }

    // Group 1 is wholly ticked, group 0 only in part. The first Yes allows the delete. The second
    // question names only the wholly ticked group, by its digest and its files. No keeps that
    // group with all three ticks, while y.dat from the other group is still deleted.
    void deletingAWholeGroupAsksAgainNamingItAndNoKeepsIt()
    {
        Search();
        for (int f = 0; f < 3; ++f)
            Tick(1, f);
        Tick(0, 0); // two/y.dat; one/x.dat stays
        TestHooks().answers.push_back(QMessageBox::Yes);
        TestHooks().answers.push_back(QMessageBox::No);
        m_panel->MenuItem13->trigger();
        QCOMPARE(TestHooks().shownMessages.size(), 2);
        const QString second = TestHooks().shownMessages[1];
        QVERIFY(second.contains(Md5("one/a.dat")));
        QVERIFY(second.contains(Path("two/deeper/c.dat")));
        QVERIFY(!second.contains(Md5("one/x.dat")));
        // The whole group stays, ticked; the other group's ticked file went.
        QCOMPARE(Rows(1).size(), 3);
        QVERIFY(dorvane::FileExists(*m_dir / "one/a.dat"));
        QVERIFY(dorvane::FileExists(*m_dir / "two/deeper/c.dat"));
        QVERIFY(!dorvane::FileExists(*m_dir / "two/y.dat"));
        QCOMPARE(m_panel->LabelDuplicatesCurrent->text(), QStringLiteral("3 Dateien"));
    }

    // The delete works on the ticks as they stood when the question was answered. A tick added
    // once rows start to go is neither deleted nor cleared.
    void aTickAddedWhileFilesAreDeletedIsNotTakenAsAsked()
    {
        Search();
        Tick(1, 0);
        TestHooks().answers.push_back(QMessageBox::Yes);
        // Ticked before the files go, after the question was answered.
        connect(
            Tree()->model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { Tick(0, 0); },
            Qt::SingleShotConnection);
        m_panel->MenuItem13->trigger();
        QVERIFY(!dorvane::FileExists(*m_dir / "two/deeper/c.dat"));
        QVERIFY(dorvane::FileExists(*m_dir / "two/y.dat"));
        QCOMPARE(FileRow(0, 0)->checkState(0), Qt::Checked);
    }

    // Sets write times so that each group has a clear newest and oldest file: in group 0, y is at
    // base and x at base+5; in group 1, c is at base+10, b at base+20 and a at base. Keep newest
    // ticks y, c and a (3 files). Keep oldest then unticks y and a and ticks x, c and b, so each
    // menu item replaces the ticks instead of adding to them.
    void menuItemsTickAllButTheNewestOrTheOldestOfEachGroup()
    {
        // Only the offsets added below matter; they decide which file counts as newest.
        const dorvane::FileTime base = 133000000000000000LL;
        QVERIFY(dorvane::SetFileLastWriteTime(*m_dir / "one/a.dat", base));
        QVERIFY(dorvane::SetFileLastWriteTime(*m_dir / "two/b.dat", base + 20));
        QVERIFY(dorvane::SetFileLastWriteTime(*m_dir / "two/deeper/c.dat", base + 10));
        QVERIFY(dorvane::SetFileLastWriteTime(*m_dir / "one/x.dat", base + 5));
        QVERIFY(dorvane::SetFileLastWriteTime(*m_dir / "two/y.dat", base));
        Search();
        // Rows: group 0 y, x; group 1 c, b, a.
        m_panel->MenuItemKeepNewest->trigger();
        QCOMPARE(FileRow(0, 0)->checkState(0), Qt::Checked);
        QCOMPARE(FileRow(0, 1)->checkState(0), Qt::Unchecked);
        QCOMPARE(FileRow(1, 0)->checkState(0), Qt::Checked);
        QCOMPARE(FileRow(1, 1)->checkState(0), Qt::Unchecked);
        QCOMPARE(FileRow(1, 2)->checkState(0), Qt::Checked);
        QCOMPARE(m_panel->LabelDuplicatesCurrent->text(), QStringLiteral("3 Dateien"));

        m_panel->MenuItemKeepOldest->trigger();
        QCOMPARE(FileRow(0, 0)->checkState(0), Qt::Unchecked);
        QCOMPARE(FileRow(0, 1)->checkState(0), Qt::Checked);
        QCOMPARE(FileRow(1, 2)->checkState(0), Qt::Unchecked);
        QCOMPARE(FileRow(1, 0)->checkState(0), Qt::Checked);
        QCOMPARE(FileRow(1, 1)->checkState(0), Qt::Checked);
        QCOMPARE(m_panel->GewhlteDateien1->text(), QStringLiteral("Ausgewählte Dateien (3):"));
        QVERIFY(TestHooks().shownMessages.isEmpty()); // ticking deletes nothing
    }

    // c.dat and b.dat become hard links to the unticked a.dat; their rows get a success mark and
    // are unticked. In group 0 every file is ticked, so no file is left to keep. Its rows get a
    // failure mark with that reason, y.dat keeps its own inode, and both rows stay ticked, leaving
    // "2 Dateien".
    void hardLinkReplacesTickedFilesByTheUntickedOne()
    {
        Search();
        Tick(1, 0); // c.dat
        Tick(1, 1); // b.dat; a.dat is kept
        Tick(0, 0);
        Tick(0, 1); // the whole xyz group: refused, nothing kept
        TestHooks().answers.push_back(QMessageBox::Yes);
        m_panel->MenuItemHardLink->trigger();
        // StampOf gives the inode the name points to now; equal inodes mean the name has become a
        // hard link to the kept file.
        const auto inode = [this](const char* relative) { return dorvane::StampOf(*m_dir / relative)->inode; };
        QCOMPARE(inode("two/deeper/c.dat"), inode("one/a.dat"));
        QCOMPARE(inode("two/b.dat"), inode("one/a.dat"));
        QCOMPARE(MarkOf(FileRow(1, 0)), kMarkSuccess);
        QCOMPARE(FileRow(1, 0)->checkState(0), Qt::Unchecked);
        QVERIFY(inode("two/y.dat") != inode("one/x.dat"));
        QCOMPARE(MarkOf(FileRow(0, 0)), kMarkFailure);
        QVERIFY(ReasonOf(FileRow(0, 0)).contains(QStringLiteral("Alle Dateien der Gruppe sind markiert")));
        QCOMPARE(m_panel->LabelDuplicatesCurrent->text(), QStringLiteral("2 Dateien"));
    }

    // c.dat is rewritten after the search with bytes of the same length. The replace is refused,
    // the row gets a failure mark and the new bytes stay.
    void replacingAFileChangedSinceTheSearchIsRefused()
    {
        Search();
        Tick(1, 0);                              // c.dat
        m_dir->write("two/deeper/c.dat", "abd"); // same size, other bytes
        TestHooks().answers.push_back(QMessageBox::Yes);
        m_panel->MenuItemHardLink->trigger();
        QCOMPARE(MarkOf(FileRow(1, 0)), kMarkFailure);
        QCOMPARE(TempDir::read(*m_dir / "two/deeper/c.dat"), std::string("abd"));
    }

    // The size filter stays at 1 MB. Every file here is a few bytes, so no group forms, and the
    // label says that 6 of 6 files fell under the minimum.
    void nothingFoundSaysWhenTheMinimumSizeLeftFilesOut()
    {
        m_panel->JamShellTreeDuplicates->SetChecked(m_dir->path(), true);
        QTest::mouseClick(m_panel->NextButton(), Qt::LeftButton);
        QTest::mouseClick(m_panel->NextButton(), Qt::LeftButton); // "1 MB" stays chosen
        QCOMPARE(Tree()->topLevelItemCount(), 0);
        QCOMPARE(m_panel->LabelDuplicatesFound->text(),
                 QStringLiteral("0 Duplikate gefunden – 6 von 6 Dateien kleiner als 1 MB"));
    }

    // Writes a file whose name has bytes that are not valid UTF-8, plus a copy of its content. The
    // row is found by its raw path, since its group's place in the tree is not fixed. Opening it
    // from the menu and by double click both hand the shell a file URL with the folder and the
    // name percent-encoded byte by byte, slashes kept.
    void namesThatAreNotUtf8OpenThroughAUrlOfTheirBytes()
    {
        m_dir->write("odd/\xff\xfe.dat", "bytes!");
        m_dir->write("odd/copy.dat", "bytes!");
        Search();
        QTreeWidgetItem* row = nullptr;
        for (int g = 0; g < Tree()->topLevelItemCount(); ++g)
            for (int f = 0; f < Tree()->topLevelItem(g)->childCount(); ++f)
                if (ItemPath(Tree()->topLevelItem(g)->child(f)).ends_with("\xff\xfe.dat"))
                    row = Tree()->topLevelItem(g)->child(f);
        QVERIFY(row != nullptr);
        row->setCheckState(0, Qt::Checked);
        m_panel->MenuItem10->trigger();
        const QString url = QStringLiteral("file://") +
                            QString::fromLatin1(QByteArray::fromStdString(m_dir->path()).toPercentEncoding("/")) +
                            QStringLiteral("odd/%FF%FE.dat");
        QCOMPARE(TestHooks().shellOpened, (QStringList{url}));
        TestHooks().shellOpened.clear();
        emit Tree()->itemDoubleClicked(row, 0);
        QCOMPARE(TestHooks().shellOpened, (QStringList{url}));
    }

    // Writes 1500 pairs of files, each pair with its own size, which gives up to 1500 groups. The
    // handler presses Back whenever a row is inserted while Back reads Abbrechen, so the run is
    // cancelled once groups start to appear. The groups shown so far stay, each with at least two
    // files, and the found label counts exactly their rows.
    void cancelKeepsTheGroupsFoundSoFar()
    {
        // Many sizes, each a pair: Abbrechen as soon as the first groups show.
        for (int size = 1; size <= 1500; ++size) {
            // Sizes 1 to 1500 keep the pairs apart; the fill letter changes with the size modulo
            // 26.
            const std::string content(static_cast<std::size_t>(size), static_cast<char>('a' + size % 26));
            m_dir->write("many/p" + std::to_string(size), content);
            m_dir->write("many/q" + std::to_string(size), content);
        }
        connect(Tree()->model(), &QAbstractItemModel::rowsInserted, this, [this] {
            if (m_panel->BackButton()->text() == QStringLiteral("Abbrechen"))
                QTest::mouseClick(m_panel->BackButton(), Qt::LeftButton);
        });
        Search();
        QVERIFY(m_cancel);
        QVERIFY(Tree()->topLevelItemCount() >= 1);
        int rows = 0;
        for (int g = 0; g < Tree()->topLevelItemCount(); ++g) {
            QVERIFY(Tree()->topLevelItem(g)->childCount() >= 2);
            rows += Tree()->topLevelItem(g)->childCount();
        }
        QCOMPARE(m_panel->LabelDuplicatesFound->text(), QStringLiteral("%1 Duplikate gefunden").arg(rows));
        QCOMPARE(m_panel->LabelDuplicatesExecution->text(), QStringLiteral("Suchvorgang beendet"));
    }

    // With nothing ticked, copying leaves the clipboard as it was. With y.dat, c.dat and a.dat
    // ticked, it puts three file URLs on the clipboard in tree order, y.dat first and a.dat last.
    void copyPutsTheTickedFilesOnTheClipboard()
    {
        Search();
        QApplication::clipboard()->setText(QStringLiteral("before"));
        m_panel->MenuItem12->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));

        Tick(0, 0);
        Tick(1, 0);
        Tick(1, 2);
        m_panel->MenuItem12->trigger();
        const QList<QUrl> urls = QApplication::clipboard()->mimeData()->urls();
        QCOMPARE(urls.size(), 3);
        QCOMPARE(urls[0].toLocalFile(), Path("two/y.dat"));
        QCOMPARE(urls[2].toLocalFile(), Path("one/a.dat"));
    }

    // Open hands each ticked file to the shell in tree order, x.dat then b.dat. Open folder uses
    // the current row instead of the ticks: a group row opens nothing, and a file row opens its
    // folder with a trailing separator.
    void openRunsTickedFilesAndOpenFolderTheHighlightedRow()
    {
        Search();
        Tick(0, 1);
        Tick(1, 1);
        m_panel->MenuItem10->trigger();
        QCOMPARE(TestHooks().shellOpened, (QStringList{Path("one/x.dat"), Path("two/b.dat")}));

        TestHooks().shellOpened.clear();
        Tree()->setCurrentItem(Tree()->topLevelItem(1));
        m_panel->Ordnerffnen2->trigger();
        QVERIFY(TestHooks().shellOpened.isEmpty());
        Tree()->setCurrentItem(FileRow(1, 0));
        m_panel->Ordnerffnen2->trigger();
        QCOMPARE(TestHooks().shellOpened, (QStringList{Path("two/deeper/")}));
    }

    // The options are set by hand instead of through Search, since Search expects page 3 straight
    // away. A zero-delay timer fires only once the run processes events, so Back is pressed
    // mid-run. No group is shown yet, and the page still ends up as a finished search.
    void cancelStopsTheSearch()
    {
        m_panel->JamShellTreeDuplicates->SetChecked(m_dir->path(), true);
        QTest::mouseClick(m_panel->NextButton(), Qt::LeftButton);
        m_panel->FlatCheckBoxDuplicatesFilesize->setChecked(false);
        // Back ("Abbrechen") is pressed as soon as the run pumps messages.
        QTimer::singleShot(0, this, [this] {
            QCOMPARE(m_panel->BackButton()->text(), QStringLiteral("Abbrechen"));
            QTest::mouseClick(m_panel->BackButton(), Qt::LeftButton);
        });
        QTest::mouseClick(m_panel->NextButton(), Qt::LeftButton);
        QVERIFY(m_cancel);
        QCOMPARE(Tree()->topLevelItemCount(), 0);
        QCOMPARE(m_panel->LabelDuplicatesExecution->text(), QStringLiteral("Suchvorgang beendet"));
        QCOMPARE(m_panel->NextButton()->text(), QStringLiteral("Neue Suche"));
    }

    // Calling Activate during the run takes the panel back to page 1, and the Next click that
    // follows starts no second run. The run still finishes and fills the tree with both groups,
    // while the panel stays on page 1.
    void activatingTheToolDuringItsRunLeavesItOnPageOne()
    {
        m_panel->JamShellTreeDuplicates->SetChecked(m_dir->path(), true);
        QTest::mouseClick(m_panel->NextButton(), Qt::LeftButton);
        m_panel->FlatCheckBoxDuplicatesFilesize->setChecked(false);
        QTimer::singleShot(0, this, [this] {
            m_panel->Activate();
            QTest::mouseClick(m_panel->NextButton(), Qt::LeftButton); // no second run meanwhile
        });
        QTest::mouseClick(m_panel->NextButton(), Qt::LeftButton);
        QCOMPARE(m_panel->CurrentPage(), m_panel->TrsPanelDuplicates1);
        QCOMPARE(m_panel->NextButton()->text(), QStringLiteral("Weiter"));
        QVERIFY(!m_panel->BackButton()->isEnabled());
        QCOMPARE(Tree()->topLevelItemCount(), 2);
    }

    // New search clears the folder ticks and returns to page 1 but leaves the last results in the
    // tree. Page 2 still has the size filter off, as Search left it.
    void newSearchReturnsToTheFirstPageWithNothingTicked()
    {
        Search();
        QTest::mouseClick(m_panel->NextButton(), Qt::LeftButton);
        QCOMPARE(m_panel->CurrentPage(), m_panel->TrsPanelDuplicates1);
        QVERIFY(m_panel->JamShellTreeDuplicates->SelectionEntries().empty());
        QCOMPARE(m_panel->NextButton()->text(), QStringLiteral("Weiter"));
        QCOMPARE(Tree()->topLevelItemCount(), 2); // the results stay until the next search
        // Options keep their values between runs.
        QTest::mouseClick(m_panel->NextButton(), Qt::LeftButton);
        QVERIFY(!m_panel->FlatCheckBoxDuplicatesFilesize->isChecked());
    }
};

DORVANE_PANEL_TEST_MAIN(DuplicatesPanelTest)

#include "DuplicatesPanelTest.moc"
