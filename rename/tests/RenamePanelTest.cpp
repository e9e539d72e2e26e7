// The rename wizard driven offscreen: rules page defaults, the preview with
// its moves, the execution with marks and the result line, cancel and reset.

#include "rename/panel/RenamePanel.h"
#include "app/testing/PanelTestMain.h"
#include "app/ui/FolderTree.h"
#include "app/ui/Marks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <filesystem>

using namespace dorvane::ui;
using dorvane::testing::FindControl;
using dorvane::testing::TempDir;

// Each private slot is one test run on a fresh panel and, mostly, its own temporary folder.
class RenamePanelTest : public QObject {
    Q_OBJECT

private:
    // The helpers find controls by object name; Column collects one column's texts from top to
    // bottom.
    static QPushButton* Back(TRenamePanel& p) { return FindControl<QPushButton>(p, "LMDMMButtonRenameBack"); }
    static QPushButton* Next(TRenamePanel& p) { return FindControl<QPushButton>(p, "LMDMMButtonRenameNext"); }
    static QTreeWidget* Table(TRenamePanel& p) { return FindControl<QTreeWidget>(p, "ListViewRenamePreview"); }
    static QStringList Column(TRenamePanel& p, int column)
    {
        QStringList texts;
        for (int i = 0; i < Table(p)->topLevelItemCount(); ++i)
            texts << Table(p)->topLevelItem(i)->text(column);
        return texts;
    }

private slots:
    void rulesPageStartsWithItsDefaults()
    {
        bool cancel = true;
        TRenamePanel panel(cancel, nullptr);
        panel.Activate();
        panel.show();
        QCOMPARE(panel.CurrentPage()->objectName(), QStringLiteral("TrsPanelRename1"));
        QCOMPARE(Back(panel)->text(), QStringLiteral("Zurück"));
        QVERIFY(!Back(panel)->isEnabled());
        QCOMPARE(Next(panel)->text(), QStringLiteral("Weiter"));

        QVERIFY(FindControl<QRadioButton>(panel, "FlatRadioButtonRenameOld")->isChecked());
        QVERIFY(!FindControl<QRadioButton>(panel, "FlatRadioButtonRenameNew")->isChecked());
        QVERIFY(!FindControl<QRadioButton>(panel, "FlatRadioButtonRenameReplace")->isChecked());
        for (const char* edit :
             {"FlatEditRenameNew", "FlatEditRenameReplaceOld", "FlatEditRenameReplaceNew", "FlatEditRenameTextAdd"})
            QVERIFY2(FindControl<QLineEdit>(panel, edit)->text().isEmpty(), edit);
        QCOMPARE(FindControl<QLineEdit>(panel, "FlatEditRenameNumbersChar")->text(), QStringLiteral(" - "));
        for (const char* box : {"FlatCheckBoxRenameText", "FlatCheckBoxRenameNumbers", "FlatCheckBoxRenameDate"})
            QVERIFY2(!FindControl<QCheckBox>(panel, box)->isChecked(), box);
        QVERIFY(FindControl<QCheckBox>(panel, "FlatCheckBoxRenameDateAdd")->isChecked());
        QVERIFY(FindControl<QCheckBox>(panel, "FlatCheckBoxRenameTimeAdd")->isChecked());
        QVERIFY(FindControl<QRadioButton>(panel, "FlatRadioButtonRenameNumbersEnd")->isChecked());
        QVERIFY(!FindControl<QRadioButton>(panel, "FlatRadioButtonRenameNumbersStart")->isChecked());

        auto items = [&](const char* name) {
            QStringList texts;
            auto* combo = FindControl<QComboBox>(panel, name);
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
            return texts.join(QLatin1Char('|')) + QLatin1Char('@') + combo->currentText();
        };
        // Each combo is flattened to its items joined by "|", then "@" and the current text.
        QCOMPARE(items("FlatComboBoxRenameTextPos"), QStringLiteral("hinten|vorne@hinten"));
        QCOMPARE(items("FlatComboBoxRenameNumbersCount"), QStringLiteral("automatisch|2|3|4|5|6|7|8|9|10@automatisch"));
        QCOMPARE(items("FlatComboBoxRenameDateType"),
                 QStringLiteral("Aktuelles Datum|Änderungsdatum der Datei|Erstellungsdatum der Datei|"
                                "Zugriffsdatum der Datei@Aktuelles Datum"));

        // Choosing a digit count of "3" means three digits.
        FindControl<QComboBox>(panel, "FlatComboBoxRenameNumbersCount")->setCurrentIndex(2);
        // Index 2 is the item "3", so NumbersDigits follows the item's text, not its index.
        QCOMPARE(panel.RenameOptions().NumbersDigits, 3);
    }

