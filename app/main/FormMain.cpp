/*
 * Builds the frameless main window: a sidebar of tool buttons made from ToolTable, a row of top
 * links, and a content area where one tool panel shows at a time and a settings, info or update
 * panel can cover it. The constructor's order matters: the sidebar comes first because ContentRect
 * reads its width, the version label exists before its text is set, the settings panel exists
 * before LoadSettings fills it, and the command line runs once the tool panels exist. Switching
 * tools or opening a side panel sets cancel flags through each ToolRow's member pointer; closing
 * the window cancels every run and quits once none is left.
 */
#include "app/main/FormMain.h"

#include "app/main/LinkLabel.h"
#include "app/main/SettingsStore.h"
#include "app/main/SidePanels.h"
#include "app/main/ToolPanels.h"
#include "app/ui/Dialogs.h"
#include "app/ui/Paths.h"
#include "app/ui/ToolPanel.h"
#include "platform/engine/FileSystem.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

#ifndef DORVANE_VERSION
#define DORVANE_VERSION "0.0.0.0"
#endif

namespace dorvane::ui {

namespace {

// The window's fixed size; ContentRect, the top bar and the bottom label are placed from these.
constexpr int kWidth = 744;
constexpr int kHeight = 544;
constexpr int kMinSidebarWidth = 188;
constexpr int kSidebarMargin = 12;
constexpr int kButtonPadding = 14; // the skin's padding left of a tool caption

// A default route in the kernel's table is our test for "a connection exists";
// it contacts nobody.
bool HasNetworkConnection()
{
    // Where this file cannot be read the answer is false and no check starts.
    QFile routes(QStringLiteral("/proc/net/route"));
    if (!routes.open(QIODevice::ReadOnly))
        return false;
    // The first line holds the column names.
    routes.readLine();
    while (!routes.atEnd()) {
        // simplified() collapses the tab-separated columns so split(' ') yields them; column 1 is
        // the destination in hex, and all zeros marks a default route.
        const QList<QByteArray> fields = routes.readLine().simplified().split(' ');
        if (fields.size() > 2 && fields[1] == "00000000")
            return true;
    }
    return false;
}

} // namespace

TFormMain::TFormMain(const std::vector<std::string>& arguments, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Dorvane"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_TranslucentBackground, false);

    BuildSidebar();
    BuildTopBar();
    m_labelVersion->setText(VersionText());                                // 1. version label
    CreateAppDataDir();                                                    // 2. per-user data folder
    RegisterFileTypes(PathBytes(QCoreApplication::applicationFilePath())); // 3.
    BuildContent();
    LoadSettings();                // 4.
    ProcessCommandLine(arguments); // 5.
    // The start-up check runs only when the loaded settings enable it, so it must follow
    // LoadSettings.
    if (Settings.CheckUpdate && HasNetworkConnection())
        StartVersionCheck(); // 6.

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::ApplicationShortcut);
    connect(help, &QShortcut::activated, this, &TFormMain::LabelHelpClick);
}

// Deleting a QObject removes it from its parent's children, so the later deletion of this widget's
// children does not reach these panels again; the null leaves no dangling pointer in the vector.
TFormMain::~TFormMain()
{
    // The panels hold references to the shredders in m_tools: they go first.
    if (m_tools)
        for (TToolPanel*& panel : m_tools->panels) {
            delete panel;
            panel = nullptr;
        }
}

QString TFormMain::RightsNotice()
{
    return QStringLiteral("© 2026 Velbrook Software. Alle Rechte vorbehalten.");
}

QString TFormMain::VersionText()
{
    return QStringLiteral("v") + QStringLiteral(DORVANE_VERSION);
}

