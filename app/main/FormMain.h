#pragma once
// The main window: a borderless 744 x 544 window with the tool buttons down
// the left (laid out from the table of tools), one content area shared by the
// tool panels and the three side panels, the links "Einstellungen", "Hilfe"
// and "Info", the version label and the description strip along the bottom.

#include "app/engine/Settings.h"
#include "app/main/ToolPanels.h"

#include <QButtonGroup>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace dorvane::ui {

class TToolPanel;
class TSettingsPanel;
class TInfoPanel;
class TUpdatePanel;
class TLinkLabel;

class TFormMain final : public QWidget {
    Q_OBJECT
public:
    // arguments: the program's arguments as bytes, without the program path.
    explicit TFormMain(const std::vector<std::string>& arguments = {}, QWidget* parent = nullptr);
    ~TFormMain() override;

    // Fields of the window.
    std::string AppDataDir;
    bool CancelSearch = false;
    bool CancelRename = false;
    bool CancelAttributes = false;
    bool CancelCrypt = false;
    bool CancelErase = false;
    bool CancelSplit = false;
    bool CancelDuplicates = false;
    TSettings Settings;

    void ActivateTool(Tool tool);
    void LoadSettings();
    // False (after a message) when the values could not be stored.
    bool SaveSettings();
    void LabelSettingsClick();
    void LabelHelpClick();
    void LabelInfoClick();
    void LabelVersionClick();
    void LMDMMButtonSettingsApplyClick();
    void LMDMMButtonSettingsCancelClick();
    void FlatCheckBoxUpdateStartupClick();
    void SetAllCancelFlags();
    // Whether a loop of any tool is under way.
    bool AnyToolRunning() const;

    TToolPanel* Panel(Tool tool) const;
    QToolButton* ToolButton(Tool tool) const { return m_toolButtons[IndexOf(tool)]; }
    TSettingsPanel* SettingsPanel() const { return m_settingsPanel; }
    TUpdatePanel* UpdatePanel() const { return m_updatePanel; }
    TInfoPanel* InfoPanel() const { return m_infoPanel; }
    QLabel* LabelDesc() const { return m_labelDesc; }
    static QString RightsNotice();
    static QString VersionText();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildSidebar();
    void BuildTopBar();
    void BuildContent();
    QRect ContentRect() const;
    void ShowSidePanel(QWidget* panel);
    // While a side panel lies in front, the tool panels behind it take no
    // keyboard focus and no input.
    void UpdateToolPanelsCovered();
    void ShowRestingText();
    void SetToolButtonsEnabled(bool enabled);
    void CreateAppDataDir();
    void ProcessCommandLine(const std::vector<std::string>& arguments);
    void StartVersionCheck();
    void QuitWhenIdle();

    std::unique_ptr<ToolPanels> m_tools;
    std::vector<QToolButton*> m_toolButtons;
    QButtonGroup* m_toolGroup = nullptr;
    QWidget* m_sidebar = nullptr;
    TSettingsPanel* m_settingsPanel = nullptr;
    TInfoPanel* m_infoPanel = nullptr;
    TUpdatePanel* m_updatePanel = nullptr;
    QLabel* m_labelDesc = nullptr;
    TLinkLabel* m_labelVersion = nullptr;
    QLabel* m_labelNewVersion = nullptr;
    bool m_closing = false;
};

} // namespace dorvane::ui
