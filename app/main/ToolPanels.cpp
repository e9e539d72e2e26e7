/*
 * Holds the fixed table of the seven tools and builds their panels from it. Each row pairs a tool
 * with its sidebar button, its texts, a pointer to the form's cancel flag and a factory.
 * CreateToolPanels walks the rows in order, so a panel's index in ToolPanels::panels equals its
 * row index, which is what IndexOf returns and what the command-line hooks use to reach the
 * encrypt and split panels. The two shredders live in Shared, which is created before any panel
 * that takes a reference to one of them.
 */
#include "app/main/ToolPanels.h"

#include "app/main/FormMain.h"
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

#include <algorithm>

namespace dorvane::ui {

// What the panels share and the window owns for the life of the process.
struct ToolPanels::Shared {
    // The erase and the encrypt panel each get their own instance, so the two panels never work on
    // one shredder object.
    TFileShredder FileShredderErase;
    TFileShredder FileShredderEncrypt;
};

// Defaulted here, where Shared is a complete type, because destroying the unique_ptr<Shared> needs
// the full type.
ToolPanels::~ToolPanels() = default;

namespace {

using Shared = ToolPanels::Shared;

// Each factory receives the form's cancel flag for its tool by reference and takes from Shared and
// settings only what its panel's constructor asks for.
const ToolRow kToolTable[] = {
    {Tool::Search, "LMDMMButtonSearch", "Dateien suchen",
     "Ermöglicht die Suche nach Dateien unter Anwendung bestimmter Vorgaben.", &TFormMain::CancelSearch,
     [](bool& cancel, Shared&, const TSettings&, QWidget* parent) -> TToolPanel* {
         return new TSearchPanel(cancel, parent);
     }},
    {Tool::Rename, "LMDMMButtonRename", "Dateien umbenennen",
     "Ermöglicht das Umbenennen mehrerer Dateien unter Berücksichtigung von Regeln.", &TFormMain::CancelRename,
     [](bool& cancel, Shared&, const TSettings&, QWidget* parent) -> TToolPanel* {
         return new TRenamePanel(cancel, parent);
     }},
    {Tool::Attributes, "LMDMMButtonAttributes", "Dateiattribute ändern",
     "Ermöglicht das Ändern von Dateiattributen wie Datum, Beschreibung und Sichtbarkeit.",
     &TFormMain::CancelAttributes,
     [](bool& cancel, Shared&, const TSettings&, QWidget* parent) -> TToolPanel* {
         return new TAttributesPanel(cancel, parent);
     }},
    {Tool::Encrypt, "LMDMMButtonEncrypt", "Dateien verschlüsseln",
     "Ermöglicht das Ver- und Entschlüsseln von Dateien mit AES (256 Bit).", &TFormMain::CancelCrypt,
     [](bool& cancel, Shared& shared, const TSettings& settings, QWidget* parent) -> TToolPanel* {
         return new TCryptPanel(cancel, settings, shared.FileShredderEncrypt, parent);
     }},
    {Tool::Erase, "LMDMMButtonErase", "Dateien sicher löschen",
     "Ermöglicht das sichere Löschen von Dateien unter Anwendung bekannter Standards.", &TFormMain::CancelErase,
     [](bool& cancel, Shared& shared, const TSettings&, QWidget* parent) -> TToolPanel* {
         return new TErasePanel(cancel, shared.FileShredderErase, parent);
     }},
    {Tool::Split, "LMDMMButtonSplit", "Dateien splitten",
     "Ermöglicht das Splitten von Dateien in kleinere Teile sowie das Zusammenfügen gesplitteter Dateien.",
     &TFormMain::CancelSplit,
     [](bool& cancel, Shared&, const TSettings&, QWidget* parent) -> TToolPanel* {
         return new TSplitPanel(cancel, parent);
     }},
    {Tool::Duplicates, "LMDMMButtonDuplicates", "Dateiduplikate finden",
     "Ermöglicht das Auffinden von Dateien mit identischen Inhalten.", &TFormMain::CancelDuplicates,
     [](bool& cancel, Shared&, const TSettings& settings, QWidget* parent) -> TToolPanel* {
         return new TDuplicatesPanel(cancel, settings, parent);
     }},
};

// Stops the build when a Tool value has no row; IndexOf and the panel vector rely on exactly one
// row per enum value.
static_assert(std::size(kToolTable) == kToolCount, "one row per tool");

} // namespace

std::span<const ToolRow> ToolTable()
{
    return kToolTable;
}

int IndexOf(Tool tool)
{
    const auto row =
        std::find_if(std::begin(kToolTable), std::end(kToolTable), [tool](const ToolRow& r) { return r.tool == tool; });
    // The distance from the start of the table is the row index, which also indexes
    // ToolPanels::panels.
    return static_cast<int>(row - std::begin(kToolTable));
}

const ToolRow& RowOf(Tool tool)
{
    return kToolTable[IndexOf(tool)];
}

std::unique_ptr<ToolPanels> CreateToolPanels(TFormMain& form, const TSettings& settings, QWidget* parent)
{
    auto tools = std::make_unique<ToolPanels>();
    tools->shared = std::make_unique<ToolPanels::Shared>();
    for (const ToolRow& row : kToolTable)
        tools->panels.push_back(row.create(form.*row.cancel, *tools->shared, settings, parent));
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
    // Both hooks capture tools and activate by reference; actions is local to this function, so
    // the hooks never outlive those references.
    actions.openEncrypted = [&](const std::string& path) {
        activate.openEncrypted(path);
        // The window shows the tool first; the cast then relies on the Encrypt row's factory
        // having created a TCryptPanel at that index.
        static_cast<TCryptPanel*>(tools.panels[IndexOf(Tool::Encrypt)])->OpenDecryptWithFile(path);
    };
    actions.openPart = [&](const std::string& path) {
        activate.openPart(path);
        static_cast<TSplitPanel*>(tools.panels[IndexOf(Tool::Split)])->OpenJoinWithFile(path);
    };
    // Pending events are processed after each argument, so the window can react between files.
    actions.pump = [] { QCoreApplication::processEvents(); };
    dorvane::ProcessCommandLine(arguments, actions);
}

} // namespace dorvane::ui