void TFormMain::BuildSidebar()
{
    m_sidebar = new QWidget(this);
    m_sidebar->setObjectName(QStringLiteral("Sidebar"));
    auto* layout = new QVBoxLayout(m_sidebar);
    layout->setContentsMargins(kSidebarMargin, 22, kSidebarMargin, 16);
    layout->setSpacing(8);

    auto* brand = new QLabel(QStringLiteral("Dorvane"), m_sidebar);
    brand->setObjectName(QStringLiteral("Brand"));
    brand->setContentsMargins(12, 0, 0, 0);
    layout->addWidget(brand);
    auto* tagline = new QLabel(QStringLiteral("Dateiwerkzeuge"), m_sidebar);
    tagline->setObjectName(QStringLiteral("Tagline"));
    tagline->setContentsMargins(13, 0, 0, 0);
    layout->addWidget(tagline);
    auto* accent = new QWidget(m_sidebar);
    accent->setObjectName(QStringLiteral("BrandAccent"));
    accent->setAttribute(Qt::WA_StyledBackground);
    accent->setFixedSize(36, 3);
    auto* accentRow = new QHBoxLayout;
    accentRow->addSpacing(13);
    accentRow->addWidget(accent);
    accentRow->addStretch(1);
    layout->addSpacing(2);
    layout->addLayout(accentRow);
    layout->addSpacing(12);

    // The active tool's caption is bold: every button is wide enough for its
    // bold caption, and the sidebar for the widest button.
    QFont bold = QApplication::font();
    bold.setPointSize(9);
    bold.setWeight(QFont::DemiBold);
    const QFontMetrics boldMetrics(bold);
    int widestCaption = 0;
    for (const ToolRow& row : ToolTable())
        widestCaption = std::max(widestCaption, boldMetrics.horizontalAdvance(QString::fromUtf8(row.caption)));
    // Example: a widest caption of 120 px gives 120 + 28 + 8 = 156 px; the sidebar is then
    // max(188, 156 + 24) = 188 px, while a 170 px caption gives a 206 px button and a 230 px
    // sidebar.
    const int buttonWidth = widestCaption + 2 * kButtonPadding + 8;
    const int sidebarWidth = std::max(kMinSidebarWidth, buttonWidth + 2 * kSidebarMargin);

    m_toolGroup = new QButtonGroup(this);
    m_toolGroup->setExclusive(true);
    const std::span<const ToolRow> tools = ToolTable();
    for (std::size_t i = 0; i < tools.size(); ++i) {
        auto* button = new QToolButton(m_sidebar);
        button->setObjectName(QString::fromUtf8(tools[i].button));
        button->setText(QString::fromUtf8(tools[i].caption));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumWidth(buttonWidth);
        button->setFixedHeight(42);
        button->installEventFilter(this);
        layout->addWidget(button);
        m_toolGroup->addButton(button, static_cast<int>(i));
        m_toolButtons.push_back(button);
        const Tool tool = tools[i].tool;
        // The Tool is captured by value, so each button activates its own row's tool.
        connect(button, &QToolButton::clicked, this, [this, tool] { ActivateTool(tool); });
    }
    // The first tool starts checked, matching the first panel that BuildContent shows.
    m_toolButtons.front()->setChecked(true);
    layout->addStretch(1);

    auto* newVersion =
        new TLinkLabel(QStringLiteral("LabelNewVersion"), QStringLiteral("Neue Version verfügbar!"), m_sidebar);
    newVersion->setContentsMargins(12, 0, 0, 0);
    newVersion->hide();
    connect(newVersion, &TLinkLabel::clicked, this, &TFormMain::LabelVersionClick);
    m_labelNewVersion = newVersion;
    layout->addWidget(newVersion);
    m_labelVersion = new TLinkLabel(QStringLiteral("LabelVersion"), QString(), m_sidebar);
    // It opens the update panel, which shows where new versions come from;
    // no check runs, so the hint does not promise one.
    m_labelVersion->setToolTip(QStringLiteral("Installierte Version und Aktualisierung"));
    m_labelVersion->setContentsMargins(12, 0, 0, 0);
    connect(m_labelVersion, &TLinkLabel::clicked, this, &TFormMain::LabelVersionClick);
    layout->addWidget(m_labelVersion);

    // ContentRect reads the sidebar's width, so this geometry must be set before the bottom label
    // below is placed.
    m_sidebar->setGeometry(0, 0, sidebarWidth, kHeight);

    const QRect content = ContentRect();
    m_labelDesc = new QLabel(RightsNotice(), this);
    m_labelDesc->setObjectName(QStringLiteral("LabelDesc"));
    m_labelDesc->setGeometry(content.left(), kHeight - 28, content.width(), 22);
}

QRect TFormMain::ContentRect() const
{
    // Example: a 188 px sidebar puts the content at x = 204, with width 744 - 204 - 14 = 526 and
    // height 470.
    const int left = m_sidebar->width() + 16;
    return {left, 40, kWidth - left - 14, 470};
}

