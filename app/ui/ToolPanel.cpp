/*
 * Builds the wizard frame of a tool panel and the shared widget builders its pages use. The
 * constructor lays out a title and a page stack. CreateWizardButtons must run before any method
 * that touches Back or Next, since both stay null until then. A run goes through BeginRun and
 * EndRun, optionally inside nested TRunScope objects counted by m_scopes; RunFinished comes from
 * EndRun only when no scope lives, otherwise from the outermost scope's end through LeaveRun.
 * ActivateFromWindow during a run sets the cancel flag and m_reactivated, so the loop stops and
 * page 1 keeps Next disabled until it has ended.
 */
#include "app/ui/ToolPanel.h"

#include "app/ui/FolderTree.h"
#include "app/ui/Marks.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>

#include <exception>
#include <utility>

namespace dorvane::ui {

TToolPanel::TToolPanel(const QString& objectName, const QString& title, bool& cancelFlag, QWidget* parent)
    : QWidget(parent), m_cancel(cancelFlag), m_title(title)
{
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QString shown = title;
    // A title written with "&&" for a literal ampersand shows a single "&" in the label.
    shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
    m_titleLabel = new QLabel(shown, this);
    m_titleLabel->setObjectName(QStringLiteral("PanelTitle"));
    layout->addWidget(m_titleLabel);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);
}

QWidget* TToolPanel::CurrentPage() const
{
    return m_pages->currentWidget();
}

QString TToolPanel::ResultLine(int successes, int total, const QString& verb)
{
    // For example, 3, 5 and "gelöscht" give "3 von 5 Dateien erfolgreich gelöscht".
    return QStringLiteral("%1 von %2 Dateien erfolgreich %3").arg(successes).arg(total).arg(verb);
}

QWidget* TToolPanel::MakeSection(const QString& number, const QString& title, const QString& text)
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("Section") + number);
    auto* grid = new QHBoxLayout(section);
    grid->setContentsMargins(0, 2, 0, 2);
    grid->setSpacing(10);
    auto* badge = new QLabel(number, section);
    badge->setObjectName(QStringLiteral("SectionNumber"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(26, 26);
    grid->addWidget(badge, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* heading = new QLabel(title, section);
    heading->setObjectName(QStringLiteral("SectionTitle"));
    column->addWidget(heading);
    if (!text.isEmpty()) {
        auto* explanation = new QLabel(text, section);
        explanation->setObjectName(QStringLiteral("SectionText"));
        explanation->setWordWrap(true);
        column->addWidget(explanation);
    }
    // The column goes in as item 1 after the badge. AddSection finds it by that index, so
    // reordering these items breaks its cast.
    grid->addLayout(column, 1);
    return section;
}

QVBoxLayout* TToolPanel::AddSection(QVBoxLayout* layout, const QString& number, const QString& title,
                                    const QString& text)
{
    QWidget* section = MakeSection(number, title, text);
    layout->addWidget(section);
    // Takes item 1 of the section's row, the column MakeSection built, so controls added there sit
    // under the title and text.
    auto* column = static_cast<QVBoxLayout*>(static_cast<QHBoxLayout*>(section->layout())->itemAt(1)->layout());
    return column;
}

QTreeWidget* TToolPanel::MakeRunList(const QString& objectName, const QStringList& columns)
{
    auto* list = new QTreeWidget;
    list->setObjectName(objectName);
    list->setColumnCount(static_cast<int>(columns.size()));
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setIconSize(QSize(16, 16));
    list->setTextElideMode(Qt::ElideMiddle); // a long path keeps its file name in sight
    list->header()->setStretchLastSection(true);
    // A list of files with a reason beside them: the paths take what the
    // reason leaves, and a long reason is read in the row's tooltip.
    if (columns.size() > 1 && columns.first() == QStringLiteral("Datei") && columns.last() == kReasonColumnTitle) {
        // In this case the reason column keeps a fixed 220 pixels and the first column stretches,
        // so any columns between them keep their default width.
        constexpr int kReasonWidth = 220;
        list->header()->setStretchLastSection(false);
        list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        list->header()->resizeSection(static_cast<int>(columns.size()) - 1, kReasonWidth);
    }
    return list;
}

QProgressBar* TToolPanel::MakeProgressBar(const QString& objectName)
{
    auto* bar = new QProgressBar;
    bar->setObjectName(objectName);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(true);
    bar->setFormat(QStringLiteral("%p%"));
    bar->hide();
    return bar;
}

QLabel* TToolPanel::MakeLabel(const QString& objectName, const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    return label;
}

TFolderTree* TToolPanel::AddFileSelectionSection(QVBoxLayout* page, const QString& treeName)
{
    QVBoxLayout* section =
        AddSection(page, QStringLiteral("1"), QStringLiteral("Dateiauswahl"),
                   QStringLiteral("Wählen Sie bitte lokale oder im Netzwerk liegende Dateien, die in "
                                  "den Vorgang mit einbezogen werden sollen:"));
    auto* tree = new TFolderTree(treeName, true);
    section->addWidget(tree, 1);
    auto* hint = new QLabel(QStringLiteral("<b>Hinweis:</b> Wenn Sie einen Ordner markieren, werden alle im Ordner und "
                                           "dessen Unterordnern enthaltenen Dateien ausgewählt."));
    hint->setWordWrap(true);
    section->addWidget(hint);
    // Stretch 0 goes to the page layout's first item, which is this section only when it was added
    // to an empty page.
    page->setStretch(0, 1);
    return tree;
}

QWidget* TToolPanel::AddPage(const QString& objectName)
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(objectName);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(8);
    m_pages->addWidget(page);
    return page;
}

QVBoxLayout* TToolPanel::PageLayout(QWidget* page) const
{
    // The cast holds for pages made by AddPage, which gives each page a QVBoxLayout.
    return static_cast<QVBoxLayout*>(page->layout());
}

void TToolPanel::CreateWizardButtons(const QString& backName, const QString& nextName)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_back = new QPushButton(kCaptionBack, this);
    m_back->setObjectName(backName);
    m_back->setEnabled(false);
    m_next = new QPushButton(kCaptionNext, this);
    m_next->setObjectName(nextName);
    m_next->setDefault(false);
    m_next->setAutoDefault(false);
    m_back->setAutoDefault(false);
    for (QPushButton* button : {m_back, m_next}) {
        button->setMinimumWidth(120);
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button);
    }
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

