// The Search tool's pages driven offscreen through their controls.

#include "search/panel/SearchPanel.h"

#include "app/testing/PanelTestMain.h"
#include "app/ui/Dialogs.h"
#include "app/ui/FolderTree.h"
#include "platform/testing/TempDir.h"
#include "search/panel/Clipboard.h"
#include "search/panel/SearchResultModel.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QTimeZone>
#include <QTreeView>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

using dorvane::testing::TempDir;
using namespace dorvane::ui;

// Each test gets a fresh temporary folder and a shown, resized panel from init, and loses both in
// cleanup. The tests act on the panel's public widgets and actions, and supply dialog answers and
// save names through TestHooks(). They then read back the messages, titles and shell calls
// recorded there.
class SearchPanelTest final : public QObject {
    Q_OBJECT

private:
    // path() ends in a separator: Found cuts it off as a prefix, the tests append names such as
    // "a.txt" to it, and TickRoot drops its last character.
    std::unique_ptr<TempDir> m_dir;
    // Handed to the panel's constructor. activatingTheToolDuringAScanStopsIt sets it to false
    // again before ActivateFromWindow.
    bool m_cancel = false;
    // Declared after m_dir, but cleanup resets it first, so the panel goes before the folder it
    // shows.
    std::unique_ptr<TSearchPanel> m_panel;

    // Cuts the temporary folder's length from the front of the result path. For example,
    // "<dir>/sub/c.TXT" becomes "sub/c.TXT". This only reads right for results inside m_dir.
    QString Found(int row) const
    {
        const std::string& path = m_panel->ResultModel()->Path(row);
        return QString::fromStdString(path.substr(m_dir->path().size()));
    }
    // Rows come in model order, so comparing with a QStringList also checks the order of the
    // results.
    QStringList AllFound() const
    {
        QStringList out;
        for (int row = 0; row < m_panel->ResultModel()->rowCount(); ++row)
            out << Found(row);
        return out;
    }
    // The folder tree is given the root path without its trailing separator. For example,
    // "/tmp/x/" becomes "/tmp/x". Ticking it puts all four files of init in scope.
    void TickRoot()
    {
        m_panel->JamShellTreeSearch->SetChecked(m_dir->path().substr(0, m_dir->path().size() - 1), true);
    }
    // Page 1 to the end of a search.
    void Search()
    {
        // One extra click from page 1. From page 3 the QCOMPARE below fails. The tests read the
        // results right after this returns, so the scan has run by the time the second click
        // returns.
        if (m_panel->CurrentPage() == m_panel->TrsPanelSearch1)
            QTest::mouseClick(m_panel->NextButton(), Qt::LeftButton);
        QCOMPARE(m_panel->CurrentPage(), m_panel->TrsPanelSearch2);
        QTest::mouseClick(m_panel->NextButton(), Qt::LeftButton);
    }
    // Sets the selection through the selection model, with no mouse or key events. Each row is
    // added with Select, so {0, 3} gives two separate lines.
    void Select(std::initializer_list<int> rows)
    {
        QTreeView* list = m_panel->ElListBoxSearchFiles;
        list->clearSelection();
        for (int row : rows)
            list->selectionModel()->select(m_panel->ResultModel()->index(row), QItemSelectionModel::Select);
    }

private slots:
    // Runs before every test. a.txt has four bytes, and the size tests rely on it being the only
    // file above three bytes.
    void init()
    {
        m_dir = std::make_unique<TempDir>();
        m_dir->write("a.txt", "aaaa");
        m_dir->write("b.mp3", "b");
        m_dir->write("sub/c.TXT", "c");
        m_dir->write("sub/d.wav");
        // Reset before the panel that receives it is built.
        m_cancel = false;
        m_panel = std::make_unique<TSearchPanel>(m_cancel);
        m_panel->resize(560, 520);
        m_panel->show();
        // The tree's root is set after show() and after the files exist.
        m_panel->JamShellTreeSearch->SetRootFolder(QString::fromStdString(m_dir->path()));
        // New hooks for every test, so messages, answers and opened paths recorded in an earlier
        // test do not count here.
        TestHooks() = DialogTestHooks{};
        TestHooks().active = true;
    }
    void cleanup()
    {
        m_panel.reset();
        m_dir.reset();
    }

