// The erase tool offscreen: navigation and captions, a run with marks over
// plain, read-only, missing and linked files, cancel between files, the
// progress bar, "Neuer Vorgang" and the storage notice.

#include "shredder/panel/ErasePanel.h"
#include "app/testing/PanelTestMain.h"
#include "app/ui/Marks.h"
#include "platform/engine/FileSystem.h"
#include "shredder/engine/FileShredder.h"
#include "shredder/engine/StorageKind.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace dorvane;
using namespace dorvane::ui;
using dorvane::testing::TempDir;

// Each private slot is one test case, and each builds its own Fixture, so panel state never
// carries from one test to the next. The TestHooks queues for file and folder dialogs are the only
// state the slots share.
class ErasePanelTest : public QObject {
    Q_OBJECT

private:
    // Members are constructed in declaration order, so cancel and shredder exist before panel
    // takes references to them and are destroyed after it. Moving panel above them would hand it
    // dangling references.
    struct Fixture {
        // This is the cancel flag the panel reads by reference. Tests write it directly, as the
        // window does when it opens or leaves a tool.
        bool cancel = false;
        TFileShredder shredder;
        TErasePanel panel{cancel, shredder, nullptr};

        // Looks up a child control by its objectName. qFatal ends the run at once, so a renamed
        // control fails loudly instead of crashing later on a null dereference.
        template <typename T>
        T* Find(const char* name)
        {
            T* widget = panel.findChild<T*>(QString::fromLatin1(name));
            if (widget == nullptr)
                qFatal("missing control %s", name);
            return widget;
        }
        QPushButton* Back() { return Find<QPushButton>("LMDMMButtonEraseBack"); }
        QPushButton* Next() { return Find<QPushButton>("LMDMMButtonEraseNext"); }
        QTreeWidget* RunList() { return Find<QTreeWidget>("ListViewEraseExecuting"); }
        QString Text(const char* label) { return Find<QLabel>(label)->text(); }
        // Returns the objectName of the wizard page on show, which is one of TrsPanelErase1,
        // TrsPanelErase2 or TrsPanelErase3.
        QString Page() { return panel.CurrentPage()->objectName(); }
        // Puts a path straight into page 1's list without any dialog, and refreshes the count
        // label after each path.
        void Add(const std::string& path)
        {
            panel.EraseSelection()->AddPath(path);
            panel.EraseSelection()->UpdateSelectionCount();
        }
        // Reads the mark on a run-list row through MarkOf. Tests compare it with kMarkNone,
        // kMarkSuccess and kMarkFailure.
        int Mark(int row) { return MarkOf(RunList()->topLevelItem(row)); }
    };

private slots:
    // Page 1 starts with Back disabled, Next captioned "Weiter", method 2 preselected and a count
    // of "0 Dateien".
    void navigatesThroughTheThreePages()
    {
        Fixture f;
        QCOMPARE(f.Page(), QStringLiteral("TrsPanelErase1"));
        QVERIFY(!f.Back()->isEnabled());
        QCOMPARE(f.Next()->text(), QStringLiteral("Weiter"));
        QVERIFY(f.Find<QRadioButton>("FlatRadioButtonEraseMethod2")->isChecked());
        QCOMPARE(f.Text("LabelEraseSelectionCount"), QStringLiteral("0 Dateien"));

        // "Hinzufügen" opens its menu beside the button's top-right corner.
        f.panel.show();
        QPushButton* add = f.Find<QPushButton>("LMDMMButtonEraseAdd");
        add->click();
        QMenu* menu = f.Find<QMenu>("PopupActionBarEraseSelection");
        // Polls the event loop until the menu is visible or QTRY's timeout runs out.
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->pos(), add->mapToGlobal(QPoint(add->width(), 0)));
        menu->close();

        // On page 2 Back becomes enabled and Next turns into "Vorgang starten". Going back
        // restores page 1's captions.
        f.Next()->click();
        QCOMPARE(f.Page(), QStringLiteral("TrsPanelErase2"));
        QVERIFY(f.Back()->isEnabled());
        QCOMPARE(f.Next()->text(), QStringLiteral("Vorgang starten"));