void TToolPanel::ShowPage(QWidget* page)
{
    m_pages->setCurrentWidget(page);
}

void TToolPanel::ShowFirstPage(QWidget* page)
{
    ShowPage(page);
    m_back->setText(kCaptionBack);
    m_back->setEnabled(false);
    m_next->setText(kCaptionNext);
    m_next->setEnabled(true);
}

// The number of uncaught exceptions at the start lets the destructor tell a normal exit from
// unwinding out of the loop.
TRunScope::TRunScope(TToolPanel& panel, QString nextCaptionOnFailure)
    : m_panel(panel), m_nextCaptionOnFailure(std::move(nextCaptionOnFailure)),
      m_exceptionsAtStart(std::uncaught_exceptions())
{
    // Scopes nest, and the count lets only the outermost one finish the run.
    ++m_panel.m_scopes;
    m_panel.m_next->setEnabled(false);
}

TRunScope::~TRunScope()
{
    if (--m_panel.m_scopes > 0)
        return;
    // A run cannot outlive its scope: a BeginRun inside it without its
    // EndRun (an options check that failed, an exception) ends here too.
    m_panel.m_begun = false;
    // More uncaught exceptions than at the start means an exception is leaving the scope. For
    // example, 0 at construction and 1 now marks the run as failed, which gives Next the failure
    // caption.
    m_panel.LeaveRun(std::uncaught_exceptions() > m_exceptionsAtStart, m_nextCaptionOnFailure);
}

void TToolPanel::ActivateFromWindow()
{
    // IsRunning also depends on Next being disabled, so it is read before the tool's Activate can
    // change the buttons.
    const bool running = IsRunning();
    Activate();
    if (!running)
        return;
    // The loop goes on until its next check; it must not start again from
    // page 1 before it has ended.
    m_cancel = true;
    m_reactivated = true;
    m_next->setEnabled(false);
}

void TToolPanel::RestoreFirstPageButtons()
{
    m_back->setText(kCaptionBack);
    m_back->setEnabled(false);
    m_next->setText(kCaptionNext);
    m_next->setEnabled(true);
}

void TToolPanel::LeaveRun(bool failed, const QString& nextCaptionOnFailure)
{
    // Without reactivation or failure, the buttons stay as EndRun left them.
    if (m_reactivated) {
        m_reactivated = false;
        RestoreFirstPageButtons();
    } else if (failed) {
        m_back->setText(kCaptionBack);
        m_back->setEnabled(false);
        m_next->setText(nextCaptionOnFailure);
        m_next->setEnabled(true);
    }
    emit RunFinished();
}

void TToolPanel::BeginRun(QWidget* runPage)
{
    // m_begun with Next disabled makes IsRunning true even when no TRunScope lives.
    m_begun = true;
    m_reactivated = false;
    ShowPage(runPage);
    m_back->setText(kCaptionCancel);
    m_back->setEnabled(true);
    m_next->setEnabled(false);
    // Flags left by an earlier cancel or reactivation are cleared so this run does not stop at its
    // first check.
    m_cancel = false;
    m_abort = false;
    // Pumping lets the run page and its buttons paint before the loop starts.
    PumpMessages();
}

void TToolPanel::PumpMessages()
{
    // All events are handled, user input included, so clicks made during a loop are processed
    // while the loop calls this.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TToolPanel::RequestCancel()
{
    // Cancelling this way also sets the abort flag, so a loop may stop mid-file, unlike a
    // reactivation, which sets only the cancel flag.
    AbortRun();
}

void TToolPanel::AbortRun()
{
    m_cancel = true;
    m_abort = true;
}

void TToolPanel::EndRun(const EndRunTexts& texts)
{
    if (texts.runPage != nullptr)
        texts.runPage->setEnabled(true);
    if (texts.progress != nullptr)
        texts.progress->hide();
    if (texts.heading != nullptr)
        texts.heading->setText(RunCancelled() ? texts.cancelled : texts.finished);
    if (texts.info != nullptr && !texts.resultLine.isEmpty())
        texts.info->setText(texts.resultLine);
    m_begun = false;
    if (m_reactivated) {
        // Page 1 is shown: it keeps its buttons, Next comes back once the
        // loop has ended (here, or when its scope ends).
        if (m_scopes == 0)
            LeaveRun(false, {});
        PumpMessages();
        return;
    }
    m_back->setText(texts.backCaption);
    m_back->setEnabled(texts.backEnabled);
    m_next->setText(texts.nextCaption);
    m_next->setEnabled(true);
    // While a scope is still alive, its end sends RunFinished instead, so the signal goes out once
    // per run.
    if (m_scopes == 0)
        emit RunFinished();
    PumpMessages();
}

} // namespace dorvane::ui
