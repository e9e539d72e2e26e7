#pragma once
// The duplicate finder: page 1 takes the folders, page 2 the criteria and the
// digest method, page 3 runs the search and holds the result tree (one row
// per group, the group's files below it) with its actions: open, copy,
// delete (to the trash or for good, as the settings say), tick all but one
// file per group, replace ticked files by a hard link to their group's kept
// file or share their data with it, open folder.

#include "app/engine/Settings.h"
#include "app/ui/ToolPanel.h"
#include "duplicates/engine/DuplicateFinder.h"
#include "duplicates/engine/DuplicateOptions.h"

#include <QElapsedTimer>

#include <string>
#include <unordered_set>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;

namespace dorvane::ui {

class TFolderTree;

class TDuplicatesPanel final : public TToolPanel {
    Q_OBJECT
public:
    TDuplicatesPanel(bool& cancel, const TSettings& settings, QWidget* parent = nullptr);
    ~TDuplicatesPanel() override;

    void Activate() override;

    // Pages and controls, named as on the form.
    QWidget* TrsPanelDuplicates1 = nullptr;
    QWidget* TrsPanelDuplicates2 = nullptr;
    QWidget* TrsPanelDuplicates3 = nullptr;
    TFolderTree* JamShellTreeDuplicates = nullptr;

    QCheckBox* FlatCheckBoxDuplicatesFilename = nullptr;
    QCheckBox* FlatCheckBoxDuplicatesFiledate = nullptr;
    QComboBox* FlatComboBoxDuplicatesFiledate = nullptr;
    QCheckBox* FlatCheckBoxDuplicatesFileattributes = nullptr;
    QCheckBox* FlatCheckBoxDuplicatesFilesize = nullptr;
    QComboBox* FlatComboBoxDuplicatesFilesize = nullptr;
    QComboBox* FlatComboBoxDuplicatesMethod = nullptr;

    QLabel* LabelDuplicatesExecution = nullptr;
    QLabel* LabelDuplicatesFound = nullptr;
    QLabel* LabelDuplicatesCurrentInfo = nullptr;
    QLabel* LabelDuplicatesCurrent = nullptr;
    QProgressBar* LMDProgressFillDuplicates = nullptr;
    QTreeWidget* ElTreeDuplicatesExecuting = nullptr;
    QMenu* PopupActionBarDuplicates = nullptr;
    QAction* GewhlteDateien1 = nullptr;
    QAction* MenuItem10 = nullptr;
    QAction* MenuItem12 = nullptr;
    QAction* MenuItem13 = nullptr;
    QAction* MenuItemKeepNewest = nullptr;
    QAction* MenuItemKeepOldest = nullptr;
    QAction* MenuItemHardLink = nullptr;
    QAction* MenuItemShareData = nullptr;
    QAction* Ordnerffnen2 = nullptr;

    // Handlers.
    void LMDMMButtonDuplicatesNextClick();
    void LMDMMButtonDuplicatesBackClick();
    void ElTreeDuplicatesExecutingItemChecked();
    void MenuItem10Click();
    void MenuItem12Click();
    void MenuItem13Click();
    void MenuItemKeepNewestClick() { TickAllButOne(true); }
    void MenuItemKeepOldestClick() { TickAllButOne(false); }
    void MenuItemHardLinkClick() { ReplaceTicked(true); }
    void MenuItemShareDataClick() { ReplaceTicked(false); }
    void Ordnerffnen2Click();

    // Counts the ticked file rows and shows the count in the menu header and
    // the selection label.
    void UpdateDuplicateSelection();
    // Whether a search or an action on the result tree is under way.
    bool Busy() const { return m_running || m_acting; }

private:
    void BuildPage1();
    void BuildPage2();
    void BuildPage3();
    void BuildPopupMenu();
    // The menu's actions on rows, disabled while a search fills the tree.
    std::vector<QAction*> RowActions() const;

    void FindDuplicates();
    // The end of a search, also when it ended by an exception (result null).
    void FinishSearch(const TDuplicateResult* result, const TDuplicateOptions& options);
    TDuplicateOptions ReadOptions() const;
    // Ticks every file of each group but its newest (or oldest) one.
    void TickAllButOne(bool keepNewest);
    // Replaces the ticked files by a hard link to, or shares their data
    // with, the unticked file of their group.
    void ReplaceTicked(bool hardLink);
    // Asks once more before every file of a group goes; the groups the user
    // keeps are returned.
    std::unordered_set<const QTreeWidgetItem*> GroupsToSpare(const std::vector<QTreeWidgetItem*>& confirmed);
    void NewOperation();

    // During a run the window catches up at most every few milliseconds;
    // groups made since the last time go into the tree then, in one step.
    void PumpDuringRun();
    void FlushNewGroups();
    void ShowCurrentFolder(const std::string& folder);
    void ShowFoundCount(std::size_t count);
    void TrackTick(QTreeWidgetItem* row);
    void AddGroupRow(const std::string& digest, const std::string& sizeText);
    void AddFileRow(std::size_t group, const std::string& path);
    std::size_t FileRowCount() const;
    // The ticked file rows, top to bottom.
    std::vector<QTreeWidgetItem*> TickedFileRows() const;

    const TSettings& m_settings;
    // Group rows of the running search by group id (creation order), and
    // those not yet in the tree: inserting one row at a time on top of a
    // large tree costs a pass over all rows per insertion.
    std::vector<QTreeWidgetItem*> m_groupRows;
    std::vector<QTreeWidgetItem*> m_newGroups;
    std::size_t m_found = 0;
    // Ticked file rows, kept as ticks change so a tick costs no pass over
    // the tree.
    std::unordered_set<const QTreeWidgetItem*> m_ticked;
    QElapsedTimer m_sincePump;
    bool m_running = false;
    bool m_acting = false;
};

} // namespace dorvane::ui