    void previewMovesAndExecution()
    {
        TempDir dir;
        dir.write("f/b.txt", "B");
        dir.write("f/a.txt", "A");
        dir.write("f/c.txt", "C");
        // This file is not selected. It is later renamed onto the third row's target, so that row
        // fails only at run time, after its preview was built.
        dir.write("f/Taken_x - 3.txt", "T");
        bool cancel = false;
        TRenamePanel panel(cancel, nullptr);
        panel.Activate();
        panel.show();
        FindControl<TFolderTree>(panel, "JamShellTreeRename")->SetChecked(dir / "f/a.txt", true);
        FindControl<TFolderTree>(panel, "JamShellTreeRename")->SetChecked(dir / "f/b.txt", true);
        FindControl<TFolderTree>(panel, "JamShellTreeRename")->SetChecked(dir / "f/c.txt", true);

        QTest::mouseClick(Next(panel), Qt::LeftButton);
        QCOMPARE(panel.CurrentPage()->objectName(), QStringLiteral("TrsPanelRename2"));
        QVERIFY(Back(panel)->isEnabled());
        QCOMPARE(Next(panel)->text(), QStringLiteral("Weiter"));
        FindControl<QCheckBox>(panel, "FlatCheckBoxRenameText")->setChecked(true);
        FindControl<QLineEdit>(panel, "FlatEditRenameTextAdd")->setText(QStringLiteral("_x"));
        FindControl<QCheckBox>(panel, "FlatCheckBoxRenameNumbers")->setChecked(true);

        QTest::mouseClick(Next(panel), Qt::LeftButton);
        QCOMPARE(panel.CurrentPage()->objectName(), QStringLiteral("TrsPanelRename3"));
        QCOMPARE(Next(panel)->text(), QStringLiteral("Vorgang starten"));
        QVERIFY(Next(panel)->isEnabled());
        QCOMPARE(Back(panel)->text(), QStringLiteral("Zurück"));
        QVERIFY(Back(panel)->isEnabled());
        QVERIFY(FindControl<QLabel>(panel, "LabelRenameExecuting")->isHidden());
        QCOMPARE(FindControl<QLabel>(panel, "LabelRename3")->text(), QStringLiteral("3"));
        QCOMPARE(FindControl<QLabel>(panel, "LabelRenamePreview")->text(), QStringLiteral("Vorschau"));
        auto* up = FindControl<QPushButton>(panel, "LMDMMButtonRenamePreviewTop");
        auto* down = FindControl<QPushButton>(panel, "LMDMMButtonRenamePreviewBottom");
        // The move buttons are shown but stay disabled until a row is current.
        QVERIFY(!up->isHidden() && !up->isEnabled());
        QVERIFY(!down->isHidden() && !down->isEnabled());
        QCOMPARE(Table(panel)->headerItem()->text(0), QStringLiteral("Ordner"));
        QCOMPARE(Table(panel)->headerItem()->text(1), QStringLiteral("Alter Dateiname"));
        QCOMPARE(Table(panel)->headerItem()->text(2), QStringLiteral("Neuer Dateiname"));
        QCOMPARE(Column(panel, 0), QStringList(3, QString::fromStdString(dir / "f/")));
        QCOMPARE(Column(panel, 1), (QStringList{"a.txt", "b.txt", "c.txt"}));
        // Text "_x" follows the stem and the numbers 1 to 3 come from the row positions with width
        // 1.
        QCOMPARE(Column(panel, 2), (QStringList{"a_x - 1.txt", "b_x - 2.txt", "c_x - 3.txt"}));

        // Moving the third row up swaps the numbers of rows two and three.
        Table(panel)->setCurrentItem(Table(panel)->topLevelItem(2));
        QVERIFY(up->isEnabled() && down->isEnabled());
        QTest::mouseClick(up, Qt::LeftButton);
        // Numbers are rebuilt from the new positions, and the current item follows the moved row
        // to index 1.
        QCOMPARE(Column(panel, 2), (QStringList{"a_x - 1.txt", "c_x - 2.txt", "b_x - 3.txt"}));
        QCOMPARE(Table(panel)->indexOfTopLevelItem(Table(panel)->currentItem()), 1);
        QTest::mouseClick(up, Qt::LeftButton);
        // The first of these clicks moves "c" to the top; the second finds it at the top already.
        QTest::mouseClick(up, Qt::LeftButton); // at the top: nothing happens
        QCOMPARE(Column(panel, 1), (QStringList{"c.txt", "a.txt", "b.txt"}));
        QTest::mouseClick(down, Qt::LeftButton);
        QCOMPARE(Column(panel, 1), (QStringList{"a.txt", "c.txt", "b.txt"}));

        // Back to the rules and forward again fills the preview afresh.
        QTest::mouseClick(Back(panel), Qt::LeftButton);
        // Coming forward again rebuilds the rows in their first order, so the earlier moves are
        // gone, and the changed text "_X" shows.
        QCOMPARE(panel.CurrentPage()->objectName(), QStringLiteral("TrsPanelRename2"));
        QCOMPARE(Next(panel)->text(), QStringLiteral("Weiter"));
        FindControl<QLineEdit>(panel, "FlatEditRenameTextAdd")->setText(QStringLiteral("_X"));
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        QCOMPARE(Column(panel, 2), (QStringList{"a_X - 1.txt", "b_X - 2.txt", "c_X - 3.txt"}));
        // Make the last target taken so that row fails.
        std::filesystem::rename(dir / "f/Taken_x - 3.txt", dir / "f/c_X - 3.txt");

        // The run finds the third row's target taken, so only two of three succeed; the label "3"
        // changes to ">".
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        QCOMPARE(FindControl<QLabel>(panel, "LabelRename3")->text(), QStringLiteral(">"));
        QCOMPARE(FindControl<QLabel>(panel, "LabelRenamePreview")->text(), QStringLiteral("Umbenennung abgeschlossen"));
        QCOMPARE(FindControl<QLabel>(panel, "LabelRenamePreviewInfo")->text(),
                 QStringLiteral("Die Umbenennung wurde abgeschlossen."));
        QCOMPARE(FindControl<QLabel>(panel, "LabelRenameExecuting")->text(),
                 QStringLiteral("2 von 3 Dateien erfolgreich umbenannt"));
        QVERIFY(!FindControl<QLabel>(panel, "LabelRenameExecuting")->isHidden());
        QCOMPARE(MarkOf(Table(panel)->topLevelItem(0)), kMarkSuccess);
        QCOMPARE(MarkOf(Table(panel)->topLevelItem(1)), kMarkSuccess);
        QCOMPARE(MarkOf(Table(panel)->topLevelItem(2)), kMarkFailure);
        // After the run the page stays enabled and the move buttons are hidden. Back reads
        // "Abbrechen" but is disabled, and Next offers "Neuer Vorgang".
        QVERIFY(panel.CurrentPage()->isEnabled());
        QVERIFY(up->isHidden() && down->isHidden());
        QCOMPARE(Back(panel)->text(), QStringLiteral("Abbrechen"));
        QVERIFY(!Back(panel)->isEnabled());
        QCOMPARE(Next(panel)->text(), QStringLiteral("Neuer Vorgang"));
        QCOMPARE(TempDir::read(dir / "f/a_X - 1.txt"), std::string("A"));
        QCOMPARE(TempDir::read(dir / "f/b_X - 2.txt"), std::string("B"));
        QCOMPARE(TempDir::read(dir / "f/c.txt"), std::string("C"));
        QCOMPARE(TempDir::read(dir / "f/c_X - 3.txt"), std::string("T"));

        // "Neuer Vorgang" returns to page 1 with the tree's selection cleared.
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        QCOMPARE(panel.CurrentPage()->objectName(), QStringLiteral("TrsPanelRename1"));
        QCOMPARE(Next(panel)->text(), QStringLiteral("Weiter"));
        QVERIFY(!Back(panel)->isEnabled());
        QVERIFY(FindControl<TFolderTree>(panel, "JamShellTreeRename")->SelectionEntries().empty());
    }

