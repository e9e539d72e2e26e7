// Both directions of the split tool driven through its controls, offscreen.

#include "split/panel/SplitPanel.h"

#include "app/testing/PanelTestMain.h"
#include "app/ui/Dialogs.h"
#include "app/ui/Marks.h"
#include "app/ui/Paths.h"
#include "app/ui/SelectionList.h"
#include "platform/engine/FileSystem.h"
#include "platform/testing/TempDir.h"
#include "split/engine/Splitter.h"
#include "split/tests/SplitTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

using dorvane::TSplitPanel;
using dorvane::testing::PatternBytes;
using dorvane::testing::TempDir;
namespace ui = dorvane::ui;

// Qt Test fixture that drives TSplitPanel through its named child widgets. Each slot gets a fresh,
// shown panel from init. File and folder dialogs answer from values queued in ui::TestHooks before
// the control that opens them is clicked.
class SplitPanelTest : public QObject {
    Q_OBJECT

private:
    // Rebuilt for every test, so each starts on the action page with an empty selection.
    std::unique_ptr<TSplitPanel> m_panel;
    // Handed by reference to the panel, which sets it on cancel; tests read it and, as the window
    // would, clear it.
    bool m_cancel = false;

    template <typename T>
    T* Find(const char* name)
    {
        // Controls are looked up by object name; qFatal stops the run at once if a name changes,
        // instead of crashing later on a null pointer.
        T* widget = m_panel->findChild<T*>(QString::fromLatin1(name));
        if (widget == nullptr)
            qFatal("no control %s", name);
        return widget;
    }
    QString PageName() const { return m_panel->CurrentPage()->objectName(); }
    // Clicks the real button, so a disabled button does nothing, just as for a user.
    void Next() { QTest::mouseClick(m_panel->NextButton(), Qt::LeftButton); }
    void Back() { QTest::mouseClick(m_panel->BackButton(), Qt::LeftButton); }
    QString Text(const char* label) { return Find<QLabel>(label)->text(); }

    // Adds files to the selection list through "&Dateien hinzufügen".
    void AddFiles(const QStringList& files)
    {
        // The queued list is what the next open-files dialog returns; MenuItem9 is the action that
        // opens it.
        ui::TestHooks().openFileNames.push_back(files);
        m_panel->findChild<QAction*>(QStringLiteral("MenuItem9"))->trigger();
    }

    void GoToSizePage()
    {
        // The split direction leads from the action page to TrsPanelSplit1, where Back becomes
        // usable.
        Find<QRadioButton>("FlatRadioButtonSplit")->setChecked(true);
        Next();
        QCOMPARE(PageName(), QStringLiteral("TrsPanelSplit1"));
        QCOMPARE(m_panel->NextButton()->text(), QStringLiteral("Weiter"));
        QVERIFY(m_panel->BackButton()->isEnabled());
    }

private slots:
    void init()
    {
        m_cancel = false;
        // Fresh hooks each time so queued answers and recorded messages of the previous test do
        // not carry over; they are switched on before the panel is built.
        ui::TestHooks() = ui::DialogTestHooks();
        ui::TestHooks().active = true;
        // m_cancel is shared with the panel for its whole life.
        m_panel = std::make_unique<TSplitPanel>(m_cancel);
        m_panel->resize(560, 520);
        m_panel->show();
    }
    void cleanup() { m_panel.reset(); }

    void startsOnTheActionPage()
    {
        QCOMPARE(PageName(), QStringLiteral("TrsPanelSplit"));
        QVERIFY(Find<QRadioButton>("FlatRadioButtonSplit")->isChecked());
        QVERIFY(Find<QRadioButton>("FlatRadioButtonSplitDisc")->isChecked());
        QCOMPARE(Find<QRadioButton>("FlatRadioButtonSplitDisc")->text(), QStringLiteral("Diskette 3,5\" (1.44 MB)"));
        QCOMPARE(Find<QLineEdit>("FlatEditSplitOwn")->text(), QStringLiteral("0"));
        QCOMPARE(Find<QComboBox>("FlatComboBoxSplitOwn")->currentText(), QStringLiteral("Bytes"));
        QCOMPARE(Find<QComboBox>("FlatComboBoxSplitOwn")->count(), 4);
        QVERIFY(Find<QLineEdit>("ElFolderNameEditSplitOutput")->text().endsWith(QLatin1Char('/')));
        QVERIFY(!m_panel->BackButton()->isEnabled());
        // SelectedPartSize follows the checked radio button at once: the default disc preset gives
        // 1457664, and switching to DVD47 gives 4280000000 without leaving the page.
        QCOMPARE(m_panel->SelectedPartSize().bytes, std::int64_t{1457664});
        Find<QRadioButton>("FlatRadioButtonSplitDVD47")->setChecked(true);
        QCOMPARE(m_panel->SelectedPartSize().bytes, std::int64_t{4280000000LL});
    }

