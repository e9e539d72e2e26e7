#pragma once
// Creation of the seven tool panels and of what they share (the two shredder
// instances), and the hooks into the tools that start-up uses.

#include "app/engine/Settings.h"


#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace dorvane::ui {

class TToolPanel;

struct ToolPanels {
    struct Shared;
    std::unique_ptr<Shared> shared; // FileShredderErase, FileShredderEncrypt
    std::array<TToolPanel*, 7> panels{};
    ~ToolPanels();
};

struct CancelFlags {
    bool& search;
    bool& rename;
    bool& attributes;
    bool& crypt;
    bool& erase;
    bool& split;
    bool& duplicates;
};

std::unique_ptr<ToolPanels> CreateToolPanels(const CancelFlags& flags, const TSettings& settings, QWidget* parent);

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
