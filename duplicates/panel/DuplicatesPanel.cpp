/*
 * Runs a three-page wizard that finds duplicate files. Page 1 picks folders, page 2 sets the
 * matching options, and page 3 runs the search and shows the result tree. FindDuplicates reads the
 * options and drives a TDuplicateFinder. The finder's callbacks build group rows (digest and size)
 * with checkable file rows beneath them. New groups wait in m_newGroups and reach the tree at most
 * once per pump interval, through PumpDuringRun and FlushNewGroups. Once the run ends, the popup
 * menu acts on the ticked file rows, which m_ticked tracks through itemChanged. m_running and
 * m_acting are held while events are pumped, and the handlers return early when Busy() reports
 * true.
 */
#include "duplicates/panel/DuplicatesPanel.h"

#include "app/ui/Dialogs.h"
#include "app/ui/FileRemoval.h"
#include "app/ui/FolderTree.h"
#include "app/ui/Marks.h"
#include "app/ui/OpenPath.h"
#include "app/ui/PanelBuilding.h"
#include "app/ui/Paths.h"
#include "duplicates/engine/ReplaceDuplicate.h"
#include "platform/engine/FileStamp.h"
#include "platform/engine/FileSystem.h"
#include "platform/engine/Trash.h"
#include "search/panel/Clipboard.h"

#include <QAction>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>

#include <cstring>
#include <optional>
#include <unordered_map>

namespace dorvane::ui {

namespace {

// Minimum time in milliseconds between event pumps, measured with m_sincePump. PumpDuringRun and
// the delete and replace loops skip pumping until this much time has passed since the last pump.
constexpr qint64 kPumpIntervalMs = 40;
// Pixel width that ShowCurrentFolder elides the scanned folder path to. The folder label's minimum
// width is half of it, 200 pixels.
constexpr int kCurrentFolderWidth = 400;

// Next button caption on page 2; a finished run switches it to kCaptionNewSearch, which starts
// NewOperation from page 3.
const QString kCaptionStartSearch = QStringLiteral("Suche starten");
const QString kCaptionNewSearch = QStringLiteral("Neue Suche");

// Group rows and file rows get different text and background colours so the two tree levels can be
// told apart.
const QColor kGroupText(166, 13, 0);
const QColor kGroupBackground(255, 255, 255);
const QColor kFileText(0, 0, 0);
const QColor kFileBackground(255, 249, 244);

QString FoundText(std::size_t count)
{
    return QStringLiteral("%1 Duplikate gefunden").arg(count);
}

QString SelectedText(std::size_t count)
{
    return QStringLiteral("%1 Dateien").arg(count);
}

QString MenuHeaderText(std::size_t count)
{
    return QStringLiteral("Ausgewählte Dateien (%1):").arg(count);
}

QCheckBox* MakeCheckBox(const QString& objectName, const QString& text, bool checked = false)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(objectName);
    box->setChecked(checked);
    return box;
}

QComboBox* MakeComboBox(const QString& objectName, const QStringList& items, int selected)
{
    auto* combo = new QComboBox;
    combo->setObjectName(objectName);
    combo->addItems(items);
    combo->setCurrentIndex(selected);
    return combo;
}

QLabel* MakeHint(const QString& text)
{
    auto* hint = new QLabel(text);
    hint->setWordWrap(true);
    return hint;
}

// Only Qt::Checked counts as ticked. A partially checked state reads as unticked.
bool IsTicked(const QTreeWidgetItem* item)
{
    return item->checkState(0) == Qt::Checked;
}

// The stamp of a file row's file, taken when the row was added: a file that
// changed since is not replaced.
constexpr int kStampRole = Qt::UserRole + 20;

// Stores the stamp as a byte copy of the struct, which RowStamp reads back with memcpy. When no
// stamp could be taken, the role is cleared instead, so RowStamp later yields nullopt for that
// row.
void SetRowStamp(QTreeWidgetItem* row, const std::optional<TFileStamp>& stamp)
{
    if (stamp)
        row->setData(0, kStampRole, QByteArray(reinterpret_cast<const char*>(&*stamp), sizeof(TFileStamp)));
    else
        row->setData(0, kStampRole, QVariant());
}

// Gives nullopt when the role is empty or holds a byte array of another size. ReplaceTicked treats
// such a row as changed and does not touch its file.
std::optional<TFileStamp> RowStamp(const QTreeWidgetItem* row)
{
    const QByteArray bytes = row->data(0, kStampRole).toByteArray();
    if (bytes.size() != static_cast<qsizetype>(sizeof(TFileStamp)))
        return std::nullopt;
    TFileStamp stamp;
    std::memcpy(&stamp, bytes.constData(), sizeof(TFileStamp));
    return stamp;
}

// Known failures map to fixed messages. None and System fall through to the Reason text that the
// replace call supplied.
QString ReplaceFailureText(const TReplaceResult& result)
{
    switch (result.Failure) {
    case TReplaceFailure::Changed:
        return QStringLiteral("Die Datei oder die behaltene Datei wurde seit der Suche geändert.");
    case TReplaceFailure::NotRegular:
        return QStringLiteral("Keine gewöhnliche Datei (z. B. eine symbolische Verknüpfung).");
    case TReplaceFailure::OtherFileSystem:
        return QStringLiteral("Die behaltene Datei liegt auf einem anderen Dateisystem.");
    case TReplaceFailure::SameFile:
        return QStringLiteral("Die Datei ist bereits die behaltene Datei.");
    case TReplaceFailure::ReadOnly:
        return QStringLiteral("Die Datei ist schreibgeschützt.");
    case TReplaceFailure::Differs:
        return QStringLiteral("Der Inhalt unterscheidet sich von dem der behaltenen Datei.");
    case TReplaceFailure::NotSupported:
        return QStringLiteral("Das Dateisystem kann keine Daten zwischen Dateien teilen (nur btrfs, XFS u. a.).");
    case TReplaceFailure::None:
    case TReplaceFailure::System:
        break;
    }
    return QString::fromStdString(result.Reason);
}

// Asks the file system for the file's current modification time rather than reading anything
// stored in the row. Gives nullopt when the times cannot be read, for example when the file was
// removed after the search.
std::optional<FileTime> LastWrite(const QTreeWidgetItem* row)
{
    const std::optional<FileTimes> times = GetFileTimes(ItemPath(row));
    if (!times)
        return std::nullopt;
    return times->lastWrite;
}

} // namespace