    void ownSizeFieldTakesDigitsOnly()
    {
        auto* field = Find<QLineEdit>("FlatEditSplitOwn");
        field->clear();
        // Typed keys pass through the field's filter, which keeps only digits, so "12a-3" becomes
        // "123".
        QTest::keyClicks(field, QStringLiteral("12a-3"));
        QCOMPARE(field->text(), QStringLiteral("123"));
    }

    void splitsTheListedFilesAndMarksEachRow()
    {
        TempDir dir;
        const std::string content = PatternBytes(2500);
        const std::string big = dir.write("in/big.bin", content);
        const std::string small = dir.write("in/small.bin", "tiny");
        // big.bin has 2500 bytes and small.bin the 4 bytes of "tiny".
        AddFiles({ui::DisplayPath(big), ui::DisplayPath(small)});
        QCOMPARE(Text("LabelSplitSelectionCount"), QStringLiteral("2 Dateien"));

        GoToSizePage();
        Next();
        QCOMPARE(PageName(), QStringLiteral("TrsPanelSplit2"));
        QCOMPARE(m_panel->NextButton()->text(), QStringLiteral("Vorgang starten"));
        Find<QRadioButton>("FlatRadioButtonSplitOwn")->setChecked(true);
        // The value 1 with unit index 1 (KB) is 1024 bytes. big.bin gives three parts of 1024,
        // 1024 and 452 bytes, while the 4-byte small.bin is not larger than one part and fails.
        Find<QLineEdit>("FlatEditSplitOwn")->setText(QStringLiteral("1"));
        Find<QComboBox>("FlatComboBoxSplitOwn")->setCurrentIndex(1); // KB
        // out/new does not exist yet; the run creates it.
        Find<QLineEdit>("ElFolderNameEditSplitOutput")->setText(ui::DisplayPath(dir / "out/new"));
        Next();

        QCOMPARE(PageName(), QStringLiteral("TrsPanelSplit3"));
        QCOMPARE(Text("LabelSplitExecution"), QStringLiteral("Splitvorgang beendet"));
        QCOMPARE(Text("LabelSplitCurrentInfo"), QStringLiteral("1 von 2 Dateien erfolgreich gesplittet"));
        auto* list = Find<QTreeWidget>("ListViewSplitExecuting");
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(ui::MarkOf(list->topLevelItem(0)), ui::kMarkSuccess);
        QCOMPARE(ui::MarkOf(list->topLevelItem(1)), ui::kMarkFailure);
        // The failed row says why, in its "Hinweis" column and as its tooltip.
        QCOMPARE(list->headerItem()->text(1), ui::kReasonColumnTitle);
        const QString why = QStringLiteral("not larger than one part (1024 bytes); not split");
        QCOMPARE(list->topLevelItem(1)->text(1), why);
        QCOMPARE(list->topLevelItem(1)->toolTip(0), why);
        QVERIFY(list->topLevelItem(0)->text(1).isEmpty());
        // The progress bar is hidden once the run is over.
        QVERIFY(!Find<QProgressBar>("LMDProgressFillSplit")->isVisible());
        QCOMPARE(TempDir::read(dir / "out/new/big.bin.1.dvp") + TempDir::read(dir / "out/new/big.bin.2.dvp") +
                     TempDir::read(dir / "out/new/big.bin.3.dvp"),
                 content);
        QVERIFY(!dorvane::FileExists(dir / "out/new/small.bin.1.dvp"));
        QCOMPARE(m_panel->NextButton()->text(), QStringLiteral("Neuer Vorgang"));
        QCOMPARE(m_panel->BackButton()->text(), QStringLiteral("Zurück"));
        // On the result page Back stays disabled; only Next, now "Neuer Vorgang", leads on.
        QVERIFY(!m_panel->BackButton()->isEnabled());

        Next(); // new operation
        QCOMPARE(PageName(), QStringLiteral("TrsPanelSplit"));
        QCOMPARE(m_panel->NextButton()->text(), QStringLiteral("Weiter"));
        // A new operation starts with an empty selection list.
        QCOMPARE(Text("LabelSplitSelectionCount"), QStringLiteral("0 Dateien"));
    }

