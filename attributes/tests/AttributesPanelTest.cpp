// The attribute changer driven offscreen: option defaults, a run with its
// result cells, marks and count, cancel during collection, and the reset.

#include "attributes/panel/AttributesPanel.h"
#include "app/testing/PanelTestMain.h"
#include "app/ui/FolderTree.h"
#include "app/ui/Marks.h"
#include "attributes/engine/TimeField.h"
#include "platform/engine/FileSystem.h"
#include "platform/testing/ScopedTimeZone.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace dorvane;
using namespace dorvane::ui;
using dorvane::testing::FindControl;
using dorvane::testing::TempDir;

// Drives TAttributesPanel offscreen through its three pages: folder tree, options, and the
// execution list. Controls are looked up by object name, so renaming a control breaks these tests.
class AttributesPanelTest : public QObject {
    Q_OBJECT

private:
    // Back and Next change their captions and enabled state per page; the tests check both on each
    // page.
    static QPushButton* Back(TAttributesPanel& p) { return FindControl<QPushButton>(p, "LMDMMButtonAttributesBack"); }
    static QPushButton* Next(TAttributesPanel& p) { return FindControl<QPushButton>(p, "LMDMMButtonAttributesNext"); }
    static QTreeWidget* List(TAttributesPanel& p) { return FindControl<QTreeWidget>(p, "ListViewAttributesExecuting"); }
    static QString Label(TAttributesPanel& p, const char* name) { return FindControl<QLabel>(p, name)->text(); }

private slots:
    void optionsPageStartsWithItsDefaults()
    {
        // The panel receives this flag by reference and writes it: a started run sets it false,
        // and Back during collection sets it true.
        bool cancel = true;
        TAttributesPanel panel(cancel, nullptr);
        panel.Activate();
        panel.show();
        // Page 1 holds the folder tree and page 2 the options. Next on page 2 starts the run and
        // shows page 3.
        QCOMPARE(panel.CurrentPage()->objectName(), QStringLiteral("TrsPanelAttributes1"));
        QVERIFY(!Back(panel)->isEnabled());
        QCOMPARE(Next(panel)->text(), QStringLiteral("Weiter"));
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        QCOMPARE(panel.CurrentPage()->objectName(), QStringLiteral("TrsPanelAttributes2"));
        QVERIFY(Back(panel)->isEnabled());
        QCOMPARE(Next(panel)->text(), QStringLiteral("Vorgang starten"));

        // Each time-stamp kind has a checkbox, a masked time field and a calendar, all named with
        // the same kind suffix.
        const char* kinds[] = {"Creation", "Change", "Access"};
        const char* captions[] = {"Erstellungsdatum anpassen", "Änderungsdatum anpassen", "Zugriffsdatum anpassen"};
        for (int i = 0; i < 3; ++i) {
            const QByteArray kind(kinds[i]);
            auto* option = FindControl<QCheckBox>(panel, "FlatCheckBoxAttributesDate" + kind);
            QCOMPARE(option->text(), QString::fromUtf8(captions[i]));
            QVERIFY(!option->isChecked());
            auto* time = FindControl<QLineEdit>(panel, "FlatMaskEditAttributesTime" + kind);
            QCOMPARE(time->displayText(), QStringLiteral("08:00:00"));
            QCOMPARE(TAttributesPanel::TimeFieldText(time), std::string("08:00:00"));
            QCOMPARE(FindControl<QCalendarWidget>(panel, "QtCalendarAttributes" + kind)->firstDayOfWeek(), Qt::Sunday);
        }
        struct Choice {
            const char* name;
            const char* items;
        };
        // In every combo, index 0 means keep, index 1 means set and index 2 means clear. The run
        // tests rely on this order.
        const Choice choices[] = {
            {"FlatComboBoxAttributesReadOnly", "nicht anpassen|schreibgeschützt|nicht schreibgeschützt"},
            {"FlatComboBoxAttributesHidden", "nicht anpassen|versteckt|nicht versteckt"},
            {"FlatComboBoxAttributesArchive", "nicht anpassen|archivieren|nicht archivieren"},
            {"FlatComboBoxAttributesSystem", "nicht anpassen|Systemdatei|keine Systemdatei"},
        };
        for (const Choice& c : choices) {
            auto* combo = FindControl<QComboBox>(panel, c.name);
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            QCOMPARE(items.join(QLatin1Char('|')), QString::fromUtf8(c.items));
            QCOMPARE(combo->currentIndex(), 0);
        }
        // Untouched defaults yield options with no time stamp and no attribute, so a run changes
        // nothing.
        const TAttributeOptions options = panel.AttributeOptions();
        QVERIFY(!options.AnyTimeStamp());
        QVERIFY(!options.AnyAttribute());

        // Blank minutes keep their places in the text and give midnight.
        auto* time = FindControl<QLineEdit>(panel, "FlatMaskEditAttributesTimeChange");
        // After clearing the field and typing "09", minutes and seconds are blank. The colon stays
        // at position 2, so each field keeps its fixed place.
        time->clear();
        time->setFocus();
        QTest::keyClicks(time, QStringLiteral("09"));
        QCOMPARE(TAttributesPanel::TimeFieldText(time).substr(0, 3), std::string("09:"));
        const TTimeOfDay read = ReadTimeField(TAttributesPanel::TimeFieldText(time));
        // A blank field makes the whole reading midnight, as in the engine test, so all three
        // parts are zero.
        QCOMPARE(read.Hour + read.Minute + read.Second, 0);

        // Back returns to page 1 and disables Back again.
        QTest::mouseClick(Back(panel), Qt::LeftButton);
        QCOMPARE(panel.CurrentPage()->objectName(), QStringLiteral("TrsPanelAttributes1"));
        QVERIFY(!Back(panel)->isEnabled());
        QCOMPARE(Next(panel)->text(), QStringLiteral("Weiter"));
    }