// BuildPopupMenu connects signals of ElTreeDuplicatesExecuting, which BuildPage3 creates, so page
// 3 must be built before the menu. The wizard starts on page 1.
TDuplicatesPanel::TDuplicatesPanel(bool& cancel, const TSettings& settings, QWidget* parent)
    : TToolPanel(QStringLiteral("LMDBackPanelDuplicates"), QStringLiteral("Dateiduplikate finden"), cancel, parent),
      m_settings(settings)
{
    BuildPage1();
    BuildPage2();
    BuildPage3();
    BuildPopupMenu();
    CreateWizardButtons(QStringLiteral("LMDMMButtonDuplicatesBack"), QStringLiteral("LMDMMButtonDuplicatesNext"));
    connect(NextButton(), &QPushButton::clicked, this, &TDuplicatesPanel::LMDMMButtonDuplicatesNextClick);
    connect(BackButton(), &QPushButton::clicked, this, &TDuplicatesPanel::LMDMMButtonDuplicatesBackClick);
    ShowFirstPage(TrsPanelDuplicates1);
}

TDuplicatesPanel::~TDuplicatesPanel() = default;

void TDuplicatesPanel::BuildPage1()
{
    TrsPanelDuplicates1 = AddPage(QStringLiteral("TrsPanelDuplicates1"));
    QVBoxLayout* page = PageLayout(TrsPanelDuplicates1);
    QVBoxLayout* folders =
        AddSection(page, QStringLiteral("1"), QStringLiteral("Suchbereiche"),
                   QStringLiteral("Wählen Sie bitte lokale oder im Netzwerk liegende Ordner, die in den "
                                  "Suchvorgang mit einbezogen werden sollen:"));
    JamShellTreeDuplicates = new TFolderTree(QStringLiteral("JamShellTreeDuplicates"), false);
    folders->addWidget(JamShellTreeDuplicates, 1);
    // Gives the page layout's first item, the folder section, the spare height so the folder tree
    // can grow.
    page->setStretchFactor(page->itemAt(0)->widget(), 1);
}

// ReadOptions reads these widgets when a search starts. The date combo's index 0 to 2 becomes a
// TDuplicateDate, and the size combo's index goes to MinSizeForItem.
void TDuplicatesPanel::BuildPage2()
{
    TrsPanelDuplicates2 = AddPage(QStringLiteral("TrsPanelDuplicates2"));
    QVBoxLayout* page = PageLayout(TrsPanelDuplicates2);

    QVBoxLayout* options = AddSection(page, QStringLiteral("2"), QStringLiteral("Optionen"),
                                      QStringLiteral("Wählen Sie bitte, nach welchen Kriterien Dateien mit identischem "
                                                     "Inhalt als gleich identifiziert werden sollen."));
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->setVerticalSpacing(6);
    FlatCheckBoxDuplicatesFilename =
        MakeCheckBox(QStringLiteral("FlatCheckBoxDuplicatesFilename"), QStringLiteral("Dateiname identisch"));
    grid->addWidget(FlatCheckBoxDuplicatesFilename, 0, 0, Qt::AlignTop);
    grid->addWidget(MakeHint(QStringLiteral("Identifiziert nur Dateien mit gleichem Dateinamen als Dateiduplikate.")),
                    0, 1);

    FlatCheckBoxDuplicatesFiledate =
        MakeCheckBox(QStringLiteral("FlatCheckBoxDuplicatesFiledate"), QStringLiteral("Dateidatum identisch"));
    grid->addWidget(FlatCheckBoxDuplicatesFiledate, 1, 0, Qt::AlignTop);
    grid->addWidget(MakeHint(QStringLiteral("Identifiziert nur Dateien mit gleichem Dateidatum als Dateiduplikate.")),
                    1, 1);

    grid->addWidget(new QLabel(QStringLiteral("Datum vergleichen:")), 2, 0);
    FlatComboBoxDuplicatesFiledate = MakeComboBox(
        QStringLiteral("FlatComboBoxDuplicatesFiledate"),
        {QStringLiteral("Änderungsdatum"), QStringLiteral("Erstellungsdatum"), QStringLiteral("Zugriffsdatum")}, 0);
    grid->addWidget(FlatComboBoxDuplicatesFiledate, 2, 1, Qt::AlignLeft);

    FlatCheckBoxDuplicatesFileattributes = MakeCheckBox(QStringLiteral("FlatCheckBoxDuplicatesFileattributes"),
                                                        QStringLiteral("Dateiattribute identisch"));
    grid->addWidget(FlatCheckBoxDuplicatesFileattributes, 3, 0, Qt::AlignTop);
    grid->addWidget(
        MakeHint(QStringLiteral("Identifiziert nur Dateien mit gleichen Dateiattributen als Dateiduplikate.")), 3, 1);

    FlatCheckBoxDuplicatesFilesize =
        MakeCheckBox(QStringLiteral("FlatCheckBoxDuplicatesFilesize"), QStringLiteral("Min. Dateigröße:"), true);
    grid->addWidget(FlatCheckBoxDuplicatesFilesize, 4, 0);
    // One item per entry of kMinSizeMegabytes, in the same order. ReadOptions passes the selected
    // index to MinSizeForItem, so the list order must stay in step with that table.
    QStringList sizes;
    for (const int megabytes : kMinSizeMegabytes)
        sizes << QStringLiteral("%1 MB").arg(megabytes);
    FlatComboBoxDuplicatesFilesize = MakeComboBox(QStringLiteral("FlatComboBoxDuplicatesFilesize"), sizes, 0);
    grid->addWidget(FlatComboBoxDuplicatesFilesize, 4, 1, Qt::AlignLeft);
    options->addLayout(grid);

    QVBoxLayout* method =
        AddSection(page, QStringLiteral("3"), QStringLiteral("Inhaltsvergleich"),
                   QStringLiteral("Wählen Sie bitte eine der verfügbaren Methoden zur Identifizierung "
                                  "gleicher Dateiinhalte."));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Prüfverfahren:")));
    // Preselects index 1. ReadOptions looks the index up in kDigestMethodCodes, clamped to 0..3,
    // so the four items must keep the order of that table.
    FlatComboBoxDuplicatesMethod =
        MakeComboBox(QStringLiteral("FlatComboBoxDuplicatesMethod"),
                     {QStringLiteral("CRC32 (32 Bit)"), QStringLiteral("MD5 (128 Bit)"),
                      QStringLiteral("SHA-1 (160 Bit)"), QStringLiteral("SHA-256 (256 Bit)")},
                     1);
    row->addWidget(FlatComboBoxDuplicatesMethod);
    row->addStretch(1);
    method->addLayout(row);
    page->addStretch(1);
}

