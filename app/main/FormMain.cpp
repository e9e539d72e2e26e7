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
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWindow>

#ifndef DORVANE_VERSION
#define DORVANE_VERSION "0.0.0.0"
#endif

namespace dorvane::ui {

namespace {

constexpr int kWidth = 744;
constexpr int kHeight = 544;
constexpr int kSidebarWidth = 188;
const QRect kContentRect(kSidebarWidth + 16, 40, kWidth - kSidebarWidth - 30, 470);

struct ToolText {
    const char* button;
    const char* caption;
    const char* description;
};

const ToolText kTools[kToolCount] = {
    {"LMDMMButtonSearch", "Dateien suchen", "Ermöglicht die Suche nach Dateien unter Anwendung bestimmter Vorgaben."},
    {"LMDMMButtonRename", "Dateien umbenennen",
     "Ermöglicht das Umbenennen mehrerer Dateien unter Berücksichtigung von Regeln."},
    {"LMDMMButtonAttributes", "Dateiattribute ändern",
     "Ermöglicht das Ändern von Dateiattributen wie Datum, Beschreibung und Sichtbarkeit."},
    {"LMDMMButtonEncrypt", "Dateien verschlüsseln", "Ermöglicht das Ver- und Entschlüsseln von Dateien mit AES (256 Bit)."},
    {"LMDMMButtonErase", "Dateien sicher löschen",
     "Ermöglicht das sichere Löschen von Dateien unter Anwendung bekannter Standards."},
    {"LMDMMButtonSplit", "Dateien splitten",
     "Ermöglicht das Splitten von Dateien in kleinere Teile sowie das Zusammenfügen gesplitteter Dateien."},
    {"LMDMMButtonDuplicates", "Dateiduplikate finden", "Ermöglicht das Auffinden von Dateien mit identischen Inhalten."},
};

// A default route in the kernel's table is our test for "a connection exists";
// it contacts nobody.
bool HasNetworkConnection()
{
    QFile routes(QStringLiteral("/proc/net/route"));
    if (!routes.open(QIODevice::ReadOnly))
        return false;
    routes.readLine();
    while (!routes.atEnd()) {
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
    m_labelVersion->setText(VersionText());     // 1. version label
    CreateAppDataDir();                          // 2. per-user data folder
    RegisterFileTypes(PathBytes(QCoreApplication::applicationFilePath())); // 3.
    BuildContent();
    LoadSettings();                              // 4.
    ProcessCommandLine(arguments);               // 5.
    if (Settings.CheckUpdate && HasNetworkConnection())
        StartVersionCheck();                     // 6.

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::ApplicationShortcut);
    connect(help, &QShortcut::activated, this, &TFormMain::LabelHelpClick);
}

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
    auto* brand = new QLabel(QStringLiteral("Dorvane"), this);
    brand->setObjectName(QStringLiteral("Brand"));
    brand->setGeometry(24, 22, kSidebarWidth - 30, 34);
    auto* tagline = new QLabel(QStringLiteral("Dateiwerkzeuge"), this);
    tagline->setObjectName(QStringLiteral("Tagline"));
    tagline->setGeometry(25, 56, kSidebarWidth - 30, 18);

    m_toolGroup = new QButtonGroup(this);
    m_toolGroup->setExclusive(true);
    for (int i = 0; i < kToolCount; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromUtf8(kTools[i].button));
        button->setText(QString::fromUtf8(kTools[i].caption));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setGeometry(12, 98 + i * 50, kSidebarWidth - 24, 42);
        button->installEventFilter(this);
        m_toolGroup->addButton(button, i);
        m_toolButtons[i] = button;
        connect(button, &QToolButton::clicked, this, [this, i] { ActivateTool(static_cast<Tool>(i)); });
    }
    m_toolButtons[0]->setChecked(true);

    m_labelVersion = new TLinkLabel(QStringLiteral("LabelVersion"), QString(), this);
    // It opens the update panel, which shows where new versions come from;
    // no check runs, so the hint does not promise one.
    m_labelVersion->setToolTip(QStringLiteral("Installierte Version und Aktualisierung"));
    m_labelVersion->setGeometry(24, kHeight - 64, kSidebarWidth - 30, 18);
    connect(m_labelVersion, &TLinkLabel::clicked, this, &TFormMain::LabelVersionClick);
    auto* newVersion = new TLinkLabel(QStringLiteral("LabelNewVersion"), QStringLiteral("Neue Version verfügbar!"), this);
    newVersion->setGeometry(24, kHeight - 84, kSidebarWidth - 30, 18);
    newVersion->hide();
    connect(newVersion, &TLinkLabel::clicked, this, &TFormMain::LabelVersionClick);
    m_labelNewVersion = newVersion;

