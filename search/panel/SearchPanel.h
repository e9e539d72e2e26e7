#pragma once
// The Search tool: page 1 takes the folders and the name, page 2 the file
// types, date and size, page 3 runs the scan and holds the result list with
// its actions (open, copy, delete, open folder, export).

#include "app/ui/ToolPanel.h"
#include "platform/engine/RedrawThrottle.h"
#include "search/engine/SearchCriteria.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTreeView;

namespace dorvane::ui {

class TFolderTree;
class SearchResultModel;

class TSearchPanel final : public TToolPanel {
    Q_OBJECT
public:
    TSearchPanel(bool& cancel, QWidget* parent = nullptr);
    ~TSearchPanel() override;

    void Activate() override;

    // Pages and controls, named as on the form.
    QWidget* TrsPanelSearch1 = nullptr;        // page 1: folders and name
    QWidget* TrsPanelSearch2 = nullptr;        // page 2: file types, date, size
    QWidget* TrsPanelSearch3 = nullptr;        // page 3: the run and the result list
    TFolderTree* JamShellTreeSearch = nullptr; // folder tree with check boxes (folders only)
    QLineEdit* FlatEditSearchFile = nullptr;

    QCheckBox* FlatCheckBoxSearchExtensionsAll = nullptr;
    std::array<QCheckBox*, 7> FlatCheckBoxSearchExtensions{}; // MP3, WAV, EXE, BMP, GIF, JPG, PNG
    std::array<QCheckBox*, 3> FlatCheckBoxSearchExtensionsOthers{};
    std::array<QLineEdit*, 3> FlatEditSearchExtensionsOthers{};

    QRadioButton* FlatRadioButtonSearchDateAny = nullptr;
    QRadioButton* FlatRadioButtonSearchDateExact = nullptr;
    QRadioButton* FlatRadioButtonSearchDateNewer = nullptr;
    QRadioButton* FlatRadioButtonSearchDateOlder = nullptr;
    QRadioButton* FlatRadioButtonSearchDateRange = nullptr;
    QComboBox* FlatComboBoxSearchDate = nullptr;
    QCalendarWidget* QtCalendarSearchDate = nullptr;     // the day of "Exakt:", "Neuer als:", "Älter als:"
    QDateTimeEdit* ElDateTimePickerSearchFrom = nullptr; // "Zeitraum von:"
    QDateTimeEdit* ElDateTimePickerSearchTo = nullptr;   // "Zeitraum bis:"

    QRadioButton* FlatRadioButtonSearchSizeAny = nullptr;
    QRadioButton* FlatRadioButtonSearchSizeLarger = nullptr;
    QRadioButton* FlatRadioButtonSearchSizeSmaller = nullptr;
    QRadioButton* FlatRadioButtonSearchSizeExact = nullptr;
    QLineEdit* FlatEditSearchSize = nullptr;
    QComboBox* FlatComboBoxSearchSize = nullptr;

    QLabel* LabelSearchExecution = nullptr;
    QLabel* LabelSearchFound = nullptr;
    QLabel* LabelSearchCurrentInfo = nullptr;
    QLabel* LabelSearchCurrent = nullptr;
    QTreeView* ElListBoxSearchFiles = nullptr; // the result list of found paths
    QPushButton* LMDMMButtonSearchExport = nullptr;
    QMenu* PopupActionBarSearch = nullptr; // context menu of the result list
    QAction* Ausfhren1 = nullptr;          // menu item "&Ausführen": open the selected files
    QAction* Kopieren1 = nullptr;          // menu item "&Kopieren": selected files to the clipboard
    QAction* Lschen1 = nullptr;            // menu item "&Löschen": delete the selected files
    QAction* Ordnerffnen1 = nullptr;       // menu item "&Ordner öffnen": open their folders

    SearchResultModel* ResultModel() const { return m_results; }
    // How long a scan runs between two visits of the event loop; tests set 0
    // to see every found file arrive on its own.
    void SetPumpInterval(qint64 milliseconds)
    {
        m_pumpInterval = std::chrono::milliseconds(milliseconds);
        m_scanPump = TRedrawThrottle(m_pumpInterval);
    }

    // Handlers.
    void LMDMMButtonSearchNextClick();
    void LMDMMButtonSearchBackClick();
    void FlatCheckBoxSearchExtensionsAllClick();
    void FlatCheckBoxSearchExtensionsMP3Click();
    void ElListBoxSearchFilesClick();
    void ElListBoxSearchFilesDblClick();
    void ElListBoxSearchFilesKeyDown();
    void Ausfhren1Click();
    void Kopieren1Click();
    void Lschen1Click();
    void Ordnerffnen1Click();
    void LMDMMButtonSearchExportClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPage1();
    void BuildPage2();
    void BuildPage3();
    QWidget* BuildDateSection();
    QWidget* BuildSizeSection();

    void RunSearch();
    void ShowCriteriaPage();
    void NewOperation();
    // Size and date criteria from page 2; false when the size is unreadable.
    bool ReadSizeCriteria(SearchCriteria& criteria) const;
    void ReadDateCriteria(SearchCriteria& criteria) const;
    ExtensionChoice ReadExtensionChoice() const;

    // During a scan the window catches up at most every few milliseconds:
    // found paths are moved into the list in batches, the labels follow.
    void PumpDuringScan();
    void FlushFound();
    void ShowCurrentFolder(const std::string& folder);
    void UpdateFoundCounter();
    void UpdateSelectionCounter();
    // Deletes the files of rows (first to last) from the last to the first.
    void DeleteLines(const std::vector<int>& rows, bool toTrash);
    // Selected rows, first to last.
    std::vector<int> SelectedRows() const;

    SearchResultModel* m_results = nullptr;
    std::vector<std::string> m_pending;
    std::string m_currentFolder;
    std::chrono::milliseconds m_pumpInterval{40};
    TRedrawThrottle m_scanPump{m_pumpInterval}; // when the scan lets the window catch up
    int m_resultWidth = 0;
    std::size_t m_longestMeasured = 0; // byte length of the longest line measured
};

} // namespace dorvane::ui