// Reuses the section's title label as the run heading, renamed so it can be found under its own
// object name. The status line and progress bar go into the section's text column.
void TDuplicatesPanel::BuildPage3()
{
    TrsPanelDuplicates3 = AddPage(QStringLiteral("TrsPanelDuplicates3"));
    QVBoxLayout* page = PageLayout(TrsPanelDuplicates3);
    QWidget* section = MakeSection(QStringLiteral(">"), QStringLiteral("Duplikate werden gesucht..."));
    LabelDuplicatesExecution = section->findChild<QLabel*>(QStringLiteral("SectionTitle"));
    LabelDuplicatesExecution->setObjectName(QStringLiteral("LabelDuplicatesExecution"));
    // Depends on MakeSection building a QHBoxLayout whose item 1 is a QVBoxLayout. The
    // static_casts do not check this, so a change in MakeSection's layout must be matched here.
    auto* column = static_cast<QVBoxLayout*>(static_cast<QHBoxLayout*>(section->layout())->itemAt(1)->layout());
    page->addWidget(section);

    auto* status = new QHBoxLayout;
    LabelDuplicatesCurrentInfo = MakeLabel(QStringLiteral("LabelDuplicatesCurrentInfo"), QStringLiteral("Durchsuche:"));
    LabelDuplicatesCurrent = MakeLabel(QStringLiteral("LabelDuplicatesCurrent"), QString());
    LabelDuplicatesCurrent->setMinimumWidth(kCurrentFolderWidth / 2);
    LabelDuplicatesFound = MakeLabel(QStringLiteral("LabelDuplicatesFound"), FoundText(0));
    LabelDuplicatesFound->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    status->addWidget(LabelDuplicatesCurrentInfo);
    status->addWidget(LabelDuplicatesCurrent, 1);
    status->addWidget(LabelDuplicatesFound);
    column->addLayout(status);
    LMDProgressFillDuplicates = MakeProgressBar(QStringLiteral("LMDProgressFillDuplicates"));
    column->addWidget(LMDProgressFillDuplicates);

    // Results tree: group rows at the top level, each with its duplicate file rows as children.
    ElTreeDuplicatesExecuting = new QTreeWidget;
    ElTreeDuplicatesExecuting->setObjectName(QStringLiteral("ElTreeDuplicatesExecuting"));
    ElTreeDuplicatesExecuting->setColumnCount(2);
    ElTreeDuplicatesExecuting->setHeaderLabels({QStringLiteral("Prüfsumme"), QStringLiteral("Dateigröße")});
    ElTreeDuplicatesExecuting->setColumnWidth(0, 361);
    ElTreeDuplicatesExecuting->setColumnWidth(1, 100);
    ElTreeDuplicatesExecuting->header()->setStretchLastSection(false);
    ElTreeDuplicatesExecuting->setSelectionMode(QAbstractItemView::SingleSelection);
    ElTreeDuplicatesExecuting->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ElTreeDuplicatesExecuting->setUniformRowHeights(true);
    // Custom policy so that customContextMenuRequested fires; BuildPopupMenu connects it to the
    // popup.
    ElTreeDuplicatesExecuting->setContextMenuPolicy(Qt::CustomContextMenu);
    page->addWidget(ElTreeDuplicatesExecuting, 1);
    // Rows enter the tree with their check state already set, so itemChanged
    // reports the user's ticks (nothing else changes the rows' data).
    connect(ElTreeDuplicatesExecuting, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int column) {
        // Skips text changes in other columns and group rows, which have no parent and cannot be
        // ticked by the user. Each file-row tick updates m_ticked and then the selection count.
        if (column != 0 || row->parent() == nullptr)
            return;
        TrackTick(row);
        ElTreeDuplicatesExecutingItemChecked();
    });
}