    // Trace of the "*.*" box against two single boxes. Ticking MP3 unticks "*.*". With Others2
    // ticked, unticking MP3 leaves "*.*" off. Unticking the last single box turns "*.*" back on.
    // Ticking "*.*" clears both single boxes.
    void extensionBoxesKeepEachOtherConsistent()
    {
        QCheckBox* all = m_panel->FlatCheckBoxSearchExtensionsAll;
        QCheckBox* mp3 = m_panel->findChild<QCheckBox*>(QStringLiteral("FlatCheckBoxSearchExtensionsMP3"));
        QCheckBox* other = m_panel->findChild<QCheckBox*>(QStringLiteral("FlatCheckBoxSearchExtensionsOthers2"));
        QVERIFY(mp3 && other);
        QVERIFY(all->isChecked());
        mp3->click();
        QVERIFY(!all->isChecked());
        other->click();
        mp3->click();
        QVERIFY(!all->isChecked());
        other->click();
        QVERIFY(all->isChecked());
        mp3->click();
        other->click();
        all->click();
        QVERIFY(all->isChecked() && !mp3->isChecked() && !other->isChecked());
        all->click(); // unchecking "*.*" alone changes nothing else
        QVERIFY(!all->isChecked() && !mp3->isChecked());
    }

    // Back is disabled on page 1 only. The Next caption changes with the page: "Weiter" on page 1,
    // "Suche starten" on page 2.
    void wizardPagesAndCaptions()
    {
        QCOMPARE(m_panel->CurrentPage(), m_panel->TrsPanelSearch1);
        QVERIFY(!m_panel->BackButton()->isEnabled());
        QCOMPARE(m_panel->NextButton()->text(), QStringLiteral("Weiter"));
        QTest::mouseClick(m_panel->NextButton(), Qt::LeftButton);
        QCOMPARE(m_panel->CurrentPage(), m_panel->TrsPanelSearch2);
        // The size field takes digits (and a decimal separator) only.
        m_panel->FlatEditSearchSize->selectAll();
        // Typed "1a2-b": the letters and the minus are dropped, so "12" is left.
        QTest::keyClicks(m_panel->FlatEditSearchSize, QStringLiteral("1a2-b"));
        QCOMPARE(m_panel->FlatEditSearchSize->text(), QStringLiteral("12"));
        QCOMPARE(m_panel->NextButton()->text(), QStringLiteral("Suche starten"));
        QVERIFY(m_panel->BackButton()->isEnabled());
        QTest::mouseClick(m_panel->BackButton(), Qt::LeftButton);
        QCOMPARE(m_panel->CurrentPage(), m_panel->TrsPanelSearch1);
        QVERIFY(!m_panel->BackButton()->isEnabled());
        QCOMPARE(m_panel->NextButton()->text(), QStringLiteral("Weiter"));
    }