    // At the narrowest place the window gives a tool (its content beside the
    // widest sidebar seen), every day column of the three calendars and every
    // date caption is shown whole.
    void dateColumnsFitTheWindowsContentWidth()
    {
        bool cancel = false;
        QWidget window;
        // 500x470 stands for the narrowest content area beside the sidebar; the font and header
        // padding below widen the columns as the real window does.
        window.resize(500, 470);
        // The window's font, and header sections padded as its skin pads
        // them (which widens their default minimum).
        window.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        window.setStyleSheet(QStringLiteral("QHeaderView::section { padding: 4px 6px; }"));
        TAttributesPanel panel(cancel, &window);
        panel.setGeometry(0, 0, 500, 470);
        panel.Activate();
        window.show();
        // The calendars sit on page 2, and they are measured only after the window is exposed and
        // laid out.
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (const char* kind : {"Creation", "Change", "Access"}) {
            const QByteArray name(kind);
            auto* calendar = FindControl<QCalendarWidget>(panel, "QtCalendarAttributes" + name);
            // The calendar's day grid is found by its internal Qt object name.
            auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
            QVERIFY(days != nullptr);
            const int lastColumn = days->model()->columnCount() - 1;
            // The right edge of the last day column must fit in the viewport, or a day column is
            // clipped.
            QVERIFY2(days->columnViewportPosition(lastColumn) + days->columnWidth(lastColumn) <=
                         days->viewport()->width(),
                     kind);
            auto* option = FindControl<QCheckBox>(panel, "FlatCheckBoxAttributesDate" + name);
            // A caption is shown whole when the checkbox is at least as wide as its size hint.
            QVERIFY2(option->sizeHint().width() <= option->width(), kind);
        }
    }

