#pragma once
// The erase tool: a three-page wizard that collects files, lets the user pick
// one of three overwrite methods and destroys the files one after another
// with the window's shredder FileShredderErase, marking every row.

#include "app/ui/SelectionList.h"
#include "app/ui/ToolPanel.h"
#include "shredder/engine/FileShredder.h"

#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace dorvane::ui {

class TErasePanel final : public TToolPanel {
    Q_OBJECT
public:
    TErasePanel(bool& cancel, TFileShredder& FileShredderErase, QWidget* parent = nullptr);
    ~TErasePanel() override;

    void Activate() override;

    void LMDMMButtonEraseNextClick();
    void LMDMMButtonEraseBackClick();
    void LMDMMButtonEraseAddClick();
    void LMDMMButtonEraseDeleteClick();
    void FileShredderEraseProgress(TFileShredder& Sender, TPromille Progress, TMaxLoop CurrentLoop, TMaxLoop MaxLoop);

    TSelectionList* EraseSelection() const { return m_selection; }

    // The one-line notice shown on the method page when a chosen file lies on
    // a file system where overwriting in place is not reliable.
    static const QString kStorageNotice;

private:
    void BuildSelectionPage();
    void BuildMethodPage();
    void BuildRunPage();
    void AddMethod(QVBoxLayout* layout, QRadioButton* button, QLabel* description);

    void ShowMethodPage();
    void NewOperation();
    void Run();
    void FillRunList();
    TSecurityLevel ChosenSecurityLevel() const;
    void UpdateStorageNotice();

    TFileShredder& m_shredder;

    QWidget* TrsPanelErase1 = nullptr;
    QWidget* TrsPanelErase2 = nullptr;
    QWidget* TrsPanelErase3 = nullptr;
    TSelectionList* m_selection = nullptr; // holds ListViewEraseSelection and its buttons
    QPushButton* LMDMMButtonEraseAdd = nullptr;
    QPushButton* LMDMMButtonEraseDelete = nullptr;
    QRadioButton* FlatRadioButtonEraseMethod1 = nullptr;
    QRadioButton* FlatRadioButtonEraseMethod2 = nullptr;
    QRadioButton* FlatRadioButtonEraseMethod3 = nullptr;
    QLabel* LabelEraseMethod3 = nullptr;
    QLabel* LabelEraseStorageNotice = nullptr;
    QLabel* LabelEraseExecution = nullptr;
    QLabel* LabelEraseCurrentInfo = nullptr;
    QTreeWidget* ListViewEraseExecuting = nullptr;
    QProgressBar* LMDProgressFillErase = nullptr;
};

} // namespace dorvane::ui

namespace dorvane {
using ui::TErasePanel;
} // namespace dorvane
