#include "app/main/ToolPanels.h"

#include "app/shell/CommandLine.h"
#include "app/shell/FileTypeRegistration.h"
#include "attributes/panel/AttributesPanel.h"
#include "crypto/panel/CryptPanel.h"
#include "duplicates/panel/DuplicatesPanel.h"
#include "rename/panel/RenamePanel.h"
#include "search/panel/SearchPanel.h"
#include "shredder/engine/FileShredder.h"
#include "shredder/panel/ErasePanel.h"
#include "split/panel/SplitPanel.h"

#include <QCoreApplication>

namespace dorvane::ui {

// What the panels share and the window owns for the life of the process.
struct ToolPanels::Shared {
    TFileShredder FileShredderErase;
    TFileShredder FileShredderEncrypt;
};

ToolPanels::~ToolPanels() = default;

std::unique_ptr<ToolPanels> CreateToolPanels(const CancelFlags& flags, const TSettings& settings, QWidget* parent)
{
    auto tools = std::make_unique<ToolPanels>();
    tools->shared = std::make_unique<ToolPanels::Shared>();
    tools->panels = {new TSearchPanel(flags.search, parent),
                     new TRenamePanel(flags.rename, parent),
                     new TAttributesPanel(flags.attributes, parent),
                     new TCryptPanel(flags.crypt, settings, tools->shared->FileShredderEncrypt, parent),
                     new TErasePanel(flags.erase, tools->shared->FileShredderErase, parent),
                     new TSplitPanel(flags.split, parent),
                     new TDuplicatesPanel(flags.duplicates, settings, parent)};
    return tools;
}

void RegisterFileTypes(const std::string& executablePath)
{
    dorvane::RegisterFileTypes(executablePath); // silent on failure
}

void ProcessCommandLine(const std::vector<std::string>& arguments, ToolPanels& tools,
                        const CommandLineTargets& activate)
{
    TCommandLineActions actions;
    actions.openEncrypted = [&](const std::string& path) {
        activate.openEncrypted(path);
        static_cast<TCryptPanel*>(tools.panels[3])->OpenDecryptWithFile(path);
    };
    actions.openPart = [&](const std::string& path) {
        activate.openPart(path);
        static_cast<TSplitPanel*>(tools.panels[5])->OpenJoinWithFile(path);
    };
    actions.pump = [] { QCoreApplication::processEvents(); };
    dorvane::ProcessCommandLine(arguments, actions);
}

} // namespace dorvane::ui