        f.Back()->click();
        QCOMPARE(f.Page(), QStringLiteral("TrsPanelErase1"));
        QVERIFY(!f.Back()->isEnabled());
        QCOMPARE(f.Next()->text(), QStringLiteral("Weiter"));
    }

    // With nothing selected, the run on page 3 finishes at once. It reports "0 von 0", offers
    // "Neuer Vorgang" and leaves Back disabled.
    void anEmptySelectionEndsAtOnce()
    {
        Fixture f;
        f.Next()->click();
        f.Next()->click();
        QCOMPARE(f.Page(), QStringLiteral("TrsPanelErase3"));
        QCOMPARE(f.Text("LabelEraseExecution"), QStringLiteral("Löschvorgang beendet"));
        QCOMPARE(f.Text("LabelEraseCurrentInfo"), QStringLiteral("0 von 0 Dateien erfolgreich gelöscht"));
        QCOMPARE(f.Next()->text(), QStringLiteral("Neuer Vorgang"));
        QVERIFY(f.Next()->isEnabled());
        QCOMPARE(f.Back()->text(), QStringLiteral("Zurück"));
        QVERIFY(!f.Back()->isEnabled());
    }

    void erasesFilesAndMarksEveryRow()
    {
        TempDir dir;
        // A plain file of 5000 bytes, expected to be erased and marked as a success.
        const std::string plain = dir.write("plain.txt", std::string(5000, 'p'));
        const std::string locked = dir.write("locked.doc", "read-only content");
        // Mode 0444 makes the file read-only. The panel still erases it and marks it a success,
        // whereas TFileShredder::DeleteFile on its own raises EOSError for such a file.
        QCOMPARE(chmod(locked.c_str(), 0444), 0);
        // The link points at this file, so its content proves that the link was not written
        // through.
        const std::string target = dir.write("keep/target.txt", "must survive");
        const std::string link = dir / "link.txt";
        QCOMPARE(symlink(target.c_str(), link.c_str()), 0);
        // This path is never created, so its row fails with the system's "No such file or
        // directory" text.
        const std::string missing = dir / "gone.txt";

        Fixture f;
        // Files come in through the "&Dateien hinzufügen" command.
        TestHooks().openFileNames.push_back({QString::fromStdString(plain), QString::fromStdString(locked),
                                             QString::fromStdString(missing), QString::fromStdString(link)});
        f.Find<QAction>("MenuItem6")->trigger();
        QCOMPARE(f.Text("LabelEraseSelectionCount"), QStringLiteral("4 Dateien"));
        // "Entfernen" takes out the selected rows only.
        f.Add(dir / "extra.txt");
        QTreeWidget* selection = f.Find<QTreeWidget>("ListViewEraseSelection");
        selection->topLevelItem(4)->setSelected(true);
        f.Find<QPushButton>("LMDMMButtonEraseDelete")->click();
        QCOMPARE(f.Text("LabelEraseSelectionCount"), QStringLiteral("4 Dateien"));
        QCOMPARE(selection->topLevelItemCount(), 4);

        // On page 2, choosing method 1 and pressing Next runs the whole erase before click
        // returns, so the assertions below see the finished run.
        f.Next()->click();
        f.Find<QRadioButton>("FlatRadioButtonEraseMethod1")->setChecked(true);
        f.Next()->click();

        // Method 1 sets the shredder to slLowest, and method 3 sets slNormal (see the cancel
        // test).
        QCOMPARE(f.shredder.SecurityLevel(), slLowest);
        // Run rows keep the order of the selection: plain, locked, missing, link.
        QCOMPARE(f.RunList()->topLevelItemCount(), 4);
        QCOMPARE(f.Mark(0), kMarkSuccess);
        QCOMPARE(f.Mark(1), kMarkSuccess); // read-only is erased like any other file
        QCOMPARE(f.Mark(2), kMarkFailure);
        QCOMPARE(f.Mark(3), kMarkFailure); // a link is never followed
        // Every failed row says why, in the "Hinweis" column and as its tooltip.
        QCOMPARE(f.RunList()->headerItem()->text(1), kReasonColumnTitle);
        QCOMPARE(f.RunList()->topLevelItem(2)->text(1), QStringLiteral("No such file or directory"));
        QCOMPARE(f.RunList()->topLevelItem(3)->text(1), QStringLiteral("refused: symbolic link"));
        QCOMPARE(f.RunList()->topLevelItem(3)->toolTip(0), QStringLiteral("refused: symbolic link"));
        // A successful row leaves the reason column empty.
        QVERIFY(f.RunList()->topLevelItem(0)->text(1).isEmpty());
        QCOMPARE(f.Text("LabelEraseExecution"), QStringLiteral("Löschvorgang beendet"));
        QCOMPARE(f.Text("LabelEraseCurrentInfo"), QStringLiteral("2 von 4 Dateien erfolgreich gelöscht"));
        // After the run page 3 is enabled again and the progress bar is hidden, while its value
        // stays at the full 1000 promille.
        QVERIFY(f.Find<QWidget>("TrsPanelErase3")->isEnabled());
        QVERIFY(f.Find<QProgressBar>("LMDProgressFillErase")->isHidden());
        QCOMPARE(f.Find<QProgressBar>("LMDProgressFillErase")->value(), 1000); // kept after the last file
        QVERIFY(!FileExists(plain));
        QVERIFY(!FileExists(locked));
        QCOMPARE(TempDir::read(target), std::string("must survive"));
        // GetFileInfo still finds the link path, so the link entry was not removed either.
        QVERIFY(GetFileInfo(link, true).has_value());

        // "Neuer Vorgang" empties the selection; the run list keeps its rows.
        f.Next()->click();
        QCOMPARE(f.Page(), QStringLiteral("TrsPanelErase1"));
        QCOMPARE(f.Text("LabelEraseSelectionCount"), QStringLiteral("0 Dateien"));
        QCOMPARE(f.panel.EraseSelection()->List()->topLevelItemCount(), 0);
        QCOMPARE(f.RunList()->topLevelItemCount(), 4);
        QCOMPARE(f.Next()->text(), QStringLiteral("Weiter"));
    }

    void cancelEndsTheOverwriteWithItsPassAndStopsTheRun()
    {
        TempDir dir;
        // Seven passes over 32 MiB take far longer than the first progress delivery.
        const std::string first = dir.write("1.bin", std::string(32 << 20, 'a'));
        const std::string second = dir.write("2.bin", "b");
        const std::string third = dir.write("3.bin", "c");
        Fixture f;
        // A short timer interval makes progress deliveries start early in the overwrite.
        f.shredder.SetTimerInterval(1);
        for (const std::string& path : {first, second, third})
            f.Add(path);
        // "Abbrechen" is clicked while the first file is being overwritten,
        // as a click during the progress display would.
        bool clicked = false;
        // The lambda runs with the panel as context, on the first non-zero progress while Back
        // reads "Abbrechen", which is Back's caption during a run. The clicked guard makes sure it
        // clicks only once.
        connect(f.Find<QProgressBar>("LMDProgressFillErase"), &QProgressBar::valueChanged, &f.panel, [&](int value) {
            if (!clicked && value > 0 && f.Back()->text() == QStringLiteral("Abbrechen")) {
                clicked = true;
                f.Back()->click();
            }
        });

        f.Next()->click();
        f.Find<QRadioButton>("FlatRadioButtonEraseMethod3")->setChecked(true);
        f.Next()->click();

        QVERIFY(clicked);
        // The Abbrechen click sets the shared cancel flag.
        QVERIFY(f.cancel);
        QCOMPARE(f.shredder.SecurityLevel(), slNormal);
        QTreeWidgetItem* row = f.RunList()->topLevelItem(0);
        // The first file is broken off after a complete pass and keeps its name, so its row fails
        // and gives the reason text.
        QCOMPARE(f.Mark(0), kMarkFailure); // stopped after a whole pass, not deleted
        QCOMPARE(row->text(1), QStringLiteral("only partly overwritten: cancelled"));
        QCOMPARE(row->toolTip(0), QStringLiteral("only partly overwritten: cancelled"));
        // Files after the cancelled one are never attempted, so their rows carry no mark.
        QCOMPARE(f.Mark(1), kMarkNone);
        QCOMPARE(f.Mark(2), kMarkNone);
        QVERIFY(FileExists(first));
        // The first 4096 bytes are no longer all 'a', so at least one pass reached the disk.
        QVERIFY(TempDir::read(first).substr(0, 4096) != std::string(4096, 'a'));
        QVERIFY(FileExists(second));
        QVERIFY(FileExists(third));
        QCOMPARE(f.Text("LabelEraseExecution"), QStringLiteral("Löschvorgang abgebrochen"));
        QCOMPARE(f.Text("LabelEraseCurrentInfo"), QStringLiteral("0 von 3 Dateien erfolgreich gelöscht"));
        QCOMPARE(f.Next()->text(), QStringLiteral("Neuer Vorgang"));
        // After a cancel, only "Neuer Vorgang" is offered and Back stays disabled.
        QVERIFY(!f.Back()->isEnabled());
    }

    // Opening the running tool again stops the run before its next file and
    // shows page 1. Reading a folder into page 1's list there (which clears
    // the cancel flag for its own scan) must not revive the old run, Next
    // waits for it to end, and the next start erases only the new files.
    void reopeningTheToolDuringARunStopsIt()
    {
        TempDir dir;
        const std::string files[] = {dir.write("1.txt", "a"), dir.write("2.txt", "b"), dir.write("3.txt", "c")};
        const std::string added = dir.write("more/4.txt", "d");
        Fixture f;
        for (const std::string& path : files)
            f.Add(path);
        bool reopened = false;
        bool nextWhileRunning = true;
        QString pageWhileRunning;
        QTimer watcher;
        // A zero-interval timer fires from the event loop that keeps running during the erase. It
        // acts once, as soon as row 0 has a mark, which means the first file is finished.
        connect(&watcher, &QTimer::timeout, &f.panel, [&] {
            if (reopened || f.RunList()->topLevelItemCount() == 0 || f.Mark(0) == kMarkNone)
                return;
            reopened = true;
            f.cancel = false; // the window clears the flag of the tool it opens
            f.panel.ActivateFromWindow();
            pageWhileRunning = f.Page();
            // Queues the folder that the "&Ordner einlesen" dialog answers with.
            TestHooks().folders.push_back(QString::fromStdString(dir / "more"));
            f.Find<QAction>("MenuItem4")->trigger(); // "&Ordner einlesen"
            // Records that Next is disabled while the old run is still ending.
            nextWhileRunning = f.Next()->isEnabled();
            // The slot is called directly because the button is disabled, to show that it starts
            // nothing while the old run is active.
            f.panel.LMDMMButtonEraseNextClick(); // nothing starts beside the old run
        });
        watcher.start(0);
        // The second click blocks until the run has stopped, and only then is the watcher stopped.
        f.Next()->click();
        f.Next()->click();
        watcher.stop();

        QVERIFY(reopened);
        QCOMPARE(pageWhileRunning, QStringLiteral("TrsPanelErase1"));
        QVERIFY(!nextWhileRunning);
        QCOMPARE(f.Mark(0), kMarkSuccess);
        QCOMPARE(f.Mark(1), kMarkNone);
        QCOMPARE(f.Mark(2), kMarkNone);
        QVERIFY(FileExists(files[1]));
        QVERIFY(FileExists(files[2]));
        QCOMPARE(f.Page(), QStringLiteral("TrsPanelErase1"));
        QCOMPARE(f.Back()->text(), QStringLiteral("Zurück"));
        QVERIFY(!f.Back()->isEnabled());
        QCOMPARE(f.Next()->text(), QStringLiteral("Weiter"));
        QVERIFY(f.Next()->isEnabled());
        QVERIFY(!f.panel.IsRunning());
        // Reopening emptied the selection, so it holds only the file read from the folder "more".
        QCOMPARE(f.panel.EraseSelection()->Paths(), std::vector<std::string>{added});

        // The fresh run erases only 4.txt. Files 2 and 3 from the stopped run remain.
        f.Next()->click();
        f.Next()->click();
        QCOMPARE(f.Text("LabelEraseCurrentInfo"), QStringLiteral("1 von 1 Dateien erfolgreich gelöscht"));
        QVERIFY(!FileExists(added));
        QVERIFY(FileExists(files[1]));
        QVERIFY(FileExists(files[2]));
    }

    // Leaving the tool or opening it anew while a file is being overwritten
    // lets that file be erased completely; the run stops before the next
    // file. Only "Abbrechen" (above) and closing the window break off the
    // overwrite, leaving the file partly overwritten.
    void reopeningOrLeavingDuringAnOverwriteFinishesThatFile_data()
    {
        // The values are 0 for reopening through the tool's own button (cancel cleared, then
        // ActivateFromWindow), 1 for another tool's button (cancel set), and 2 for closing the
        // window (cancel set plus AbortRun).
        QTest::addColumn<int>("how");
        QTest::newRow("its own button") << 0;
        QTest::newRow("another tool's button") << 1;
        QTest::newRow("the window closes") << 2;
    }
    void reopeningOrLeavingDuringAnOverwriteFinishesThatFile()
    {
        QFETCH(int, how);
        TempDir dir;
        const std::string first = dir.write("1.bin", std::string(16 << 20, 'a'));
        const std::string second = dir.write("2.bin", "b");
        Fixture f;
        f.shredder.SetTimerInterval(1);
        f.Add(first);
        f.Add(second);
        int progressAtClick = -1;
        // Acts once, on the first non-zero progress shown on page 3, and keeps that value in
        // progressAtClick.
        connect(f.Find<QProgressBar>("LMDProgressFillErase"), &QProgressBar::valueChanged, &f.panel, [&](int value) {
            if (progressAtClick >= 0 || value <= 0 || f.Page() != QStringLiteral("TrsPanelErase3"))
                return;
            progressAtClick = value;
            if (how == 0) {
                f.cancel = false; // the window clears the flag of the tool it opens
                f.panel.ActivateFromWindow();
            } else if (how == 1) {
                f.cancel = true; // and sets it for every other tool
            } else {
                f.cancel = true;
                f.panel.AbortRun();
            }
        });

        f.Next()->click();
        f.Find<QRadioButton>("FlatRadioButtonEraseMethod3")->setChecked(true);
        f.Next()->click();

        // The action happened in the middle of the overwrite, strictly between 0 and 1000
        // promille.
        QVERIFY(progressAtClick > 0 && progressAtClick < 1000);
        QVERIFY(!f.panel.IsRunning());
        // In every case the second file is left untouched.
        QVERIFY(FileExists(second));
        QCOMPARE(TempDir::read(second), std::string("b"));
        // Only a closing window breaks off the overwrite, leaving the first file present and
        // marked as a failure.
        if (how == 2) {
            QVERIFY(FileExists(first));
            QCOMPARE(f.Mark(0), kMarkFailure);
            QCOMPARE(f.RunList()->topLevelItem(0)->text(1), QStringLiteral("only partly overwritten: cancelled"));
            return;
        }
        QVERIFY(!FileExists(first));
        QCOMPARE(f.Mark(0), kMarkSuccess);
        QCOMPARE(f.Mark(1), kMarkNone);
        // The tool's own button returns to page 1, while another tool's button leaves page 3 on
        // show.
        QCOMPARE(f.Page(), how == 0 ? QStringLiteral("TrsPanelErase1") : QStringLiteral("TrsPanelErase3"));
    }

    void folderBrowserShowsTheToolsPrompt()
    {
        Fixture f;
        // With no folder queued, TestHooks answers like a cancelled browser and records the
        // dialog's title and prompt. The selection stays empty.
        f.Find<QAction>("MenuItem4")->trigger(); // answered like a cancelled browser
        QCOMPARE(TestHooks().dialogTitles.constLast(), QStringLiteral("Ordnerauswahl"));
        QCOMPARE(TestHooks().dialogPrompts.constLast(),
                 QStringLiteral("Bitte wählen Sie den Ordner, aus dem alle Dateien eingelesen werden sollen:"));
        QCOMPARE(f.Text("LabelEraseSelectionCount"), QStringLiteral("0 Dateien"));
    }

    void aFileWithASecondNameIsNotOverwritten()
    {
        TempDir dir;
        const std::string path = dir.write("shared.txt", "also reachable elsewhere");
        // link() gives the file a second name. The shredder refuses such a file, and the content
        // under the other name stays intact.
        QCOMPARE(link(path.c_str(), (dir / "other-name.txt").c_str()), 0);
        Fixture f;
        f.Add(path);
        f.Next()->click();
        f.Next()->click();
        QCOMPARE(f.Mark(0), kMarkFailure);
        QCOMPARE(f.RunList()->topLevelItem(0)->text(1), QStringLiteral("file has more than one hard link"));
        QCOMPARE(TempDir::read(dir / "other-name.txt"), std::string("also reachable elsewhere"));
    }

    // Activate returns to page 1 and empties the selection without touching the files it named.
    void activatingEmptiesTheSelection()
    {
        TempDir dir;
        Fixture f;
        f.Add(dir.write("a.txt", "a"));
        f.Next()->click();
        f.panel.Activate();
        QCOMPARE(f.Page(), QStringLiteral("TrsPanelErase1"));
        QCOMPARE(f.Text("LabelEraseSelectionCount"), QStringLiteral("0 Dateien"));
        QVERIFY(!f.Back()->isEnabled());
        QVERIFY(FileExists(dir / "a.txt"));
    }

    void warnsAboutCopyOnWriteStorageBeforeTheRun()
    {
        TempDir dir;
        Fixture f;
        f.Add(dir.write("a.txt", "a"));
        f.Next()->click();
        // The expected visibility is computed from IsOverwriteUnreliableStorage for the temp
        // folder, so the check holds on any file system.
        QCOMPARE(f.Find<QLabel>("LabelEraseStorageNotice")->isHidden(), !IsOverwriteUnreliableStorage(dir.path()));

        // Shared memory is tmpfs on common systems: the notice must show there.
        const std::string shm = "/dev/shm/";
        // The rest of the test is skipped when /dev/shm is not classed as unreliable storage.
        if (!IsOverwriteUnreliableStorage(shm))
            QSKIP("no tmpfs at /dev/shm");
        char name[] = "/dev/shm/dorvane-erase-XXXXXX";
        // mkstemp fills in the XXXXXX part and creates the file. Only its name is needed, so the
        // descriptor is closed at once.
        const int fd = mkstemp(name);
        QVERIFY(fd >= 0);
        close(fd);
        // Going back to page 1 to add the file, then Next, makes the notice be evaluated again on
        // entering page 2.
        f.Back()->click();
        f.Add(name);
        f.Next()->click();
        // The file is removed after Next, and the notice evaluated on entry stays visible.
        unlink(name);
        QVERIFY(!f.Find<QLabel>("LabelEraseStorageNotice")->isHidden());
        QCOMPARE(f.Text("LabelEraseStorageNotice"), TErasePanel::kStorageNotice);
    }
};

// The macro supplies main for this Qt test class.
DORVANE_PANEL_TEST_MAIN(ErasePanelTest)
#include "ErasePanelTest.moc"