void TDuplicatesPanel::BuildPopupMenu()
{
    PopupActionBarDuplicates = new QMenu(this);
    PopupActionBarDuplicates->setObjectName(QStringLiteral("PopupActionBarDuplicates"));
    // Helper that adds a named action. A null handler leaves the action unconnected, which the
    // header entry uses.
    auto addAction = [&](const QString& name, const QString& text, void (TDuplicatesPanel::*handler)()) {
        QAction* action = PopupActionBarDuplicates->addAction(text);
        action->setObjectName(name);
        if (handler != nullptr)
            connect(action, &QAction::triggered, this, handler);
        return action;
    };
    // Disabled header entry that shows the number of ticked files. UpdateDuplicateSelection and
    // ElTreeDuplicatesExecutingItemChecked keep its text up to date.
    GewhlteDateien1 = addAction(QStringLiteral("GewhlteDateien1"), MenuHeaderText(0), nullptr);
    GewhlteDateien1->setEnabled(false);
    PopupActionBarDuplicates->addSeparator();
    MenuItem10 =
        addAction(QStringLiteral("MenuItem10"), QStringLiteral("&Ausführen"), &TDuplicatesPanel::MenuItem10Click);
    PopupActionBarDuplicates->addSeparator();
    MenuItem12 =
        addAction(QStringLiteral("MenuItem12"), QStringLiteral("&Kopieren"), &TDuplicatesPanel::MenuItem12Click);
    MenuItem13 =
        addAction(QStringLiteral("MenuItem13"), QStringLiteral("&Löschen"), &TDuplicatesPanel::MenuItem13Click);
    PopupActionBarDuplicates->addSeparator();
    MenuItemKeepNewest =
        addAction(QStringLiteral("MenuItemKeepNewest"), QStringLiteral("Alle außer der neuesten markieren"),
                  &TDuplicatesPanel::MenuItemKeepNewestClick);
    MenuItemKeepOldest =
        addAction(QStringLiteral("MenuItemKeepOldest"), QStringLiteral("Alle außer der ältesten markieren"),
                  &TDuplicatesPanel::MenuItemKeepOldestClick);
    MenuItemHardLink =
        addAction(QStringLiteral("MenuItemHardLink"), QStringLiteral("Durch Hardlink auf die behaltene Datei ersetzen"),
                  &TDuplicatesPanel::MenuItemHardLinkClick);
    MenuItemShareData =
        addAction(QStringLiteral("MenuItemShareData"), QStringLiteral("Speicherplatz mit der behaltenen Datei teilen"),
                  &TDuplicatesPanel::MenuItemShareDataClick);
    PopupActionBarDuplicates->addSeparator();
    Ordnerffnen2 = addAction(QStringLiteral("Ordnerffnen2"), QStringLiteral("&Ordner öffnen"),
                             &TDuplicatesPanel::Ordnerffnen2Click);
    // The position from customContextMenuRequested is in viewport coordinates for a scroll area,
    // so it is mapped from the viewport to global coordinates.
    connect(ElTreeDuplicatesExecuting, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupActionBarDuplicates->popup(ElTreeDuplicatesExecuting->viewport()->mapToGlobal(at));
    });
    // A double click on a file row opens that file.
    connect(ElTreeDuplicatesExecuting, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row, int) {
        // Ignores group rows and any double click while Busy() is true.
        if (row != nullptr && row->parent() != nullptr && !Busy())
            OpenPathBytes(this, ItemPath(row));
    });
}

// Every activation returns to page 1, even during a run. LMDMMButtonDuplicatesNextClick and
// FinishSearch handle that case.
void TDuplicatesPanel::Activate()
{
    ShowFirstPage(TrsPanelDuplicates1);
}

void TDuplicatesPanel::LMDMMButtonDuplicatesNextClick()
{
    // Activating the tool during its own run shows page 1 with Next enabled;
    // the run in progress must finish before another may start.
    if (Busy())
        return;
    // Page 1 leads to page 2, page 2 starts the search, and the finished page 3 starts over.
    QWidget* page = CurrentPage();
    if (page == TrsPanelDuplicates1) {
        ShowPage(TrsPanelDuplicates2);
        BackButton()->setText(kCaptionBack);
        BackButton()->setEnabled(true);
        NextButton()->setText(kCaptionStartSearch);
    } else if (page == TrsPanelDuplicates2) {
        FindDuplicates();
    } else {
        NewOperation();
    }
}

// On page 3, Back only cancels while its caption is kCaptionCancel. After a run, EndRun gets
// backEnabled false.
void TDuplicatesPanel::LMDMMButtonDuplicatesBackClick()
{
    QWidget* page = CurrentPage();
    if (page == TrsPanelDuplicates2) {
        ShowFirstPage(TrsPanelDuplicates1);
    } else if (page == TrsPanelDuplicates3 && BackButton()->text() == kCaptionCancel) {
        RequestCancel();
    }
}

// Returns to page 1 and clears the folder choice. The result tree keeps its rows until the next
// FindDuplicates clears it.
void TDuplicatesPanel::NewOperation()
{
    ShowFirstPage(TrsPanelDuplicates1);
    JamShellTreeDuplicates->ClearSelection();
    JamShellTreeDuplicates->Refresh();
}

