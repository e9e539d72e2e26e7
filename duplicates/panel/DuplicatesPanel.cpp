#include "duplicates/panel/DuplicatesPanel.h"

#include "app/ui/Dialogs.h"
#include "app/ui/FolderTree.h"
#include "app/ui/Paths.h"
#include "duplicates/engine/DuplicateFinder.h"
#include "platform/engine/FileSystem.h"
#include "search/panel/Clipboard.h"

#include <QAction>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>

namespace dorvane::ui {

namespace {

constexpr qint64 kPumpIntervalMs = 40;
constexpr int kCurrentFolderWidth = 400;

const QString kCaptionStartSearch = QStringLiteral("Suche starten");
const QString kCaptionNewSearch = QStringLiteral("Neue Suche");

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

bool IsTicked(const QTreeWidgetItem* item)
{
    return item->checkState(0) == Qt::Checked;
}

} // namespace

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
    QVBoxLayout* folders = AddSection(page, QStringLiteral("1"), QStringLiteral("Suchbereiche"),
                                      QStringLiteral("Wählen Sie bitte lokale oder im Netzwerk liegende Ordner, die in den "
                                                     "Suchvorgang mit einbezogen werden sollen:"));
    JamShellTreeDuplicates = new TFolderTree(QStringLiteral("JamShellTreeDuplicates"), false);
    folders->addWidget(JamShellTreeDuplicates, 1);
    page->setStretchFactor(page->itemAt(0)->widget(), 1);
}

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
    grid->addWidget(MakeHint(QStringLiteral("Identifiziert nur Dateien mit gleichem Dateinamen als Dateiduplikate.")), 0, 1);

    FlatCheckBoxDuplicatesFiledate =
        MakeCheckBox(QStringLiteral("FlatCheckBoxDuplicatesFiledate"), QStringLiteral("Dateidatum identisch"));
    grid->addWidget(FlatCheckBoxDuplicatesFiledate, 1, 0, Qt::AlignTop);
    grid->addWidget(MakeHint(QStringLiteral("Identifiziert nur Dateien mit gleichem Dateidatum als Dateiduplikate.")), 1, 1);

    grid->addWidget(new QLabel(QStringLiteral("Datum vergleichen:")), 2, 0);
    FlatComboBoxDuplicatesFiledate = MakeComboBox(
        QStringLiteral("FlatComboBoxDuplicatesFiledate"),
        {QStringLiteral("Änderungsdatum"), QStringLiteral("Erstellungsdatum"), QStringLiteral("Zugriffsdatum")}, 0);
    grid->addWidget(FlatComboBoxDuplicatesFiledate, 2, 1, Qt::AlignLeft);

    FlatCheckBoxDuplicatesFileattributes =
        MakeCheckBox(QStringLiteral("FlatCheckBoxDuplicatesFileattributes"), QStringLiteral("Dateiattribute identisch"));
    grid->addWidget(FlatCheckBoxDuplicatesFileattributes, 3, 0, Qt::AlignTop);
    grid->addWidget(
        MakeHint(QStringLiteral("Identifiziert nur Dateien mit gleichen Dateiattributen als Dateiduplikate.")), 3, 1);

    FlatCheckBoxDuplicatesFilesize =
        MakeCheckBox(QStringLiteral("FlatCheckBoxDuplicatesFilesize"), QStringLiteral("Min. Dateigröße:"), true);
    grid->addWidget(FlatCheckBoxDuplicatesFilesize, 4, 0);
    QStringList sizes;
    for (const int megabytes : kMinSizeMegabytes)
        sizes << QStringLiteral("%1 MB").arg(megabytes);
    FlatComboBoxDuplicatesFilesize = MakeComboBox(QStringLiteral("FlatComboBoxDuplicatesFilesize"), sizes, 0);
    grid->addWidget(FlatComboBoxDuplicatesFilesize, 4, 1, Qt::AlignLeft);
    options->addLayout(grid);

    QVBoxLayout* method = AddSection(page, QStringLiteral("3"), QStringLiteral("Inhaltsvergleich"),
                                     QStringLiteral("Wählen Sie bitte eine der verfügbaren Methoden zur Identifizierung "
                                                    "gleicher Dateiinhalte."));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Prüfverfahren:")));
    FlatComboBoxDuplicatesMethod = MakeComboBox(QStringLiteral("FlatComboBoxDuplicatesMethod"),
                                                {QStringLiteral("CRC32 (32 Bit)"), QStringLiteral("MD5 (128 Bit)"),
                                                 QStringLiteral("SHA-1 (160 Bit)"), QStringLiteral("SHA-256 (256 Bit)")},
                                                1);
    row->addWidget(FlatComboBoxDuplicatesMethod);
    row->addStretch(1);
    method->addLayout(row);
    page->addStretch(1);
}

