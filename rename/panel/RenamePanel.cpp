/*
 * A three-page wizard for batch renames: the first page picks files in a tree, the second gathers
 * the rules, and the third shows the preview table and runs the rename. Next on the rules page
 * collects and sorts rows, builds new names from the rule widgets and checks them with
 * CheckNewNames, showing each row's problem in the reason column. m_rows and the table's top-level
 * items share indices, so every reorder, build and run addresses both by the same position. Next
 * and Back dispatch on the current page and the button caption, while IsRunning and
 * m_buildingNames freeze the row order whenever rows are being worked on.
 */
#include "rename/panel/RenamePanel.h"

#include "app/ui/FolderTree.h"
#include "app/ui/Marks.h"
#include "app/ui/PanelBuilding.h"
#include "app/ui/Paths.h"
#include "platform/engine/RunControl.h"
#include "rename/engine/NameBuilder.h"
#include "rename/engine/NameCheck.h"
#include "rename/engine/RenameExecution.h"
#include "rename/engine/RenamePreview.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

namespace dorvane::ui {

namespace {

// Verb handed to ResultLine for the summary line at the end of a run.
const QString kVerbRenamed = QStringLiteral("umbenannt");

QLabel* Caption(const QString& text)
{
    // Left-aligned, vertically centred label for the rules grid; the grid or row layout that takes
    // it gives it its parent.
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

std::string Bytes(const QLineEdit* edit)
{
    // Edit texts pass through PathBytes so the options carry byte strings, the same form the file
    // names use.
    return PathBytes(edit->text());
}

// The preview's columns; the last one tells why a name cannot be given.
constexpr int kReasonColumn = 3;

// Why a row's name cannot be given, or was not, as the preview says it.
QString ProblemText(const TRenameRow& row)
{
    // OtherRow counts from 0 and the preview counts from 1, so OtherRow 0 reads as "Zeile 1".
    const QString otherRow = QString::number(row.OtherRow + 1);
    switch (row.Problem) {
    case TNameProblem::npNone:
        return {};
    case TNameProblem::npUnchanged:
        return QStringLiteral("Der neue Name ist der bisherige.");
    case TNameProblem::npEmpty:
        return QStringLiteral("Der neue Name ist leer.");
    case TNameProblem::npOnlyExtension:
        return QStringLiteral("Vom neuen Namen bliebe nur die Endung „%1“.").arg(DisplayPath(row.NewName));
    case TNameProblem::npInvalid:
        // npInvalid covers '/', NUL, "." and ".."; only the slash gets its own sentence, and the
        // other cases share the general one.
        if (row.NewName.find('/') != std::string::npos)
            return QStringLiteral("Der neue Name enthält „/“.");
        return QStringLiteral("„%1“ ist kein gültiger Dateiname.").arg(DisplayPath(row.NewName));
    case TNameProblem::npTooLong:
        return QStringLiteral("Der neue Name ist länger als %1 Byte.").arg(kMaxFileNameBytes);
    case TNameProblem::npSourceGone:
        return QStringLiteral("Die Datei gibt es nicht mehr.");
    case TNameProblem::npListedTwice:
        return QStringLiteral("Dieselbe Datei steht schon in Zeile %1.").arg(otherRow);
    case TNameProblem::npRepeated:
        return QStringLiteral("Derselbe neue Name steht schon in Zeile %1.").arg(otherRow);
    case TNameProblem::npHeldByRow:
        return QStringLiteral("Die Datei in Zeile %1 trägt diesen Namen noch.").arg(otherRow);
    case TNameProblem::npExists:
        return QStringLiteral("Eine Datei dieses Namens gibt es schon.");
    case TNameProblem::npSystem:
        // npSystem falls out of the switch to show the system's error text stored in Reason.
        break;
    }
    // Reason is read as UTF-8 with its explicit length.
    return QString::fromUtf8(row.Reason.data(), static_cast<qsizetype>(row.Reason.size()));
}

// A row without a mark and without a reason, as before any check.
void ClearResult(QTreeWidgetItem* item)
{
    // Clears the mark, the reason role, every column's tool tip and the reason text, so a row
    // whose problem went away after a reorder or rebuild keeps nothing stale.
    SetMark(item, kMarkNone);
    item->setData(0, kReasonRole, QVariant());
    for (int column = 0; column < item->columnCount(); ++column)
        item->setToolTip(column, QString());
    item->setText(kReasonColumn, QString());
}

QString ProblemCountText(std::size_t problems)
{
    // Singular only for exactly one; zero takes the plural text, but ShowProblemCount hides the
    // label then.
    if (problems == 1)
        return QStringLiteral("1 Name kann nicht vergeben werden");
    return QStringLiteral("%1 Namen können nicht vergeben werden").arg(problems);
}

} // namespace

TRenamePanel::TRenamePanel(bool& cancel, QWidget* parent)
    : TToolPanel(QStringLiteral("LMDBackPanelRename"), QStringLiteral("Dateien umbenennen"), cancel, parent)
{
    // All three pages are added before the wizard buttons are created and connected; ShowFirstPage
    // then starts on the selection page.
    BuildSelectionPage();
    BuildRulesPage();
    BuildPreviewPage();
    CreateWizardButtons(QStringLiteral("LMDMMButtonRenameBack"), QStringLiteral("LMDMMButtonRenameNext"));
    connect(NextButton(), &QPushButton::clicked, this, &TRenamePanel::LMDMMButtonRenameNextClick);
    connect(BackButton(), &QPushButton::clicked, this, &TRenamePanel::LMDMMButtonRenameBackClick);
    ShowFirstPage(TrsPanelRename1);
}

void TRenamePanel::BuildSelectionPage()
{
    TrsPanelRename1 = AddPage(QStringLiteral("TrsPanelRename1"));
    // Its SelectionEntries later feed CollectRenameRows, and NewOperation clears it.
    JamShellTreeRename = AddFileSelectionSection(PageLayout(TrsPanelRename1), QStringLiteral("JamShellTreeRename"));
}

void TRenamePanel::BuildRulesPage()
{
    TrsPanelRename2 = AddPage(QStringLiteral("TrsPanelRename2"));
    QVBoxLayout* layout = PageLayout(TrsPanelRename2);
    QVBoxLayout* section = AddSection(
        layout, QStringLiteral("2"), QStringLiteral("Regeln"),
        QStringLiteral("Definieren Sie bitte Regeln, nach deren Vorgaben die Dateien umbenannt werden sollen."));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    // Column 0 is a narrow indent beneath each radio or check box, and column 2 takes the spare
    // width so the edits grow.
    grid->setColumnMinimumWidth(0, 18);
    grid->setColumnStretch(2, 1);
    section->addLayout(grid);
    layout->addStretch(1);
    int row = 0;

    // Where the name comes from: one of three.
    FlatRadioButtonRenameOld = Named(new QRadioButton(QStringLiteral("Bisherigen Dateinamen verwenden")),
                                     QStringLiteral("FlatRadioButtonRenameOld"));
    FlatRadioButtonRenameNew = Named(new QRadioButton(QStringLiteral("Neuen Dateinamen verwenden")),
                                     QStringLiteral("FlatRadioButtonRenameNew"));
    FlatRadioButtonRenameReplace = Named(new QRadioButton(QStringLiteral("In Dateiname ersetzen")),
                                         QStringLiteral("FlatRadioButtonRenameReplace"));
    // The group keeps the three sources exclusive; Old starts checked, which matches the nsOld
    // default that RenameOptions falls back to.
    auto* sourceGroup = new QButtonGroup(this);
    for (QRadioButton* radio : {FlatRadioButtonRenameOld, FlatRadioButtonRenameNew, FlatRadioButtonRenameReplace})
        sourceGroup->addButton(radio);
    FlatRadioButtonRenameOld->setChecked(true);
    FlatEditRenameNew = Named(new QLineEdit, QStringLiteral("FlatEditRenameNew"));
    FlatEditRenameReplaceOld = Named(new QLineEdit, QStringLiteral("FlatEditRenameReplaceOld"));
    FlatEditRenameReplaceNew = Named(new QLineEdit, QStringLiteral("FlatEditRenameReplaceNew"));

    // Each option spans all four columns, and its sub-controls start at column 1, indented under
    // it.
    grid->addWidget(FlatRadioButtonRenameOld, row++, 0, 1, 4);
    grid->addWidget(FlatRadioButtonRenameNew, row++, 0, 1, 4);
    grid->addWidget(Caption(QStringLiteral("Dateiname:")), row, 1);
    grid->addWidget(FlatEditRenameNew, row++, 2, 1, 2);
    grid->addWidget(FlatRadioButtonRenameReplace, row++, 0, 1, 4);
    auto* replaceRow = new QHBoxLayout;
    replaceRow->addWidget(FlatEditRenameReplaceOld, 1);
    replaceRow->addWidget(new QLabel(QStringLiteral("→")));
    replaceRow->addWidget(FlatEditRenameReplaceNew, 1);
    grid->addLayout(replaceRow, row++, 1, 1, 3);

    // Added text.
    FlatCheckBoxRenameText =
        Named(new QCheckBox(QStringLiteral("Zeichenfolge anfügen")), QStringLiteral("FlatCheckBoxRenameText"));
    FlatEditRenameTextAdd = Named(new QLineEdit, QStringLiteral("FlatEditRenameTextAdd"));
    FlatComboBoxRenameTextPos = Named(new QComboBox, QStringLiteral("FlatComboBoxRenameTextPos"));
    // Item order matters: RenameOptions reads index 1, "vorne", as TextInFront.
    FlatComboBoxRenameTextPos->addItems({QStringLiteral("hinten"), QStringLiteral("vorne")});
    grid->addWidget(FlatCheckBoxRenameText, row, 0, 1, 2);
    grid->addWidget(FlatEditRenameTextAdd, row, 2);
    grid->addWidget(FlatComboBoxRenameTextPos, row++, 3);

    // Running numbers.
    FlatCheckBoxRenameNumbers =
        Named(new QCheckBox(QStringLiteral("Nummerierung anfügen")), QStringLiteral("FlatCheckBoxRenameNumbers"));
    FlatRadioButtonRenameNumbersEnd = Named(new QRadioButton(QStringLiteral("Ziffern hinten anhängen")),
                                            QStringLiteral("FlatRadioButtonRenameNumbersEnd"));
    FlatRadioButtonRenameNumbersStart = Named(new QRadioButton(QStringLiteral("Ziffern vorne einsetzen")),
                                              QStringLiteral("FlatRadioButtonRenameNumbersStart"));
    // A second group keeps the number position apart from the name source radios, so picking one
    // does not uncheck the other.
    auto* positionGroup = new QButtonGroup(this);
    positionGroup->addButton(FlatRadioButtonRenameNumbersEnd);
    positionGroup->addButton(FlatRadioButtonRenameNumbersStart);
    FlatRadioButtonRenameNumbersEnd->setChecked(true);
    FlatEditRenameNumbersChar =
        Named(new QLineEdit(QStringLiteral(" - ")), QStringLiteral("FlatEditRenameNumbersChar"));
    FlatComboBoxRenameNumbersCount = Named(new QComboBox, QStringLiteral("FlatComboBoxRenameNumbersCount"));
    // Index 0 is "automatisch" and indices 1 to 9 hold 2 to 10; RenameOptions maps index i to i +
    // 1 digits.
    FlatComboBoxRenameNumbersCount->addItem(QStringLiteral("automatisch"));
    for (int digits = 2; digits <= 10; ++digits)
        FlatComboBoxRenameNumbersCount->addItem(QString::number(digits));
    grid->addWidget(FlatCheckBoxRenameNumbers, row++, 0, 1, 4);
    auto* positionRow = new QHBoxLayout;
    positionRow->addWidget(FlatRadioButtonRenameNumbersEnd);
    positionRow->addWidget(FlatRadioButtonRenameNumbersStart);
    positionRow->addStretch(1);
    grid->addLayout(positionRow, row++, 1, 1, 3);
    auto* numbersRow = new QHBoxLayout;
    numbersRow->addWidget(Caption(QStringLiteral("Trennzeichen:")));
    numbersRow->addWidget(FlatEditRenameNumbersChar, 1);
    numbersRow->addSpacing(12);
    numbersRow->addWidget(Caption(QStringLiteral("Stellenanzahl:")));
    numbersRow->addWidget(FlatComboBoxRenameNumbersCount);
    grid->addLayout(numbersRow, row++, 1, 1, 3);

    // Date and time.
    FlatCheckBoxRenameDate =
        Named(new QCheckBox(QStringLiteral("Datum/Uhrzeit anfügen")), QStringLiteral("FlatCheckBoxRenameDate"));
    FlatComboBoxRenameDateType = Named(new QComboBox, QStringLiteral("FlatComboBoxRenameDateType"));
    // Items follow TRenameDateType in order, because RenameOptions casts the index straight to it.
    FlatComboBoxRenameDateType->addItems({QStringLiteral("Aktuelles Datum"), QStringLiteral("Änderungsdatum der Datei"),
                                          QStringLiteral("Erstellungsdatum der Datei"),
                                          QStringLiteral("Zugriffsdatum der Datei")});
    FlatCheckBoxRenameDateAdd =
        Named(new QCheckBox(QStringLiteral("Datum anhängen")), QStringLiteral("FlatCheckBoxRenameDateAdd"));
    FlatCheckBoxRenameTimeAdd =
        Named(new QCheckBox(QStringLiteral("Uhrzeit anhängen")), QStringLiteral("FlatCheckBoxRenameTimeAdd"));
    // Both parts start checked, as in the TRenameOptions defaults.
    FlatCheckBoxRenameDateAdd->setChecked(true);
    FlatCheckBoxRenameTimeAdd->setChecked(true);
    grid->addWidget(FlatCheckBoxRenameDate, row++, 0, 1, 4);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(Caption(QStringLiteral("Datum/Uhrzeit:")));
    dateRow->addWidget(FlatComboBoxRenameDateType, 1);
    grid->addLayout(dateRow, row++, 1, 1, 3);
    auto* partsRow = new QHBoxLayout;
    partsRow->addWidget(FlatCheckBoxRenameDateAdd);
    partsRow->addWidget(FlatCheckBoxRenameTimeAdd);
    partsRow->addStretch(1);
    grid->addLayout(partsRow, row++, 1, 1, 3);
}

void TRenamePanel::BuildPreviewPage()
{
    TrsPanelRename3 = AddPage(QStringLiteral("TrsPanelRename3"));
    QVBoxLayout* layout = PageLayout(TrsPanelRename3);

    // The heading of this page changes with the state, so its badge and
    // labels carry their own names.
    QWidget* section = MakeSection(QStringLiteral("3"), QStringLiteral("Vorschau"),
                                   QStringLiteral("Die nachfolgende Tabelle zeigt eine Vorschau der Umbenennung."));
    // The section's generic labels are looked up and renamed, so fill, run and end can rewrite the
    // badge, heading and info text on their own.
    LabelRename3 = section->findChild<QLabel*>(QStringLiteral("SectionNumber"));
    LabelRenamePreview = section->findChild<QLabel*>(QStringLiteral("SectionTitle"));
    LabelRenamePreviewInfo = section->findChild<QLabel*>(QStringLiteral("SectionText"));
    LabelRename3->setObjectName(QStringLiteral("LabelRename3"));
    LabelRename3->setStyleSheet(
        QStringLiteral("background: #3d8bfd; color: white; border-radius: 13px; font-weight: 600;"));
    LabelRenamePreview->setObjectName(QStringLiteral("LabelRenamePreview"));
    QFont bold = LabelRenamePreview->font();
    bold.setBold(true);
    LabelRenamePreview->setFont(bold);
    LabelRenamePreviewInfo->setObjectName(QStringLiteral("LabelRenamePreviewInfo"));
    layout->addWidget(section);

    // The fourth column is the reason column, matching kReasonColumn 3.
    ListViewRenamePreview = MakeRunList(QStringLiteral("ListViewRenamePreview"),
                                        {QStringLiteral("Ordner"), QStringLiteral("Alter Dateiname"),
                                         QStringLiteral("Neuer Dateiname"), kReasonColumnTitle});
    // Single selection, because SelectedRow and the move buttons act on one row.
    ListViewRenamePreview->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewRenamePreview->header()->resizeSection(0, 150);
    ListViewRenamePreview->header()->resizeSection(1, 120);
    ListViewRenamePreview->header()->resizeSection(2, 150);
    // Each selection change decides again whether the move buttons are on.
    connect(ListViewRenamePreview, &QTreeWidget::itemSelectionChanged, this,
            &TRenamePanel::ListViewRenamePreviewSelectItem);

    LMDMMButtonRenamePreviewTop =
        Named(new QPushButton(QStringLiteral("Nach oben")), QStringLiteral("LMDMMButtonRenamePreviewTop"));
    LMDMMButtonRenamePreviewBottom =
        Named(new QPushButton(QStringLiteral("Nach unten")), QStringLiteral("LMDMMButtonRenamePreviewBottom"));
    connect(LMDMMButtonRenamePreviewTop, &QPushButton::clicked, this, &TRenamePanel::LMDMMButtonRenamePreviewTopClick);
    connect(LMDMMButtonRenamePreviewBottom, &QPushButton::clicked, this,
            &TRenamePanel::LMDMMButtonRenamePreviewBottomClick);

    auto* tableRow = new QHBoxLayout;
    tableRow->addWidget(ListViewRenamePreview, 1);
    auto* moves = new QVBoxLayout;
    moves->addWidget(LMDMMButtonRenamePreviewTop);
    moves->addWidget(LMDMMButtonRenamePreviewBottom);
    moves->addStretch(1);
    tableRow->addLayout(moves);
    layout->addLayout(tableRow, 1);

    // Status line: progress text during the fill and the run, then the problem count once the
    // preview is ready.
    LabelRenameExecuting = MakeLabel(QStringLiteral("LabelRenameExecuting"), QString());
    LabelRenameExecuting->hide();
    layout->addWidget(LabelRenameExecuting);
}

void TRenamePanel::Activate()
{
    // Each activation of the tool starts over on the selection page.
    ShowFirstPage(TrsPanelRename1);
}

TRenameOptions TRenamePanel::RenameOptions() const
{
    TRenameOptions options;
    // nsOld is the default in TRenameOptions, so only New and Replace need setting here.
    if (FlatRadioButtonRenameNew->isChecked())
        options.NameSource = TRenameNameSource::nsNew;
    else if (FlatRadioButtonRenameReplace->isChecked())
        options.NameSource = TRenameNameSource::nsReplace;
    // Every text is read whatever source is chosen, so switching the source keeps what was typed.
    options.NewName = Bytes(FlatEditRenameNew);
    options.ReplaceOld = Bytes(FlatEditRenameReplaceOld);
    options.ReplaceNew = Bytes(FlatEditRenameReplaceNew);
    options.AddText = FlatCheckBoxRenameText->isChecked();
    options.Text = Bytes(FlatEditRenameTextAdd);
    options.TextInFront = FlatComboBoxRenameTextPos->currentIndex() == 1;
    options.AddNumbers = FlatCheckBoxRenameNumbers->isChecked();
    options.NumbersAtStart = FlatRadioButtonRenameNumbersStart->isChecked();
    options.NumbersSeparator = Bytes(FlatEditRenameNumbersChar);
    // Items: "automatisch", then "2" to "10".
    const int digitsItem = FlatComboBoxRenameNumbersCount->currentIndex();
    // Example: item 3 gives 4 digits; index 0 or -1 (no item) gives 0, the automatic width.
    options.NumbersDigits = digitsItem <= 0 ? 0 : digitsItem + 1;
    options.AddDate = FlatCheckBoxRenameDate->isChecked();
    // The clamp keeps the cast inside the four enumerators: -1 becomes dtCurrent.
    options.DateType = static_cast<TRenameDateType>(std::clamp(FlatComboBoxRenameDateType->currentIndex(), 0, 3));
    options.DatePart = FlatCheckBoxRenameDateAdd->isChecked();
    options.TimePart = FlatCheckBoxRenameTimeAdd->isChecked();
    return options;
}

void TRenamePanel::LMDMMButtonRenameNextClick()
{
    // A fill or rename still finishing (after the tool was opened anew) owns
    // the rows; nothing may start beside it.
    if (IsRunning())
        return;
    // On the preview page the caption tells the step apart: "Start" after a fill, the
    // new-operation caption after a run.
    QWidget* const page = CurrentPage();
    if (page == TrsPanelRename1) {
        ShowPage(TrsPanelRename2);
        BackButton()->setEnabled(true);
        NextButton()->setText(kCaptionNext);
    } else if (page == TrsPanelRename2) {
        // Each Next on the rules page builds the preview from scratch with the current rules and
        // selection.
        FillPreview();
    } else if (page == TrsPanelRename3 && NextButton()->text() == kCaptionStart) {
        ExecuteRename();
    } else if (page == TrsPanelRename3 && NextButton()->text() == kCaptionNewOperation) {
        NewOperation();
    }
}

void TRenamePanel::LMDMMButtonRenameBackClick()
{
    // On the preview page the Back caption tells whether it cancels a running fill or run, or
    // returns to the rules.
    QWidget* const page = CurrentPage();
    if (page == TrsPanelRename2) {
        ShowPage(TrsPanelRename1);
        BackButton()->setEnabled(false);
    } else if (page == TrsPanelRename3 && BackButton()->text() == kCaptionCancel) {
        RequestCancel();
    } else if (page == TrsPanelRename3 && BackButton()->text() == kCaptionBack) {
        ShowPage(TrsPanelRename2);
        // Next gets its plain caption back; from the rules page it fills the preview anew.
        NextButton()->setText(kCaptionNext);
    }
}

void TRenamePanel::FillPreview()
{
    // The run scope holds for the whole fill; while it lasts, IsRunning keeps Next and the row
    // moves away.
    const TRunScope running(*this);
    ListViewRenamePreview->clear();
    // Items and rows are emptied together so their indices stay paired.
    m_rows.clear();
    ShowPage(TrsPanelRename3);
    // Clears a cancel left over from an earlier fill or run.
    CancelFlag() = false;
    // The move buttons stay hidden and off until the rows and names are in place.
    LMDMMButtonRenamePreviewTop->hide();
    LMDMMButtonRenamePreviewBottom->hide();
    LMDMMButtonRenamePreviewTop->setEnabled(false);
    LMDMMButtonRenamePreviewBottom->setEnabled(false);
    LabelRenameExecuting->setText(QStringLiteral("Vorschau wird erstellt..."));
    LabelRenameExecuting->show();
    BackButton()->setText(kCaptionCancel);
    BackButton()->setEnabled(true);
    // Next stays off while the selection is read: a "new operation" started
    // now would clear the very selection the fill is reading.
    NextButton()->setEnabled(false);
    LabelRename3->setText(QStringLiteral("3"));
    LabelRenamePreview->setText(QStringLiteral("Vorschau"));
    LabelRenamePreviewInfo->setText(QStringLiteral("Die nachfolgende Tabelle zeigt eine Vorschau der Umbenennung."));
    // Pumps once so the page and its texts paint before the collection starts.
    PumpMessages();

    RunControl run;
    run.pump = [this] { PumpMessages(); };
    run.cancelled = [this] { return RunCancelled(); };
    // Updates stay off while the items are created and filled, and all of them appear in one
    // repaint.
    ListViewRenamePreview->setUpdatesEnabled(false);
    // A cancel stops the collection with the rows found so far, which are still sorted, named and
    // shown.
    m_rows = CollectRenameRows(JamShellTreeRename->SelectionEntries(), run);
    SortRowsByFolder(m_rows);
    ListViewRenamePreview->clear();
    // One item per row, created after sorting, so item i always shows m_rows[i].
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        new QTreeWidgetItem(ListViewRenamePreview);
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        ShowRow(i);
    ListViewRenamePreview->setUpdatesEnabled(true);

    // Builds and checks the names, filling the new-name and reason columns.
    BuildNewNamesAndShow();

    // Start is offered even when rows have problems.
    NextButton()->setText(kCaptionStart);
    NextButton()->setEnabled(true);
    BackButton()->setText(kCaptionBack);
    BackButton()->setEnabled(true);
    ShowProblemCount();
    LMDMMButtonRenamePreviewTop->show();
    LMDMMButtonRenamePreviewBottom->show();
    PumpMessages();
}

void TRenamePanel::ExecuteRename()
{
    // The run scope lasts through the whole rename, which pumps events; IsRunning is what keeps
    // Next and the row moves off meanwhile.
    const TRunScope running(*this);
    CancelFlag() = false;
    // The badge shows ">" while the run goes on.
    LabelRename3->setText(QStringLiteral(">"));
    LabelRenamePreview->setText(QStringLiteral("Umbenennung wird durchgeführt..."));
    LabelRenamePreviewInfo->setText(QStringLiteral("Die Umbenennung der Dateien wird momentan durchgeführt."));
    LabelRenameExecuting->setText(QStringLiteral("Umbenennung wird durchgeführt..."));
    LabelRenameExecuting->show();
    BackButton()->setText(kCaptionCancel);
    BackButton()->setEnabled(true);
    NextButton()->setEnabled(false);
    LMDMMButtonRenamePreviewTop->hide();
    LMDMMButtonRenamePreviewBottom->hide();
    PumpMessages();
    // Disabled after the pump, so clicks on the table and move buttons cannot reach the rows while
    // the run pumps events.
    TrsPanelRename3->setEnabled(false);

    RunControl run;
    run.pump = [this] { PumpMessages(); };
    run.cancelled = [this] { return RunCancelled(); };
    // Qualified because this member function has the same name as the engine function.
    const TRenameSummary summary = dorvane::ExecuteRename(
        m_rows, run,
        [this](std::size_t i) {
            // beforeRow selects and scrolls to the row about to be renamed, so the table follows
            // the run.
            QTreeWidgetItem* item = ListViewRenamePreview->topLevelItem(static_cast<int>(i));
            if (item == nullptr)
                return;
            ListViewRenamePreview->setCurrentItem(item);
            ListViewRenamePreview->scrollToItem(item, QAbstractItemView::PositionAtTop);
        },
        [this](std::size_t i) {
            // afterRow marks the item as success or failure, with the failure's reason text.
            if (QTreeWidgetItem* item = ListViewRenamePreview->topLevelItem(static_cast<int>(i)))
                SetResult(item, m_rows[i].Mark == TRowMark::rmSuccess, ProblemText(m_rows[i]));
        });

    // Cancel is read from the panel's own flag to pick the closing info text.
    const bool cancelled = RunCancelled();
    LabelRenamePreviewInfo->setText(cancelled ? QStringLiteral("Die Umbenennung wurde abgebrochen.")
                                              : QStringLiteral("Die Umbenennung wurde abgeschlossen."));
    EndRunTexts texts;
    texts.runPage = TrsPanelRename3;
    texts.heading = LabelRenamePreview;
    texts.finished = QStringLiteral("Umbenennung abgeschlossen");
    texts.cancelled = QStringLiteral("Umbenennung abgebrochen");
    texts.info = LabelRenameExecuting;
    // Example: a cancel after seven successes of ten rows gives 7 of 10, since Total also counts
    // the rows left undone.
    texts.resultLine = ResultLine(static_cast<int>(summary.Successes), static_cast<int>(summary.Total), kVerbRenamed);
    // Back keeps the cancel caption but is switched off, so the only step offered is a new
    // operation.
    texts.backCaption = kCaptionCancel;
    texts.backEnabled = false;
    texts.nextCaption = kCaptionNewOperation;
    EndRun(texts);
}

void TRenamePanel::NewOperation()
{
    // Starts over on the selection page with the tree selection cleared and the tree refreshed.
    ShowFirstPage(TrsPanelRename1);
    JamShellTreeRename->ClearSelection();
    JamShellTreeRename->Refresh();
    PumpMessages();
}

void TRenamePanel::LMDMMButtonRenamePreviewTopClick()
{
    // Up swaps the selected row with the one above it.
    MoveSelectedRow(true);
}

void TRenamePanel::LMDMMButtonRenamePreviewBottomClick()
{
    // Down swaps the selected row with the one below it.
    MoveSelectedRow(false);
}

void TRenamePanel::ListViewRenamePreviewSelectItem()
{
    // While a rename runs or the names are being built, the order is fixed.
    const bool selected = SelectedRow() >= 0 && !IsRunning() && !m_buildingNames;
    LMDMMButtonRenamePreviewTop->setEnabled(selected);
    LMDMMButtonRenamePreviewBottom->setEnabled(selected);
}

void TRenamePanel::MoveSelectedRow(bool up)
{
    // The rename walks the rows by index and the build writes them by index
    // while they pump the event queue: a row moved under either would be
    // renamed or named as another.
    if (IsRunning() || m_buildingNames)
        return;
    // The item's top-level index is also the row's index in m_rows.
    const int selected = SelectedRow();
    if (selected < 0)
        return;
    const auto index = static_cast<std::size_t>(selected);
    const auto moved = up ? MoveRowUp(m_rows, index) : MoveRowDown(m_rows, index);
    if (!moved)
        return;
    // Both swapped positions are redrawn: the old index now holds the neighbour.
    ShowRow(index);
    ShowRow(*moved);
    // Selection follows the moved row, so repeated clicks keep moving the same file.
    ListViewRenamePreview->setCurrentItem(ListViewRenamePreview->topLevelItem(static_cast<int>(*moved)));
    // CheckNewNames plays the rows top to bottom, so a move can change which rows clash; every
    // name is built and checked again.
    BuildNewNamesAndShow();
    ShowProblemCount();
}

void TRenamePanel::BuildNewNamesAndShow()
{
    {
        // m_buildingNames stays set for this block, since BuildNewNames pumps events; the flag
        // keeps MoveSelectedRow and the button enabling off meanwhile.
        const TRunningScope building(m_buildingNames);
        // Switched off right away, because no selection change has to come during the build to do
        // it.
        LMDMMButtonRenamePreviewTop->setEnabled(false);
        LMDMMButtonRenamePreviewBottom->setEnabled(false);
        RunControl run;
        run.pump = [this] { PumpMessages(); };
        BuildNewNames(m_rows, RenameOptions(), run);
        // The count is kept for ShowProblemCount.
        m_problems = CheckNewNames(m_rows);
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            ShowRow(i);
    }
    // Called after the scope has reset the flag, so the move buttons come back on when a row is
    // selected.
    ListViewRenamePreviewSelectItem();
}

void TRenamePanel::ShowProblemCount()
{
    // The status line is free once the preview is ready: it counts the rows
    // whose name cannot be given, or goes away when there are none.
    LabelRenameExecuting->setText(ProblemCountText(m_problems));
    // With no problems the status line disappears.
    LabelRenameExecuting->setVisible(m_problems > 0);
}

void TRenamePanel::ShowRow(std::size_t index)
{
    QTreeWidgetItem* item = ListViewRenamePreview->topLevelItem(static_cast<int>(index));
    // Both the item and the row index are checked, so a stale index does nothing.
    if (item == nullptr || index >= m_rows.size())
        return;
    const TRenameRow& row = m_rows[index];
    SetItemPath(item, row.Folder, 0);
    SetItemPath(item, row.OldName, 1);
    SetItemPath(item, row.NewName, 2);
    // Before the run a mark says that the name cannot be given, and why.
    if (row.Mark == TRowMark::rmNone) {
        if (row.Problem == TNameProblem::npNone)
            ClearResult(item);
        else
            SetResult(item, false, ProblemText(row));
    }
}

int TRenamePanel::SelectedRow() const
{
    // With single selection the list holds at most one item.
    const QList<QTreeWidgetItem*> selected = ListViewRenamePreview->selectedItems();
    if (selected.isEmpty())
        return -1;
    // Gives -1 when nothing is selected, which callers treat as no row.
    return ListViewRenamePreview->indexOfTopLevelItem(selected.first());
}

} // namespace dorvane::ui
