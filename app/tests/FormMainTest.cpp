// The main window: tool switching with its cancel flags, hover texts, the
// side panels and the settings store.

#include "app/main/FormMain.h"
#include "app/main/SettingsStore.h"
#include "app/main/SidePanels.h"
#include "app/testing/PanelTestMain.h"
#include "app/ui/FolderTree.h"
#include "app/ui/ToolPanel.h"
#include "search/panel/SearchPanel.h"
#include "search/panel/SearchResultModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QTreeWidget>
#include <QtTest>

using namespace dorvane::ui;

namespace {

// Index i holds the object name of the first page of the tool static_cast<Tool>(i), so the order
// must follow the Tool enum.
const char* const kFirstPages[kToolCount] = {"TrsPanelSearch1",    "TrsPanelRename1", "TrsPanelAttributes1",
                                             "TrsPanelCrypt",      "TrsPanelErase1",  "TrsPanelSplit",
                                             "TrsPanelDuplicates1"};

void RemoveSettingsFile()
{
    // Deletes the stored settings so that a form starts from defaults and Exists() reflects only
    // what the test itself writes.
    QFile::remove(SettingsStore::FilePath());
}

} // namespace

class FormMainTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init before every test slot, so no test sees settings saved by an earlier one.
    void init() { RemoveSettingsFile(); }

    void startsOnTheSearchToolWithDefaults()
    {
        TFormMain form;
        QCOMPARE(form.width(), 744);
        QCOMPARE(form.height(), 544);
        QCOMPARE(form.windowTitle(), QStringLiteral("Dorvane"));
        QVERIFY(form.ToolButton(Tool::Search)->isChecked());
        QVERIFY(form.Panel(Tool::Search)->isVisibleTo(&form));
        QCOMPARE(form.Panel(Tool::Search)->CurrentPage()->objectName(), QStringLiteral("TrsPanelSearch1"));
        QCOMPARE(form.findChild<QLabel*>(QStringLiteral("LabelVersion"))->text(), TFormMain::VersionText());
        QVERIFY(TFormMain::VersionText().startsWith(QStringLiteral("v")));
        // Three dots mean a version made of four numbers after the leading "v".
        QCOMPARE(TFormMain::VersionText().count(QLatin1Char('.')), 3);

        // First start: defaults in the fields and on the panel, nothing written.
        QCOMPARE(form.Settings.CompressionType, 1);
        QCOMPARE(form.Settings.CompressionPriority, 0);
        QCOMPARE(form.Settings.DeletionType, 0);
        QVERIFY(form.Settings.IgnoreZerofiles);
        QVERIFY(form.Settings.CheckUpdate);
        QVERIFY(form.SettingsPanel()->FlatRadioButtonSettingsZLib->isChecked());
        QVERIFY(form.SettingsPanel()->FlatRadioButtonSettingsDuration->isChecked());
        QCOMPARE(form.SettingsPanel()->FlatComboBoxSettingsDeletion->currentText(),
                 QStringLiteral("Ohne Überschreiben"));
        QVERIFY(form.SettingsPanel()->FlatCheckBoxSettingsZerofiles->isChecked());
        QVERIFY(form.Settings.DeleteToTrash);
        QVERIFY(form.SettingsPanel()->FlatCheckBoxSettingsTrash->isChecked());
        QVERIFY(form.UpdatePanel()->FlatCheckBoxUpdateStartup->isChecked());
        // Reading the defaults on first start must not create the settings file.
        QVERIFY(!SettingsStore::Exists());
    }

    void everyToolButtonShowsItsFirstPage()
    {
        TFormMain form;
        form.show();
        for (int i = 0; i < kToolCount; ++i) {
            const Tool tool = static_cast<Tool>(i);
            QTest::mouseClick(form.ToolButton(tool), Qt::LeftButton);
            QVERIFY(form.ToolButton(tool)->isChecked());
            for (int j = 0; j < kToolCount; ++j)
                QCOMPARE(form.Panel(static_cast<Tool>(j))->isVisible(), i == j);
            TToolPanel* panel = form.Panel(tool);
            QCOMPARE(panel->CurrentPage()->objectName(), QString::fromUtf8(kFirstPages[i]));
            QCOMPARE(panel->BackButton()->text(), QStringLiteral("Zurück"));
            QVERIFY(!panel->BackButton()->isEnabled());
            QCOMPARE(panel->NextButton()->text(), QStringLiteral("Weiter"));
            // The flags are listed in Tool order. The active tool's flag is cleared and every
            // other tool's flag is set, which stops any run the switch left behind.
            const bool flags[] = {form.CancelSearch, form.CancelRename, form.CancelAttributes, form.CancelCrypt,
                                  form.CancelErase,  form.CancelSplit,  form.CancelDuplicates};
            for (int j = 0; j < kToolCount; ++j)
                QCOMPARE(flags[j], i != j);
        }
    }

    void everyToolCaptionFitsItsButtonInBold()
    {
        TFormMain form;
        form.show();
        for (int i = 0; i < kToolCount; ++i) {
            QToolButton* button = form.ToolButton(static_cast<Tool>(i));
            QFont bold = button->font();
            bold.setWeight(QFont::DemiBold);
            // The skin pads the caption by 14 pixels on the left.
            QVERIFY2(QFontMetrics(bold).horizontalAdvance(button->text()) + 2 * 14 <= button->width(),
                     qPrintable(button->text()));
            // Every tool button lies entirely to the left of the panel area.
            QVERIFY(button->geometry().right() < form.Panel(Tool::Search)->geometry().left());
        }
    }

    void hoverShowsTheToolDescription()
    {
        TFormMain form;
        form.show();
        QEvent enter(QEvent::Enter);
        // An Enter event is sent directly, because hover is what sets the description label.
        QApplication::sendEvent(form.ToolButton(Tool::Erase), &enter);
        QCOMPARE(form.LabelDesc()->text(),
                 QStringLiteral("Ermöglicht das sichere Löschen von Dateien unter Anwendung bekannter Standards."));
        QApplication::sendEvent(form.ToolButton(Tool::Split), &enter);
        QVERIFY(form.LabelDesc()->text().startsWith(QStringLiteral("Ermöglicht das Splitten")));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(form.ToolButton(Tool::Split), &leave);
        // Leaving the button restores the rights notice rather than leaving the last description.
        QCOMPARE(form.LabelDesc()->text(), TFormMain::RightsNotice());
    }

    void sidePanelsSetEveryCancelFlag()
    {
        TFormMain form;
        form.show();
        form.ActivateTool(Tool::Erase);
        QVERIFY(!form.CancelErase);
        form.LabelInfoClick();
        // Opening the info panel sets the flags of every tool, including tools that are not
        // active.
        QVERIFY(form.CancelErase && form.CancelSearch);
        QVERIFY(form.InfoPanel()->isVisible());
        QVERIFY(form.ToolButton(Tool::Search)->isEnabled());

        form.ActivateTool(Tool::Erase);
        QVERIFY(!form.InfoPanel()->isVisible());
        form.LabelSettingsClick();
        QVERIFY(form.CancelErase);
        QVERIFY(form.SettingsPanel()->isVisible());
        // Only the settings panel locks the tool buttons; the info panel leaves them enabled.
        for (int i = 0; i < kToolCount; ++i)
            QVERIFY(!form.ToolButton(static_cast<Tool>(i))->isEnabled());
        // Clicking Settings again while it is open must not reset the panel.
        form.LabelSettingsClick(); // already shown: nothing changes
        QVERIFY(form.SettingsPanel()->isVisible());

        // "Info" hides the settings panel without saving and enables the tools.
        form.SettingsPanel()->FlatRadioButtonSettingsPPM->setChecked(true);
        form.LabelInfoClick();
        QVERIFY(!form.SettingsPanel()->isVisible());
        QVERIFY(form.ToolButton(Tool::Search)->isEnabled());
        // Switching to Info discards the edit: the stored CompressionType stays 1, even though the
        // panel still shows PPM ticked.
        QCOMPARE(form.Settings.CompressionType, 1);
        QVERIFY(form.SettingsPanel()->FlatRadioButtonSettingsPPM->isChecked());

        form.LabelVersionClick();
        QVERIFY(form.UpdatePanel()->isVisible());
        // Side panels replace one another, so showing the update panel hides the info panel.
        QVERIFY(!form.InfoPanel()->isVisible());
    }

    void settingsCancelRestoresAndApplyWrites()
    {
        {
            TFormMain form;
            form.show();
            form.LabelSettingsClick();
            form.SettingsPanel()->FlatRadioButtonSettingsBZip->setChecked(true);
            form.SettingsPanel()->FlatRadioButtonSettingsSize->setChecked(true);
            // Cancel re-reads the panel from Settings, putting the ZLib and Duration defaults
            // back, and writes nothing.
            QTest::mouseClick(form.SettingsPanel()->LMDMMButtonSettingsCancel, Qt::LeftButton);
            QVERIFY(form.SettingsPanel()->FlatRadioButtonSettingsZLib->isChecked());
            QVERIFY(form.SettingsPanel()->FlatRadioButtonSettingsDuration->isChecked());
            QCOMPARE(form.Settings.CompressionType, 1);
            QVERIFY(!SettingsStore::Exists());

            form.LabelSettingsClick();
            form.SettingsPanel()->FlatRadioButtonSettingsBZip->setChecked(true);
            form.SettingsPanel()->FlatRadioButtonSettingsSize->setChecked(true);
            // Index 3 of the deletion combo is stored as DeletionType 3, as the restart below
            // checks.
            form.SettingsPanel()->FlatComboBoxSettingsDeletion->setCurrentIndex(3);
            form.SettingsPanel()->FlatCheckBoxSettingsZerofiles->setChecked(false);
            QCOMPARE(form.SettingsPanel()->FlatComboBoxSettingsContainerFormat->currentText(),
                     QStringLiteral("Kompatibel (.dvc 4.02)"));
            form.SettingsPanel()->FlatComboBoxSettingsContainerFormat->setCurrentIndex(1);
            form.SettingsPanel()->FlatCheckBoxSettingsTrash->setChecked(false);
            QTest::mouseClick(form.SettingsPanel()->LMDMMButtonSettingsApply, Qt::LeftButton);
            QVERIFY(!form.SettingsPanel()->isVisible());
            QVERIFY(form.ToolButton(Tool::Search)->isEnabled());
            // BZip maps to CompressionType 2 and Size maps to CompressionPriority 1.
            QCOMPARE(form.Settings.CompressionType, 2);
            QCOMPARE(form.Settings.CompressionPriority, 1);
        }
        // The values survive a restart.
        TFormMain again;
        QCOMPARE(again.Settings.CompressionType, 2);
        QCOMPARE(again.Settings.CompressionPriority, 1);
        QCOMPARE(again.Settings.DeletionType, 3);
        QVERIFY(!again.Settings.IgnoreZerofiles);
        QCOMPARE(again.Settings.ContainerFormat, 1);
        QCOMPARE(again.SettingsPanel()->FlatComboBoxSettingsContainerFormat->currentText(),
                 QStringLiteral("Versiegelt"));
        QVERIFY(!again.Settings.DeleteToTrash);
        QVERIFY(!again.SettingsPanel()->FlatCheckBoxSettingsTrash->isChecked());
        QVERIFY(again.SettingsPanel()->FlatRadioButtonSettingsBZip->isChecked());
        QSettings stored(SettingsStore::FilePath(), QSettings::IniFormat);
        // Apply never writes CheckUpdate; only the startup checkbox stores that key.
        QVERIFY(!stored.contains(QStringLiteral("CheckUpdate")));
    }

    void startupCheckBoxWritesAtOnce()
    {
        {
            TFormMain form;
            // Toggling the checkbox updates Settings and the file at once, without any Apply
            // click.
            form.UpdatePanel()->FlatCheckBoxUpdateStartup->setChecked(false);
            QVERIFY(!form.Settings.CheckUpdate);
            QSettings stored(SettingsStore::FilePath(), QSettings::IniFormat);
            QCOMPARE(stored.value(QStringLiteral("CheckUpdate")).toInt(), 0);
        }
        TFormMain again;
        QVERIFY(!again.Settings.CheckUpdate);
        QVERIFY(!again.UpdatePanel()->FlatCheckBoxUpdateStartup->isChecked());
    }

    void spoiledSettingsReadAsDefaults()
    {
        {
            QSettings stored(SettingsStore::FilePath(), QSettings::IniFormat);
            // Each stored key is judged on its own. A non-number falls back to CompressionType 1,
            // a valid 2 is kept and ticks Balanced, and -4 falls back to DeletionType 0.
            stored.setValue(QStringLiteral("CompressionType"), QStringLiteral("zlib please"));
            stored.setValue(QStringLiteral("CompressionPriority"), 2);
            stored.setValue(QStringLiteral("DeletionType"), -4);
        }
        TFormMain form;
        QCOMPARE(form.Settings.CompressionType, 1);
        QCOMPARE(form.Settings.CompressionPriority, 2);
        QCOMPARE(form.Settings.DeletionType, 0);
        QVERIFY(form.SettingsPanel()->FlatRadioButtonSettingsBalanced->isChecked());
    }

    void commandLineOpensTheMatchingTool()
    {
        dorvane::testing::TempDir dir;
        const std::string container = dir.write("My Files/Brief.dvc", "EHFS");
        const std::string part = dir.write("Parts/Film.avi.1.DVP", "x");
        {
            // A path with a blank that arrived split in two, then a second container wins.
            const std::string other = dir.write("other.dvc", "EHFS");
            // The first two arguments are the halves of "My Files/Brief.dvc", split at its blank,
            // and they are joined again. The later container then replaces the first, so the list
            // holds one file: other.
            TFormMain form({dir / "My", "Files/Brief.dvc", other});
            QVERIFY(form.ToolButton(Tool::Encrypt)->isChecked());
            QCOMPARE(form.Panel(Tool::Encrypt)->CurrentPage()->objectName(), QStringLiteral("TrsPanelDecrypt1"));
            auto* list = form.findChild<QTreeWidget*>(QStringLiteral("ListViewDecryptSelection"));
            QVERIFY(list);
            QCOMPARE(list->topLevelItemCount(), 1);
            // Only the last container named on the command line is listed.
            QCOMPARE(list->topLevelItem(0)->text(0), QString::fromStdString(other));
            QCOMPARE(form.findChild<QLabel*>(QStringLiteral("LabelDecryptSelectionCount"))->text(),
                     QStringLiteral("1 Datei"));
            // Opening the decrypt tool from the command line leaves its cancel flag clear.
            QVERIFY(!form.CancelCrypt);
        }
        {
            // A part file ending in ".DVP" opens the split tool on its unsplit page, with the path
            // already filled in.
            TFormMain form({part});
            QVERIFY(form.ToolButton(Tool::Split)->isChecked());
            QCOMPARE(form.Panel(Tool::Split)->CurrentPage()->objectName(), QStringLiteral("TrsPanelUnsplit1"));
            QCOMPARE(form.findChild<QLineEdit*>(QStringLiteral("FlatEditUnsplitFile"))->text(),
                     QString::fromStdString(part));
            QCOMPARE(form.Panel(Tool::Split)->NextButton()->text(), QStringLiteral("Vorgang starten"));
        }
        // The container is reached only through the split arguments above, so its variable is
        // otherwise unused.
        Q_UNUSED(container);
    }

    void startRegistersTheFileTypes()
    {
        TFormMain form;
        const QString data = qEnvironmentVariable("XDG_DATA_HOME");
        // Constructing the form writes a desktop entry and a MIME package under the data folder
        // given by XDG_DATA_HOME.
        QVERIFY(QFile::exists(data + QStringLiteral("/applications/dorvane.desktop")));
        QVERIFY(QFile::exists(data + QStringLiteral("/mime/packages/dorvane.xml")));
        QVERIFY(QFileInfo(QString::fromStdString(form.AppDataDir)).isDir());
        // The application data folder must exist and end in the vendor and program folders,
        // including the trailing slash.
        QVERIFY(form.AppDataDir.ends_with("/Velbrook Software/Dorvane/"));
    }

    void sidePanelsKeepTheKeyboardAwayFromTheTool()
    {
        TFormMain form;
        form.show();
        form.ActivateTool(Tool::Erase);
        TToolPanel* erase = form.Panel(Tool::Erase);
        erase->NextButton()->setFocus();
        // The same checks are run for each of the three side panels, through a pointer to each
        // opener.
        for (auto open : {&TFormMain::LabelSettingsClick, &TFormMain::LabelInfoClick, &TFormMain::LabelVersionClick}) {
            (form.*open)();
            // Nothing behind the panel takes focus or keys.
            QVERIFY(!erase->isEnabled());
            QVERIFY(!erase->NextButton()->hasFocus());
            QTest::keyClick(&form, Qt::Key_Tab);
            QVERIFY(!erase->isAncestorOf(QApplication::focusWidget()));
            // Return is sent to whatever holds focus, or to the form when nothing does. It must
            // not advance the erase wizard.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_Return);
            QCOMPARE(erase->CurrentPage()->objectName(), QStringLiteral("TrsPanelErase1"));
            QVERIFY(form.CancelErase);
        }
        // The information panel shows the rights notice once, and the version.
        form.LabelInfoClick();
        // While the info panel is open, the description label is empty, because the panel itself
        // shows the notice.
        QVERIFY(form.LabelDesc()->text().isEmpty());
        QVERIFY(form.InfoPanel()
                    ->findChild<QLabel*>(QStringLiteral("InfoVersion"))
                    ->text()
                    .contains(TFormMain::VersionText().mid(1)));
        form.ActivateTool(Tool::Erase);
        QVERIFY(erase->isEnabled());
        // Returning to a tool restores the rights notice in the description label.
        QCOMPARE(form.LabelDesc()->text(), TFormMain::RightsNotice());
    }

    void settingsThatCannotBeSavedSaySo()
    {
        // A file where the settings folder belongs: nothing can be written.
        const QString folder = QFileInfo(SettingsStore::FilePath()).absolutePath();
        // A plain file is created where the settings folder should be, so saving the settings must
        // fail.
        QDir(folder).removeRecursively();
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Messages shown by earlier tests are cleared so that exactly one new message can be
        // counted.
        TestHooks().shownMessages.clear();
        {
            TFormMain form;
            form.show();
            form.LabelSettingsClick();
            form.SettingsPanel()->FlatRadioButtonSettingsBZip->setChecked(true);
            QTest::mouseClick(form.SettingsPanel()->LMDMMButtonSettingsApply, Qt::LeftButton);
            QCOMPARE(TestHooks().shownMessages.size(), 1);
            QVERIFY(TestHooks().shownMessages.constFirst().contains(QStringLiteral("nicht gespeichert")));
            // A failed save still changes the values in use, and the user is told they were not
            // saved.
            QCOMPARE(form.Settings.CompressionType, 2); // in force until the program ends
        }
        // The blocking file is removed so that later tests can write settings again.
        QFile::remove(folder);
        TestHooks().shownMessages.clear();
    }

    void theRunningToolsOwnButtonStopsItsRun()
    {
        // Files in the home folder the search tree starts at.
        const QString home = QDir::homePath();
        // Six files are written so that a stopped run shows fewer than six result rows.
        for (int i = 0; i < 6; ++i) {
            QFile file(home + QStringLiteral("/scan/f%1.txt").arg(i));
            QDir().mkpath(home + QStringLiteral("/scan"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        TFormMain form;
        form.show();
        auto* search = static_cast<TSearchPanel*>(form.Panel(Tool::Search));
        // A pump interval of 0 makes the search process events after every step, so the slot below
        // runs in the middle of the run.
        search->SetPumpInterval(0);
        // Only the scan folder is ticked, which keeps the run short and predictable.
        search->JamShellTreeSearch->SetChecked((home + QStringLiteral("/scan")).toStdString(), true);
        QTest::mouseClick(search->NextButton(), Qt::LeftButton);
        bool nextDuringRun = true;
        connect(
            search->ResultModel(), &QAbstractItemModel::rowsInserted, &form,
            [&] {
                // Clicking the active tool's own button while the first result row arrives stops
                // the run. Next must be disabled at that moment so that a second run cannot start.
                QTest::mouseClick(form.ToolButton(Tool::Search), Qt::LeftButton);
                nextDuringRun = search->NextButton()->isEnabled();
            },
            Qt::SingleShotConnection);
        QTest::mouseClick(search->NextButton(), Qt::LeftButton);
        QVERIFY(search->ResultModel()->rowCount() < 6);
        QVERIFY(!nextDuringRun);
        // A stopped run returns to page 1 with Next enabled and labelled "Weiter" again.
        QCOMPARE(search->CurrentPage(), search->TrsPanelSearch1);
        QVERIFY(search->NextButton()->isEnabled());
        QCOMPARE(search->NextButton()->text(), QStringLiteral("Weiter"));

        // Closing the window during a run stops it as well.
        QTest::mouseClick(search->NextButton(), Qt::LeftButton);
        connect(
            search->ResultModel(), &QAbstractItemModel::rowsInserted, &form, [&] { form.close(); },
            Qt::SingleShotConnection);
        QTest::mouseClick(search->NextButton(), Qt::LeftButton);
        QVERIFY(search->ResultModel()->rowCount() < 6);
        // Closing leaves no tool marked as running.
        QVERIFY(!form.AnyToolRunning());
        QDir(home + QStringLiteral("/scan")).removeRecursively();
    }

    void closeSetsEveryCancelFlag()
    {
        TFormMain form;
        form.show();
        form.ActivateTool(Tool::Split);
        QVERIFY(!form.CancelSplit);
        form.close();
        // Closing the window sets the flags of tools that were not active as well.
        QVERIFY(form.CancelSplit && form.CancelSearch && form.CancelDuplicates);
    }
};

// The macro supplies main() for running these panel tests.
DORVANE_PANEL_TEST_MAIN(FormMainTest)
#include "FormMainTest.moc"