    void cancelDuringTheFillLeavesAUsablePreview()
    {
        TempDir dir;
        dir.write("f/a.txt");
        dir.write("f/b.txt");
        bool cancel = false;
        TRenamePanel panel(cancel, nullptr);
        panel.Activate();
        panel.show();
        // Checking the folder selects both files in it.
        FindControl<TFolderTree>(panel, "JamShellTreeRename")->SetChecked(dir / "f", true);
        QTest::mouseClick(Next(panel), Qt::LeftButton);

        // The first pump of the fill lets the user press "Abbrechen".
        bool nextWasOff = false;
        QString status;
        // The timer fires inside the fill started by the Next click below; it records the disabled
        // Next and the status text, then clicks Back while it reads "Abbrechen", which sets the
        // shared cancel flag.
        QTimer::singleShot(0, &panel, [&] {
            nextWasOff = !Next(panel)->isEnabled();
            status = FindControl<QLabel>(panel, "LabelRenameExecuting")->text();
            QCOMPARE(Back(panel)->text(), QStringLiteral("Abbrechen"));
            QTest::mouseClick(Back(panel), Qt::LeftButton);
        });
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        // Once the fill ends, the flag is set and the buttons are back in their page-3 state.
        // Fewer than two rows are shown, because the fill stopped early.
        QVERIFY(cancel);
        QVERIFY(nextWasOff);
        QCOMPARE(status, QStringLiteral("Vorschau wird erstellt..."));
        QCOMPARE(Next(panel)->text(), QStringLiteral("Vorgang starten"));
        QVERIFY(Next(panel)->isEnabled());
        QCOMPARE(Back(panel)->text(), QStringLiteral("Zurück"));
        QVERIFY(Table(panel)->topLevelItemCount() < 2);

        // An empty preview executes to a result line with two zeros.
        QTest::mouseClick(Back(panel), Qt::LeftButton);
        // With nothing selected the preview is empty, and running it reports "0 von 0". The file
        // "a.txt" is still there and still empty.
        FindControl<TFolderTree>(panel, "JamShellTreeRename")->ClearSelection();
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        QCOMPARE(Table(panel)->topLevelItemCount(), 0);
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        QCOMPARE(FindControl<QLabel>(panel, "LabelRenameExecuting")->text(),
                 QStringLiteral("0 von 0 Dateien erfolgreich umbenannt"));
        QVERIFY(TempDir::read(dir / "f/a.txt").empty());
    }

