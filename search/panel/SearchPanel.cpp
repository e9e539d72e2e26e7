/*
 * The three-page wizard of the file search. Page 1 chooses the folders and a name pattern, page 2
 * the extension, date and size filters, and page 3 runs the scan and lists what it finds. The Next
 * and Back handlers act on the page that is showing. RunSearch reads the widgets into a
 * SearchCriteria and runs SearchTreeSelection with a sink that queues matches in m_pending; a
 * throttled pump moves the queued matches into the SearchResultModel in batches and lets events
 * through. The context menu and the export act on the rows of the result list. Deleting files pins
 * both paths and the model generation, because events handled between files can change the list.
 */
#include "search/panel/SearchPanel.h"

#include "app/engine/Settings.h"
#include "app/ui/Dialogs.h"
#include "app/ui/DigitsOnlyKeyFilter.h"
#include "app/ui/FileRemoval.h"
#include "app/ui/FolderTree.h"
#include "app/ui/Texts.h"
#include "platform/engine/FileSystem.h"
#include "platform/engine/Trash.h"
#include "search/engine/ExportFileList.h"
#include "search/engine/SearchFolder.h"
#include "search/panel/Clipboard.h"
#include "search/panel/SearchResultModel.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>
#include <stdexcept>

namespace dorvane::ui {

namespace {

const QString kStartCaption = QStringLiteral("Suche starten");
const QString kNewSearchCaption = QStringLiteral("Neue Suche");
const QString kFinishedText = QStringLiteral("Suchvorgang beendet");
// This width serves both as the minimum width of the current-folder label and as the width that
// ShowCurrentFolder elides to, so an elided path fits the label at its smallest size.
constexpr int kCurrentFolderWidth = 400;

// Object-name suffixes of the seven standard extension boxes. The box at the same index shows its
// label from kStandardExtensions, and ReadExtensionChoice stores its state in
// ExtensionChoice::Standard at that same index.
const std::array<const char*, 7> kExtensionNames = {"MP3", "WAV", "EXE", "BMP", "GIF", "JPG", "PNG"};

QString FoundText(qsizetype count)
{
    return FileCount(count) + QStringLiteral(" gefunden");
}

// Paths are byte strings shown as UTF-8; passing the size explicitly keeps any byte, including a
// NUL, instead of stopping at the first NUL.
QString PathText(const std::string& path)
{
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

// The reverse direction: widget text becomes UTF-8 bytes for the search engine, with the length
// taken from the QByteArray.
std::string Utf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The group id given here is the mode value itself, so ReadSizeCriteria and ReadDateCriteria read
// the chosen mode straight from the id of the group's checked button.
QRadioButton* AddRadio(QButtonGroup* group, const QString& name, const QString& text, int id)
{
    auto* radio = new QRadioButton(text);
    radio->setObjectName(name);
    group->addButton(radio, id);
    return radio;
}

// The save dialog of the export: overwrites without asking, shows hidden
// files, adds ".txt" to a name typed without an extension.
QString AskExportFileName(QWidget* parent)
{
    const QString title = QStringLiteral("Dateiliste exportieren");
    const QString filter = QStringLiteral("Textdateien (*.txt)");
    // When test hooks are active, the shared AskSaveFileName with the same title, filter and "txt"
    // suffix takes the place of the modal dialog below.
    if (TestHooks().active)
        return AskSaveFileName(parent, title, filter, QStringLiteral("txt"));
    QFileDialog dialog(parent, title, QDir::homePath(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    dialog.setSizeGripEnabled(true);
    // Both a cancelled dialog and an empty selection give an empty string, which
    // LMDMMButtonSearchExportClick takes as "do nothing".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

// Builds the three pages, then the wizard buttons with their click handlers, and opens on page 1.
// The result model is a child of the panel, so Qt deletes it together with the panel.
TSearchPanel::TSearchPanel(bool& cancel, QWidget* parent)
    : TToolPanel(QStringLiteral("LMDBackPanelSearch"), QStringLiteral("Dateien suchen"), cancel, parent),
      m_results(new SearchResultModel(this))
{
    BuildPage1();
    BuildPage2();
    BuildPage3();
    CreateWizardButtons(QStringLiteral("LMDMMButtonSearchBack"), QStringLiteral("LMDMMButtonSearchNext"));
    connect(NextButton(), &QPushButton::clicked, this, &TSearchPanel::LMDMMButtonSearchNextClick);
    connect(BackButton(), &QPushButton::clicked, this, &TSearchPanel::LMDMMButtonSearchBackClick);
    ShowFirstPage(TrsPanelSearch1);
}

TSearchPanel::~TSearchPanel() = default;

void TSearchPanel::BuildPage1()
{
    TrsPanelSearch1 = AddPage(QStringLiteral("TrsPanelSearch1"));
    QVBoxLayout* page = PageLayout(TrsPanelSearch1);
    QVBoxLayout* folders =
        AddSection(page, QStringLiteral("1"), QStringLiteral("Suchbereiche"),
                   QStringLiteral("Wählen Sie bitte lokale oder im Netzwerk liegende Ordner, die in den "
                                  "Suchvorgang mit einbezogen werden sollen:"));
    JamShellTreeSearch = new TFolderTree(QStringLiteral("JamShellTreeSearch"), false);
    folders->addWidget(JamShellTreeSearch, 1);
    // The first item of the page is the folder section; giving it a stretch factor lets the folder
    // tree take the spare height.
    page->setStretchFactor(page->itemAt(0)->widget(), 1);

    QVBoxLayout* name =
        AddSection(page, QStringLiteral("2"), QStringLiteral("Dateiname"),
                   QStringLiteral("Um nach einem bestimmten Dateinamen zu suchen, geben Sie diesen bitte "
                                  "in das Eingabefeld ein (erlaubte Platzhalter: * und ?):"));
    auto* row = new QHBoxLayout;
    FlatEditSearchFile = new QLineEdit;
    FlatEditSearchFile->setObjectName(QStringLiteral("FlatEditSearchFile"));
    row->addWidget(FlatEditSearchFile, 1);
    row->addWidget(new QLabel(QStringLiteral("(Eingabe optional)")));
    name->addLayout(row);
}

void TSearchPanel::BuildPage2()
{
    TrsPanelSearch2 = AddPage(QStringLiteral("TrsPanelSearch2"));
    QVBoxLayout* page = PageLayout(TrsPanelSearch2);
    page->setSpacing(2);

    QVBoxLayout* types = AddSection(page, QStringLiteral("3"), QStringLiteral("Dateiformate"));
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(2);
    // Four boxes per grid row: index i lands at row i / 4 and column i % 4, so index 5 lands at
    // row 1, column 1. Indexes 0 to 6 fill row 0 and the first three cells of row 1, which leaves
    // cell (1,3) free for the "*.*" box.
    for (std::size_t i = 0; i < kExtensionNames.size(); ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(kStandardExtensions[i]).prepend(QLatin1Char('*')));
        box->setObjectName(QStringLiteral("FlatCheckBoxSearchExtensions") + QLatin1String(kExtensionNames[i]));
        FlatCheckBoxSearchExtensions[i] = box;
        grid->addWidget(box, static_cast<int>(i / 4), static_cast<int>(i % 4));
    }
    FlatCheckBoxSearchExtensionsAll = new QCheckBox(QStringLiteral("*.*"));
    FlatCheckBoxSearchExtensionsAll->setObjectName(QStringLiteral("FlatCheckBoxSearchExtensionsAll"));
    FlatCheckBoxSearchExtensionsAll->setChecked(true);
    grid->addWidget(FlatCheckBoxSearchExtensionsAll, 1, 3);
    // The "other" boxes start at grid row 2, two per row, each spanning two columns: i = 3 lands
    // at row 3, column 2.
    for (std::size_t i = 0; i < FlatCheckBoxSearchExtensionsOthers.size(); ++i) {
        const QString number = QString::number(i + 1);
        auto* box = new QCheckBox(QStringLiteral("Andere:       *."));
        box->setObjectName(QStringLiteral("FlatCheckBoxSearchExtensionsOthers") + number);
        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("FlatEditSearchExtensionsOthers") + number);
        field->setMaximumWidth(70);
        auto* cell = new QHBoxLayout;
        cell->setSpacing(0);
        cell->addWidget(box);
        cell->addWidget(field);
        cell->addStretch(1);
        grid->addLayout(cell, 2 + static_cast<int>(i / 2), static_cast<int>(i % 2) * 2, 1, 2);
        FlatCheckBoxSearchExtensionsOthers[i] = box;
        FlatEditSearchExtensionsOthers[i] = field;
    }
    types->addLayout(grid);
    // Together with the handler below, this keeps "*.*" exclusive. Checking it clears every
    // specific box, and any change of a specific box makes "*.*" checked exactly when no specific
    // box is checked.
    connect(FlatCheckBoxSearchExtensionsAll, &QCheckBox::toggled, this,
            &TSearchPanel::FlatCheckBoxSearchExtensionsAllClick);
    for (QCheckBox* box : FlatCheckBoxSearchExtensions)
        connect(box, &QCheckBox::toggled, this, &TSearchPanel::FlatCheckBoxSearchExtensionsMP3Click);
    for (QCheckBox* box : FlatCheckBoxSearchExtensionsOthers)
        connect(box, &QCheckBox::toggled, this, &TSearchPanel::FlatCheckBoxSearchExtensionsMP3Click);

    page->addWidget(BuildDateSection());
    page->addWidget(BuildSizeSection());
    page->addStretch(1);
}

QWidget* TSearchPanel::BuildDateSection()
{
    QWidget* section = MakeSection(QStringLiteral("4"), QStringLiteral("Dateidatum"));
    // MakeSection returns a widget whose layout is a horizontal box; its second item is the
    // vertical column for the content. This cast, and the same casts in the size section and on
    // page 3, depend on that layout.
    auto* column = static_cast<QVBoxLayout*>(static_cast<QHBoxLayout*>(section->layout())->itemAt(1)->layout());
    auto* row = new QHBoxLayout;
    auto* choices = new QGridLayout;
    choices->setVerticalSpacing(2);
    // The group is a child of the section, so it is deleted with the section; its ids are the
    // DateMode values.
    auto* group = new QButtonGroup(section);
    FlatRadioButtonSearchDateAny =
        AddRadio(group, QStringLiteral("FlatRadioButtonSearchDateAny"), QStringLiteral("Beliebig"), dmAny);
    FlatRadioButtonSearchDateExact =
        AddRadio(group, QStringLiteral("FlatRadioButtonSearchDateExact"), QStringLiteral("Exakt:"), dmExactly);
    FlatRadioButtonSearchDateNewer =
        AddRadio(group, QStringLiteral("FlatRadioButtonSearchDateNewer"), QStringLiteral("Neuer als:"), dmNewer);
    FlatRadioButtonSearchDateOlder =
        AddRadio(group, QStringLiteral("FlatRadioButtonSearchDateOlder"), QStringLiteral("Älter als:"), dmOlder);
    FlatRadioButtonSearchDateRange =
        AddRadio(group, QStringLiteral("FlatRadioButtonSearchDateRange"), QStringLiteral("Zeitraum von:"), dmBetween);
    FlatRadioButtonSearchDateAny->setChecked(true);

    FlatComboBoxSearchDate = new QComboBox;
    FlatComboBoxSearchDate->setObjectName(QStringLiteral("FlatComboBoxSearchDate"));
    FlatComboBoxSearchDate->addItems(
        {QStringLiteral("Änderungsdatum"), QStringLiteral("Erstellungsdatum"), QStringLiteral("Zugriffsdatum")});
    FlatComboBoxSearchDate->setCurrentIndex(0);
    FlatComboBoxSearchDate->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    // The date is read once, so both pickers and the calendar start on the same day.
    const QDate today = QDate::currentDate();
    auto makePicker = [&](const QString& name, QTime time) {
        auto* picker = new QDateTimeEdit(QDateTime(today, time));
        picker->setObjectName(name);
        picker->setDisplayFormat(QStringLiteral("d.M.yyyy, hh:mm:ss"));
        picker->setCalendarPopup(true);
        picker->setMinimumWidth(172); // room for the whole "d.M.yyyy, hh:mm:ss" text
        return picker;
    };
    // By default the range runs from 00:00:00 to 23:59:59 of today, which covers the whole current
    // day.
    ElDateTimePickerSearchFrom = makePicker(QStringLiteral("ElDateTimePickerSearchFrom"), QTime(0, 0, 0));
    ElDateTimePickerSearchTo = makePicker(QStringLiteral("ElDateTimePickerSearchTo"), QTime(23, 59, 59));

    choices->addWidget(FlatRadioButtonSearchDateAny, 0, 0);
    choices->addWidget(FlatComboBoxSearchDate, 0, 1);
    choices->addWidget(FlatRadioButtonSearchDateExact, 1, 0);
    choices->addWidget(FlatRadioButtonSearchDateNewer, 2, 0);
    choices->addWidget(FlatRadioButtonSearchDateOlder, 3, 0);
    choices->addWidget(FlatRadioButtonSearchDateRange, 4, 0);
    choices->addWidget(ElDateTimePickerSearchFrom, 4, 1);
    choices->addWidget(new QLabel(QStringLiteral("Zeitraum bis:")), 5, 0);
    choices->addWidget(ElDateTimePickerSearchTo, 5, 1);
    row->addLayout(choices);

    QtCalendarSearchDate = new QCalendarWidget;
    QtCalendarSearchDate->setObjectName(QStringLiteral("QtCalendarSearchDate"));
    QtCalendarSearchDate->setSelectedDate(today);
    QtCalendarSearchDate->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    QtCalendarSearchDate->setMaximumSize(224, 170);
    row->addWidget(QtCalendarSearchDate);
    column->addLayout(row);
    return section;
}

QWidget* TSearchPanel::BuildSizeSection()
{
    QWidget* section = MakeSection(QStringLiteral("5"), QStringLiteral("Dateigröße"));
    auto* column = static_cast<QVBoxLayout*>(static_cast<QHBoxLayout*>(section->layout())->itemAt(1)->layout());
    auto* row = new QHBoxLayout;
    auto* group = new QButtonGroup(section);
    FlatRadioButtonSearchSizeAny =
        AddRadio(group, QStringLiteral("FlatRadioButtonSearchSizeAny"), QStringLiteral("Beliebig"), smAny);
    FlatRadioButtonSearchSizeLarger =
        AddRadio(group, QStringLiteral("FlatRadioButtonSearchSizeLarger"), QStringLiteral("Größer:"), smLarger);
    FlatRadioButtonSearchSizeSmaller =
        AddRadio(group, QStringLiteral("FlatRadioButtonSearchSizeSmaller"), QStringLiteral("Kleiner:"), smSmaller);
    FlatRadioButtonSearchSizeExact =
        AddRadio(group, QStringLiteral("FlatRadioButtonSearchSizeExact"), QStringLiteral("Exakt:"), smExactly);
    FlatRadioButtonSearchSizeAny->setChecked(true);
    // buttons() returns the radios in the order they were added, so the row shows Any, Larger,
    // Smaller, Exact.
    for (QAbstractButton* radio : group->buttons())
        row->addWidget(radio);

    // The size field starts at "0" and the key filter limits what can be typed. The unit combo
    // index (0 Bytes, 1 KB, 2 MB) goes to SizeLimitInBytes together with the number.
    FlatEditSearchSize = new QLineEdit(QStringLiteral("0"));
    FlatEditSearchSize->setObjectName(QStringLiteral("FlatEditSearchSize"));
    FlatEditSearchSize->setMaximumWidth(90);
    DigitsOnlyKeyFilter::InstallOn(FlatEditSearchSize);
    FlatComboBoxSearchSize = new QComboBox;
    FlatComboBoxSearchSize->setObjectName(QStringLiteral("FlatComboBoxSearchSize"));
    FlatComboBoxSearchSize->addItems({QStringLiteral("Bytes"), QStringLiteral("KB"), QStringLiteral("MB")});
    row->addWidget(FlatEditSearchSize);
    row->addWidget(FlatComboBoxSearchSize);
    row->addStretch(1);
    column->addLayout(row);
    return section;
}

void TSearchPanel::BuildPage3()
{
    TrsPanelSearch3 = AddPage(QStringLiteral("TrsPanelSearch3"));
    QVBoxLayout* page = PageLayout(TrsPanelSearch3);
    QWidget* section = MakeSection(QStringLiteral(">"), QStringLiteral("Suchvorgang wird durchgeführt..."));
    // The title label that MakeSection created gets a new name and serves as the run heading;
    // RunSearch and EndRun rewrite its text.
    LabelSearchExecution = section->findChild<QLabel*>(QStringLiteral("SectionTitle"));
    LabelSearchExecution->setObjectName(QStringLiteral("LabelSearchExecution"));
    auto* column = static_cast<QVBoxLayout*>(static_cast<QHBoxLayout*>(section->layout())->itemAt(1)->layout());
    page->addWidget(section);

    LabelSearchFound = MakeLabel(QStringLiteral("LabelSearchFound"), FoundText(0));
    column->addWidget(LabelSearchFound);
    auto* current = new QHBoxLayout;
    LabelSearchCurrentInfo = MakeLabel(QStringLiteral("LabelSearchCurrentInfo"), QStringLiteral("Durchsuche:"));
    LabelSearchCurrent = MakeLabel(QStringLiteral("LabelSearchCurrent"), QString());
    LabelSearchCurrent->setMinimumWidth(kCurrentFolderWidth);
    current->addWidget(LabelSearchCurrentInfo);
    current->addWidget(LabelSearchCurrent, 1);
    column->addLayout(current);

    // A tree view used as a flat single-column list. Uniform row heights let it lay out large
    // result lists without measuring every row.
    ElListBoxSearchFiles = new QTreeView;
    ElListBoxSearchFiles->setObjectName(QStringLiteral("ElListBoxSearchFiles"));
    ElListBoxSearchFiles->setModel(m_results);
    ElListBoxSearchFiles->setHeaderHidden(true);
    ElListBoxSearchFiles->setRootIsDecorated(false);
    ElListBoxSearchFiles->setUniformRowHeights(true);
    ElListBoxSearchFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ElListBoxSearchFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ElListBoxSearchFiles->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without stretching, the single column can be wider than the viewport, so long paths get a
    // horizontal scroll bar; FlushFound sets that width.
    ElListBoxSearchFiles->header()->setStretchLastSection(false);
    ElListBoxSearchFiles->setContextMenuPolicy(Qt::CustomContextMenu);
    // Keys reach the view itself and mouse clicks reach its viewport, so the filter is installed
    // on both. eventFilter uses them to refresh the selection counter.
    ElListBoxSearchFiles->installEventFilter(this);
    ElListBoxSearchFiles->viewport()->installEventFilter(this);
    page->addWidget(ElListBoxSearchFiles, 1);
    connect(ElListBoxSearchFiles, &QAbstractItemView::doubleClicked, this, &TSearchPanel::ElListBoxSearchFilesDblClick);

    PopupActionBarSearch = new QMenu(this);
    PopupActionBarSearch->setObjectName(QStringLiteral("PopupActionBarSearch"));
    auto addAction = [&](const QString& name, const QString& text, void (TSearchPanel::*handler)()) {
        QAction* action = PopupActionBarSearch->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    Ausfhren1 = addAction(QStringLiteral("Ausfhren1"), QStringLiteral("&Ausführen"), &TSearchPanel::Ausfhren1Click);
    PopupActionBarSearch->addSeparator();
    Kopieren1 = addAction(QStringLiteral("Kopieren1"), QStringLiteral("&Kopieren"), &TSearchPanel::Kopieren1Click);
    Lschen1 = addAction(QStringLiteral("Lschen1"), QStringLiteral("&Löschen"), &TSearchPanel::Lschen1Click);
    PopupActionBarSearch->addSeparator();
    Ordnerffnen1 =
        addAction(QStringLiteral("Ordnerffnen1"), QStringLiteral("&Ordner öffnen"), &TSearchPanel::Ordnerffnen1Click);
    // The request position is in viewport coordinates, so it is mapped from the viewport to place
    // the menu.
    connect(ElListBoxSearchFiles, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupActionBarSearch->popup(ElListBoxSearchFiles->viewport()->mapToGlobal(at));
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    LMDMMButtonSearchExport = new QPushButton(QStringLiteral("Exportieren"));
    LMDMMButtonSearchExport->setObjectName(QStringLiteral("LMDMMButtonSearchExport"));
    LMDMMButtonSearchExport->setAutoDefault(false);
    // The export button stays hidden until a scan has finished; RunSearch shows it at the end and
    // hides it again when the next run starts.
    LMDMMButtonSearchExport->hide();
    connect(LMDMMButtonSearchExport, &QPushButton::clicked, this, &TSearchPanel::LMDMMButtonSearchExportClick);
    buttons->addWidget(LMDMMButtonSearchExport);
    page->addLayout(buttons);
}

void TSearchPanel::Activate()
{
    // A scan still running is stopped by the frame; its results stay.
    ShowFirstPage(TrsPanelSearch1);
}

// Page 1 leads to the criteria page and page 2 starts the scan. On page 3, Next starts a new
// operation only when no scan is running; during a scan it does nothing.
void TSearchPanel::LMDMMButtonSearchNextClick()
{
    QWidget* page = CurrentPage();
    if (page == TrsPanelSearch1)
        ShowCriteriaPage();
    else if (page == TrsPanelSearch2)
        RunSearch();
    else if (!IsRunning())
        NewOperation();
}

// On page 3 the Back caption tells whether a scan is still running: with the cancel caption, Back
// cancels the scan; otherwise it returns to the criteria.
void TSearchPanel::LMDMMButtonSearchBackClick()
{
    QWidget* page = CurrentPage();
    if (page == TrsPanelSearch2)
        ShowFirstPage(TrsPanelSearch1);
    else if (page == TrsPanelSearch3 && BackButton()->text() == kCaptionCancel)
        RequestCancel();
    else if (page == TrsPanelSearch3)
        ShowCriteriaPage();
}

// The captions are set again each time because a run on page 3 changes both buttons.
void TSearchPanel::ShowCriteriaPage()
{
    ShowPage(TrsPanelSearch2);
    BackButton()->setText(kCaptionBack);
    BackButton()->setEnabled(true);
    NextButton()->setText(kStartCaption);
    NextButton()->setEnabled(true);
}

// Only the folder choice is reset here; the old results stay in the model until the next RunSearch
// clears them.
void TSearchPanel::NewOperation()
{
    ShowFirstPage(TrsPanelSearch1);
    JamShellTreeSearch->ClearSelection();
    JamShellTreeSearch->Refresh();
}

// Only checking acts: unchecking "*.*" by hand leaves the specific boxes as they are.
void TSearchPanel::FlatCheckBoxSearchExtensionsAllClick()
{
    if (!FlatCheckBoxSearchExtensionsAll->isChecked())
        return;
    for (QCheckBox* box : FlatCheckBoxSearchExtensions)
        box->setChecked(false);
    for (QCheckBox* box : FlatCheckBoxSearchExtensionsOthers)
        box->setChecked(false);
}

// Example: unchecking the last checked specific box makes any false, so "*.*" becomes checked
// again. setChecked with an unchanged state emits no toggled signal, so the two handlers do not
// call each other without end.
void TSearchPanel::FlatCheckBoxSearchExtensionsMP3Click()
{
    const auto checked = [](const QCheckBox* box) { return box->isChecked(); };
    const bool any =
        std::any_of(FlatCheckBoxSearchExtensions.begin(), FlatCheckBoxSearchExtensions.end(), checked) ||
        std::any_of(FlatCheckBoxSearchExtensionsOthers.begin(), FlatCheckBoxSearchExtensionsOthers.end(), checked);
    FlatCheckBoxSearchExtensionsAll->setChecked(!any);
}

// A plain snapshot of the boxes. The "other" texts are read whether or not their boxes are
// checked; how they are interpreted is left to ApplyNameAndExtensions.
ExtensionChoice TSearchPanel::ReadExtensionChoice() const
{
    ExtensionChoice choice;
    choice.All = FlatCheckBoxSearchExtensionsAll->isChecked();
    for (std::size_t i = 0; i < FlatCheckBoxSearchExtensions.size(); ++i)
        choice.Standard[i] = FlatCheckBoxSearchExtensions[i]->isChecked();
    for (std::size_t i = 0; i < FlatCheckBoxSearchExtensionsOthers.size(); ++i) {
        choice.OtherChecked[i] = FlatCheckBoxSearchExtensionsOthers[i]->isChecked();
        choice.OtherText[i] = Utf8(FlatEditSearchExtensionsOthers[i]->text());
    }
    return choice;
}

// Size is reset to 0 first, so "any size" leaves 0. The result is false only for a size mode other
// than Any when the field does not read as a number.
bool TSearchPanel::ReadSizeCriteria(SearchCriteria& criteria) const
{
    QAbstractButton* chosen = FlatRadioButtonSearchSizeAny->group()->checkedButton();
    // With no checked button, the mode falls back to smAny.
    criteria.SizeMode = chosen ? FlatRadioButtonSearchSizeAny->group()->id(chosen) : smAny;
    criteria.Size = 0;
    if (criteria.SizeMode == smAny)
        return true;
    // "1,5" and "1.5" are both one and a half; anything else is refused.
    const std::optional<double> number = DigitsOnlyKeyFilter::ReadDecimal(FlatEditSearchSize->text());
    if (!number)
        return false;
    criteria.Size = SizeLimitInBytes(*number, FlatComboBoxSearchSize->currentIndex());
    return true;
}

void TSearchPanel::ReadDateCriteria(SearchCriteria& criteria) const
{
    QAbstractButton* chosen = FlatRadioButtonSearchDateAny->group()->checkedButton();
    criteria.DateMode = chosen ? FlatRadioButtonSearchDateAny->group()->id(chosen) : dmAny;
    if (criteria.DateMode == dmAny)
        return;
    // The combo index is the date type: 0 for modification, 1 for creation and 2 for access, in
    // the order of its items. The calendar gives the day, and the pickers give the bounds.
    criteria.DateType = FlatComboBoxSearchDate->currentIndex();
    const QDate day = QtCalendarSearchDate->selectedDate();
    criteria.Date = {day.year(), day.month(), day.day()};
    // The pickers show whole seconds; what they show is what is compared.
    const auto wallClock = [](const QDateTimeEdit* picker) {
        const QDateTime value = picker->dateTime();
        return LocalDateTimeOf(value.date().year(), value.date().month(), value.date().day(), value.time().hour(),
                               value.time().minute(), value.time().second());
    };
    criteria.From = wallClock(ElDateTimePickerSearchFrom);
    criteria.To = wallClock(ElDateTimePickerSearchTo);
}

void TSearchPanel::RunSearch()
{
    // A scan stopped by activating the tool again unwinds only after the
    // handler that interrupted it returns; a second scan must not start
    // inside it (it would clear the cancel flag the first one waits for).
    if (IsRunning())
        return;
    // Held for the whole scan, also when it fails: the tool stays usable.
    const TRunScope running(*this, kNewSearchCaption);
    BeginRun(TrsPanelSearch3);
    LabelSearchExecution->setText(QStringLiteral("Suchvorgang wird durchgeführt..."));
    LabelSearchFound->setText(FoundText(0));
    LabelSearchCurrentInfo->setText(QStringLiteral("Durchsuche:"));
    LabelSearchCurrent->clear();
    // The batching state is reset along with the model: with m_longestMeasured at 0, the first
    // flush always measures its longest line.
    m_results->Clear();
    m_pending.clear();
    m_resultWidth = 0;
    m_longestMeasured = 0;
    LMDMMButtonSearchExport->hide();
    // The run page is painted before the criteria are read and the scan blocks the thread.
    PumpMessages();

    SearchCriteria criteria;
    ApplyNameAndExtensions(criteria, Utf8(FlatEditSearchFile->text()), ReadExtensionChoice());
    // A size that cannot be read sends the user back to page 2 with a warning, and the run scope
    // ends on this return.
    if (!ReadSizeCriteria(criteria)) {
        ShowCriteriaPage();
        ShowMessage(this, QMessageBox::Warning, QStringLiteral("Bitte prüfen Sie die eingegebene Dateigröße."));
        return;
    }
    ReadDateCriteria(criteria);

    SearchSink sink;
    // The sink does no painting itself: the folder is only recorded, and matches are only queued.
    // Both reach the screen when the pump next fires and in the final FlushFound.
    sink.folderEntered = [this](const std::string& folder) { m_currentFolder = folder; };
    sink.fileFound = [this](const std::string& path) { m_pending.push_back(path); };
    RunControl run;
    // The scan calls pump and cancelled from inside its loop; see SearchFolder for when they run.
    run.pump = [this] { PumpDuringScan(); };
    run.cancelled = [this] { return RunCancelled(); };

    // Marking the current time as the last draw makes the first pump wait a full interval.
    m_scanPump.Drawn(); // the run page was just shown
    ShowCurrentFolder({});
    SearchTreeSelection(JamShellTreeSearch->SelectionEntries(), criteria, sink, run);
    // Matches found after the last pump would otherwise never reach the list.
    FlushFound();

    // After the scan, the label pair that showed the current folder shows the number of selected
    // lines instead.
    LabelSearchCurrentInfo->setText(QStringLiteral("Ausgewählt:"));
    UpdateSelectionCounter();
    LMDMMButtonSearchExport->show();
    EndRunTexts texts;
    texts.heading = LabelSearchExecution;
    texts.finished = kFinishedText;
    // A cancelled scan and a finished one end with the same heading.
    texts.cancelled = kFinishedText;
    texts.backCaption = kCaptionBack;
    texts.backEnabled = true;
    texts.nextCaption = kNewSearchCaption;
    EndRun(texts); // page 1 keeps its buttons when the tool was activated again meanwhile
}

// Throttled: most calls return at once, and only once the interval since the last Drawn has passed
// does the window catch up.
void TSearchPanel::PumpDuringScan()
{
    if (!m_scanPump.Ready())
        return;
    FlushFound();
    ShowCurrentFolder(m_currentFolder);
    PumpMessages();
    // The scan gets a whole interval after the catch-up, however long it took.
    m_scanPump.Drawn();
}

void TSearchPanel::FlushFound()
{
    if (m_pending.empty())
        return;
    // Measuring every line costs more than the scan itself; the longest
    // line of a batch stands for its width, with a margin for wide letters.
    const auto longest =
        std::max_element(m_pending.begin(), m_pending.end(),
                         [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    // Only a batch whose longest line has more bytes than any line measured before is measured.
    // Example: a 500 px line gives 500 + 50 + 16 = 566 px. The column is never narrower than the
    // viewport.
    if (longest->size() > m_longestMeasured) {
        m_longestMeasured = longest->size();
        const int width = QFontMetrics(ElListBoxSearchFiles->font()).horizontalAdvance(PathText(*longest));
        m_resultWidth = std::max(m_resultWidth, width + width / 10 + 16);
        ElListBoxSearchFiles->header()->resizeSection(
            0, std::max(m_resultWidth, ElListBoxSearchFiles->viewport()->width()));
    }
    // Append takes the batch by move; the clear that follows puts the moved-from vector back into
    // a known empty state.
    m_results->Append(std::move(m_pending));
    m_pending.clear();
    UpdateFoundCounter();
}

void TSearchPanel::ShowCurrentFolder(const std::string& folder)
{
    const QFontMetrics metrics(LabelSearchCurrent->font());
    // Eliding in the middle keeps both the start and the end of a long path visible; an empty
    // folder clears the label.
    LabelSearchCurrent->setText(metrics.elidedText(PathText(folder), Qt::ElideMiddle, kCurrentFolderWidth));
}

void TSearchPanel::UpdateFoundCounter()
{
    LabelSearchFound->setText(FoundText(m_results->rowCount()));
}

void TSearchPanel::UpdateSelectionCounter()
{
    LabelSearchCurrent->setText(FileCount(static_cast<qint64>(SelectedRows().size())));
}

// Returns sorted, unique row numbers. Example: ranges 5–7 and 2–3 give 2, 3, 5, 6, 7; unique
// removes rows that overlapping ranges list twice.
std::vector<int> TSearchPanel::SelectedRows() const
{
    // Straight from the ranges: asking row by row costs the square of the
    // number of ranges when thousands of scattered lines are selected.
    std::vector<int> rows;
    for (const QItemSelectionRange& range : ElListBoxSearchFiles->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Every event is passed on to the base filter, so the view still handles it; the filter only
// refreshes the counter.
bool TSearchPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ElListBoxSearchFiles && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        // The view moves the selection after this filter; count once it has.
        QMetaObject::invokeMethod(this, &TSearchPanel::ElListBoxSearchFilesKeyDown, Qt::QueuedConnection);
    } else if (watched == ElListBoxSearchFiles->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // Mouse release comes after the view has set the selection, so the count is taken right
        // away.
        ElListBoxSearchFilesClick();
    }
    return TToolPanel::eventFilter(watched, event);
}

void TSearchPanel::ElListBoxSearchFilesClick()
{
    UpdateSelectionCounter();
}

void TSearchPanel::ElListBoxSearchFilesKeyDown()
{
    UpdateSelectionCounter();
}

void TSearchPanel::ElListBoxSearchFilesDblClick()
{
    Ausfhren1Click();
}

void TSearchPanel::Ausfhren1Click()
{
    // Rows are visited in ascending order. The row bound check matters because PumpMessages can
    // shrink or replace the list between opens.
    for (const int row : SelectedRows()) {
        // One message is enough when nothing is set up to open files.
        if (row < m_results->rowCount() && !OpenPathOrReport(this, m_results->Path(row)))
            return;
        PumpMessages();
    }
}

void TSearchPanel::Ordnerffnen1Click()
{
    for (const int row : SelectedRows()) {
        // Each selected line opens its parent folder, so a folder that holds several selected
        // files opens once for each of them.
        if (row < m_results->rowCount() && !OpenPathOrReport(this, ParentFolder(m_results->Path(row))))
            return;
        PumpMessages();
    }
}

void TSearchPanel::Kopieren1Click()
{
    // The paths are copied in row order.
    std::vector<std::string> paths;
    for (const int row : SelectedRows())
        paths.push_back(m_results->Path(row));
    CopyFilesToClipboard(paths);
}

void TSearchPanel::Lschen1Click()
{
    // With an empty selection, no question is asked and nothing happens.
    std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    // The stored choice: to the trash unless the user chose otherwise.
    const bool toTrash = ReadSettingsFile(SettingsFilePath()).DeleteToTrash;
    const auto answer =
        ShowMessage(this, QMessageBox::Question, DeleteQuestion(toTrash), QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes)
        DeleteLines(rows, toTrash);
    // The counter is refreshed after either answer, since deleting clears the selection and can
    // select some lines again.
    UpdateSelectionCounter();
}

void TSearchPanel::DeleteLines(const std::vector<int>& rows, bool toTrash)
{
    // Remember what was confirmed: handling events between files lets the
    // list change (a new search empties it), and a row number must never
    // come to stand for a file the user did not confirm.
    std::vector<std::pair<int, std::string>> confirmed;
    confirmed.reserve(rows.size());
    for (const int row : rows)
        confirmed.emplace_back(row, m_results->Path(row));
    // The model's generation changes when the list is replaced, for example by a new search; such
    // a change stops the loop below.
    const unsigned generation = m_results->Generation();
    // The lines go in batches, each before the window catches up; the rows
    // still to do lie above them and keep their numbers.
    ElListBoxSearchFiles->selectionModel()->clear();
    std::vector<int> removed;
    std::vector<std::string> kept;
    QStringList reasons;
    TRedrawThrottle catchUpPump(m_pumpInterval);
    catchUpPump.Drawn();
    // Each catch-up commits the lines removed so far, refreshes the counter, handles pending
    // events and restarts the interval.
    const auto catchUp = [&] {
        // A batch may reset the list; the view stays where the user was.
        const int scrolled = ElListBoxSearchFiles->verticalScrollBar()->value();
        m_results->RemoveLines(std::move(removed));
        ElListBoxSearchFiles->verticalScrollBar()->setValue(scrolled);
        removed.clear();
        UpdateFoundCounter();
        PumpMessages();
        catchUpPump.Drawn();
    };
    for (auto it = confirmed.rbegin(); it != confirmed.rend(); ++it) {
        if (m_results->Generation() != generation)
            return;
        const auto& [row, path] = *it;
        if (row >= m_results->rowCount() || m_results->Path(row) != path)
            continue; // the line went while the window caught up
        // The outcome of each file is recorded: on success its row goes into the next batch, and
        // on failure its path and reason are kept for the report.
        const TRemoveResult result = RemoveChosenFile(path, toTrash);
        if (result.Ok) {
            removed.push_back(row);
        } else {
            kept.push_back(path);
            reasons << QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())) + QStringLiteral(": ") +
                           RemoveFailureText(result);
        }
        if (catchUpPump.Ready())
            catchUp();
    }
    // The final catch-up commits the last batch, even when the interval has not passed.
    catchUp();
    // A file that stayed is named with its reason, never passed over silently.
    if (!reasons.isEmpty()) {
        // At most ten failures are named. Example: 13 failures give a header with 13, ten reason
        // lines and then a line with an ellipsis.
        constexpr int kNamed = 10;
        QString text = QStringLiteral("%1 Dateien wurden nicht gelöscht:").arg(reasons.size());
        for (int i = 0; i < reasons.size() && i < kNamed; ++i)
            text += QStringLiteral("\r\n") + reasons[i];
        if (reasons.size() > kNamed)
            text += QStringLiteral("\r\n…");
        ShowMessage(this, QMessageBox::Warning, text);
    }
    // Lines whose file could not be deleted stay selected.
    if (m_results->Generation() != generation || kept.empty())
        return;
    QItemSelection selection;
    // Sorting the kept paths lets every row be looked up with binary_search instead of a linear
    // scan.
    std::sort(kept.begin(), kept.end());
    for (int row = 0; row < m_results->rowCount(); ++row) {
        if (std::binary_search(kept.begin(), kept.end(), m_results->Path(row))) {
            const QModelIndex index = m_results->index(row);
            selection.select(index, index);
        }
    }
    ElListBoxSearchFiles->selectionModel()->select(selection, QItemSelectionModel::Select);
}

// Exports every path in the result list, not only the selected lines. An empty target means the
// dialog was cancelled.
void TSearchPanel::LMDMMButtonSearchExportClick()
{
    const QString target = AskExportFileName(this);
    if (target.isEmpty())
        return;
    const std::optional<std::string> path = PathFromDialog(target);
    // When PathFromDialog cannot map the chosen name to a path, a warning shows the name and
    // nothing is written.
    if (!path) {
        ShowMessage(this, QMessageBox::Warning,
                    QStringLiteral("Der gewählte Name lässt sich nicht eindeutig zuordnen:\n") + target);
        return;
    }
    // Any std::exception from ExportFileList becomes an error message showing its what() text.
    try {
        ExportFileList(*path, m_results->Paths());
    } catch (const std::exception& error) {
        ShowMessage(this, QMessageBox::Critical, QString::fromUtf8(error.what()));
    }
}

} // namespace dorvane::ui