    void runChangesTimeStampsBeforeAttributes()
    {
        TempDir dir;
        const std::string plain = dir.write("f/a.txt", "a");
        const std::string locked = dir.write("f/b.txt", "b");
        QVERIFY(SetFileAttributes(locked, kAttrReadOnly));
        const FileTime lockedWrite = GetFileTimes(locked)->lastWrite;

        // Starts true; the check after the run shows that starting a run resets it.
        bool cancel = true;
        TAttributesPanel panel(cancel, nullptr);
        panel.Activate();
        panel.show();
        // Checking folder f selects both files.
        FindControl<TFolderTree>(panel, "JamShellTreeAttributes")->SetChecked(dir / "f", true);
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        FindControl<QCheckBox>(panel, "FlatCheckBoxAttributesDateChange")->setChecked(true);
        FindControl<QCalendarWidget>(panel, "QtCalendarAttributesChange")->setSelectedDate(QDate(2019, 7, 14));
        FindControl<QComboBox>(panel, "FlatComboBoxAttributesReadOnly")->setCurrentIndex(2); // "nicht schreibgeschützt"
        FindControl<QComboBox>(panel, "FlatComboBoxAttributesArchive")->setCurrentIndex(1);  // "archivieren"

        // The click returns only after the run has finished, as the assertions right after it
        // assume.
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        QVERIFY(!cancel);
        QCOMPARE(panel.CurrentPage()->objectName(), QStringLiteral("TrsPanelAttributes3"));
        QCOMPARE(List(panel)->headerItem()->text(1), QStringLiteral("Datum/Uhrzeit"));
        QCOMPARE(List(panel)->headerItem()->text(2), QStringLiteral("Attribute"));
        QCOMPARE(List(panel)->topLevelItemCount(), 2);
        QCOMPARE(List(panel)->topLevelItem(0)->text(0), QString::fromStdString(plain));
        QCOMPARE(List(panel)->topLevelItem(0)->text(1), QStringLiteral("V"));
        QCOMPARE(List(panel)->topLevelItem(0)->text(2), QStringLiteral("V"));
        // Row 0 is marked a success because both of its cells succeeded.
        QCOMPARE(MarkOf(List(panel)->topLevelItem(0)), kMarkSuccess);
        // Read-only when reached: the time stamp fails, the attributes are still changed.
        QCOMPARE(List(panel)->topLevelItem(1)->text(1), QStringLiteral("·"));
        QCOMPARE(List(panel)->topLevelItem(1)->text(2), QStringLiteral("V"));
        QCOMPARE(MarkOf(List(panel)->topLevelItem(1)), kMarkFailure);
        QCOMPARE(Label(panel, "LabelAttributesExecution"), QStringLiteral("Vorgang abgeschlossen"));
        // Only rows whose cells all succeeded are counted: 1 of 2.
        QCOMPARE(Label(panel, "LabelAttributesCurrentInfo"), QStringLiteral("1 von 2 Dateien erfolgreich angepasst"));
        // After a run, Back is disabled under the caption "Abbrechen", and Next offers "Neuer
        // Vorgang".
        QCOMPARE(Back(panel)->text(), QStringLiteral("Abbrechen"));
        QVERIFY(!Back(panel)->isEnabled());
        QCOMPARE(Next(panel)->text(), QStringLiteral("Neuer Vorgang"));
        QVERIFY(panel.CurrentPage()->isEnabled());

        // The date chosen in the calendar plus the default 08:00:00 time, converted like the
        // engine converts it.
        SystemTime chosen;
        chosen.year = 2019;
        chosen.month = 7;
        chosen.day = 14;
        chosen.hour = 8;
        QCOMPARE(GetFileTimes(plain)->lastWrite, *LocalCalendarTimeToFileTime(chosen));
        QCOMPARE(GetFileTimes(locked)->lastWrite, lockedWrite);
        // b.txt keeps its old last-write time but ends with Archive only: read-only was cleared
        // and archive set.
        QCOMPARE(*GetFileAttributes(locked), kAttrArchive);
        QCOMPARE(*GetFileAttributes(plain), kAttrArchive);

        // Starting a new operation returns to page 1 with Back re-labelled and the folder
        // selection cleared.
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        QCOMPARE(panel.CurrentPage()->objectName(), QStringLiteral("TrsPanelAttributes1"));
        QCOMPARE(Back(panel)->text(), QStringLiteral("Zurück"));
        QVERIFY(!Back(panel)->isEnabled());
        QCOMPARE(Next(panel)->text(), QStringLiteral("Weiter"));
        QVERIFY(FindControl<TFolderTree>(panel, "JamShellTreeAttributes")->SelectionEntries().empty());
    }

    void runWithoutOptionsMarksEveryRowAsDone()
    {
        TempDir dir;
        dir.write("g/a");
        dir.write("g/sub/b");
        bool cancel = false;
        TAttributesPanel panel(cancel, nullptr);
        panel.Activate();
        panel.show();
        FindControl<TFolderTree>(panel, "JamShellTreeAttributes")->SetChecked(dir / "g", true);
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        // The first click opens the options; the second starts a run with every option at its
        // default.
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        QCOMPARE(List(panel)->topLevelItemCount(), 2);
        for (int i = 0; i < 2; ++i) {
            // rcNone cells render as empty text, yet every row is still marked a success.
            QVERIFY(List(panel)->topLevelItem(i)->text(1).isEmpty());
            QVERIFY(List(panel)->topLevelItem(i)->text(2).isEmpty());
            QCOMPARE(MarkOf(List(panel)->topLevelItem(i)), kMarkSuccess);
        }
        QCOMPARE(Label(panel, "LabelAttributesCurrentInfo"), QStringLiteral("2 von 2 Dateien erfolgreich angepasst"));
    }