    // A single "txt" box finds both a.txt and sub/c.TXT. The export button shows only once the
    // search has ended.
    void searchListsFilesAndEndsWithTheFinishedTexts()
    {
        TickRoot();
        m_panel->findChild<QCheckBox*>(QStringLiteral("FlatCheckBoxSearchExtensionsOthers1"))->click();
        m_panel->FlatEditSearchExtensionsOthers[0]->setText(QStringLiteral("txt"));
        // Export is hidden before any search has run.
        QVERIFY(!m_panel->LMDMMButtonSearchExport->isVisible());
        Search();
        QCOMPARE(AllFound(), (QStringList{"a.txt", "sub/c.TXT"}));
        QCOMPARE(m_panel->CurrentPage(), m_panel->TrsPanelSearch3);
        QCOMPARE(m_panel->LabelSearchExecution->text(), QStringLiteral("Suchvorgang beendet"));
        QCOMPARE(m_panel->LabelSearchFound->text(), QStringLiteral("2 Dateien gefunden"));
        QCOMPARE(m_panel->LabelSearchCurrentInfo->text(), QStringLiteral("Ausgewählt:"));
        // No lines are selected yet, so the counter reads zero.
        QCOMPARE(m_panel->LabelSearchCurrent->text(), QStringLiteral("0 Dateien"));
        QCOMPARE(m_panel->NextButton()->text(), QStringLiteral("Neue Suche"));
        QVERIFY(m_panel->NextButton()->isEnabled());
        QCOMPARE(m_panel->BackButton()->text(), QStringLiteral("Zurück"));
        QVERIFY(m_panel->BackButton()->isEnabled());
        QVERIFY(m_panel->LMDMMButtonSearchExport->isVisible());

        // Back keeps the criteria; a new start replaces the list.
        QTest::mouseClick(m_panel->BackButton(), Qt::LeftButton);
        QCOMPARE(m_panel->CurrentPage(), m_panel->TrsPanelSearch2);
        QCOMPARE(m_panel->NextButton()->text(), QStringLiteral("Suche starten"));
        // The Others1 box stays ticked but its text is empty. With "larger than 3" and the default
        // unit, only the four-byte a.txt passes.
        m_panel->FlatEditSearchExtensionsOthers[0]->clear();
        m_panel->FlatRadioButtonSearchSizeLarger->setChecked(true);
        m_panel->FlatEditSearchSize->setText(QStringLiteral("3"));
        Search();
        QCOMPARE(AllFound(), (QStringList{"a.txt"}));

        // "Neue Suche": page 1, ticks cleared, name and list kept.
        m_panel->FlatEditSearchFile->setText(QStringLiteral("a"));
        QTest::mouseClick(m_panel->NextButton(), Qt::LeftButton);
        QCOMPARE(m_panel->CurrentPage(), m_panel->TrsPanelSearch1);
        QVERIFY(m_panel->JamShellTreeSearch->SelectionEntries().empty());
        QCOMPARE(m_panel->FlatEditSearchFile->text(), QStringLiteral("a"));
        // The list from the last search is still there: one row.
        QCOMPARE(m_panel->ResultModel()->rowCount(), 1);
    }

    // b.mp3 is dated 5 May and the other three files 1 May, each at noon UTC. "Exact" on 5 May
    // finds only b.mp3. A range from local noon on 1 May to one second later finds the other
    // three, so the lower bound is inclusive.
    void dateChoicesReachTheScan()
    {
        QCOMPARE(m_panel->ElDateTimePickerSearchFrom->displayFormat(), QStringLiteral("d.M.yyyy, hh:mm:ss"));
        QCOMPARE(m_panel->FlatComboBoxSearchDate->currentText(), QStringLiteral("Änderungsdatum"));
        // Noon UTC lies on the same day in every time zone the test may run in.
        const auto noonUtc = [](int day) { return QDateTime(QDate(2024, 5, day), QTime(12, 0), QTimeZone::utc()); };
        for (const char* name : {"a.txt", "b.mp3", "sub/c.TXT", "sub/d.wav"}) {
            // Opened read-write because QFile::setFileTime works on an open file.
            QFile file(QString::fromStdString(m_dir->path() + name));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(noonUtc(std::string(name) == "b.mp3" ? 5 : 1), QFileDevice::FileModificationTime));
        }
        TickRoot();
        m_panel->FlatRadioButtonSearchDateExact->setChecked(true);
        m_panel->QtCalendarSearchDate->setSelectedDate(QDate(2024, 5, 5));
        Search();
        QCOMPARE(AllFound(), (QStringList{"b.mp3"}));