    void reopeningTheToolDuringTheRenameStopsIt()
    {
        TempDir dir;
        dir.write("r/a.txt", "A");
        dir.write("r/b.txt", "B");
        bool cancel = false;
        TRenamePanel panel(cancel, nullptr);
        panel.Activate();
        panel.show();
        FindControl<TFolderTree>(panel, "JamShellTreeRename")->SetChecked(dir / "r", true);
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        FindControl<QCheckBox>(panel, "FlatCheckBoxRenameNumbers")->setChecked(true);
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        QCOMPARE(Table(panel)->topLevelItemCount(), 2);

        // The window clears the flag of the tool it opens; the panel itself
        // must stop its loop, and Next must not start anything beside it.
        QTimer::singleShot(0, &panel, [&] {
            // Runs inside the rename started below: the flag is cleared first as the window would
            // do, then the tool is activated again and Next is clicked twice.
            cancel = false;
            panel.ActivateFromWindow();
            QTest::mouseClick(Next(panel), Qt::LeftButton);
            QTest::mouseClick(Next(panel), Qt::LeftButton);
        });
        // This click starts the rename and the timer fires within it; neither file is renamed, row
        // 1 gets no mark, the result reads "Umbenennung abgebrochen" and page 1 is shown.
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        QCOMPARE(TempDir::read(dir / "r/a.txt"), std::string("A"));
        QCOMPARE(TempDir::read(dir / "r/b.txt"), std::string("B"));
        QCOMPARE(MarkOf(Table(panel)->topLevelItem(0)), kMarkNone);
        QCOMPARE(FindControl<QLabel>(panel, "LabelRenamePreview")->text(), QStringLiteral("Umbenennung abgebrochen"));
        QCOMPARE(panel.CurrentPage()->objectName(), QStringLiteral("TrsPanelRename1"));
    }