    m_labelDesc = new QLabel(RightsNotice(), this);
    m_labelDesc->setObjectName(QStringLiteral("LabelDesc"));
    m_labelDesc->setGeometry(kSidebarWidth + 16, kHeight - 28, kWidth - kSidebarWidth - 30, 22);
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
    m_tools = CreateToolPanels({CancelSearch, CancelRename, CancelAttributes, CancelCrypt, CancelErase, CancelSplit,
                                CancelDuplicates},
                               Settings, this);
    for (TToolPanel* panel : m_tools->panels) {
        panel->setGeometry(kContentRect);
        panel->hide();
    }
    m_settingsPanel = new TSettingsPanel(this);
    m_infoPanel = new TInfoPanel(RightsNotice(), this);
    m_updatePanel = new TUpdatePanel(VersionText(), this);
    for (QWidget* side : std::initializer_list<QWidget*>{m_settingsPanel, m_infoPanel, m_updatePanel}) {
        side->setGeometry(kContentRect);
        // The side panels cover the tool panel behind them with the card's white.
        QPalette card = side->palette();
        card.setColor(QPalette::Window, Qt::white);
        side->setPalette(card);
        side->setAutoFillBackground(true);
        side->hide();
    }
    connect(m_settingsPanel->LMDMMButtonSettingsApply, &QPushButton::clicked, this,
            &TFormMain::LMDMMButtonSettingsApplyClick);
    connect(m_settingsPanel->LMDMMButtonSettingsCancel, &QPushButton::clicked, this,
            &TFormMain::LMDMMButtonSettingsCancelClick);
    connect(m_updatePanel->FlatCheckBoxUpdateStartup, &QCheckBox::stateChanged, this,
            &TFormMain::FlatCheckBoxUpdateStartupClick);

    // At rest the Search tool's first page is shown.
    m_tools->panels[0]->show();
    m_tools->panels[0]->Activate();
}

TToolPanel* TFormMain::Panel(Tool tool) const
{
    return m_tools->panels[static_cast<int>(tool)];
}

bool& TFormMain::CancelFlag(Tool tool)
{
    bool* flags[kToolCount] = {&CancelSearch, &CancelRename, &CancelAttributes, &CancelCrypt,
                               &CancelErase,  &CancelSplit,  &CancelDuplicates};
    return *flags[static_cast<int>(tool)];
}

void TFormMain::SetAllCancelFlags()
{
    for (int i = 0; i < kToolCount; ++i)
        CancelFlag(static_cast<Tool>(i)) = true;
}

void TFormMain::ActivateTool(Tool tool)
{
    for (int i = 0; i < kToolCount; ++i)
        CancelFlag(static_cast<Tool>(i)) = i != static_cast<int>(tool);
    m_toolButtons[static_cast<int>(tool)]->setChecked(true);
    TToolPanel* active = Panel(tool);
    active->show();
    active->raise();
    for (TToolPanel* panel : m_tools->panels)
        if (panel != active)
            panel->hide();
    m_infoPanel->hide();
    m_updatePanel->hide();
    active->Activate();
}

void TFormMain::LoadSettings()
{
    Settings = SettingsStore::Load();
    m_settingsPanel->ShowFields(Settings);
    // A change of the start-up box made here is stored as a click would be.
    m_updatePanel->FlatCheckBoxUpdateStartup->setChecked(Settings.CheckUpdate);
}

void TFormMain::SaveSettings()
{
    m_settingsPanel->ReadFields(Settings);
    SettingsStore::SavePanelValues(Settings);
}

void TFormMain::ShowSidePanel(QWidget* panel)
{
    for (QWidget* side : std::initializer_list<QWidget*>{m_settingsPanel, m_infoPanel, m_updatePanel})
        if (side != panel)
            side->hide();
    panel->show();
    panel->raise();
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
    SetAllCancelFlags();
    ShowSidePanel(m_settingsPanel);
    SetToolButtonsEnabled(false);
}

void TFormMain::LMDMMButtonSettingsApplyClick()
{
    SaveSettings();
    m_settingsPanel->hide();
    SetToolButtonsEnabled(true);
}

void TFormMain::LMDMMButtonSettingsCancelClick()
{
    LoadSettings();
    m_settingsPanel->hide();
    SetToolButtonsEnabled(true);
}

void TFormMain::FlatCheckBoxUpdateStartupClick()
{
    Settings.CheckUpdate = m_updatePanel->FlatCheckBoxUpdateStartup->isChecked();
    SettingsStore::SaveCheckUpdate(Settings.CheckUpdate);
}

void TFormMain::LabelHelpClick()
{
    const QString besideProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/dorvane.pdf");
    const QString installed =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/doc/dorvane/dorvane.pdf");
    for (const QString& candidate : {besideProgram, installed}) {
        if (QFile::exists(candidate)) {
            ShellOpen(QDir::cleanPath(candidate));
            return;
        }
    }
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
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    AppDataDir = PathBytes(base) + "/Velbrook Software/Dorvane/";
    CreateFolderWithParents(AppDataDir.substr(0, AppDataDir.size() - 1)); // failure is ignored
}

void TFormMain::ProcessCommandLine(const std::vector<std::string>& arguments)
{
    CommandLineTargets targets;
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
    p.fillRect(QRect(0, 0, kSidebarWidth, height()), side);
    // The content card.
    p.setPen(QColor(0xdd, 0xe2, 0xec));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(kContentRect.adjusted(-10, -6, 10, 6)).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // Accent line under the brand.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3d, 0x8b, 0xfd));
    p.drawRoundedRect(QRectF(25, 80, 36, 3), 1.5, 1.5);
}

void TFormMain::mousePressEvent(QMouseEvent* event)
{
    // Pressing the left button on the skin drags the window.
    if (event->button() == Qt::LeftButton && windowHandle() != nullptr)
        windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    SetAllCancelFlags();
    event->accept();
    QCoreApplication::quit();
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    for (int i = 0; i < kToolCount; ++i) {
        if (watched != m_toolButtons[i])
            continue;
        if (event->type() == QEvent::Enter)
            m_labelDesc->setText(QString::fromUtf8(kTools[i].description));
        else if (event->type() == QEvent::Leave)
            m_labelDesc->setText(RightsNotice());
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace dorvane::ui
