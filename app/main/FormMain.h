#pragma once
// The main window: a borderless 744 x 544 window with the seven tool buttons
// down the left, one content area shared by the seven tool panels and the
// three side panels, the links "Einstellungen", "Hilfe" and "Info", the
// version label and the description strip along the bottom.

#include "app/engine/Settings.h"

#include <QButtonGroup>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace dorvane::ui {

class TToolPanel;
class TSettingsPanel;
class TInfoPanel;
class TUpdatePanel;
class TLinkLabel;
struct ToolPanels;

enum class Tool { Search, Rename, Attributes, Encrypt, Erase, Split, Duplicates };
inline constexpr int kToolCount = 7;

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
    void SaveSettings();
    void LabelSettingsClick();
    void LabelHelpClick();
    void LabelInfoClick();
    void LabelVersionClick();
    void LMDMMButtonSettingsApplyClick();
    void LMDMMButtonSettingsCancelClick();
    void FlatCheckBoxUpdateStartupClick();
    void SetAllCancelFlags();

    TToolPanel* Panel(Tool tool) const;
    QToolButton* ToolButton(Tool tool) const { return m_toolButtons[static_cast<int>(tool)]; }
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
    void ShowSidePanel(QWidget* panel);
    void SetToolButtonsEnabled(bool enabled);
    void CreateAppDataDir();
    void ProcessCommandLine(const std::vector<std::string>& arguments);
    void StartVersionCheck();
    bool& CancelFlag(Tool tool);

    std::unique_ptr<ToolPanels> m_tools;
    std::array<QToolButton*, kToolCount> m_toolButtons{};
    QButtonGroup* m_toolGroup = nullptr;
    TSettingsPanel* m_settingsPanel = nullptr;
    TInfoPanel* m_infoPanel = nullptr;
    TUpdatePanel* m_updatePanel = nullptr;
    QLabel* m_labelDesc = nullptr;
    TLinkLabel* m_labelVersion = nullptr;
    QLabel* m_labelNewVersion = nullptr;
};

} // namespace dorvane::ui