void TDuplicatesPanel::BuildPage3()
{
    TrsPanelDuplicates3 = AddPage(QStringLiteral("TrsPanelDuplicates3"));
    QVBoxLayout* page = PageLayout(TrsPanelDuplicates3);
    QWidget* section = MakeSection(QStringLiteral(">"), QStringLiteral("Duplikate werden gesucht..."));
    LabelDuplicatesExecution = section->findChild<QLabel*>(QStringLiteral("SectionTitle"));
    LabelDuplicatesExecution->setObjectName(QStringLiteral("LabelDuplicatesExecution"));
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
    ElTreeDuplicatesExecuting->setContextMenuPolicy(Qt::CustomContextMenu);
    page->addWidget(ElTreeDuplicatesExecuting, 1);
    // Rows enter the tree with their check state already set, so itemChanged
    // reports the user's ticks (nothing else changes the rows' data).
    connect(ElTreeDuplicatesExecuting, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int column) {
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
    auto addAction = [&](const QString& name, const QString& text, void (TDuplicatesPanel::*handler)()) {
        QAction* action = PopupActionBarDuplicates->addAction(text);
        action->setObjectName(name);
        if (handler != nullptr)
            connect(action, &QAction::triggered, this, handler);
        return action;
    };
    GewhlteDateien1 = addAction(QStringLiteral("GewhlteDateien1"), MenuHeaderText(0), nullptr);
    GewhlteDateien1->setEnabled(false);
    PopupActionBarDuplicates->addSeparator();
    MenuItem10 = addAction(QStringLiteral("MenuItem10"), QStringLiteral("&Ausführen"), &TDuplicatesPanel::MenuItem10Click);
    PopupActionBarDuplicates->addSeparator();
    MenuItem12 = addAction(QStringLiteral("MenuItem12"), QStringLiteral("&Kopieren"), &TDuplicatesPanel::MenuItem12Click);
    MenuItem13 = addAction(QStringLiteral("MenuItem13"), QStringLiteral("&Löschen"), &TDuplicatesPanel::MenuItem13Click);
    PopupActionBarDuplicates->addSeparator();
    Ordnerffnen2 = addAction(QStringLiteral("Ordnerffnen2"), QStringLiteral("&Ordner öffnen"),
                             &TDuplicatesPanel::Ordnerffnen2Click);
    connect(ElTreeDuplicatesExecuting, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupActionBarDuplicates->popup(ElTreeDuplicatesExecuting->viewport()->mapToGlobal(at));
    });
}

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

void TDuplicatesPanel::LMDMMButtonDuplicatesBackClick()
{
    QWidget* page = CurrentPage();
    if (page == TrsPanelDuplicates2) {
        ShowFirstPage(TrsPanelDuplicates1);
    } else if (page == TrsPanelDuplicates3 && BackButton()->text() == kCaptionCancel) {
        RequestCancel();
    }
}

void TDuplicatesPanel::NewOperation()
{
    ShowFirstPage(TrsPanelDuplicates1);
    JamShellTreeDuplicates->ClearSelection();
    JamShellTreeDuplicates->Refresh();
}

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

void TDuplicatesPanel::FindDuplicates()
{
    m_running = true;
    ElTreeDuplicatesExecuting->clear();
    m_groupRows.clear();
    m_newGroups.clear();
    m_ticked.clear();
    m_found = 0;
    for (QAction* action : {MenuItem10, MenuItem12, MenuItem13, Ordnerffnen2})
        action->setEnabled(false);
    BeginRun(TrsPanelDuplicates3);
    LabelDuplicatesExecution->setText(QStringLiteral("Duplikate werden gesucht..."));
    LabelDuplicatesFound->setText(FoundText(0));
    LabelDuplicatesCurrentInfo->setText(QStringLiteral("Durchsuche:"));
    LabelDuplicatesCurrent->clear();
    LMDProgressFillDuplicates->hide();
    PumpMessages();

    RunControl run;
    run.pump = [this] { PumpDuringRun(); };
    run.cancelled = [this] { return CancelFlag(); };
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
    events.Groups.GroupCreated = [this](std::size_t, const std::string& digest, const std::string& sizeText) {
        AddGroupRow(digest, sizeText);
    };
    events.Groups.FileAdded = [this](std::size_t group, const std::string& path) { AddFileRow(group, path); };
    events.Found = [this](std::size_t count) { m_found = count; };

    m_sincePump.start();
    TDuplicateFinder finder(ReadOptions(), run, events);
    finder.FindDuplicates(JamShellTreeDuplicates->SelectionEntries());
    FlushNewGroups();
    m_groupRows.clear();
    m_running = false;

    for (QAction* action : {MenuItem10, MenuItem12, MenuItem13, Ordnerffnen2})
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
    // The tool was activated again while it ran: it shows page 1 already,
    // whose buttons must not read as those of a finished run.
    if (CurrentPage() != TrsPanelDuplicates3)
        ShowFirstPage(CurrentPage());
}

