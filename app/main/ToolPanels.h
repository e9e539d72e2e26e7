#pragma once
// The table of the seven tools (button, caption, hover text, cancel flag,
// panel factory), the creation of their panels and of what they share (the
// two shredder instances), and the hooks into the tools that start-up uses.
// A new tool brings its own folder and one row of kToolTable.

#include "app/engine/Settings.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class QWidget;

namespace dorvane::ui {

class TToolPanel;
class TFormMain;

// The names the code uses for the tools (Count last); kToolTable gives the
// order of their buttons.
enum class Tool { Search, Rename, Attributes, Encrypt, Erase, Split, Duplicates, Count };
inline constexpr int kToolCount = static_cast<int>(Tool::Count);

struct ToolPanels {
    struct Shared;
    std::unique_ptr<Shared> shared;  // FileShredderErase, FileShredderEncrypt
    std::vector<TToolPanel*> panels; // in the order of kToolTable
    ~ToolPanels();
};

struct ToolRow {
    Tool tool;
    const char* button;      // object name of the sidebar button
    const char* caption;     // the button's text
    const char* description; // shown in the description strip while hovered
    bool TFormMain::*cancel; // the tool's cancel flag
    TToolPanel* (*create)(bool& cancel, ToolPanels::Shared& shared, const TSettings& settings, QWidget* parent);
};

// One row per tool, in the order of the buttons from top to bottom.
std::span<const ToolRow> ToolTable();
// The row of a tool.
const ToolRow& RowOf(Tool tool);
int IndexOf(Tool tool);

std::unique_ptr<ToolPanels> CreateToolPanels(TFormMain& form, const TSettings& settings, QWidget* parent);

// Registers the two file types with the desktop for the current user (silent on failure).
void RegisterFileTypes(const std::string& executablePath);

// Start-up command line: a ".dvc" opens the decrypt list, a ".dvp" the join page.
struct CommandLineTargets {
    std::function<void(const std::string&)> openEncrypted;
    std::function<void(const std::string&)> openPart;
};
void ProcessCommandLine(const std::vector<std::string>& arguments, ToolPanels& tools,
                        const CommandLineTargets& activate);

} // namespace dorvane::ui
