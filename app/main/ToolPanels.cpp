#include "app/main/ToolPanels.h"

#include "app/ui/Paths.h"
#include "app/ui/ToolPanel.h"

#include <QCoreApplication>

#include <QLabel>

#if DORVANE_WITH_SEARCH_PANEL
#include "search/panel/SearchPanel.h"
#endif
#if DORVANE_WITH_RENAME_PANEL
#include "rename/panel/RenamePanel.h"
#endif
#if DORVANE_WITH_ATTRIBUTES_PANEL
#include "attributes/panel/AttributesPanel.h"
#endif
#if DORVANE_WITH_CRYPTO_PANEL
#include "crypto/panel/CryptPanel.h"
#endif
#if DORVANE_WITH_SHREDDER_PANEL
#include "shredder/panel/ErasePanel.h"
#endif
#if DORVANE_WITH_SPLIT_PANEL
#include "split/panel/SplitPanel.h"
#endif
#if DORVANE_WITH_DUPLICATES_PANEL
#include "duplicates/panel/DuplicatesPanel.h"
#endif
#if DORVANE_WITH_SHREDDER
#include "shredder/engine/FileShredder.h"
#endif
#if DORVANE_WITH_SHELL
#include "app/shell/CommandLine.h"
#include "app/shell/FileTypeRegistration.h"
#endif

namespace dorvane::ui {

struct ToolPanels::Shared {
#if DORVANE_WITH_SHREDDER
    TFileShredder FileShredderErase;
    TFileShredder FileShredderEncrypt;
#endif
};

ToolPanels::~ToolPanels() = default;

namespace {

// Stands in for a tool whose panel is not built into this binary.
class TPlaceholderPanel final : public TToolPanel {
public:
    TPlaceholderPanel(const QString& name, const QString& title, const QString& firstPage, bool& cancel, QWidget* parent)
        : TToolPanel(name, title, cancel, parent)
    {
        m_first = AddPage(firstPage);
        PageLayout(m_first)->addWidget(new QLabel(QStringLiteral("Dieses Werkzeug ist in dieser Ausgabe nicht enthalten.")));
        PageLayout(m_first)->addStretch(1);
        CreateWizardButtons(name + QStringLiteral("Back"), name + QStringLiteral("Next"));
    }
    void Activate() override { ShowFirstPage(m_first); }

private:
    QWidget* m_first;
};

} // namespace

std::unique_ptr<ToolPanels> CreateToolPanels(const CancelFlags& flags, const TSettings& settings, QWidget* parent)
{
    auto tools = std::make_unique<ToolPanels>();
    tools->shared = std::make_unique<ToolPanels::Shared>();
    Q_UNUSED(settings);
#if DORVANE_WITH_SEARCH_PANEL
    tools->panels[0] = new TSearchPanel(flags.search, parent);
#else
    tools->panels[0] = new TPlaceholderPanel(QStringLiteral("LMDBackPanelSearch"), QStringLiteral("Dateien suchen"),
                                             QStringLiteral("TrsPanelSearch1"), flags.search, parent);
#endif
#if DORVANE_WITH_RENAME_PANEL
    tools->panels[1] = new TRenamePanel(flags.rename, parent);
#else
    tools->panels[1] = new TPlaceholderPanel(QStringLiteral("LMDBackPanelRename"), QStringLiteral("Dateien umbenennen"),
                                             QStringLiteral("TrsPanelRename1"), flags.rename, parent);
#endif
#if DORVANE_WITH_ATTRIBUTES_PANEL
    tools->panels[2] = new TAttributesPanel(flags.attributes, parent);
#else
    tools->panels[2] = new TPlaceholderPanel(QStringLiteral("LMDBackPanelAttributes"),
                                             QStringLiteral("Dateiattribute ändern"),
                                             QStringLiteral("TrsPanelAttributes1"), flags.attributes, parent);
#endif
#if DORVANE_WITH_CRYPTO_PANEL
    tools->panels[3] = new TCryptPanel(flags.crypt, settings, tools->shared->FileShredderEncrypt, parent);
#else
    tools->panels[3] = new TPlaceholderPanel(QStringLiteral("LMDBackPanelCrypt"),
                                             QStringLiteral("Dateien verschlüsseln && entschlüsseln"),
                                             QStringLiteral("TrsPanelCrypt"), flags.crypt, parent);
#endif
#if DORVANE_WITH_SHREDDER_PANEL
    tools->panels[4] = new TErasePanel(flags.erase, tools->shared->FileShredderErase, parent);
#else
    tools->panels[4] = new TPlaceholderPanel(QStringLiteral("LMDBackPanelErase"), QStringLiteral("Dateien sicher löschen"),
                                             QStringLiteral("TrsPanelErase1"), flags.erase, parent);
#endif
#if DORVANE_WITH_SPLIT_PANEL
    tools->panels[5] = new TSplitPanel(flags.split, parent);
#else
    tools->panels[5] = new TPlaceholderPanel(QStringLiteral("LMDBackPanelSplit"),
                                             QStringLiteral("Dateien splitten && zusammenfügen"),
                                             QStringLiteral("TrsPanelSplit"), flags.split, parent);
#endif
#if DORVANE_WITH_DUPLICATES_PANEL
    tools->panels[6] = new TDuplicatesPanel(flags.duplicates, settings, parent);
#else
    tools->panels[6] = new TPlaceholderPanel(QStringLiteral("LMDBackPanelDuplicates"),
                                             QStringLiteral("Dateiduplikate finden"),
                                             QStringLiteral("TrsPanelDuplicates1"), flags.duplicates, parent);
#endif
    return tools;
}

void RegisterFileTypes(const std::string& executablePath)
{
#if DORVANE_WITH_SHELL
    dorvane::RegisterFileTypes(executablePath); // silent on failure
#else
    Q_UNUSED(executablePath);
#endif
}

void ProcessCommandLine(const std::vector<std::string>& arguments, ToolPanels& tools,
                        const CommandLineTargets& activate)
{
#if DORVANE_WITH_SHELL
    TCommandLineActions actions;
    actions.openEncrypted = [&](const std::string& path) {
        activate.openEncrypted(path);
#if DORVANE_WITH_CRYPTO_PANEL
        static_cast<TCryptPanel*>(tools.panels[3])->OpenDecryptWithFile(path);
#endif
    };
    actions.openPart = [&](const std::string& path) {
        activate.openPart(path);
#if DORVANE_WITH_SPLIT_PANEL
        static_cast<TSplitPanel*>(tools.panels[5])->OpenJoinWithFile(path);
#endif
    };
    actions.pump = [] { QCoreApplication::processEvents(); };
    dorvane::ProcessCommandLine(arguments, actions);
#else
    Q_UNUSED(arguments);
    Q_UNUSED(tools);
    Q_UNUSED(activate);
#endif
}

} // namespace dorvane::ui
