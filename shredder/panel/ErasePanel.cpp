/*
 * Drives the three-page erase wizard: page 1 gathers files in a selection list, page 2 picks one
 * of three overwrite methods and warns about unsuitable file systems, and page 3 runs the erase
 * and shows one result row per file. Next and Back are dispatched on the current page, so the same
 * two buttons step forward, start the run, cancel it or begin a new one. Run copies the paths into
 * the run list, wires progress, cancel and per-row hooks into a RunControl and TRowHooks, and
 * hands everything to EraseFiles. The shredder is held by reference and used only during Run.
 */
#include "shredder/panel/ErasePanel.h"

#include "app/ui/Marks.h"
#include "app/ui/Paths.h"
#include "platform/engine/FileSystem.h"
#include "shredder/engine/EraseFiles.h"
#include "shredder/engine/StorageKind.h"

#include <QAbstractItemView>
#include <QFont>
#include <QHBoxLayout>

#include <set>

namespace dorvane::ui {

namespace {

// kRunningText serves both as the heading and as the info line, both when the run page is built
// and at the start of every run.
const QString kRunningText = QStringLiteral("Dateien werden gelöscht...");
const QString kFinishedText = QStringLiteral("Löschvorgang beendet");
const QString kCancelledText = QStringLiteral("Löschvorgang abgebrochen");
const QString kVerb = QStringLiteral("gelöscht");

QLabel* MakeWrappedLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

QRadioButton* MakeRadio(const QString& objectName, const QString& caption)
{
    auto* button = new QRadioButton(caption);
    button->setObjectName(objectName);
    return button;
}

} // namespace

// Shown on the method page only when UpdateStorageNotice finds a selected file on such a file
// system.
const QString TErasePanel::kStorageNotice =
    QStringLiteral("Hinweis: Auf diesem Dateisystem (Copy-on-Write/Flash) ist sicheres Löschen nicht gewährleistet.");

TErasePanel::TErasePanel(bool& cancel, TFileShredder& FileShredderErase, QWidget* parent)
    : TToolPanel(QStringLiteral("LMDBackPanelErase"), QStringLiteral("Dateien sicher löschen"), cancel, parent),
      m_shredder(FileShredderErase)
{
    BuildSelectionPage();
    BuildMethodPage();
    BuildRunPage();
    CreateWizardButtons(QStringLiteral("LMDMMButtonEraseBack"), QStringLiteral("LMDMMButtonEraseNext"));
    connect(NextButton(), &QPushButton::clicked, this, &TErasePanel::LMDMMButtonEraseNextClick);
    connect(BackButton(), &QPushButton::clicked, this, &TErasePanel::LMDMMButtonEraseBackClick);

    // All three pages and both wizard buttons must exist before the first page is shown, since the
    // handlers connected above read CurrentPage and the buttons.
    ShowFirstPage(TrsPanelErase1);
}

// The shredder belongs to the window; a run binds it to this panel only for
// its own length (EraseFiles), so nothing is left to unbind here.
TErasePanel::~TErasePanel() = default;

void TErasePanel::BuildSelectionPage()
{
    TrsPanelErase1 = AddPage(QStringLiteral("TrsPanelErase1"));
    QVBoxLayout* section =
        AddSection(PageLayout(TrsPanelErase1), QStringLiteral("1"), QStringLiteral("Dateiauswahl"),
                   QStringLiteral("Wählen Sie bitte Dateien, die Sie sicher und endgültig löschen möchten:"));
    SelectionListNames names;
    names.list = QStringLiteral("ListViewEraseSelection");
    names.countLabel = QStringLiteral("LabelEraseSelectionCount");
    names.addButton = QStringLiteral("LMDMMButtonEraseAdd");
    names.removeButton = QStringLiteral("LMDMMButtonEraseDelete");
    names.menu = QStringLiteral("PopupActionBarEraseSelection");
    names.folderItem = QStringLiteral("MenuItem4");
    names.filesItem = QStringLiteral("MenuItem6");
    names.folderBrowserText =
        QStringLiteral("Bitte wählen Sie den Ordner, aus dem alle Dateien eingelesen werden sollen:");
    names.fileFilter = QStringLiteral("Alle Dateien (*)");
    names.mask = QStringLiteral("*.*");
    m_selection = new TSelectionList(names, CancelFlag(), TrsPanelErase1);
    section->addWidget(m_selection, 1);

    // The page's own handlers drive the list's two buttons.
    LMDMMButtonEraseAdd = m_selection->findChild<QPushButton*>(names.addButton);
    LMDMMButtonEraseDelete = m_selection->findChild<QPushButton*>(names.removeButton);
    // The list wires its own handlers to these buttons; removing them leaves only the panel's
    // handlers, so one click does not trigger two actions.
    for (QPushButton* button : {LMDMMButtonEraseAdd, LMDMMButtonEraseDelete})
        disconnect(button, &QPushButton::clicked, m_selection, nullptr);
    connect(LMDMMButtonEraseAdd, &QPushButton::clicked, this, &TErasePanel::LMDMMButtonEraseAddClick);
    connect(LMDMMButtonEraseDelete, &QPushButton::clicked, this, &TErasePanel::LMDMMButtonEraseDeleteClick);
    // Gives the selection section all spare height on page 1.
    PageLayout(TrsPanelErase1)->setStretchFactor(section->parentWidget(), 1);
}

void TErasePanel::AddMethod(QVBoxLayout* layout, QRadioButton* button, QLabel* description)
{
    layout->addWidget(button);
    // The left margin of 22 indents each description under its radio button's caption.
    description->setContentsMargins(22, 0, 0, 4);
    layout->addWidget(description);
}

void TErasePanel::BuildMethodPage()
{
    TrsPanelErase2 = AddPage(QStringLiteral("TrsPanelErase2"));
    QVBoxLayout* page = PageLayout(TrsPanelErase2);
    QVBoxLayout* section = AddSection(page, QStringLiteral("2"), QStringLiteral("Löschmethode"),
                                      QStringLiteral("Entscheiden Sie sich bitte für eine der zur Verfügung "
                                                     "stehenden Methoden zur sicheren Datenlöschung."));
    FlatRadioButtonEraseMethod1 =
        MakeRadio(QStringLiteral("FlatRadioButtonEraseMethod1"), QStringLiteral("Niedrig - Zufallswerte"));
    FlatRadioButtonEraseMethod2 =
        MakeRadio(QStringLiteral("FlatRadioButtonEraseMethod2"), QStringLiteral("Normal - US DoD 5220.22-M E"));
    FlatRadioButtonEraseMethod3 =
        MakeRadio(QStringLiteral("FlatRadioButtonEraseMethod3"), QStringLiteral("Hoch - Deutscher Standard"));
    AddMethod(section, FlatRadioButtonEraseMethod1,
              MakeWrappedLabel(QStringLiteral("Überschreibt Ihre Dateien vor dem Löschen einmalig mit "
                                              "Zufallswerten (niedrige Sicherheitsstufe).")));
    AddMethod(section, FlatRadioButtonEraseMethod2,
              MakeWrappedLabel(QStringLiteral("Überschreibt Ihre Dateien vor dem Löschen dreifach unter "
                                              "Berücksichtigung des Standards vom US-Verteidigungsministerium "
                                              "(normale Sicherheitsstufe).")));
    LabelEraseMethod3 = MakeWrappedLabel(QStringLiteral(
        "Überschreibt Ihre Dateien vor dem Löschen siebenfach im Wechsel mit Nullen und Einsen und zuletzt mit "
        "einem Bitmuster, nach dem deutschen VSITR-Standard (hohe Sicherheitsstufe)."));
    LabelEraseMethod3->setObjectName(QStringLiteral("LabelEraseMethod3"));
    AddMethod(section, FlatRadioButtonEraseMethod3, LabelEraseMethod3);
    // Method 2 is preselected, and ChosenSecurityLevel also falls back to slLower whenever neither
    // method 1 nor method 3 is checked.
    FlatRadioButtonEraseMethod2->setChecked(true);

    page->addStretch(1);
    LabelEraseStorageNotice = MakeLabel(QStringLiteral("LabelEraseStorageNotice"), kStorageNotice);
    LabelEraseStorageNotice->setToolTip(QStringLiteral(
        "Dateisysteme wie Btrfs, ZFS oder tmpfs und Flash-Speicher schreiben geänderte Daten an eine neue "
        "Stelle; der alte Inhalt kann dort erhalten bleiben."));
    // Stays hidden until UpdateStorageNotice runs on the way to this page.
    LabelEraseStorageNotice->hide();
    page->addWidget(LabelEraseStorageNotice);

    auto* warning = new QHBoxLayout;
    auto* attention = MakeLabel(QStringLiteral("LabelEraseWarningTitle"), QStringLiteral("Achtung:"));
    QFont bold = attention->font();
    bold.setBold(true);
    attention->setFont(bold);
    warning->addWidget(attention);
    warning->addWidget(MakeLabel(QStringLiteral("LabelEraseWarning"),
                                 QStringLiteral("Die gewählten Dateien werden unwiederbringlich gelöscht!")),
                       1);
    page->addLayout(warning);
}

void TErasePanel::BuildRunPage()
{
    TrsPanelErase3 = AddPage(QStringLiteral("TrsPanelErase3"));
    QVBoxLayout* page = PageLayout(TrsPanelErase3);
    QWidget* section = MakeSection(QStringLiteral(">"), QString());
    page->addWidget(section, 1);
    // The section's own title stays empty: the heading line is a label the
    // run rewrites.
    if (auto* emptyTitle = section->findChild<QLabel*>(QStringLiteral("SectionTitle")))
        emptyTitle->hide();
    // The static_casts take the section's layout to be a row whose item 1 is the text column, so
    // MakeSection must keep that shape for these widgets to land under the heading.
    auto* column = static_cast<QVBoxLayout*>(static_cast<QHBoxLayout*>(section->layout())->itemAt(1)->layout());

    LabelEraseExecution = MakeLabel(QStringLiteral("LabelEraseExecution"), kRunningText);
    QFont bold = LabelEraseExecution->font();
    bold.setBold(true);
    LabelEraseExecution->setFont(bold);
    column->addWidget(LabelEraseExecution);

    ListViewEraseExecuting =
        MakeRunList(QStringLiteral("ListViewEraseExecuting"), {QStringLiteral("Datei"), kReasonColumnTitle});
    ListViewEraseExecuting->setSelectionMode(QAbstractItemView::SingleSelection);
    column->addWidget(ListViewEraseExecuting, 1);

    LabelEraseCurrentInfo = MakeLabel(QStringLiteral("LabelEraseCurrentInfo"), kRunningText);
    column->addWidget(LabelEraseCurrentInfo);

    LMDProgressFillErase = MakeProgressBar(QStringLiteral("LMDProgressFillErase"));
    LMDProgressFillErase->setRange(0, 1000); // thousandths, shown as a percentage
    column->addWidget(LMDProgressFillErase);
}

// Each activation starts over on page 1 with an empty selection, so files chosen earlier are never
// erased by accident.
void TErasePanel::Activate()
{
    ShowFirstPage(TrsPanelErase1);
    m_selection->ClearList();
}

void TErasePanel::LMDMMButtonEraseNextClick()
{
    // A run still finishing (after the tool was opened anew) must end before
    // another one starts.
    if (IsRunning())
        return;
    QWidget* const page = CurrentPage();
    if (page == TrsPanelErase1)
        ShowMethodPage();
    else if (page == TrsPanelErase2)
        Run();
    else if (page == TrsPanelErase3)
        NewOperation();
}

void TErasePanel::LMDMMButtonEraseBackClick()
{
    // On page 1 Back does nothing; on page 3 it acts only while its caption is kCaptionCancel, and
    // is ignored otherwise.
    QWidget* const page = CurrentPage();
    if (page == TrsPanelErase2) {
        ShowFirstPage(TrsPanelErase1);
    } else if (page == TrsPanelErase3 && BackButton()->text() == kCaptionCancel) {
        // The overwrite in progress ends with its pass; that file fails, partly
        // overwritten, and the run stops before the next row.
        RequestCancel();
    }
}

void TErasePanel::LMDMMButtonEraseAddClick()
{
    // The menu opens with its top-left corner at the button's top-right corner.
    m_selection->Menu()->popup(LMDMMButtonEraseAdd->mapToGlobal(QPoint(LMDMMButtonEraseAdd->width(), 0)));
}

void TErasePanel::LMDMMButtonEraseDeleteClick()
{
    // Removes the entries currently selected in the list; the wizard itself stays on page 1.
    m_selection->RemoveFromSelection();
}

void TErasePanel::ShowMethodPage()
{
    // An empty selection is not refused: the run then ends at once.
    UpdateStorageNotice();
    ShowPage(TrsPanelErase2);
    BackButton()->setEnabled(true);
    NextButton()->setText(kCaptionStart);
}

// Same reset as Activate, reached from the Next button on the finished run page.
void TErasePanel::NewOperation()
{
    ShowFirstPage(TrsPanelErase1);
    m_selection->ClearList();
}

void TErasePanel::UpdateStorageNotice()
{
    // One look per folder: the files of a folder share its file system.
    std::set<std::string> folders;
    bool unreliable = false;
    for (const std::string& path : m_selection->Paths()) {
        const std::string folder = ParentFolder(path);
        if (!folders.insert(folder).second)
            continue;
        // A path with no parent folder part is checked by itself; the loop stops at the first
        // unsuitable file system, since one is enough to show the notice.
        if (IsOverwriteUnreliableStorage(folder.empty() ? path : folder)) {
            unreliable = true;
            break;
        }
    }
    LabelEraseStorageNotice->setVisible(unreliable);
}

void TErasePanel::FillRunList()
{
    ListViewEraseExecuting->clear();
    for (const std::string& path : m_selection->Paths()) {
        auto* item = new QTreeWidgetItem(ListViewEraseExecuting);
        SetItemPath(item, path);
    }
}

// Maps the radio buttons to levels: method 1 gives slLowest, method 3 gives slNormal, and anything
// else gives slLower.
TSecurityLevel TErasePanel::ChosenSecurityLevel() const
{
    if (FlatRadioButtonEraseMethod1->isChecked())
        return slLowest;
    if (FlatRadioButtonEraseMethod3->isChecked())
        return slNormal;
    return slLower;
}

void TErasePanel::Run()
{
    // Held for the whole run, also when it leaves by an exception: the tool
    // stays usable, and opening it anew stops the run before the next file.
    const TRunScope running(*this);
    BeginRun(TrsPanelErase3);
    LabelEraseExecution->setText(kRunningText);
    LabelEraseCurrentInfo->setText(kRunningText);
    FillRunList();
    LMDProgressFillErase->show();
    // Lets the filled list and the run page paint before the first file is processed.
    PumpMessages();
    // The run page takes no input during the run, even though messages keep being pumped between
    // steps.
    TrsPanelErase3->setEnabled(false);

    std::vector<std::string> files;
    // The files are read back from the run list in row order, so the row index passed to the hooks
    // names the same file's item.
    const int rows = ListViewEraseExecuting->topLevelItemCount();
    for (int row = 0; row < rows; ++row)
        files.push_back(ItemPath(ListViewEraseExecuting->topLevelItem(row)));

    RunControl run;
    run.pump = [this] { PumpMessages(); };
    run.cancelled = [this] { return RunCancelled(); };
    // done is taken as thousandths, matching the bar's range of 0 to 1000; the total is ignored
    // and both loop counts are passed as 0.
    run.progress = [this](std::int64_t done, std::int64_t) {
        FileShredderEraseProgress(m_shredder, static_cast<TPromille>(done), 0, 0);
    };
    TRowHooks hooks;
    // Selects the row about to be erased and scrolls it to the top of the list, so the current
    // file stays in view.
    hooks.beforeRow = [this](std::size_t row) {
        QTreeWidgetItem* item = ListViewEraseExecuting->topLevelItem(static_cast<int>(row));
        ListViewEraseExecuting->setCurrentItem(item);
        ListViewEraseExecuting->scrollToItem(item, QAbstractItemView::PositionAtTop);
    };
    // Writes the outcome and reason of each file into its own row as soon as that file is done.
    hooks.afterRow = [this](std::size_t row, bool ok, const std::string& reason) {
        SetResult(ListViewEraseExecuting->topLevelItem(static_cast<int>(row)), ok, QString::fromStdString(reason));
    };
    // The overwrite in progress when "Abbrechen" comes (or the window closes)
    // ends with its pass. Leaving or reopening the tool lets that file be
    // erased completely and stops before the next one: a file left half
    // overwritten is neither kept nor gone, and page 1 would not say so.
    const TBatchSummary summary =
        EraseFiles(files, ChosenSecurityLevel(), m_shredder, run, hooks, [this] { return AbortRequested(); });

    // EndRun receives both closing headings together with the labels, the bar and the page it
    // rewrites.
    EndRunTexts texts;
    texts.heading = LabelEraseExecution;
    texts.info = LabelEraseCurrentInfo;
    texts.progress = LMDProgressFillErase;
    texts.runPage = TrsPanelErase3;
    texts.finished = kFinishedText;
    texts.cancelled = kCancelledText;
    // Successes are counted against all rows; an empty selection gives 0 out of 0.
    texts.resultLine = ResultLine(static_cast<int>(summary.Successes), rows, kVerb);
    EndRun(texts);
}

void TErasePanel::FileShredderEraseProgress(TFileShredder&, TPromille Progress, TMaxLoop, TMaxLoop)
{
    // Not reset between files: the bar keeps the last file's value until the
    // next file's first delivery.
    LMDProgressFillErase->setValue(Progress);
    // Pumping here keeps the window responsive, and lets a cancel click be seen, during a long
    // overwrite of a single file.
    PumpMessages();
}

} // namespace dorvane::ui