        QTest::mouseClick(m_panel->BackButton(), Qt::LeftButton);
        m_panel->FlatRadioButtonSearchDateRange->setChecked(true);
        // The pickers hold local time, so the UTC instant is converted before it is set as the
        // bounds.
        const QDateTime local = noonUtc(1).toLocalTime();
        m_panel->ElDateTimePickerSearchFrom->setDateTime(local);
        m_panel->ElDateTimePickerSearchTo->setDateTime(local.addSecs(1));
        Search();
        QCOMPARE(AllFound(), (QStringList{"a.txt", "sub/c.TXT", "sub/d.wav"}));
    }

    // The scan is cancelled after its first row, and it ends like a finished search: "Suchvorgang
    // beendet", the singular "1 Datei gefunden", the page-3 captions and a visible export button.
    void cancelKeepsWhatWasFound()
    {
        TickRoot();
        // The pump interval is set to 0 before a test that needs a row to reach the list while the
        // scan still runs. The same holds in the tests below.
        m_panel->SetPumpInterval(0);
        // Abbrechen as soon as the first file shows up in the list.
        connect(
            m_panel->ResultModel(), &QAbstractItemModel::rowsInserted, m_panel.get(),
            [this] { QTest::mouseClick(m_panel->BackButton(), Qt::LeftButton); }, Qt::SingleShotConnection);
        // During the scan Back acts as the cancel button. The single-shot connection makes sure it
        // is clicked only once.
        Search();
        QCOMPARE(AllFound(), QStringList{"a.txt"});
        QCOMPARE(m_panel->LabelSearchExecution->text(), QStringLiteral("Suchvorgang beendet"));
        QCOMPARE(m_panel->LabelSearchFound->text(), QStringLiteral("1 Datei gefunden"));
        QCOMPARE(m_panel->BackButton()->text(), QStringLiteral("Zurück"));
        QCOMPARE(m_panel->NextButton()->text(), QStringLiteral("Neue Suche"));
        QVERIFY(m_panel->LMDMMButtonSearchExport->isVisible());
    }

    // The current folder label must fit in 400 pixels. A long path is elided: it keeps the start
    // of the temporary path and the last folder, "ccc/", and drops the middle.
    void currentFolderIsShortenedInTheMiddle()
    {
        // Three folders of 60 characters each, plus separators, is 183 characters on top of the
        // temporary path, far wider than 400 pixels.
        const std::string deep = std::string(60, 'a') + "/" + std::string(60, 'b') + "/" + std::string(60, 'c') + "/";
        m_dir->write(deep + "x.txt");
        // Only the "aaa…" subtree is ticked, so x.txt is the only result.
        m_panel->JamShellTreeSearch->SetChecked(m_dir->path() + std::string(60, 'a'), true);
        m_panel->SetPumpInterval(0);
        // Captured by reference. The queued call runs inside Search() below, while this variable
        // still exists.
        QString shown;
        connect(
            m_panel->ResultModel(), &QAbstractItemModel::rowsInserted, m_panel.get(),
            [this, &shown] {
                // Read the label once the window has caught up with this folder.
                QMetaObject::invokeMethod(
                    m_panel.get(), [this, &shown] { shown = m_panel->LabelSearchCurrent->text(); },
                    Qt::QueuedConnection);
            },
            Qt::SingleShotConnection);
        Search();
        QCOMPARE(AllFound(), QStringList{QString::fromStdString(deep + "x.txt")});
        // Evidence of elision in the middle of the shown text.
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY(shown.startsWith(QString::fromStdString(m_dir->path().substr(0, 5))));
        QVERIFY(shown.endsWith(QStringLiteral("ccc/")));
        QVERIFY(QFontMetrics(m_panel->LabelSearchCurrent->font()).horizontalAdvance(shown) <= 400);
    }

    // ActivateFromWindow during a scan goes to page 1 at once and keeps Next disabled while the
    // scan winds down. The scan stops after a.txt. Afterwards Next is enabled, Back is disabled,
    // and a new search replaces the one-row list with all four files.
    void activatingTheToolDuringAScanStopsIt()
    {
        TickRoot();
        m_panel->SetPumpInterval(0);
        connect(
            m_panel->ResultModel(), &QAbstractItemModel::rowsInserted, m_panel.get(),
            [this] {
                // Cleared before activation, as the window does.
                m_cancel = false; // as the window does before activating a tool
                m_panel->ActivateFromWindow();
                // Page 1 at once, but no new start until the scan has ended.
                QCOMPARE(m_panel->CurrentPage(), m_panel->TrsPanelSearch1);
                QVERIFY(!m_panel->NextButton()->isEnabled());
            },
            Qt::SingleShotConnection);
        Search();
        QCOMPARE(AllFound(), QStringList{"a.txt"});
        QCOMPARE(m_panel->CurrentPage(), m_panel->TrsPanelSearch1);
        QCOMPARE(m_panel->NextButton()->text(), QStringLiteral("Weiter"));
        QVERIFY(m_panel->NextButton()->isEnabled());
        QVERIFY(!m_panel->BackButton()->isEnabled());
        Search();
        QCOMPARE(m_panel->ResultModel()->rowCount(), 4);
    }

    // "1,5" KB is 1.5 × 1024 = 1536 bytes. "Larger" takes big.bin with 1537 bytes, and leaves out
    // edge.bin with exactly 1536 bytes, so the bound is strict. No message is shown for the comma.
    void decimalCommaInTheSizeIsUnderstood()
    {
        m_dir->write("big.bin", std::string(1537, 'x'));
        m_dir->write("edge.bin", std::string(1536, 'x'));
        TickRoot();
        QTest::mouseClick(m_panel->NextButton(), Qt::LeftButton);
        m_panel->FlatRadioButtonSearchSizeLarger->setChecked(true);
        // Index 1 of the unit box is taken as KB.
        m_panel->FlatComboBoxSearchSize->setCurrentIndex(1); // KB
        m_panel->FlatEditSearchSize->clear();
        QTest::keyClicks(m_panel->FlatEditSearchSize, QStringLiteral("1,5"));
        Search();
        QCOMPARE(AllFound(), QStringList{"big.bin"});
        QVERIFY(TestHooks().shownMessages.isEmpty());
    }

    // The name contains a byte that is not valid UTF-8. Opening and opening the folder both pass a
    // URL that keeps the raw byte percent-encoded and survives a QUrl round trip unchanged. The
    // folder URL ends in "/".
    void openingNamesThatAreNotUtf8KeepsTheirBytes()
    {
        // write returns the full path, and the row is then looked up by exact bytes.
        const std::string odd = m_dir->write("caf\xe9.txt", "x");
        TickRoot();
        Search();
        int row = -1;
        for (int r = 0; r < m_panel->ResultModel()->rowCount(); ++r)
            if (m_panel->ResultModel()->Path(r) == odd)
                row = r;
        QVERIFY(row >= 0);
        Select({row});
        m_panel->Ausfhren1->trigger();
        m_panel->Ordnerffnen1->trigger();
        // One URL for the file and one for its folder.
        QCOMPARE(TestHooks().shellOpenedUrls.size(), 2);
        QVERIFY(TestHooks().shellOpenedUrls[0].endsWith("/caf%E9.txt"));
        QCOMPARE(QUrl::fromEncoded(TestHooks().shellOpenedUrls[0]).toEncoded(QUrl::None),
                 TestHooks().shellOpenedUrls[0]);
        QVERIFY(TestHooks().shellOpenedUrls[1].endsWith("/"));

        // Nothing set up to open it: the user is told, with the path.
        TestHooks().shellOpenFails = true;
        // shellOpenFails makes the next open fail, and the user is shown a message that names the
        // file.
        m_panel->Ausfhren1->trigger();
        QCOMPARE(TestHooks().shownMessages.size(), 1);
        QVERIFY(TestHooks().shownMessages.constFirst().contains(QStringLiteral("caf")));
    }

    // An empty size with "smaller" selected sends the panel back to page 2 with a message and an
    // empty list, and Next stays usable. A second attempt with other unreadable text shows a
    // second message.
    void unreadableSizeReturnsToTheCriteriaPage()
    {
        TickRoot();
        m_panel->FlatRadioButtonSearchSizeSmaller->setChecked(true);
        m_panel->FlatEditSearchSize->setText(QString());
        Search();
        QCOMPARE(m_panel->CurrentPage(), m_panel->TrsPanelSearch2);
        QCOMPARE(m_panel->NextButton()->text(), QStringLiteral("Suche starten"));
        QVERIFY(m_panel->NextButton()->isEnabled());
        QCOMPARE(TestHooks().shownMessages,
                 QStringList{QStringLiteral("Bitte prüfen Sie die eingegebene Dateigröße.")});
        QCOMPARE(m_panel->ResultModel()->rowCount(), 0);
        // Set through setText, not typed, so the characters reach the field.
        m_panel->FlatEditSearchSize->setText(QStringLiteral("$1F"));
        QTest::mouseClick(m_panel->NextButton(), Qt::LeftButton);
        QCOMPARE(TestHooks().shownMessages.size(), 2);
    }

    // The selection counter follows a click on row 0 (1), a Shift-click on row 2 (rows 0 to 2, so
    // 3) and Shift+Down (4).
    void selectionCounterFollowsClicksAndKeys()
    {
        TickRoot();
        Search();
        QTreeView* list = m_panel->ElListBoxSearchFiles;
        QCOMPARE(m_panel->ResultModel()->rowCount(), 4);
        list->setFocus();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(m_panel->ResultModel()->index(0)).center());
        QCOMPARE(m_panel->LabelSearchCurrent->text(), QStringLiteral("1 Datei"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          list->visualRect(m_panel->ResultModel()->index(2)).center());
        QCOMPARE(m_panel->LabelSearchCurrent->text(), QStringLiteral("3 Dateien"));
        QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
        // Pending events are run before the count after the key press is checked.
        QCoreApplication::processEvents();
        QCOMPARE(m_panel->LabelSearchCurrent->text(), QStringLiteral("4 Dateien"));
    }

    // Answering No removes nothing and keeps both lines selected. Answering Yes deletes a.txt from
    // disk and from the list, and keeps b.mp3 with a read-only note. The surviving selected line
    // is still counted. With an empty selection no question is asked.
    void deleteAsksAndRefusesReadOnlyFiles()
    {
        TickRoot();
        Search();
        QCOMPARE(AllFound(), (QStringList{"a.txt", "b.mp3", "sub/c.TXT", "sub/d.wav"}));
        const std::string readOnly = m_dir->path() + "b.mp3";
        // Mode 0444 on b.mp3. The folder stays writable, so the refusal that follows comes from
        // the panel's own check.
        QCOMPARE(chmod(readOnly.c_str(), 0444), 0);

        Select({0, 1});
        // The hook answers the confirmation question with No.
        TestHooks().answers = {QMessageBox::No};
        m_panel->Lschen1->trigger();
        QVERIFY(TestHooks().shownMessages.constLast().startsWith(
            QStringLiteral("Sind Sie sicher, dass Sie die gewählten\r\nDateien löschen möchten?")));
        QVERIFY(TestHooks().shownMessages.constLast().contains(QStringLiteral("in den Papierkorb verschoben")));
        QCOMPARE(m_panel->ResultModel()->rowCount(), 4);
        QCOMPARE(m_panel->LabelSearchCurrent->text(), QStringLiteral("2 Dateien"));

        TestHooks().answers = {QMessageBox::Yes};
        m_panel->Lschen1->trigger();
        QCOMPARE(AllFound(), (QStringList{"b.mp3", "sub/c.TXT", "sub/d.wav"}));
        QCOMPARE(m_panel->LabelSearchFound->text(), QStringLiteral("3 Dateien gefunden"));
        QVERIFY(!QFile::exists(QString::fromStdString(m_dir->path() + "a.txt")));
        QVERIFY(QFile::exists(QString::fromStdString(readOnly)));
        QVERIFY(
            TestHooks().shownMessages.constLast().contains(QStringLiteral("b.mp3: Die Datei ist schreibgeschützt.")));
        // The line that stayed is still selected and counted.
        QCOMPARE(m_panel->LabelSearchCurrent->text(), QStringLiteral("1 Datei"));

        // Nothing selected: no question at all.
        m_panel->ElListBoxSearchFiles->clearSelection();
        // Message count before the click, to prove that nothing is added.
        const auto asked = TestHooks().shownMessages.size();
        m_panel->Lschen1->trigger();
        QCOMPARE(TestHooks().shownMessages.size(), asked);
    }

    // RemoveLines takes indices into the current rows, in any order. Dropping the odd indices 99,
    // 97, … 1 from /f0…/f99 leaves the 50 rows /f0, /f2 … /f98. Then dropping {0, 49} leaves 48
    // rows, /f2 … /f96.
    void scatteredLinesAreRemovedTogether()
    {
        SearchResultModel model;
        std::vector<std::string> paths;
        for (int i = 0; i < 100; ++i)
            paths.push_back("/f" + std::to_string(i));
        model.Append(std::move(paths));
        std::vector<int> odd;
        for (int i = 99; i >= 1; i -= 2)
            odd.push_back(i);
        model.RemoveLines(odd);
        QCOMPARE(model.rowCount(), 50);
        QCOMPARE(model.Path(0), std::string("/f0"));
        QCOMPARE(model.Path(49), std::string("/f98"));
        model.RemoveLines({0, 49});
        QCOMPARE(model.rowCount(), 48);
        QCOMPARE(model.Path(0), std::string("/f2"));
        QCOMPARE(model.Path(47), std::string("/f96"));
    }

    void copyPutsTheSelectedFilesOnTheClipboard()
    {
        TickRoot();
        Search();
        // With nothing selected, copying leaves the clipboard text as "before".
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("before"));
        m_panel->Kopieren1->trigger();
        QCOMPARE(clipboard->text(), QStringLiteral("before"));

        // Rows 0 and 3 are a.txt and sub/d.wav. Both are placed three ways: as URLs, in the GNOME
        // copied-files format ("copy", then one URL per line), and as plain text with one path per
        // line.
        Select({0, 3});
        m_panel->Kopieren1->trigger();
        const QMimeData* data = clipboard->mimeData();
        QVERIFY(data);
        const QString a = QString::fromStdString(m_dir->path() + "a.txt");
        const QString d = QString::fromStdString(m_dir->path() + "sub/d.wav");
        QCOMPARE(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(a), QUrl::fromLocalFile(d)}));
        QCOMPARE(data->data(QStringLiteral("x-special/gnome-copied-files")),
                 QByteArray("copy\n") + QUrl::fromLocalFile(a).toEncoded() + "\n" + QUrl::fromLocalFile(d).toEncoded());
        QCOMPARE(data->text(), a + QLatin1Char('\n') + d);
    }

    void fileUrisKeepNamesThatAreNotUtf8()
    {
        // A space becomes %20 and a literal '%' becomes %25. The byte that is not valid UTF-8
        // stays as %E4 instead of being replaced.
        QCOMPARE(FileUri("/t/a b\xE4%.txt"), QByteArray("file:///t/a%20b%E4%25.txt"));
    }

    // Rows 2 and 3 both lie in sub/. Open passes each file, and Open folder passes sub/ once per
    // selected file, so it appears twice. A double click on row 0 opens a.txt once, and the single
    // click before it opens nothing.
    void openAndOpenFolderGoThroughTheShell()
    {
        TickRoot();
        Search();
        Select({2, 3});
        m_panel->Ausfhren1->trigger();
        m_panel->Ordnerffnen1->trigger();
        const QString sub = QString::fromStdString(m_dir->path() + "sub/");
        QCOMPARE(TestHooks().shellOpened, (QStringList{sub + "c.TXT", sub + "d.wav", sub, sub}));

        TestHooks().shellOpened.clear();
        QTreeView* list = m_panel->ElListBoxSearchFiles;
        const QPoint first = list->visualRect(m_panel->ResultModel()->index(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
        QCOMPARE(TestHooks().shellOpened, QStringList{QString::fromStdString(m_dir->path() + "a.txt")});
    }

    void exportWritesEveryLineAndReplacesAnExistingFile()
    {
        TickRoot();
        // Two extensions filter case-sensitively: sub/c.TXT stays out.
        m_panel->findChild<QCheckBox*>(QStringLiteral("FlatCheckBoxSearchExtensionsMP3"))->click();
        // Others3 together with MP3 gives a.txt and b.mp3.
        m_panel->findChild<QCheckBox*>(QStringLiteral("FlatCheckBoxSearchExtensionsOthers3"))->click();
        m_panel->FlatEditSearchExtensionsOthers[2]->setText(QStringLiteral("txt"));
        Search();
        QCOMPARE(AllFound(), (QStringList{"a.txt", "b.mp3"}));
        // The existing target is longer than the export. An exact match below shows the file is
        // replaced, not partly overwritten.
        const std::string target = m_dir->write("out/list.txt", "old content that is longer");
        TestHooks().saveFileNames = {QString::fromStdString(target)};
        QTest::mouseClick(m_panel->LMDMMButtonSearchExport, Qt::LeftButton);
        QCOMPARE(TestHooks().dialogTitles.constLast(), QStringLiteral("Dateiliste exportieren"));
        // One full path per line, each ending in CRLF.
        QCOMPARE(TempDir::read(target), m_dir->path() + "a.txt\r\n" + m_dir->path() + "b.mp3\r\n");

        // A file that cannot be written is reported, nothing else happens.
        TestHooks().saveFileNames = {QString::fromStdString(m_dir->path() + "missing/list.txt")};
        // The "missing" folder does not exist, so the write fails and a message naming the path is
        // shown.
        QTest::mouseClick(m_panel->LMDMMButtonSearchExport, Qt::LeftButton);
        QVERIFY(TestHooks().shownMessages.constLast().contains(QStringLiteral("missing/list.txt")));
    }
};

DORVANE_PANEL_TEST_MAIN(SearchPanelTest)

#include "SearchPanelTest.moc"
