/*
 * Builds a three-page wizard for changing file time stamps and attribute bits, and drives one run
 * through it. Page 1 holds the folder tree. Page 2 holds three date columns (check box, calendar,
 * masked time field, problem label) and four drop-downs. Page 3 holds the result list. The Next
 * and Back slots act on the current page, and Next on page 2 starts nothing until CheckTimeFields
 * accepts every chosen time. Run then collects the files, adds one row per file, reads the options
 * and applies them, filling each row through callbacks that find it by its index.
 */
#include "attributes/panel/AttributesPanel.h"

#include "app/ui/FolderTree.h"
#include "app/ui/Marks.h"
#include "app/ui/PanelBuilding.h"
#include "app/ui/Paths.h"
#include "attributes/engine/AttributeChanger.h"
#include "attributes/engine/TimeField.h"
#include "platform/engine/RunControl.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>

#include <optional>
#include <vector>

namespace dorvane::ui {

namespace {

const QString kVerbChanged = QStringLiteral("angepasst");
const QString kCollecting = QStringLiteral("Dateien werden ermittelt...");
const QString kChanging = QStringLiteral("Änderungen werden durchgeführt...");

// Hours, minutes and seconds, the first hour digit optional; unfilled places
// show as "_". The page starts at eight in the morning.
QLineEdit* MakeTimeField(const QString& name)
{
    auto* field = Named(new QLineEdit, name);
    // The blank character "_" is the one TimeFieldText turns into spaces, so the two must match;
    // in the mask, 0 lets the first hour digit stay empty while each 9 needs a digit.
    field->setInputMask(QStringLiteral("09:99:99;_"));
    field->setText(QStringLiteral("08:00:00"));
    field->setMaximumWidth(80);
    return field;
}

QCalendarWidget* MakeCalendar(const QString& name)
{
    auto* calendar = Named(new QCalendarWidget, name);
    calendar->setLocale(QLocale(QLocale::German, QLocale::Germany));
    calendar->setFirstDayOfWeek(Qt::Sunday);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    // Three month views share the width of one page: a smaller font keeps
    // each of them about a third of it wide.
    QFont font = calendar->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    calendar->setFont(font);
    calendar->setMinimumWidth(160);
    // The day table's columns may not narrow below the header's default
    // minimum, which is wider than a seventh of such a view: the last day
    // column (Saturday) would be cut off and could not be clicked.
    if (auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview")))
        days->horizontalHeader()->setMinimumSectionSize(1);
    calendar->setMaximumHeight(170);
    // Both children are looked up by Qt's internal object names; when one is not found, the
    // tooltip and menu title are simply left unset.
    if (auto* monthButton = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"))) {
        monthButton->setToolTip(QStringLiteral("Monat auswählen"));
        if (QMenu* months = monthButton->menu())
            months->setTitle(QStringLiteral("Monat auswählen"));
    }
    return calendar;
}

QComboBox* MakeChoice(const QString& name, const QString& set, const QString& clear)
{
    auto* combo = Named(new QComboBox, name);
    // This item order is what ChangeOf relies on: index 1 sets the bit, index 2 clears it, index 0
    // keeps it, the same order as TAttributeChange.
    combo->addItems({QStringLiteral("nicht anpassen"), set, clear});
    // Two drop-downs share a row: size them by a short text, the open list
    // still shows every item whole.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    return combo;
}

TAttributeChange ChangeOf(const QComboBox* combo)
{
    // Any other index, including 0 and the -1 of a combo with no current item, leaves the bit as
    // it is.
    switch (combo->currentIndex()) {
    case 1:
        return TAttributeChange::acSet;
    case 2:
        return TAttributeChange::acClear;
    default:
        return TAttributeChange::acKeep;
    }
}

std::optional<SystemTime> TimeStampOf(const QCheckBox* option, const QCalendarWidget* calendar, const QLineEdit* field)
{
    // An unchecked column gives no time stamp at all, whatever its calendar and time field show,
    // so that stamp is left alone and never checked.
    if (!option->isChecked())
        return std::nullopt;
    const QDate day = calendar->selectedDate();
    // The time text goes through TimeFieldText so ReadTimeField finds each part at a fixed
    // position; an incomplete field yields 0:00:00 on the selected day.
    return ComposeCalendarTime(day.year(), day.month(), day.day(), TAttributesPanel::TimeFieldText(field));
}

QString CellText(TResultCell cell)
{
    const std::string_view text = ResultCellText(cell);
    // The view is passed with its length because it need not end in a zero byte, and the failure
    // mark takes more than one byte in UTF-8.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TAttributesPanel::TAttributesPanel(bool& cancel, QWidget* parent)
    : TToolPanel(QStringLiteral("LMDBackPanelAttributes"), QStringLiteral("Dateiattribute ändern"), cancel, parent)
{
    // The pages are built before ShowFirstPage is given the first one, which stays null until
    // BuildSelectionPage has run.
    BuildSelectionPage();
    BuildOptionsPage();
    BuildRunPage();
    CreateWizardButtons(QStringLiteral("LMDMMButtonAttributesBack"), QStringLiteral("LMDMMButtonAttributesNext"));
    connect(NextButton(), &QPushButton::clicked, this, &TAttributesPanel::LMDMMButtonAttributesNextClick);
    connect(BackButton(), &QPushButton::clicked, this, &TAttributesPanel::LMDMMButtonAttributesBackClick);
    ShowFirstPage(TrsPanelAttributes1);
}

void TAttributesPanel::BuildSelectionPage()
{
    // The page pointers are later compared with CurrentPage() to decide what Next and Back do.
    TrsPanelAttributes1 = AddPage(QStringLiteral("TrsPanelAttributes1"));
    JamShellTreeAttributes =
        AddFileSelectionSection(PageLayout(TrsPanelAttributes1), QStringLiteral("JamShellTreeAttributes"));
}

void TAttributesPanel::BuildOptionsPage()
{
    TrsPanelAttributes2 = AddPage(QStringLiteral("TrsPanelAttributes2"));
    QVBoxLayout* layout = PageLayout(TrsPanelAttributes2);

    AddSection(layout, QStringLiteral("2"), QStringLiteral("Dateidatum"));
    // The three date columns use the full page width, not the section's indent.
    auto* dateGrid = new QGridLayout;
    dateGrid->setHorizontalSpacing(2);
    dateGrid->setVerticalSpacing(4);
    layout->addLayout(dateGrid);
    // The members are bound by reference, so assigning c.option, c.calendar and c.time in the loop
    // fills the panel's own pointers.
    struct DateColumn {
        QCheckBox*& option;
        QCalendarWidget*& calendar;
        QLineEdit*& time;
        const char* optionName;
        const char* caption;
        const char* calendarName;
        const char* timeName;
    };
    const DateColumn columns[] = {
        {FlatCheckBoxAttributesDateCreation, QtCalendarAttributesCreation, FlatMaskEditAttributesTimeCreation,
         "FlatCheckBoxAttributesDateCreation", "Erstellungsdatum anpassen", "QtCalendarAttributesCreation",
         "FlatMaskEditAttributesTimeCreation"},
        {FlatCheckBoxAttributesDateChange, QtCalendarAttributesChange, FlatMaskEditAttributesTimeChange,
         "FlatCheckBoxAttributesDateChange", "Änderungsdatum anpassen", "QtCalendarAttributesChange",
         "FlatMaskEditAttributesTimeChange"},
        {FlatCheckBoxAttributesDateAccess, QtCalendarAttributesAccess, FlatMaskEditAttributesTimeAccess,
         "FlatCheckBoxAttributesDateAccess", "Zugriffsdatum anpassen", "QtCalendarAttributesAccess",
         "FlatMaskEditAttributesTimeAccess"},
    };
    // Both arrays are indexed by the same column counter as the columns array, so all three must
    // list creation, change and access in the same order.
    QLabel** problems[] = {&m_timeProblemCreation, &m_timeProblemChange, &m_timeProblemAccess};
    const char* problemNames[] = {"LabelAttributesTimeCreationProblem", "LabelAttributesTimeChangeProblem",
                                  "LabelAttributesTimeAccessProblem"};
    int column = 0;
    for (const DateColumn& c : columns) {
        c.option = Named(new QCheckBox(QString::fromUtf8(c.caption)), QString::fromLatin1(c.optionName));
        QFont font = c.option->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        c.option->setFont(font);
        c.calendar = MakeCalendar(QString::fromLatin1(c.calendarName));
        c.time = MakeTimeField(QString::fromLatin1(c.timeName));
        auto* timeRow = new QHBoxLayout;
        timeRow->addWidget(new QLabel(QStringLiteral("Uhrzeit:")));
        timeRow->addWidget(c.time);
        timeRow->addStretch(1);
        dateGrid->addWidget(c.option, 0, column);
        dateGrid->addWidget(c.calendar, 1, column);
        dateGrid->addLayout(timeRow, 2, column);
        // Why the time cannot be used, beside its field.
        QLabel* problem = MakeLabel(QString::fromLatin1(problemNames[column]), QString());
        problem->setWordWrap(true);
        problem->setStyleSheet(QStringLiteral("color: #c62828;"));
        // The label starts hidden and appears only once CheckTimeFields gives it a text.
        problem->hide();
        *problems[column] = problem;
        dateGrid->addWidget(problem, 3, column);
        // Editing the time, ticking the box or picking another day re-runs the check at once, so
        // the red text follows the input without a click on Next.
        const auto check = [this] { CheckTimeFields(); };
        connect(c.time, &QLineEdit::textChanged, this, check);
        connect(c.option, &QCheckBox::toggled, this, check);
        connect(c.calendar, &QCalendarWidget::selectionChanged, this, check);
        ++column;
    }

    QVBoxLayout* attributes = AddSection(layout, QStringLiteral("3"), QStringLiteral("Dateiattribute"));
    auto* attributeGrid = new QGridLayout;
    attributeGrid->setHorizontalSpacing(8);
    attributeGrid->setVerticalSpacing(4);
    attributes->addLayout(attributeGrid);
    FlatComboBoxAttributesReadOnly =
        MakeChoice(QStringLiteral("FlatComboBoxAttributesReadOnly"), QStringLiteral("schreibgeschützt"),
                   QStringLiteral("nicht schreibgeschützt"));
    FlatComboBoxAttributesHidden = MakeChoice(QStringLiteral("FlatComboBoxAttributesHidden"),
                                              QStringLiteral("versteckt"), QStringLiteral("nicht versteckt"));
    FlatComboBoxAttributesArchive = MakeChoice(QStringLiteral("FlatComboBoxAttributesArchive"),
                                               QStringLiteral("archivieren"), QStringLiteral("nicht archivieren"));
    FlatComboBoxAttributesSystem = MakeChoice(QStringLiteral("FlatComboBoxAttributesSystem"),
                                              QStringLiteral("Systemdatei"), QStringLiteral("keine Systemdatei"));
    attributeGrid->addWidget(new QLabel(QStringLiteral("Schreibgeschützt:")), 0, 0);
    attributeGrid->addWidget(FlatComboBoxAttributesReadOnly, 0, 1);
    attributeGrid->addWidget(new QLabel(QStringLiteral("Versteckt:")), 0, 2);
    attributeGrid->addWidget(FlatComboBoxAttributesHidden, 0, 3);
    attributeGrid->addWidget(new QLabel(QStringLiteral("Archivbit:")), 1, 0);
    attributeGrid->addWidget(FlatComboBoxAttributesArchive, 1, 1);
    attributeGrid->addWidget(new QLabel(QStringLiteral("Systemdatei:")), 1, 2);
    attributeGrid->addWidget(FlatComboBoxAttributesSystem, 1, 3);
    // Only the drop-down columns stretch; the label columns keep the width of their text.
    attributeGrid->setColumnStretch(1, 1);
    attributeGrid->setColumnStretch(3, 1);
    // The stretch keeps both sections at the top of the page instead of spreading them over its
    // height.
    layout->addStretch(1);
}

void TAttributesPanel::BuildRunPage()
{
    TrsPanelAttributes3 = AddPage(QStringLiteral("TrsPanelAttributes3"));
    QVBoxLayout* layout = PageLayout(TrsPanelAttributes3);
    QWidget* section = MakeSection(QStringLiteral(">"), kCollecting);
    // The section's heading is taken by its child name and renamed, so Run and its end texts can
    // switch it between collecting, changing and finished.
    LabelAttributesExecution = section->findChild<QLabel*>(QStringLiteral("SectionTitle"));
    LabelAttributesExecution->setObjectName(QStringLiteral("LabelAttributesExecution"));
    QFont bold = LabelAttributesExecution->font();
    bold.setBold(true);
    LabelAttributesExecution->setFont(bold);
    layout->addWidget(section);

    ListViewAttributesExecuting = MakeRunList(
        QStringLiteral("ListViewAttributesExecuting"),
        {QStringLiteral("Datei"), QStringLiteral("Datum/Uhrzeit"), QStringLiteral("Attribute"), kReasonColumnTitle});
    // With the last section not stretching, the file column alone takes the spare width, and the
    // reason column keeps its 180 pixels.
    ListViewAttributesExecuting->header()->setStretchLastSection(false);
    ListViewAttributesExecuting->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListViewAttributesExecuting->header()->resizeSection(1, 100);
    ListViewAttributesExecuting->header()->resizeSection(2, 80);
    ListViewAttributesExecuting->header()->resizeSection(3, 180);
    // Only the two mark columns are centred, here in the header and per row in Run.
    ListViewAttributesExecuting->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    ListViewAttributesExecuting->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    layout->addWidget(ListViewAttributesExecuting, 1);

    LabelAttributesCurrentInfo = MakeLabel(QStringLiteral("LabelAttributesCurrentInfo"), kCollecting);
    layout->addWidget(LabelAttributesCurrentInfo);
}

void TAttributesPanel::Activate()
{
    ShowFirstPage(TrsPanelAttributes1);
}

std::string TAttributesPanel::TimeFieldText(const QLineEdit* field)
{
    // The displayed text keeps every place of the mask; the plain text would
    // drop unfilled places and shift the fields.
    QString shown = field->displayText();
    // For example, "_8:3_:00" becomes " 8:3 :00": the hour reads as 8, but "3 " is no number, so
    // ReadTimeField gives 0:00:00 for the whole time.
    shown.replace(QLatin1Char('_'), QLatin1Char(' '));
    return PathBytes(shown);
}

TAttributeOptions TAttributesPanel::AttributeOptions() const
{
    // A time stamp is present only when its check box is ticked; no range check happens here,
    // because CheckTimeFields has already refused bad times before Run reads these options.
    TAttributeOptions options;
    options.Creation = TimeStampOf(FlatCheckBoxAttributesDateCreation, QtCalendarAttributesCreation,
                                   FlatMaskEditAttributesTimeCreation);
    options.Change =
        TimeStampOf(FlatCheckBoxAttributesDateChange, QtCalendarAttributesChange, FlatMaskEditAttributesTimeChange);
    options.Access =
        TimeStampOf(FlatCheckBoxAttributesDateAccess, QtCalendarAttributesAccess, FlatMaskEditAttributesTimeAccess);
    options.ReadOnly = ChangeOf(FlatComboBoxAttributesReadOnly);
    options.Hidden = ChangeOf(FlatComboBoxAttributesHidden);
    options.Archive = ChangeOf(FlatComboBoxAttributesArchive);
    options.System = ChangeOf(FlatComboBoxAttributesSystem);
    return options;
}

bool TAttributesPanel::CheckTimeFields(bool focusFirstProblem)
{
    struct Column {
        const QCheckBox* option;
        const QCalendarWidget* calendar;
        QLineEdit* time;
        QLabel* problem;
    };
    // Rebuilt on every call from the current member pointers, in the same creation, change, access
    // order as the page.
    const Column columns[] = {
        {FlatCheckBoxAttributesDateCreation, QtCalendarAttributesCreation, FlatMaskEditAttributesTimeCreation,
         m_timeProblemCreation},
        {FlatCheckBoxAttributesDateChange, QtCalendarAttributesChange, FlatMaskEditAttributesTimeChange,
         m_timeProblemChange},
        {FlatCheckBoxAttributesDateAccess, QtCalendarAttributesAccess, FlatMaskEditAttributesTimeAccess,
         m_timeProblemAccess},
    };
    QLineEdit* firstBad = nullptr;
    for (const Column& c : columns) {
        // While BuildOptionsPage is still in its loop, a signal from an earlier column can arrive
        // before the later labels exist; the check then reports no problem and leaves every label
        // untouched.
        if (c.problem == nullptr)
            return true; // still building the page
        QString text;
        // An unchecked column always ends with an empty text, which also clears and hides a
        // problem shown before the box was unticked.
        if (const auto local = TimeStampOf(c.option, c.calendar, c.time))
            text = TimeProblemText(*local);
        c.problem->setText(text);
        c.problem->setVisible(!text.isEmpty());
        // firstBad keeps the earliest column with a problem, so creation comes before change, and
        // change before access.
        if (!text.isEmpty() && firstBad == nullptr)
            firstBad = c.time;
    }
    // Focus moves only when asked, as on the Next click; the live checks while typing leave the
    // focus where it is.
    if (firstBad != nullptr && focusFirstProblem)
        firstBad->setFocus();
    return firstBad == nullptr;
}

QString TAttributesPanel::TimeProblemText(const SystemTime& local)
{
    switch (CheckLocalCalendarTime(local)) {
    case TTimeCheck::tcValid:
        break;
    case TTimeCheck::tcImpossible:
        // Every failed conversion lands here, not only a bad time: an hour of 25 read from the
        // field is one such case.
        return QStringLiteral("Ungültige Uhrzeit: bitte 00:00:00 bis 23:59:59 eingeben.");
    case TTimeCheck::tcSkippedByClockChange:
        // The day is shown as day.month.year, the form the German locale of the calendars uses.
        return QStringLiteral("Diese Uhrzeit gibt es am %1 wegen der Zeitumstellung nicht.")
            .arg(QDate(local.year, local.month, local.day).toString(QStringLiteral("dd.MM.yyyy")));
    }
    return {};
}

void TAttributesPanel::LMDMMButtonAttributesNextClick()
{
    // A run still finishing (after the tool was opened anew) must end before
    // another one starts.
    if (IsRunning())
        return;
    QWidget* const page = CurrentPage();
    // From page 1 to page 2, Back becomes usable and Next turns into the start button.
    if (page == TrsPanelAttributes1) {
        ShowPage(TrsPanelAttributes2);
        BackButton()->setEnabled(true);
        NextButton()->setText(kCaptionStart);
    } else if (page == TrsPanelAttributes2) {
        // An impossible time is refused here, beside its field, not by every
        // row of the run.
        if (!CheckTimeFields(/*focusFirstProblem=*/true))
            return;
        Run();
    } else if (page == TrsPanelAttributes3) {
        // Next on page 3 starts over, with an empty selection.
        NewOperation();
    }
}

void TAttributesPanel::LMDMMButtonAttributesBackClick()
{
    QWidget* const page = CurrentPage();
    if (page == TrsPanelAttributes2) {
        ShowPage(TrsPanelAttributes1);
        BackButton()->setEnabled(false);
        NextButton()->setText(kCaptionNext);
    } else if (page == TrsPanelAttributes3 && BackButton()->text() == kCaptionCancel) {
        RequestCancel();
    }
}

void TAttributesPanel::Run()
{
    const TRunScope running(*this);
    // The list and both labels are reset before BeginRun is given page 3, so no rows or texts of
    // an earlier run remain.
    ListViewAttributesExecuting->clear();
    LabelAttributesExecution->setText(kCollecting);
    LabelAttributesCurrentInfo->setText(kCollecting);
    BeginRun(TrsPanelAttributes3);

    RunControl run;
    // The engines call pump after each file and ask cancelled whether to stop; both callbacks
    // reach back into this panel.
    run.pump = [this] { PumpMessages(); };
    run.cancelled = [this] { return RunCancelled(); };

    // Rows are added in collection order while painting is paused, so row i stands for files[i];
    // both callbacks below rely on this when they call topLevelItem(i).
    ListViewAttributesExecuting->setUpdatesEnabled(false);
    const std::vector<std::string> files = CollectAttributeFiles(JamShellTreeAttributes->SelectionEntries(), run);
    for (const std::string& file : files) {
        auto* item = new QTreeWidgetItem(ListViewAttributesExecuting);
        SetItemPath(item, file);
        item->setTextAlignment(1, Qt::AlignCenter);
        item->setTextAlignment(2, Qt::AlignCenter);
    }
    ListViewAttributesExecuting->setUpdatesEnabled(true);

    TAttributeSummary summary;
    // Total is set before the change phase, so a cancel during collection still reports the files
    // found with no successes: 40 files found, then cancelled, gives 0 of 40.
    summary.Total = files.size();
    // A cancel during collection skips the change phase entirely, and every row stays without a
    // result.
    if (!RunCancelled()) {
        LabelAttributesExecution->setText(kChanging);
        LabelAttributesCurrentInfo->setText(kChanging);
        PumpMessages();
        // The options are read only now, after collection, from the current state of page 2.
        const TAttributeOptions options = AttributeOptions();
        TrsPanelAttributes3->setEnabled(false);
        summary = ChangeAttributesOfFiles(
            files, options, run,
            [this](std::size_t i) {
                // Before its file is touched, each row is selected and scrolled to the top, so the
                // row being worked on stays in view.
                if (QTreeWidgetItem* item = ListViewAttributesExecuting->topLevelItem(static_cast<int>(i))) {
                    ListViewAttributesExecuting->setCurrentItem(item);
                    ListViewAttributesExecuting->scrollToItem(item, QAbstractItemView::PositionAtTop);
                }
            },
            [this](std::size_t i, const TAttributeRowResult& result) {
                // A row index beyond the list finds no item, and the result is then not shown.
                QTreeWidgetItem* item = ListViewAttributesExecuting->topLevelItem(static_cast<int>(i));
                if (item == nullptr)
                    return;
                // Column 1 takes the time stamp mark and column 2 the attribute mark; an empty
                // cell means nothing of that kind was asked for.
                item->setText(1, CellText(result.TimeStamps));
                item->setText(2, CellText(result.Attributes));
                SetResult(item, result.Success,
                          QString::fromUtf8(result.Reason.data(), static_cast<qsizetype>(result.Reason.size())));
            });
    }

    // The texts carry both end headings, finished and cancelled; Back keeps the cancel caption but
    // is passed as disabled, and Next gets the new-operation caption.
    EndRunTexts texts;
    texts.runPage = TrsPanelAttributes3;
    texts.heading = LabelAttributesExecution;
    texts.info = LabelAttributesCurrentInfo;
    texts.finished = QStringLiteral("Vorgang abgeschlossen");
    texts.cancelled = QStringLiteral("Vorgang abgebrochen");
    // Successes and Total come from the change summary, or from the collection alone after an
    // early cancel.
    texts.resultLine = ResultLine(static_cast<int>(summary.Successes), static_cast<int>(summary.Total), kVerbChanged);
    texts.backCaption = kCaptionCancel;
    texts.backEnabled = false;
    texts.nextCaption = kCaptionNewOperation;
    EndRun(texts);
}

void TAttributesPanel::NewOperation()
{
    ShowFirstPage(TrsPanelAttributes1);
    // The selection is cleared and the tree refreshed, so the next run begins with nothing chosen.
    JamShellTreeAttributes->ClearSelection();
    JamShellTreeAttributes->Refresh();
    PumpMessages();
}

} // namespace dorvane::ui