    // Five files named "Gleich" gave 1 of 5 without a word: the preview now
    // marks each name that cannot be given, says why and counts them.
    void previewMarksNamesThatCannotBeGiven()
    {
        TempDir dir;
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.log"})
            dir.write(std::string("s/") + name, name);
        // Both files sit in the folder but are not selected, so they hold names from outside the
        // run.
        dir.write("s/Gleich.log", "outside the run");
        dir.write("s/Neu - 4.txt", "outside the run");
        bool cancel = false;
        TRenamePanel panel(cancel, nullptr);
        panel.Activate();
        panel.show();
        auto* tree = FindControl<TFolderTree>(panel, "JamShellTreeRename");
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.log"})
            tree->SetChecked(dir / "s/" + name, true);
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        FindControl<QRadioButton>(panel, "FlatRadioButtonRenameNew")->setChecked(true);
        auto* newName = FindControl<QLineEdit>(panel, "FlatEditRenameNew");
        auto* status = FindControl<QLabel>(panel, "LabelRenameExecuting");

        auto* numbers = FindControl<QCheckBox>(panel, "FlatCheckBoxRenameNumbers");
        // One round: the common new name, whether numbers are on, the expected status text, and
        // the expected reason for each of the five rows.
        struct Case {
            const char* name;
            bool numbers;
            const char* count; // empty: the status line is hidden
            QStringList reasons;
        };
        const QString repeated = QStringLiteral("Derselbe neue Name steht schon in Zeile 1.");
        const QString slash = QStringLiteral("Der neue Name enthält „/“.");
        // "Gleich" without numbers: four .txt rows want "Gleich.txt", so the first takes it and
        // three repeat row 1, and "e.log" wants the existing "Gleich.log", four in all. "Neu" with
        // numbers has width 1, and only the fourth row hits the existing "Neu - 4.txt", so the
        // count is singular. "Anders" clears every row and hides the status.
        const Case cases[] = {
            {"Gleich",
             false,
             "4 Namen können nicht vergeben werden",
             {QString(), repeated, repeated, repeated, QStringLiteral("Eine Datei dieses Namens gibt es schon.")}},
            {"a/b", false, "5 Namen können nicht vergeben werden", {slash, slash, slash, slash, slash}},
            {"Neu",
             true,
             "1 Name kann nicht vergeben werden",
             {QString(), QString(), QString(), QStringLiteral("Eine Datei dieses Namens gibt es schon."), QString()}},
            {"Anders", true, "", {QString(), QString(), QString(), QString(), QString()}},
        };
        // Each round sets the rules on page 2 and builds the preview. A row is marked as a failure
        // exactly when it has a reason, and the tooltip of its old-name cell repeats it. Next
        // stays enabled, then Back returns for the next round.
        for (const Case& c : cases) {
            newName->setText(QString::fromUtf8(c.name));
            numbers->setChecked(c.numbers);
            QTest::mouseClick(Next(panel), Qt::LeftButton);
            QCOMPARE(Table(panel)->headerItem()->text(3), QStringLiteral("Hinweis"));
            QCOMPARE(Column(panel, 3), c.reasons);
            for (int i = 0; i < Table(panel)->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = Table(panel)->topLevelItem(i);
                QCOMPARE(MarkOf(item), c.reasons[i].isEmpty() ? kMarkNone : kMarkFailure);
                QCOMPARE(item->toolTip(1), c.reasons[i]);
            }
            QCOMPARE(status->isVisibleTo(&panel), *c.count != '\0');
            if (*c.count != '\0')
                QCOMPARE(status->text(), QString::fromUtf8(c.count));
            QVERIFY(Next(panel)->isEnabled());
            QTest::mouseClick(Back(panel), Qt::LeftButton);
        }
        // Nothing was renamed by looking; then the run does what was foreseen.
        newName->setText(QStringLiteral("Gleich"));
        // The first click below builds the preview and the second runs it.
        numbers->setChecked(false);
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        // Row 1 creates "Gleich.txt" before the next rows run, so rows 2 to 4 fail because the
        // file exists, not with the preview's repeated-name reason; "e.log" fails on the outside
        // "Gleich.log".
        QCOMPARE(status->text(), QStringLiteral("1 von 5 Dateien erfolgreich umbenannt"));
        QCOMPARE(MarkOf(Table(panel)->topLevelItem(0)), kMarkSuccess);
        QCOMPARE(Table(panel)->topLevelItem(0)->text(3), QString());
        for (int i = 1; i < 5; ++i) {
            QCOMPARE(MarkOf(Table(panel)->topLevelItem(i)), kMarkFailure);
            QCOMPARE(Table(panel)->topLevelItem(i)->text(3), QStringLiteral("Eine Datei dieses Namens gibt es schon."));
        }
        // "a.txt" now lives under "Gleich.txt", and the outside "Gleich.log" kept its content.
        QCOMPARE(TempDir::read(dir / "s/Gleich.txt"), std::string("a.txt"));
        QCOMPARE(TempDir::read(dir / "s/Gleich.log"), std::string("outside the run"));
    }

