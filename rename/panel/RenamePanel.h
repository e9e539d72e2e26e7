#pragma once
// The batch rename tool: page 1 chooses files in a folder tree, page 2 sets
// the rules, page 3 shows the preview of old and new names, lets rows be
// reordered, and then renames the files row by row.

#include "app/ui/ToolPanel.h"
#include "rename/engine/RenameOptions.h"
#include "rename/engine/RenameRow.h"

#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace dorvane::ui {

class TFolderTree;

class TRenamePanel final : public TToolPanel {
    Q_OBJECT
public:
    TRenamePanel(bool& cancel, QWidget* parent = nullptr);

    void Activate() override;

    // The rules as the page shows them now.
    TRenameOptions RenameOptions() const;

public slots:
    void LMDMMButtonRenameNextClick();
    void LMDMMButtonRenameBackClick();
    void LMDMMButtonRenamePreviewTopClick();
    void LMDMMButtonRenamePreviewBottomClick();
    void ListViewRenamePreviewSelectItem();

private:
    void BuildSelectionPage();
    void BuildRulesPage();
    void BuildPreviewPage();

    void FillPreview();
    void ExecuteRename();
    void NewOperation();
    void MoveSelectedRow(bool up);
    // Builds the new names of all rows, checks which cannot be given, and
    // shows every row's texts and marks.
    void BuildNewNamesAndShow();
    // "3 Namen können nicht vergeben werden" under the ready preview.
    void ShowProblemCount();
    void ShowRow(std::size_t index);
    int SelectedRow() const;

    QWidget* TrsPanelRename1 = nullptr;
    QWidget* TrsPanelRename2 = nullptr;
    QWidget* TrsPanelRename3 = nullptr;

    TFolderTree* JamShellTreeRename = nullptr;

    QRadioButton* FlatRadioButtonRenameOld = nullptr;
    QRadioButton* FlatRadioButtonRenameNew = nullptr;
    QRadioButton* FlatRadioButtonRenameReplace = nullptr;
    QLineEdit* FlatEditRenameNew = nullptr;
    QLineEdit* FlatEditRenameReplaceOld = nullptr;
    QLineEdit* FlatEditRenameReplaceNew = nullptr;
    QCheckBox* FlatCheckBoxRenameText = nullptr;
    QLineEdit* FlatEditRenameTextAdd = nullptr;
    QComboBox* FlatComboBoxRenameTextPos = nullptr;
    QCheckBox* FlatCheckBoxRenameNumbers = nullptr;
    QRadioButton* FlatRadioButtonRenameNumbersEnd = nullptr;
    QRadioButton* FlatRadioButtonRenameNumbersStart = nullptr;
    QLineEdit* FlatEditRenameNumbersChar = nullptr;
    QComboBox* FlatComboBoxRenameNumbersCount = nullptr;
    QCheckBox* FlatCheckBoxRenameDate = nullptr;
    QComboBox* FlatComboBoxRenameDateType = nullptr;
    QCheckBox* FlatCheckBoxRenameDateAdd = nullptr;
    QCheckBox* FlatCheckBoxRenameTimeAdd = nullptr;

    QTreeWidget* ListViewRenamePreview = nullptr;
    QPushButton* LMDMMButtonRenamePreviewTop = nullptr;
    QPushButton* LMDMMButtonRenamePreviewBottom = nullptr;
    QLabel* LabelRename3 = nullptr;
    QLabel* LabelRenamePreview = nullptr;
    QLabel* LabelRenamePreviewInfo = nullptr;
    QLabel* LabelRenameExecuting = nullptr;

    // The preview rows in displayed order; the table shows them one to one.
    std::vector<TRenameRow> m_rows;
    // A fill or a rename is under way (its loop pumps the event queue).
    // The new names are being built (the build pumps the event queue).
    bool m_buildingNames = false;
    // Rows whose new name cannot be given, as the last check found.
    std::size_t m_problems = 0;
};

} // namespace dorvane::ui