// Builds the finder's options from the page 2 widgets. An index of -1 (no current item) is clamped
// to 0. MinSize is 0 when the size check is off, and IgnoreZerofiles comes from the settings
// rather than from a widget.
TDuplicateOptions TDuplicatesPanel::ReadOptions() const
{
    TDuplicateOptions options;
    const int method = FlatComboBoxDuplicatesMethod->currentIndex();
    options.DigestMethod = kDigestMethodCodes[static_cast<std::size_t>(std::clamp(method, 0, 3))];
    options.SameFileName = FlatCheckBoxDuplicatesFilename->isChecked();
    options.SameFileDate = FlatCheckBoxDuplicatesFiledate->isChecked();
    options.FileDate = static_cast<TDuplicateDate>(std::clamp(FlatComboBoxDuplicatesFiledate->currentIndex(), 0, 2));
    options.SameAttributes = FlatCheckBoxDuplicatesFileattributes->isChecked();
    options.UseMinSize = FlatCheckBoxDuplicatesFilesize->isChecked();
    options.MinSize = options.UseMinSize ? MinSizeForItem(FlatComboBoxDuplicatesFilesize->currentIndex()) : 0;
    options.IgnoreZerofiles = m_settings.IgnoreZerofiles;
    return options;
}

// Menu actions that are disabled together during a search. The header entry is not included, since
// it stays disabled throughout.
std::vector<QAction*> TDuplicatesPanel::RowActions() const
{
    return {MenuItem10,         MenuItem12,       MenuItem13,        MenuItemKeepNewest,
            MenuItemKeepOldest, MenuItemHardLink, MenuItemShareData, Ordnerffnen2};
}

// Runs a whole search synchronously. Events are pumped through the run callbacks, so the UI keeps
// updating and Cancel can be clicked.
void TDuplicatesPanel::FindDuplicates()
{
    // Held on every way out, an exception included, so the tool stays usable.
    const TRunningScope running(m_running);
    // Clearing the tree deletes every row. m_groupRows, m_newGroups and m_ticked hold pointers to
    // rows, so they are emptied too, leaving no pointer to a deleted row.
    ElTreeDuplicatesExecuting->clear();
    m_groupRows.clear();
    m_newGroups.clear();
    m_ticked.clear();
    m_found = 0;
    // Keeps the menu off the tree while it is still being built. FinishSearch enables these
    // actions again.
    for (QAction* action : RowActions())
        action->setEnabled(false);
    BeginRun(TrsPanelDuplicates3);
    LabelDuplicatesExecution->setText(QStringLiteral("Duplikate werden gesucht..."));
    LabelDuplicatesFound->setText(FoundText(0));
    LabelDuplicatesFound->setToolTip(QString());
    LabelDuplicatesCurrentInfo->setText(QStringLiteral("Durchsuche:"));
    LabelDuplicatesCurrent->clear();
    // Stays hidden while folders are scanned. The Identifying callback shows it once there is a
    // known total.
    LMDProgressFillDuplicates->hide();
    PumpMessages();

    RunControl run;
    run.pump = [this] { PumpDuringRun(); };
    run.cancelled = [this] { return CancelFlag(); };
    // done and total are narrowed to int for QProgressBar.
    run.progress = [this](std::int64_t done, std::int64_t total) {
        LMDProgressFillDuplicates->setRange(0, static_cast<int>(total));
        LMDProgressFillDuplicates->setValue(static_cast<int>(done));
    };
    TDuplicateEvents events;
    events.Scanning = [this](const std::string& folder) { ShowCurrentFolder(folder); };
    events.Identifying = [this](std::size_t) {
        LabelDuplicatesExecution->setText(QStringLiteral("Duplikate werden identifiziert..."));
        LabelDuplicatesCurrentInfo->setText(QStringLiteral("Duplikate werden identifiziert..."));
        LabelDuplicatesCurrent->clear();
        LMDProgressFillDuplicates->setValue(0);
        LMDProgressFillDuplicates->show();
        PumpMessages();
    };
    // AddFileRow looks up m_groupRows[group]. This relies on groups being created with indices 0,
    // 1, 2 … in order, each before any of its files.
    events.Groups.GroupCreated = [this](std::size_t, const std::string& digest, const std::string& sizeText) {
        AddGroupRow(digest, sizeText);
    };
    events.Groups.FileAdded = [this](std::size_t group, const std::string& path) { AddFileRow(group, path); };
    // Only stored here. FlushNewGroups shows the count when it next runs.
    events.Found = [this](std::size_t count) { m_found = count; };

    // Starts the throttle clock, so the first PumpDuringRun only pumps once an interval has
    // passed.
    m_sincePump.start();
    const TDuplicateOptions options = ReadOptions();
    TDuplicateResult result;
    // On an exception, FinishSearch runs with no result, so buffered rows are flushed and the
    // buttons restored, and then the exception is rethrown.
    try {
        TDuplicateFinder finder(options, run, events);
        result = finder.FindDuplicates(JamShellTreeDuplicates->SelectionEntries());
    } catch (...) {
        FinishSearch(nullptr, options);
        throw;
    }
    FinishSearch(&result, options);
}