void TFormMain::BuildTopBar()
{
    const struct {
        const char* name;
        const char* text;
        void (TFormMain::*slot)();
    } links[] = {{"LabelInfo", "Info", &TFormMain::LabelInfoClick},
                 {"LabelHelp", "Hilfe", &TFormMain::LabelHelpClick},
                 {"LabelSettings", "Einstellungen", &TFormMain::LabelSettingsClick}};
    // Right-aligned, from "Info" leftwards, before the window buttons.
    int right = kWidth - 86;
    // Links are laid out from the right: the first ends at x = 658 and each next one ends 20 px
    // left of the previous label's start; 658 leaves 20 px before the minimize button at x = 678.
    for (const auto& link : links) {
        auto* label = new TLinkLabel(QString::fromUtf8(link.name), QString::fromUtf8(link.text), this);
        label->adjustSize();
        label->move(right - label->width(), 12);
        right -= label->width() + 20;
        connect(label, &TLinkLabel::clicked, this, link.slot);
    }
    auto* minimize = new QToolButton(this);
    minimize->setObjectName(QStringLiteral("ButtonMinimize"));
    minimize->setText(QStringLiteral("–"));
    minimize->setToolTip(QStringLiteral("Minimieren"));
    // The minimize button spans 678..704 and close spans 708..734, both fixed against the window's
    // right edge.
    minimize->setGeometry(kWidth - 66, 8, 26, 24);
    connect(minimize, &QToolButton::clicked, this, &QWidget::showMinimized);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("ButtonClose"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Schließen"));
    close->setGeometry(kWidth - 36, 8, 26, 24);
    connect(close, &QToolButton::clicked, this, &QWidget::close);
}

void TFormMain::BuildContent()
{
    m_tools = CreateToolPanels(*this, Settings, this);
    const QRect content = ContentRect();
    // Each tool panel fills the content rectangle and starts hidden; RunFinished is queued, so
    // QuitWhenIdle runs from the event loop after the emitting code has returned.
    for (TToolPanel* panel : m_tools->panels) {
        panel->setGeometry(content);
        panel->hide();
        // A run that ends after the window was closed lets the program end.
        connect(panel, &TToolPanel::RunFinished, this, &TFormMain::QuitWhenIdle, Qt::QueuedConnection);
    }
    m_settingsPanel = new TSettingsPanel(this);
    m_infoPanel = new TInfoPanel(RightsNotice(), VersionText().mid(1), this);
    m_updatePanel = new TUpdatePanel(VersionText(), this);
    for (QWidget* side : std::initializer_list<QWidget*>{m_settingsPanel, m_infoPanel, m_updatePanel}) {
        side->setGeometry(content);
        // The side panels cover the tool panel behind them with the card's white.
        QPalette card = side->palette();
        card.setColor(QPalette::Window, Qt::white);
        side->setPalette(card);
        side->setAutoFillBackground(true);
        side->hide();
    }
    // Apply stores the fields and Cancel reloads the stored values; both close the panel and
    // re-enable the tool buttons.
    connect(m_settingsPanel->LMDMMButtonSettingsApply, &QPushButton::clicked, this,
            &TFormMain::LMDMMButtonSettingsApplyClick);
    connect(m_settingsPanel->LMDMMButtonSettingsCancel, &QPushButton::clicked, this,
            &TFormMain::LMDMMButtonSettingsCancelClick);
    connect(m_updatePanel->FlatCheckBoxUpdateStartup, &QCheckBox::stateChanged, this,
            &TFormMain::FlatCheckBoxUpdateStartupClick);

    // At rest the Search tool's first page is shown.
    m_tools->panels.front()->show();
    m_tools->panels.front()->Activate();
}

TToolPanel* TFormMain::Panel(Tool tool) const
{
    return m_tools->panels[IndexOf(tool)];
}

void TFormMain::SetAllCancelFlags()
{
    // Each ToolRow names a bool member of this window through a pointer to member; setting them
    // all asks every tool's loop to stop at its next check.
    for (const ToolRow& row : ToolTable())
        this->*row.cancel = true;
}

bool TFormMain::AnyToolRunning() const
{
    return std::any_of(m_tools->panels.begin(), m_tools->panels.end(),
                       [](const TToolPanel* panel) { return panel->IsRunning(); });
}

void TFormMain::ActivateTool(Tool tool)
{
    // The chosen tool's flag is cleared and every other one set, so switching tools stops a run of
    // another tool.
    for (const ToolRow& row : ToolTable())
        this->*row.cancel = row.tool != tool;
    ToolButton(tool)->setChecked(true);
    TToolPanel* active = Panel(tool);
    active->show();
    active->raise();
    for (TToolPanel* panel : m_tools->panels)
        if (panel != active)
            panel->hide();
    // The settings panel is left alone: while it is open the tool buttons are disabled, so no tool
    // click reaches here.
    m_infoPanel->hide();
    m_updatePanel->hide();
    UpdateToolPanelsCovered();
    // Clicking the button of the running tool stops its run as a click on
    // another tool does; page 1 waits for the loop to end.
    active->ActivateFromWindow();
}

void TFormMain::LoadSettings()
{
    // Load replaces the whole struct, so Cancel also drops values that were edited but not
    // applied.
    Settings = SettingsStore::Load();
    m_settingsPanel->ShowFields(Settings);
    // A change of the start-up box made here is stored as a click would be.
    m_updatePanel->FlatCheckBoxUpdateStartup->setChecked(Settings.CheckUpdate);
}

bool TFormMain::SaveSettings()
{
    // After a failed save the panel values stay in Settings, which is why the message says they
    // hold until the program ends.
    m_settingsPanel->ReadFields(Settings);
    if (SettingsStore::SavePanelValues(Settings))
        return true;
    ShowMessage(this, QMessageBox::Warning,
                QStringLiteral("Die Einstellungen konnten nicht gespeichert werden:\n%1\n\n"
                               "Sie gelten bis zum Programmende.")
                    .arg(SettingsStore::FilePath()));
    return false;
}

void TFormMain::ShowSidePanel(QWidget* panel)
{
    for (QWidget* side : std::initializer_list<QWidget*>{m_settingsPanel, m_infoPanel, m_updatePanel})
        if (side != panel)
            side->hide();
    panel->show();
    panel->raise();
    UpdateToolPanelsCovered();
}

void TFormMain::UpdateToolPanelsCovered()
{
    // The tool panels are disabled while any side panel shows, and the visible side panel takes
    // the focus.
    const bool covered = !m_settingsPanel->isHidden() || !m_infoPanel->isHidden() || !m_updatePanel->isHidden();
    for (TToolPanel* panel : m_tools->panels)
        panel->setEnabled(!covered);
    if (covered) {
        for (QWidget* side : std::initializer_list<QWidget*>{m_settingsPanel, m_infoPanel, m_updatePanel})
            if (!side->isHidden())
                side->setFocus();
    }
    ShowRestingText();
}

void TFormMain::ShowRestingText()
{
    // The information panel shows the rights notice itself.
    m_labelDesc->setText(m_infoPanel->isHidden() ? RightsNotice() : QString());
}

void TFormMain::SetToolButtonsEnabled(bool enabled)
{
    for (QToolButton* button : m_toolButtons)
        button->setEnabled(enabled);
}

void TFormMain::LabelSettingsClick()
{
    if (m_settingsPanel->isVisible())
        return;
    // Opening the settings cancels every run and disables the tool buttons until Apply or Cancel;
    // the info and update panels leave them enabled, so a tool click closes those through
    // ActivateTool.
    SetAllCancelFlags();
    ShowSidePanel(m_settingsPanel);
    SetToolButtonsEnabled(false);
}

void TFormMain::LMDMMButtonSettingsApplyClick()
{
    // The panel closes even after a failed save; SaveSettings has already warned.
    SaveSettings();
    m_settingsPanel->hide();
    UpdateToolPanelsCovered();
    SetToolButtonsEnabled(true);
}

void TFormMain::LMDMMButtonSettingsCancelClick()
{
    // Reloading refills the fields and the start-up box from the stored values, which drops the
    // edits.
    LoadSettings();
    m_settingsPanel->hide();
    UpdateToolPanelsCovered();
    SetToolButtonsEnabled(true);
}

void TFormMain::FlatCheckBoxUpdateStartupClick()
{
    Settings.CheckUpdate = m_updatePanel->FlatCheckBoxUpdateStartup->isChecked();
    // The start-up box is stored at once, apart from the settings panel's Apply.
    if (!SettingsStore::SaveCheckUpdate(Settings.CheckUpdate))
        ShowMessage(
            this, QMessageBox::Warning,
            QStringLiteral("Die Einstellung konnte nicht gespeichert werden:\n%1").arg(SettingsStore::FilePath()));
}

void TFormMain::LabelHelpClick()
{
    // The copy beside the executable, where the build writes it, is tried before the installed
    // one; when neither exists the message names the first.
    const QString besideProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/dorvane.pdf");
    const QString installed =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/doc/dorvane/dorvane.pdf");
    for (const QString& candidate : {besideProgram, installed}) {
        if (QFile::exists(candidate)) {
            // cleanPath folds the "/.." of the installed candidate into a plain path.
            OpenOrReport(this, QDir::cleanPath(candidate));
            return;
        }
    }
    ShowMessage(this, QMessageBox::Information,
                QStringLiteral("Das Hilfedokument wurde nicht gefunden:\n%1").arg(QDir::cleanPath(besideProgram)));
}

void TFormMain::LabelInfoClick()
{
    SetAllCancelFlags();
    ShowSidePanel(m_infoPanel);
    SetToolButtonsEnabled(true);
}

void TFormMain::LabelVersionClick()
{
    SetAllCancelFlags();
    ShowSidePanel(m_updatePanel);
    SetToolButtonsEnabled(true);
    StartVersionCheck();
}

void TFormMain::StartVersionCheck()
{
    // The online comparison is not part of this build: no address is
    // published for it, so nothing is contacted.
}

void TFormMain::CreateAppDataDir()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Falls back to ~/.local/share when Qt reports no data location.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    // AppDataDir keeps a trailing '/'; the slash is dropped for the call that creates the folder
    // and its parents.
    AppDataDir = PathBytes(base) + "/Velbrook Software/Dorvane/";
    CreateFolderWithParents(AppDataDir.substr(0, AppDataDir.size() - 1)); // failure is ignored
}