    // The rows keep their order while the names are being built and while the
    // rename runs: a move then would give a row the name of another.
    void rowsCannotBeMovedWhileNamesAreBuiltOrRenamed()
    {
        TempDir dir;
        for (const char* name : {"a", "b", "c"})
            dir.write(std::string("m/") + name, name);
        bool cancel = false;
        TRenamePanel panel(cancel, nullptr);
        panel.Activate();
        panel.show();
        FindControl<TFolderTree>(panel, "JamShellTreeRename")->SetChecked(dir / "m", true);
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        FindControl<QCheckBox>(panel, "FlatCheckBoxRenameNumbers")->setChecked(true);
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        auto* up = FindControl<QPushButton>(panel, "LMDMMButtonRenamePreviewTop");
        // The files have no extension, so the number ends each new name.
        QCOMPARE(Column(panel, 2), (QStringList{"a - 1", "b - 2", "c - 3"}));

        // A second move asked for while the first one's names are built.
        Table(panel)->setCurrentItem(Table(panel)->topLevelItem(2));
        bool upWasOff = false;
        // The timer fires while the names for the move started by the click below are built: up is
        // disabled and a direct call of the slot is ignored.
        QTimer::singleShot(0, &panel, [&] {
            upWasOff = !up->isEnabled();
            panel.LMDMMButtonRenamePreviewTopClick();
        });
        QTest::mouseClick(up, Qt::LeftButton);
        QVERIFY(upWasOff);
        // Exactly one move took place: "c" went from the third row to the second.
        QCOMPARE(Column(panel, 1), (QStringList{"a", "c", "b"}));
        QCOMPARE(Column(panel, 2), (QStringList{"a - 1", "c - 2", "b - 3"}));
        QVERIFY(up->isEnabled());

        // A move asked for during the rename changes nothing either.
        QTimer::singleShot(0, &panel, [&] {
            // Runs during the rename: a row is selected and both move slots are called, yet the
            // order stays. The files get the names that match the order the run started with.
            Table(panel)->setCurrentItem(Table(panel)->topLevelItem(2));
            panel.LMDMMButtonRenamePreviewTopClick();
            panel.LMDMMButtonRenamePreviewBottomClick();
        });
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        QCOMPARE(Column(panel, 1), (QStringList{"a", "c", "b"}));
        QCOMPARE(FindControl<QLabel>(panel, "LabelRenameExecuting")->text(),
                 QStringLiteral("3 von 3 Dateien erfolgreich umbenannt"));
        QCOMPARE(TempDir::read(dir / "m/c - 2"), std::string("c"));
        QCOMPARE(TempDir::read(dir / "m/b - 3"), std::string("b"));
    }

    void caseOnlyRenameIsCarriedOutAndUnchangedNamesFail()
    {
        TempDir dir;
        dir.write("g/Foto.jpg", "F");
        dir.write("g/same.txt", "S");
        bool cancel = false;
        TRenamePanel panel(cancel, nullptr);
        panel.Activate();
        panel.show();
        FindControl<TFolderTree>(panel, "JamShellTreeRename")->SetChecked(dir / "g", true);
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        FindControl<QRadioButton>(panel, "FlatRadioButtonRenameReplace")->setChecked(true);
        FindControl<QLineEdit>(panel, "FlatEditRenameReplaceOld")->setText(QStringLiteral("Foto"));
        FindControl<QLineEdit>(panel, "FlatEditRenameReplaceNew")->setText(QStringLiteral("foto"));
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        // Replacing "Foto" by "foto" changes only the first file's case; "same.txt" has no match
        // and keeps its name.
        QCOMPARE(Column(panel, 2), (QStringList{"foto.jpg", "same.txt"}));
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        QCOMPARE(MarkOf(Table(panel)->topLevelItem(0)), kMarkSuccess);
        // The case change succeeds, while the unchanged name fails, giving "1 von 2".
        QCOMPARE(MarkOf(Table(panel)->topLevelItem(1)), kMarkFailure);
        QCOMPARE(TempDir::read(dir / "g/foto.jpg"), std::string("F"));
        QCOMPARE(FindControl<QLabel>(panel, "LabelRenameExecuting")->text(),
                 QStringLiteral("1 von 2 Dateien erfolgreich umbenannt"));
    }
};

// Builds the test program's main for this class; the moc include after it is needed because the
// Q_OBJECT class is defined in this source file.
DORVANE_PANEL_TEST_MAIN(RenamePanelTest)
#include "RenamePanelTest.moc"