// Flushing comes first so groups still buffered reach the tree before m_newGroups is emptied.
// m_groupRows is only needed to attach file rows during a run.
void TDuplicatesPanel::FinishSearch(const TDuplicateResult* result, const TDuplicateOptions& options)
{
    FlushNewGroups();
    m_groupRows.clear();
    m_newGroups.clear();
    for (QAction* action : RowActions())
        action->setEnabled(true);
    LabelDuplicatesCurrentInfo->setText(QStringLiteral("Ausgewählt:"));
    // Rows may have been ticked while the tree grew; the count says so.
    UpdateDuplicateSelection();
    EndRunTexts texts;
    texts.heading = LabelDuplicatesExecution;
    texts.progress = LMDProgressFillDuplicates;
    texts.finished = QStringLiteral("Suchvorgang beendet");
    texts.cancelled = texts.finished;
    texts.backCaption = kCaptionBack;
    texts.backEnabled = false;
    texts.nextCaption = kCaptionNewSearch;
    EndRun(texts);
    // Nothing found because the size rule left files out: say so.
    if (result != nullptr && result->Found == 0 && result->TooSmall > 0) {
        const QString why = options.UseMinSize
                                ? QStringLiteral("%1 von %2 Dateien kleiner als %3")
                                      .arg(result->TooSmall)
                                      .arg(result->FilesSeen)
                                      .arg(FlatComboBoxDuplicatesFilesize->currentText())
                                : QStringLiteral("%1 von %2 Dateien leer (0 Byte-Dateien werden ignoriert)")
                                      .arg(result->TooSmall)
                                      .arg(result->FilesSeen);
        LabelDuplicatesFound->setText(FoundText(0) + QStringLiteral(" – ") + why);
        LabelDuplicatesFound->setToolTip(why);
    }
    // The tool was activated again while it ran: it shows page 1 already,
    // whose buttons must not read as those of a finished run.
    if (CurrentPage() != TrsPanelDuplicates3)
        ShowFirstPage(CurrentPage());
}

// Called from the finder's pump callback and from ShowCurrentFolder. It does nothing until
// kPumpIntervalMs have passed since the last pump, then shows new groups and processes events.
void TDuplicatesPanel::PumpDuringRun()
{
    if (m_sincePump.elapsed() < kPumpIntervalMs)
        return;
    FlushNewGroups();
    PumpMessages();
    m_sincePump.restart();
}

// Always refreshes the found count, even with no new groups. Buffered groups are inserted in
// reverse at index 0: a buffer of A, B, C goes in as C, B, A above the rows already shown. File
// rows added meanwhile come along as children.
void TDuplicatesPanel::FlushNewGroups()
{
    ShowFoundCount(m_found);
    if (m_newGroups.empty())
        return;
    // The newest group stands on top.
    QList<QTreeWidgetItem*> rows(m_newGroups.rbegin(), m_newGroups.rend());
    m_newGroups.clear();
    ElTreeDuplicatesExecuting->insertTopLevelItems(0, rows);
    // Expanding only takes effect once the rows are in the tree, so it follows the insertion.
    for (QTreeWidgetItem* row : rows)
        row->setExpanded(true);
}

void TDuplicatesPanel::ShowCurrentFolder(const std::string& folder)
{
    const QFontMetrics metrics(LabelDuplicatesCurrent->font());
    // Elides the middle of the path to kCurrentFolderWidth pixels, so both its start and its file
    // name part stay visible.
    LabelDuplicatesCurrent->setText(metrics.elidedText(DisplayPath(folder), Qt::ElideMiddle, kCurrentFolderWidth));
    PumpDuringRun();
}

void TDuplicatesPanel::ShowFoundCount(std::size_t count)
{
    LabelDuplicatesFound->setText(FoundText(count));
}

// Creates a group row without adding it to the tree. m_groupRows gives each group index its row,
// for AddFileRow. m_newGroups holds the row until FlushNewGroups inserts it.
void TDuplicatesPanel::AddGroupRow(const std::string& digest, const std::string& sizeText)
{
    auto* row = new QTreeWidgetItem;
    row->setText(0, QString::fromStdString(digest));
    row->setText(1, QString::fromStdString(sizeText));
    // A check box that is shown but cannot be ticked.
    row->setCheckState(0, Qt::Unchecked);
    // Without ItemIsUserCheckable, the unchecked box set above is shown but cannot be changed.
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    for (int column = 0; column < 2; ++column) {
        row->setForeground(column, QBrush(kGroupText));
        row->setBackground(column, QBrush(kGroupBackground));
    }
    m_groupRows.push_back(row);
    m_newGroups.push_back(row);
}

// The stamp is taken now, during the search. ReplaceTicked later passes it on, so a file changed
// after the search is not replaced.
void TDuplicatesPanel::AddFileRow(std::size_t group, const std::string& path)
{
    auto* row = new QTreeWidgetItem;
    SetItemPath(row, path);
    SetRowStamp(row, StampOf(path));
    // The check state is set before addChild, while the row is in no tree, so no itemChanged is
    // sent for it.
    row->setCheckState(0, Qt::Unchecked);
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    for (int column = 0; column < 2; ++column) {
        row->setForeground(column, QBrush(kFileText));
        row->setBackground(column, QBrush(kFileBackground));
    }
    m_groupRows[group]->addChild(row);
}

// Sums the children of all group rows. MenuItem13Click uses it as the found count after rows are
// removed.
std::size_t TDuplicatesPanel::FileRowCount() const
{
    std::size_t count = 0;
    for (int g = 0; g < ElTreeDuplicatesExecuting->topLevelItemCount(); ++g)
        count += static_cast<std::size_t>(ElTreeDuplicatesExecuting->topLevelItem(g)->childCount());
    return count;
}

// Returns the ticked rows in tree order, group by group from the top. MenuItem13Click walks this
// list backwards.
std::vector<QTreeWidgetItem*> TDuplicatesPanel::TickedFileRows() const
{
    std::vector<QTreeWidgetItem*> ticked;
    for (int g = 0; g < ElTreeDuplicatesExecuting->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = ElTreeDuplicatesExecuting->topLevelItem(g);
        for (int f = 0; f < group->childCount(); ++f)
            if (IsTicked(group->child(f)))
                ticked.push_back(group->child(f));
    }
    return ticked;
}