void TFormMain::ProcessCommandLine(const std::vector<std::string>& arguments)
{
    CommandLineTargets targets;
    // Opening an encrypted file or a part from the command line switches to the matching tool;
    // these targets do not use the path.
    targets.openEncrypted = [this](const std::string&) { ActivateTool(Tool::Encrypt); };
    targets.openPart = [this](const std::string&) { ActivateTool(Tool::Split); };
    dorvane::ui::ProcessCommandLine(arguments, *m_tools, targets);
}

void TFormMain::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0xf4, 0xf6, 0xfa));
    QLinearGradient side(0, 0, 0, height());
    side.setColorAt(0, QColor(0x1d, 0x2b, 0x4a));
    side.setColorAt(1, QColor(0x12, 0x1a, 0x30));
    p.fillRect(QRect(0, 0, m_sidebar->width(), height()), side);
    // The content card.
    p.setPen(QColor(0xdd, 0xe2, 0xec));
    p.setBrush(Qt::white);
    // The card is drawn 10 px wider and 6 px taller than the content on each side, and the
    // half-pixel inset puts the one-pixel border on pixel centres.
    p.drawRoundedRect(QRectF(ContentRect().adjusted(-10, -6, 10, 6)).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// Presses not taken by a child widget reach here; with no system frame, startSystemMove lets the
// window system drag the window.
void TFormMain::mousePressEvent(QMouseEvent* event)
{
    // Pressing the left button on the skin drags the window.
    if (event->button() == Qt::LeftButton && windowHandle() != nullptr)
        windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    // Every running loop stops at its next check, an overwrite in hand
    // included; the program ends once control is back in the main loop, or
    // when the last run has unwound.
    SetAllCancelFlags();
    // AbortRun is called on every panel after the flags are set; m_closing lets QuitWhenIdle end
    // the program when a run is still unwinding.
    for (TToolPanel* panel : m_tools->panels)
        panel->AbortRun();
    m_closing = true;
    event->accept();
    // quit() asks the event loop to exit once control returns to it.
    QCoreApplication::quit();
}

void TFormMain::QuitWhenIdle()
{
    // Quits only after the window was closed and no tool panel reports a run.
    if (m_closing && !AnyToolRunning())
        QCoreApplication::quit();
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    const std::span<const ToolRow> tools = ToolTable();
    // The filter is installed on each tool button, and index i of m_toolButtons matches index i of
    // ToolTable because BuildSidebar filled the buttons in table order. Entering shows the tool's
    // description in the bottom label, leaving restores the resting text, and the event is always
    // passed on.
    for (std::size_t i = 0; i < m_toolButtons.size(); ++i) {
        if (watched != m_toolButtons[i])
            continue;
        if (event->type() == QEvent::Enter)
            m_labelDesc->setText(QString::fromUtf8(tools[i].description));
        else if (event->type() == QEvent::Leave)
            ShowRestingText();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace dorvane::ui