    // "99:99:99" and a time the clock skips are refused on the options page,
    // beside their field, before anything is changed.
    void impossibleTimeIsRefusedBesideItsField()
    {
        // 31.03.2024 is the spring-forward day in Berlin: local 02:00 to 03:00 does not exist.
        const dorvane::testing::ScopedTimeZone zone(dorvane::testing::kBerlinTimeZone);
        TempDir dir;
        const std::string file = dir.write("k/a", "a");
        const FileTime before = GetFileTimes(file)->lastWrite;
        bool cancel = false;
        TAttributesPanel panel(cancel, nullptr);
        panel.Activate();
        panel.show();
        FindControl<TFolderTree>(panel, "JamShellTreeAttributes")->SetChecked(dir / "k", true);
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        auto* option = FindControl<QCheckBox>(panel, "FlatCheckBoxAttributesDateChange");
        auto* time = FindControl<QLineEdit>(panel, "FlatMaskEditAttributesTimeChange");
        auto* calendar = FindControl<QCalendarWidget>(panel, "QtCalendarAttributesChange");
        auto* problem = FindControl<QLabel>(panel, "LabelAttributesTimeChangeProblem");
        // Every case below uses this date.
        calendar->setSelectedDate(QDate(2024, 3, 31));

        struct Case {
            bool checked;
            const char* time;
            const char* problem; // empty: accepted
        };
        // An unchecked option is not validated, so "99:99:99" passes. A checked option shows its
        // problem text beside the field.
        const Case cases[] = {
            {false, "99:99:99", ""}, // not chosen: not looked at
            {true, "99:99:99", "Ungültige Uhrzeit: bitte 00:00:00 bis 23:59:59 eingeben."},
            {true, "23:60:00", "Ungültige Uhrzeit: bitte 00:00:00 bis 23:59:59 eingeben."},
            {true, "02:30:00", "Diese Uhrzeit gibt es am 31.03.2024 wegen der Zeitumstellung nicht."},
            {true, "03:30:00", ""},
        };
        for (const Case& c : cases) {
            option->setChecked(c.checked);
            time->setText(QString::fromLatin1(c.time));
            const QString expected = QString::fromUtf8(c.problem);
            // The label follows setText at once, without clicking Next.
            QCOMPARE(problem->isVisibleTo(&panel), !expected.isEmpty());
            QCOMPARE(problem->text(), expected);
            if (expected.isEmpty())
                continue;
            // Next is refused: the panel stays on the options page and the file is untouched.
            QTest::mouseClick(Next(panel), Qt::LeftButton);
            QCOMPARE(panel.CurrentPage()->objectName(), QStringLiteral("TrsPanelAttributes2"));
            QCOMPARE(GetFileTimes(file)->lastWrite, before);
        }
        // The last case, 03:30, is valid, so this click runs.
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        QCOMPARE(panel.CurrentPage()->objectName(), QStringLiteral("TrsPanelAttributes3"));
        QCOMPARE(Label(panel, "LabelAttributesCurrentInfo"), QStringLiteral("1 von 1 Dateien erfolgreich angepasst"));
        // 03:30 local is stored at UTC+2 and reads back as hour 3.
        QCOMPARE(FileTimeToLocalSystemTime(GetFileTimes(file)->lastWrite).hour, 3);
    }