// m_ticked holds row pointers, so a row must be erased from it before it is deleted, as
// MenuItem13Click does.
void TDuplicatesPanel::TrackTick(QTreeWidgetItem* row)
{
    if (IsTicked(row))
        m_ticked.insert(row);
    else
        m_ticked.erase(row);
}

// Takes the count from m_ticked, with no scan of the tree.
void TDuplicatesPanel::UpdateDuplicateSelection()
{
    const std::size_t count = m_ticked.size();
    GewhlteDateien1->setText(MenuHeaderText(count));
    LabelDuplicatesCurrent->setText(SelectedText(count));
}

// During a search, only the menu header is updated. The label then shows the folder being scanned,
// and FinishSearch writes the count.
void TDuplicatesPanel::ElTreeDuplicatesExecutingItemChecked()
{
    // During a search the selection label shows the folder being scanned;
    // the count follows when the search ends.
    if (m_running) {
        GewhlteDateien1->setText(MenuHeaderText(m_ticked.size()));
        return;
    }
    UpdateDuplicateSelection();
}

// Opens each ticked file in turn, pumping events after each. m_acting is held for the whole loop.
void TDuplicatesPanel::MenuItem10Click()
{
    if (Busy())
        return;
    const TRunningScope acting(m_acting);
    for (QTreeWidgetItem* row : TickedFileRows()) {
        OpenPathBytes(this, ItemPath(row));
        PumpMessages();
    }
}

// Copies the ticked files' paths to the clipboard; with nothing ticked, the clipboard is left
// alone.
void TDuplicatesPanel::MenuItem12Click()
{
    if (Busy())
        return;
    std::vector<std::string> paths;
    for (const QTreeWidgetItem* row : TickedFileRows())
        paths.push_back(ItemPath(row));
    if (!paths.empty())
        CopyFilesToClipboard(paths);
}