void TDuplicatesPanel::PumpDuringRun()
{
    if (m_sincePump.elapsed() < kPumpIntervalMs)
        return;
    FlushNewGroups();
    PumpMessages();
    m_sincePump.restart();
}

void TDuplicatesPanel::FlushNewGroups()
{
    ShowFoundCount(m_found);
    if (m_newGroups.empty())
        return;
    // The newest group stands on top.
    QList<QTreeWidgetItem*> rows(m_newGroups.rbegin(), m_newGroups.rend());
    m_newGroups.clear();
    ElTreeDuplicatesExecuting->insertTopLevelItems(0, rows);
    for (QTreeWidgetItem* row : rows)
        row->setExpanded(true);
}

void TDuplicatesPanel::ShowCurrentFolder(const std::string& folder)
{
    const QFontMetrics metrics(LabelDuplicatesCurrent->font());
    LabelDuplicatesCurrent->setText(metrics.elidedText(DisplayPath(folder), Qt::ElideMiddle, kCurrentFolderWidth));
    PumpDuringRun();
}

void TDuplicatesPanel::ShowFoundCount(std::size_t count)
{
    LabelDuplicatesFound->setText(FoundText(count));
}

void TDuplicatesPanel::AddGroupRow(const std::string& digest, const std::string& sizeText)
{
    auto* row = new QTreeWidgetItem;
    row->setText(0, QString::fromStdString(digest));
    row->setText(1, QString::fromStdString(sizeText));
    // A check box that is shown but cannot be ticked.
    row->setCheckState(0, Qt::Unchecked);
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    for (int column = 0; column < 2; ++column) {
        row->setForeground(column, QBrush(kGroupText));
        row->setBackground(column, QBrush(kGroupBackground));
    }
    m_groupRows.push_back(row);
    m_newGroups.push_back(row);
}

void TDuplicatesPanel::AddFileRow(std::size_t group, const std::string& path)
{
    auto* row = new QTreeWidgetItem;
    SetItemPath(row, path);
    row->setCheckState(0, Qt::Unchecked);
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    for (int column = 0; column < 2; ++column) {
        row->setForeground(column, QBrush(kFileText));
        row->setBackground(column, QBrush(kFileBackground));
    }
    m_groupRows[group]->addChild(row);
}

std::size_t TDuplicatesPanel::FileRowCount() const
{
    std::size_t count = 0;
    for (int g = 0; g < ElTreeDuplicatesExecuting->topLevelItemCount(); ++g)
        count += static_cast<std::size_t>(ElTreeDuplicatesExecuting->topLevelItem(g)->childCount());
    return count;
}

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

void TDuplicatesPanel::TrackTick(QTreeWidgetItem* row)
{
    if (IsTicked(row))
        m_ticked.insert(row);
    else
        m_ticked.erase(row);
}

void TDuplicatesPanel::UpdateDuplicateSelection()
{
    const std::size_t count = m_ticked.size();
    GewhlteDateien1->setText(MenuHeaderText(count));
    LabelDuplicatesCurrent->setText(SelectedText(count));
}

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

void TDuplicatesPanel::MenuItem10Click()
{
    if (Busy())
        return;
    m_acting = true;
    for (QTreeWidgetItem* row : TickedFileRows()) {
        ShellOpen(DisplayPath(ItemPath(row)));
        PumpMessages();
    }
    m_acting = false;
}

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

void TDuplicatesPanel::MenuItem13Click()
{
    if (Busy())
        return;
    m_acting = true;
    const bool anyTicked = !m_ticked.empty();
    if (anyTicked && ShowMessage(this, QMessageBox::Question,
                                 QStringLiteral("Sind Sie sicher, dass Sie die gewählten\r\nDateien löschen möchten?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes) {
        // Bottom up, and within a group last file first, so removing a row
        // never moves one still to be visited.
        m_sincePump.start();
        for (int g = ElTreeDuplicatesExecuting->topLevelItemCount() - 1; g >= 0; --g) {
            QTreeWidgetItem* group = ElTreeDuplicatesExecuting->topLevelItem(g);
            for (int f = group->childCount() - 1; f >= 0; --f) {
                QTreeWidgetItem* row = group->child(f);
                if (IsTicked(row) && DeleteFilePlain(ItemPath(row))) {
                    m_ticked.erase(row);
                    delete row;
                }
            }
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
    m_acting = false;
}

void TDuplicatesPanel::Ordnerffnen2Click()
{
    if (Busy())
        return;
    const QTreeWidgetItem* row = ElTreeDuplicatesExecuting->currentItem();
    if (row == nullptr || row->parent() == nullptr)
        return; // nothing highlighted, or a group row, whose text is a digest
    const std::string folder = ParentFolder(ItemPath(row));
    if (FolderExists(folder))
        ShellOpen(DisplayPath(folder));
}

} // namespace dorvane::ui