    // A link in the tree is changed as a link, its target is left alone, and
    // every failed row says why in its tooltip and the "Hinweis" column.
    void failedRowsShowTheirReason()
    {
        TempDir dir;
        const std::string target = dir.write("outside/target.txt", "t");
        dir.mkdir("m");
        // The link in m points to a file outside the selected folder.
        QVERIFY(symlink(target.c_str(), (dir / "m/link").c_str()) == 0);
        const std::string locked = dir.write("m/locked", "l");
        QVERIFY(SetFileAttributes(locked, kAttrReadOnly));
        dir.write("m/plain", "p");
        struct stat targetBefore {};
        QVERIFY(stat(target.c_str(), &targetBefore) == 0);

        bool cancel = false;
        TAttributesPanel panel(cancel, nullptr);
        panel.Activate();
        panel.show();
        FindControl<TFolderTree>(panel, "JamShellTreeAttributes")->SetChecked(dir / "m", true);
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        FindControl<QCheckBox>(panel, "FlatCheckBoxAttributesDateChange")->setChecked(true);
        FindControl<QComboBox>(panel, "FlatComboBoxAttributesHidden")->setCurrentIndex(1); // "versteckt"
        QTest::mouseClick(Next(panel), Qt::LeftButton);

        QTreeWidget* list = List(panel);
        QCOMPARE(list->headerItem()->text(3), QStringLiteral("Hinweis"));
        QCOMPARE(list->topLevelItemCount(), 3);
        struct Row {
            const char* name;
            int mark;
            const char* reason;
        };
        // The link fails only on attributes, because last change alone works on a link. The locked
        // file fails on its time stamp.
        const Row rows[] = {
            {"link", kMarkFailure, "attributes: refused: symbolic link"},
            {"locked", kMarkFailure, "file times: the file is read-only"},
            {"plain", kMarkSuccess, ""},
        };
        for (int i = 0; i < 3; ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            QCOMPARE(item->text(0), QString::fromStdString(dir / "m/") + QString::fromLatin1(rows[i].name));
            QCOMPARE(MarkOf(item), rows[i].mark);
            // The reason appears both in the "Hinweis" column and as the tooltip of the name
            // column.
            QCOMPARE(item->text(3), QString::fromLatin1(rows[i].reason));
            QCOMPARE(item->toolTip(0), QString::fromLatin1(rows[i].reason));
        }
        QCOMPARE(Label(panel, "LabelAttributesCurrentInfo"), QStringLiteral("1 von 3 Dateien erfolgreich angepasst"));
        struct stat targetAfter {};
        QVERIFY(stat(target.c_str(), &targetAfter) == 0);
        // The target's modification time and attributes are unchanged, so nothing was done through
        // the link.
        QCOMPARE(targetAfter.st_mtim.tv_sec, targetBefore.st_mtim.tv_sec);
        QCOMPARE(*GetFileAttributes(target), 0u);
    }

    void cancelDuringCollectionChangesNothing()
    {
        TempDir dir;
        const std::string file = dir.write("h/a", "a");
        bool cancel = false;
        TAttributesPanel panel(cancel, nullptr);
        panel.Activate();
        panel.show();
        FindControl<TFolderTree>(panel, "JamShellTreeAttributes")->SetChecked(dir / "h", true);
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        FindControl<QComboBox>(panel, "FlatComboBoxAttributesReadOnly")->setCurrentIndex(1);

        QString heading;
        bool nextWasOff = false;
        // A zero timer can fire only while the run processes events. Collection does that, so the
        // callback sees the collecting heading, finds Next disabled, and presses Back.
        QTimer::singleShot(0, &panel, [&] {
            heading = Label(panel, "LabelAttributesExecution");
            nextWasOff = !Next(panel)->isEnabled();
            QTest::mouseClick(Back(panel), Qt::LeftButton);
        });
        QTest::mouseClick(Next(panel), Qt::LeftButton);
        QCOMPARE(heading, QStringLiteral("Dateien werden ermittelt..."));
        QVERIFY(nextWasOff);
        // Back during collection sets the shared flag.
        QVERIFY(cancel);
        QCOMPARE(Label(panel, "LabelAttributesExecution"), QStringLiteral("Vorgang abgebrochen"));
        // Collection may stop after any number of files, and the count label uses however many
        // rows there are.
        const int rows = List(panel)->topLevelItemCount();
        QCOMPARE(Label(panel, "LabelAttributesCurrentInfo"),
                 QStringLiteral("0 von %1 Dateien erfolgreich angepasst").arg(rows));
        QVERIFY(!Back(panel)->isEnabled());
        QCOMPARE(Next(panel)->text(), QStringLiteral("Neuer Vorgang"));
        // The read-only choice was never applied.
        QCOMPARE(*GetFileAttributes(file) & kAttrReadOnly, 0u);
    }
};

// The moc include after this line is needed because Q_OBJECT is declared in this .cpp file.
DORVANE_PANEL_TEST_MAIN(AttributesPanelTest)
#include "AttributesPanelTest.moc"