// Counts the confirmed rows per group, and calls a group whole when all its files are confirmed.
// For example, a group of 3 files with all 3 ticked is whole, and one with 2 ticked is not.
// Answering Yes returns an empty set so everything is deleted; No returns the whole groups so
// their files are kept.
std::unordered_set<const QTreeWidgetItem*>
TDuplicatesPanel::GroupsToSpare(const std::vector<QTreeWidgetItem*>& confirmed)
{
    std::unordered_map<const QTreeWidgetItem*, int> tickedPerGroup;
    for (const QTreeWidgetItem* row : confirmed)
        ++tickedPerGroup[row->parent()];
    std::vector<const QTreeWidgetItem*> whole;
    for (int g = 0; g < ElTreeDuplicatesExecuting->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = ElTreeDuplicatesExecuting->topLevelItem(g);
        const auto it = tickedPerGroup.find(group);
        if (it != tickedPerGroup.end() && it->second == group->childCount())
            whole.push_back(group);
    }
    if (whole.empty())
        return {};
    // At most five whole groups are listed by digest, size, file count and first file. Any others
    // are summed up in one line.
    constexpr std::size_t kNamed = 5;
    QString names;
    for (std::size_t i = 0; i < whole.size() && i < kNamed; ++i)
        names += QStringLiteral("\r\n„%1“ (%2, %3 Dateien, z. B. %4)")
                     .arg(whole[i]->text(0), whole[i]->text(1))
                     .arg(whole[i]->childCount())
                     .arg(whole[i]->child(0)->text(0));
    if (whole.size() > kNamed)
        names += QStringLiteral("\r\nund %1 weitere Gruppen").arg(whole.size() - kNamed);
    const QString question =
        QStringLiteral("Achtung: In diesen Gruppen sind alle Dateien markiert, es bliebe keine davon übrig:%1"
                       "\r\n\r\nSollen auch diese Gruppen vollständig gelöscht werden? Bei „Nein“ bleiben ihre "
                       "Dateien erhalten.")
            .arg(names);
    if (ShowMessage(this, QMessageBox::Warning, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
        QMessageBox::Yes)
        return {};
    return {whole.begin(), whole.end()};
}

// Deletes the ticked files after a confirmation, and a second question for groups that would lose
// every file. Files that cannot be removed keep their row, marked by SetResult with the reason.
// Afterwards the found count and the selection count are recomputed from the tree.
void TDuplicatesPanel::MenuItem13Click()
{
    if (Busy())
        return;
    const TRunningScope acting(m_acting);
    const bool toTrash = m_settings.DeleteToTrash;
    // Only the rows ticked when the question was answered are removed; a
    // tick added while the files go is not taken as asked.
    const std::vector<QTreeWidgetItem*> confirmed = TickedFileRows();
    if (!confirmed.empty() && ShowMessage(this, QMessageBox::Question, DeleteQuestion(toTrash),
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes) {
        const std::unordered_set<const QTreeWidgetItem*> spared = GroupsToSpare(confirmed);
        // Bottom up, and within a group last file first, so removing a row
        // never moves one still to be visited.
        m_sincePump.start();
        for (auto it = confirmed.rbegin(); it != confirmed.rend(); ++it) {
            QTreeWidgetItem* row = *it;
            QTreeWidgetItem* group = row->parent();
            // Also skips rows that were unticked while events were pumped between removals.
            if (spared.count(group) != 0 || !IsTicked(row))
                continue; // kept on the second question, or unticked meanwhile
            const TRemoveResult removed = RemoveChosenFile(ItemPath(row), toTrash);
            if (!removed.Ok) {
                SetResult(row, false, RemoveFailureText(removed));
                continue;
            }
            // Erased from m_ticked before the delete, so the set never keeps a pointer to a freed
            // row.
            m_ticked.erase(row);
            delete row;
            // A group whose last file row was removed is deleted as well, so no empty group rows
            // remain.
            if (group->childCount() == 0)
                delete group;
            if (m_sincePump.elapsed() >= kPumpIntervalMs) {
                PumpMessages();
                m_sincePump.restart();
            }
        }
    }
    ShowFoundCount(FileRowCount());
    UpdateDuplicateSelection();
}

// For each group, finds the file with the newest or oldest current modification time, unticks it
// and ticks all the others. The comparison is strict, so ties keep the first: times 5, 9, 9 with
// keepNewest keep index 1. Files whose time cannot be read are ticked too, and a group with no
// readable file is left as it is.
void TDuplicatesPanel::TickAllButOne(bool keepNewest)
{
    if (Busy())
        return;
    for (int g = 0; g < ElTreeDuplicatesExecuting->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = ElTreeDuplicatesExecuting->topLevelItem(g);
        int kept = -1;
        FileTime keptTime = 0;
        for (int f = 0; f < group->childCount(); ++f) {
            const std::optional<FileTime> time = LastWrite(group->child(f));
            if (!time)
                continue; // a file that is gone is never the one kept
            if (kept < 0 || (keepNewest ? *time > keptTime : *time < keptTime)) {
                kept = f;
                keptTime = *time;
            }
        }
        if (kept < 0)
            continue;
        for (int f = 0; f < group->childCount(); ++f)
            group->child(f)->setCheckState(0, f == kept ? Qt::Unchecked : Qt::Checked);
    }
    UpdateDuplicateSelection();
}

// Replaces each confirmed ticked file with a hard link to, or shared data with, the first unticked
// file of its group. The stamps taken during the search are passed on, so a file changed since
// then is not replaced. Each row shows its own success or failure through SetResult.
void TDuplicatesPanel::ReplaceTicked(bool hardLink)
{
    if (Busy())
        return;
    const TRunningScope acting(m_acting);
    const std::vector<QTreeWidgetItem*> confirmed = TickedFileRows();
    if (confirmed.empty())
        return;
    const QString question =
        hardLink ? QStringLiteral("Sollen die %1 markierten Dateien durch einen Hardlink auf die unmarkierte Datei "
                                  "ihrer Gruppe ersetzt werden?\r\n\r\nDanach tragen sie deren Rechte und "
                                  "Zeitstempel; der Speicherplatz der Kopien wird frei.")
                 : QStringLiteral("Sollen die %1 markierten Dateien ihren Speicherplatz mit der unmarkierten Datei "
                                  "ihrer Gruppe teilen?\r\n\r\nNamen, Rechte und Zeitstempel bleiben erhalten; "
                                  "das Dateisystem muss es können (z. B. btrfs, XFS).");
    if (ShowMessage(this, QMessageBox::Question, question.arg(confirmed.size()), QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::No) != QMessageBox::Yes)
        return;
    m_sincePump.start();
    for (QTreeWidgetItem* row : confirmed) {
        // Skips rows that were unticked while events were pumped between replacements.
        if (!IsTicked(row))
            continue;
        const QTreeWidgetItem* group = row->parent();
        const QTreeWidgetItem* kept = nullptr;
        for (int f = 0; f < group->childCount() && kept == nullptr; ++f)
            if (!IsTicked(group->child(f)))
                kept = group->child(f);
        if (kept == nullptr) {
            SetResult(row, false,
                      QStringLiteral("Alle Dateien der Gruppe sind markiert; eine muss unmarkiert "
                                     "bleiben, die behalten wird."));
            continue;
        }
        const std::optional<TFileStamp> stamp = RowStamp(row);
        const std::optional<TFileStamp> keptStamp = RowStamp(kept);
        TReplaceResult result;
        // A row without a stored stamp is reported as changed, and its file is left as it is.
        if (!stamp || !keptStamp) {
            result = {false, TReplaceFailure::Changed, {}};
        } else {
            const std::string path = ItemPath(row);
            result = hardLink ? ReplaceWithHardLink(path, *stamp, ItemPath(kept), *keptStamp)
                              : ShareDataWithKept(path, *stamp, ItemPath(kept), *keptStamp);
        }
        if (result.Ok) {
            // The file was just rewritten, so its stamp is taken again. Unticking the row sends
            // itemChanged, which updates m_ticked.
            SetRowStamp(row, StampOf(ItemPath(row)));
            SetResult(row, true,
                      hardLink ? QStringLiteral("Durch Hardlink ersetzt.")
                               : QStringLiteral("Speicherplatz mit der behaltenen Datei geteilt."));
            row->setCheckState(0, Qt::Unchecked);
        } else {
            SetResult(row, false, ReplaceFailureText(result));
        }
        if (m_sincePump.elapsed() >= kPumpIntervalMs) {
            PumpMessages();
            m_sincePump.restart();
        }
    }
    UpdateDuplicateSelection();
}

// Acts on the highlighted row, not on the ticked rows, and opens the folder holding that file only
// if the folder still exists.
void TDuplicatesPanel::Ordnerffnen2Click()
{
    if (Busy())
        return;
    const QTreeWidgetItem* row = ElTreeDuplicatesExecuting->currentItem();
    if (row == nullptr || row->parent() == nullptr)
        return; // nothing highlighted, or a group row, whose text is a digest
    const std::string folder = ParentFolder(ItemPath(row));
    if (FolderExists(folder))
        OpenPathBytes(this, folder);
}

} // namespace dorvane::ui