    void refusesUnusableOwnSizesBeforeTheRun_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("unit");
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("empty") << "" << 2;
        QTest::newRow("negative") << "-5" << 0;
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << 0;
        QTest::newRow("product beyond 64 bits") << "9999999999" << 3;
    }
    void refusesUnusableOwnSizesBeforeTheRun()
    {
        QFETCH(QString, text);
        QFETCH(int, unit);
        TempDir dir;
        AddFiles({ui::DisplayPath(dir.write("f", PatternBytes(5000)))});
        GoToSizePage();
        Next();
        Find<QRadioButton>("FlatRadioButtonSplitOwn")->setChecked(true);
        Find<QLineEdit>("FlatEditSplitOwn")->setText(text);
        Find<QComboBox>("FlatComboBoxSplitOwn")->setCurrentIndex(unit);
        Find<QLineEdit>("ElFolderNameEditSplitOutput")->setText(ui::DisplayPath(dir / "out"));
        Next();
        // A refused size keeps the panel on page 2 with exactly one message, creates no output
        // folder and adds no rows.
        QCOMPARE(PageName(), QStringLiteral("TrsPanelSplit2"));
        QCOMPARE(ui::TestHooks().shownMessages.size(), 1);
        QVERIFY(!dorvane::FolderExists(dir / "out/"));
        QCOMPARE(Find<QTreeWidget>("ListViewSplitExecuting")->topLevelItemCount(), 0);
    }

    void cancelStopsTheSplitAndRemovesItsParts()
    {
        TempDir dir;
        // Two files of 1 MiB each; with 256 KB parts each would give four parts.
        const std::string first = dir.write("a.bin", PatternBytes(1048576, 1));
        const std::string second = dir.write("b.bin", PatternBytes(1048576, 2));
        AddFiles({ui::DisplayPath(first), ui::DisplayPath(second)});
        GoToSizePage();
        Next();
        Find<QRadioButton>("FlatRadioButtonSplitOwn")->setChecked(true);
        Find<QLineEdit>("FlatEditSplitOwn")->setText(QStringLiteral("256"));
        Find<QComboBox>("FlatComboBoxSplitOwn")->setCurrentIndex(1);
        Find<QLineEdit>("ElFolderNameEditSplitOutput")->setText(ui::DisplayPath(dir / "out"));
        // Back ("Abbrechen") pressed while the first block is shown.
        auto* bar = Find<QProgressBar>("LMDProgressFillSplit");
        // Back is pressed from the progress signal once some bytes are shown; the "Abbrechen"
        // check confines this to while the run is still going.
        connect(bar, &QProgressBar::valueChanged, this, [this](int value) {
            if (value > 0 && m_panel->BackButton()->text() == QStringLiteral("Abbrechen"))
                Back();
        });
        Next();

        QCOMPARE(Text("LabelSplitExecution"), QStringLiteral("Splitvorgang abgebrochen"));
        // No file counts as split; the first row is marked failed with "cancelled".
        QCOMPARE(Text("LabelSplitCurrentInfo"), QStringLiteral("0 von 2 Dateien erfolgreich gesplittet"));
        auto* list = Find<QTreeWidget>("ListViewSplitExecuting");
        QCOMPARE(ui::MarkOf(list->topLevelItem(0)), ui::kMarkFailure);
        QCOMPARE(ui::ReasonOf(list->topLevelItem(0)), QStringLiteral("cancelled"));
        // The second file was never reached, so its row has no mark.
        QCOMPARE(ui::MarkOf(list->topLevelItem(1)), ui::kMarkNone);
        QVERIFY(!dorvane::FileExists(dir / "out/a.bin.1.dvp")); // the short part is gone again
        QVERIFY(!dorvane::FileExists(dir / "out/b.bin.1.dvp"));
        // The panel reports the cancel through the shared flag.
        QVERIFY(m_cancel);
    }

    void joinsThePartsOfANamedPart()
    {
        TempDir dir;
        const std::string content = PatternBytes(5000, 4);
        const std::string source = dir.write("src/Bericht.pdf", content);
        // 5000 bytes in 1000-byte parts give five parts with one-digit numbers.
        QVERIFY(dorvane::SplitFile(source, dir / "parts/", 1000, {}));

        Find<QRadioButton>("FlatRadioButtonUnsplit")->setChecked(true);
        Next();
        QCOMPARE(PageName(), QStringLiteral("TrsPanelUnsplit1"));
        QCOMPARE(m_panel->NextButton()->text(), QStringLiteral("Vorgang starten"));
        QVERIFY(m_panel->BackButton()->isEnabled());

        // A path that does not exist shows the warning; editing hides it.
        auto* field = Find<QLineEdit>("FlatEditUnsplitFile");
        field->setText(ui::DisplayPath(dir / "parts/missing.1.dvp"));
        Next();
        QCOMPARE(PageName(), QStringLiteral("TrsPanelUnsplit1"));
        QVERIFY(Find<QLabel>("LabelUnsplitFileInfo")->isVisible());
        QCOMPARE(Text("LabelUnsplitFileInfo"), QStringLiteral("Datei existiert nicht!"));
        // Any edit hides the warning; one Backspace is enough.
        QTest::keyClick(field, Qt::Key_Backspace);
        QVERIFY(!Find<QLabel>("LabelUnsplitFileInfo")->isVisible());

        // The file button puts the chosen part into the field.
        ui::TestHooks().openFileNames.push_back({ui::DisplayPath(dir / "parts/Bericht.pdf.3.dvp")});
        QTest::mouseClick(Find<QToolButton>("FlatButtonUnsplitFile"), Qt::LeftButton);
        QCOMPARE(field->text(), ui::DisplayPath(dir / "parts/Bericht.pdf.3.dvp"));
        // dialogTitles records the title of each dialog shown through the hooks.
        QCOMPARE(ui::TestHooks().dialogTitles.last(), QStringLiteral("Split-Datei wählen"));

        const std::string out = dir.mkdir("out");
        // The output folder is set directly, without a folder dialog.
        m_panel->SetUnsplitOutputFolder(out);
        QCOMPARE(m_panel->UnsplitOutputFolder(), out);
        Next();

        QCOMPARE(PageName(), QStringLiteral("TrsPanelUnsplit2"));
        QCOMPARE(Text("LabelUnsplitExecution"), QStringLiteral("Zusammenfügen beendet"));
        QCOMPARE(Text("LabelUnsplitCurrentInfo"), QStringLiteral("Dateien erfolgreich zusammengefügt"));
        auto* list = Find<QTreeWidget>("ListViewUnsplitExecuting");
        QCOMPARE(list->topLevelItemCount(), 1);
        // The row shows the joined file, not the named part.
        QCOMPARE(list->topLevelItem(0)->text(0), ui::DisplayPath(out + "Bericht.pdf"));
        QCOMPARE(ui::MarkOf(list->topLevelItem(0)), ui::kMarkSuccess);
        QCOMPARE(TempDir::read(out + "Bericht.pdf"), content);
        QCOMPARE(m_panel->NextButton()->text(), QStringLiteral("Neuer Vorgang"));

        Next(); // back to the action page; the field keeps its text
        QCOMPARE(PageName(), QStringLiteral("TrsPanelSplit"));
        QCOMPARE(field->text(), ui::DisplayPath(dir / "parts/Bericht.pdf.3.dvp"));
    }

    void aFailedJoinSaysSo()
    {
        TempDir dir;
        // A single part cannot be joined: the row says "fewer than two parts found" and no output
        // is written.
        const std::string part = dir.write("parts/lonely.txt.1.dvp", "only part");
        Find<QRadioButton>("FlatRadioButtonUnsplit")->setChecked(true);
        Next();
        Find<QLineEdit>("FlatEditUnsplitFile")->setText(ui::DisplayPath(part));
        m_panel->SetUnsplitOutputFolder(dir.mkdir("out"));
        Next();
        QCOMPARE(Text("LabelUnsplitCurrentInfo"), QStringLiteral("Zusammenfügen der Dateien fehlgeschlagen"));
        QTreeWidgetItem* row = Find<QTreeWidget>("ListViewUnsplitExecuting")->topLevelItem(0);
        QCOMPARE(ui::MarkOf(row), ui::kMarkFailure);
        QCOMPARE(row->text(1), QStringLiteral("fewer than two parts found"));
        QVERIFY(!dorvane::FileExists(dir / "out/lonely.txt"));
    }

    void twoFilesOfOneNameDoNotMixTheirParts()
    {
        TempDir dir;
        const std::string first = dir.write("a/daten.bin", PatternBytes(2500, 1));
        const std::string second = dir.write("b/daten.bin", PatternBytes(3500, 2));
        // Two files of one name from different folders go to one output folder: 2500 bytes make
        // three 1 KB parts, 3500 bytes would make four.
        AddFiles({ui::DisplayPath(first), ui::DisplayPath(second)});
        GoToSizePage();
        Next();
        Find<QRadioButton>("FlatRadioButtonSplitOwn")->setChecked(true);
        Find<QLineEdit>("FlatEditSplitOwn")->setText(QStringLiteral("1"));
        Find<QComboBox>("FlatComboBoxSplitOwn")->setCurrentIndex(1); // KB
        Find<QLineEdit>("ElFolderNameEditSplitOutput")->setText(ui::DisplayPath(dir / "out"));
        Next();

        QCOMPARE(Text("LabelSplitCurrentInfo"), QStringLiteral("1 von 2 Dateien erfolgreich gesplittet"));
        QTreeWidgetItem* later = Find<QTreeWidget>("ListViewSplitExecuting")->topLevelItem(1);
        QCOMPARE(ui::MarkOf(later), ui::kMarkFailure);
        // The later file is refused, since its parts would take the names of the earlier file's
        // parts.
        QVERIFY(later->text(1).contains(QStringLiteral("same name")));
        // The three parts still hold the first file, and no fourth part was written.
        QCOMPARE(TempDir::read(dir / "out/daten.bin.1.dvp") + TempDir::read(dir / "out/daten.bin.2.dvp") +
                     TempDir::read(dir / "out/daten.bin.3.dvp"),
                 PatternBytes(2500, 1));
        QVERIFY(!dorvane::FileExists(dir / "out/daten.bin.4.dvp"));
    }

    void commandLineOpensTheJoinPage()
    {
        TempDir dir;
        const std::string part = dir.write("Film.avi.1.DVP", "x");
        AddFiles({ui::DisplayPath(part)});
        GoToSizePage(); // somewhere else in the tool first
        // Called while on the size page with a file in the selection list; the panel must switch
        // to the join page by itself.
        m_panel->OpenJoinWithFile(part);
        QCOMPARE(PageName(), QStringLiteral("TrsPanelUnsplit1"));
        QVERIFY(Find<QRadioButton>("FlatRadioButtonUnsplit")->isChecked());
        QCOMPARE(Find<QLineEdit>("FlatEditUnsplitFile")->text(), ui::DisplayPath(part));
        // The stored name is the byte path that was passed in, not the displayed text.
        QCOMPARE(m_panel->OpenDialogUnsplitFileName(), part);
        QCOMPARE(m_panel->NextButton()->text(), QStringLiteral("Vorgang starten"));
        QVERIFY(m_panel->BackButton()->isEnabled());
        QCOMPARE(Text("LabelSplitSelectionCount"), QStringLiteral("0 Dateien")); // activation emptied it
    }

    void joinKeepsTheBytesOfANameThatIsNotUtf8()
    {
        TempDir dir;
        // The byte 0xff never occurs in valid UTF-8, so this name cannot survive a trip through
        // decoded text.
        const std::string name = "Bild\xff.raw";
        const std::string content = PatternBytes(3000, 6);
        const std::string source = dir.write("src/" + name, content);
        QVERIFY(dorvane::SplitFile(source, dir / "parts/", 1000, {}));
        // The byte path of part 2 of three is handed in directly, with no dialog in between.
        m_panel->OpenJoinWithFile(dir / ("parts/" + name + ".2.dvp"));
        const std::string out = dir.mkdir("out");
        m_panel->SetUnsplitOutputFolder(out);
        Next();
        QCOMPARE(Text("LabelUnsplitCurrentInfo"), QStringLiteral("Dateien erfolgreich zusammengefügt"));
        // The output carries the same name bytes as the source.
        QCOMPARE(TempDir::read(out + name), content);
    }

    // Opening the running tool again stops the split before its next file
    // and shows the action page, whose Next waits for the old loop; page 1
    // clearing the cancel flag for work of its own does not revive it.
    void reopeningTheToolDuringASplitStopsIt()
    {
        TempDir dir;
        QStringList files;
        for (const char* name : {"a.bin", "b.bin", "c.bin"})
            files << ui::DisplayPath(dir.write(name, PatternBytes(3000)));
        AddFiles(files);
        GoToSizePage();
        Next();
        Find<QRadioButton>("FlatRadioButtonSplitOwn")->setChecked(true);
        Find<QLineEdit>("FlatEditSplitOwn")->setText(QStringLiteral("1"));
        Find<QComboBox>("FlatComboBoxSplitOwn")->setCurrentIndex(1);
        Find<QLineEdit>("ElFolderNameEditSplitOutput")->setText(ui::DisplayPath(dir / "out"));
        auto* list = Find<QTreeWidget>("ListViewSplitExecuting");
        bool reopened = false;
        bool nextWhileRunning = true;
        QString pageWhileRunning;
        QTimer watcher;
        // A 0 ms timer polls while the split runs and acts once, after the first row has its mark.
        connect(&watcher, &QTimer::timeout, this, [&] {
            if (reopened || list->topLevelItemCount() == 0 || ui::MarkOf(list->topLevelItem(0)) == ui::kMarkNone)
                return;
            reopened = true;
            m_cancel = false; // the window clears the flag of the tool it opens
            m_panel->ActivateFromWindow();
            m_cancel = false; // a folder read into page 1's list
            pageWhileRunning = PageName();
            // Next is recorded while the old loop is still running; it must be disabled.
            nextWhileRunning = m_panel->NextButton()->isEnabled();
            m_panel->LMDMMButtonSplitNextClick(); // nothing starts beside the old loop
        });
        watcher.start(0);
        // Next starts the split; the watcher fires during it, and the call returns once the loop
        // has stopped.
        Next();
        watcher.stop();

        QVERIFY(reopened);
        QCOMPARE(pageWhileRunning, QStringLiteral("TrsPanelSplit"));
        QVERIFY(!nextWhileRunning);
        // Only a.bin was split; the other rows stay unmarked and have no parts.
        QCOMPARE(ui::MarkOf(list->topLevelItem(0)), ui::kMarkSuccess);
        QCOMPARE(ui::MarkOf(list->topLevelItem(1)), ui::kMarkNone);
        QCOMPARE(ui::MarkOf(list->topLevelItem(2)), ui::kMarkNone);
        QVERIFY(dorvane::FileExists(dir / "out/a.bin.1.dvp"));
        QVERIFY(!dorvane::FileExists(dir / "out/b.bin.1.dvp"));
        QVERIFY(!dorvane::FileExists(dir / "out/c.bin.1.dvp"));
        QCOMPARE(PageName(), QStringLiteral("TrsPanelSplit"));
        QCOMPARE(m_panel->BackButton()->text(), QStringLiteral("Zurück"));
        QVERIFY(!m_panel->BackButton()->isEnabled());
        QCOMPARE(m_panel->NextButton()->text(), QStringLiteral("Weiter"));
        QVERIFY(m_panel->NextButton()->isEnabled());
        // Once stopped, the panel is back on the action page, ready and no longer running.
        QVERIFY(!m_panel->IsRunning());
        // Reaching the size page again shows the tool still works after the stop.
        GoToSizePage();
    }

    // The dialogs hand back decoded names; the output folder and the part
    // file are the very entries on disk, also when their names are not
    // valid UTF-8. Two names that look the same are not guessed between.
    void dialogsKeepTheBytesOfNamesThatAreNotUtf8()
    {
        TempDir dir;
        const std::string name = "Akte\xe9.bin";
        const std::string content = PatternBytes(2500, 8);
        AddFiles({ui::DisplayPath(dir.write(name, content))});
        // Besides the output folder there are two folders whose names differ only in one byte that
        // is not valid UTF-8, so their displayed names look alike.
        const std::string out = dir.mkdir("Teile\xfc");
        dir.mkdir("gleich\xe8");
        dir.mkdir("gleich\xe9");
        GoToSizePage();
        Next();
        Find<QRadioButton>("FlatRadioButtonSplitOwn")->setChecked(true);
        Find<QLineEdit>("FlatEditSplitOwn")->setText(QStringLiteral("1"));
        Find<QComboBox>("FlatComboBoxSplitOwn")->setCurrentIndex(1);
        auto* browse = Find<QToolButton>("ElFolderNameEditSplitOutputButton");
        auto* field = Find<QLineEdit>("ElFolderNameEditSplitOutput");
        const QString before = field->text();
        // The dialog answers with the displayed name of gleich\xe9, which fits both folders; the
        // field keeps its text and one message is shown.
        ui::TestHooks().folders.push_back(ui::DisplayPath(dir / "gleich\xe9"));
        QTest::mouseClick(browse, Qt::LeftButton);
        QCOMPARE(field->text(), before);
        QCOMPARE(ui::TestHooks().shownMessages.size(), 1);
        ui::TestHooks().folders.push_back(ui::DisplayPath(out));
        QTest::mouseClick(browse, Qt::LeftButton);
        // 2500 bytes at 1 KB make three parts, so part 3 is the last one.
        Next();
        QCOMPARE(Text("LabelSplitCurrentInfo"), QStringLiteral("1 von 1 Dateien erfolgreich gesplittet"));
        const std::string lastPart = out + name + ".3.dvp";
        QVERIFY(dorvane::FileExists(lastPart));
        // No folder was created under a decoded spelling of the output folder's name.
        QVERIFY(!dorvane::FolderExists(dir / "Teile\xEF\xBF\xBD/"));

        // The join takes the part chosen in its open-file dialog.
        Next(); // "Neuer Vorgang"
        Find<QRadioButton>("FlatRadioButtonUnsplit")->setChecked(true);
        Next();
        ui::TestHooks().openFileNames.push_back({ui::DisplayPath(lastPart)});
        QTest::mouseClick(Find<QToolButton>("FlatButtonUnsplitFile"), Qt::LeftButton);
        // The open-file answer maps back to the exact bytes of the part on disk.
        QCOMPARE(m_panel->OpenDialogUnsplitFileName(), lastPart);
        const std::string joined = dir.mkdir("joined");
        m_panel->SetUnsplitOutputFolder(joined);
        Next();
        QCOMPARE(Text("LabelUnsplitCurrentInfo"), QStringLiteral("Dateien erfolgreich zusammengefügt"));
        QCOMPARE(TempDir::read(joined + name), content);
    }

    void outputFolderBrowseButtonFillsTheField()
    {
        ui::TestHooks().folders.push_back(QStringLiteral("/srv/teile"));
        QTest::mouseClick(Find<QToolButton>("ElFolderNameEditSplitOutputButton"), Qt::LeftButton);
        // The folder the dialog returns appears in the field as it was given.
        QCOMPARE(Find<QLineEdit>("ElFolderNameEditSplitOutput")->text(), QStringLiteral("/srv/teile"));
        QCOMPARE(Find<QToolButton>("ElFolderNameEditSplitOutputButton")->toolTip(), QStringLiteral("Ordner wechseln"));
    }
};

// Builds the test program's main for this fixture; the moc include below supplies the Q_OBJECT
// code for a class defined in a .cpp file.
DORVANE_PANEL_TEST_MAIN(SplitPanelTest)
#include "SplitPanelTest.moc"
