#pragma once
// The split tool: an action page chooses between splitting files into
// numbered ".dvp" parts and joining such parts back into their file. Each
// direction then has its own pages; both share the cancel flag CancelSplit.

#include "app/ui/ToolPanel.h"
#include "platform/engine/RunControl.h"
#include "split/engine/PartSize.h"

#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <string>

namespace dorvane::ui {

class TSelectionList;

class TSplitPanel final : public TToolPanel {
    Q_OBJECT
public:
    TSplitPanel(bool& cancel, QWidget* parent = nullptr);

    void Activate() override;

    // Command-line open of a part file: the join page with the part-file
    // field (and the preset of its file dialog) set to path. The window shows
    // the tool before it calls this; the call does the tool's own part of
    // activating it, chooses "Dateien zusammenfügen" and takes the action
    // page's Next step. Nothing runs until the user starts it.
    void OpenJoinWithFile(const std::string& path);

    void LMDMMButtonSplitNextClick();
    void LMDMMButtonSplitBackClick();
    void FlatButtonUnsplitFileClick();
    void FlatEditUnsplitFileChange();
    void ElFolderNameEditSplitOutputButtonClick();

    // The part size the size page stands for, with the reason when the own
    // size is refused.
    TPartSize SelectedPartSize() const;

    TSelectionList* SplitSelection() const { return m_selection; }
    // The file name preset of the join's open-file dialog.
    const std::string& OpenDialogUnsplitFileName() const { return m_openDialogUnsplitFileName; }
    // The folder chosen in the join's output folder tree (with a trailing
    // '/'), empty when none is chosen; SetUnsplitOutputFolder chooses one.
    std::string UnsplitOutputFolder() const;
    void SetUnsplitOutputFolder(const std::string& folder);

private:
    void BuildActionPage();
    void BuildSelectionPage();
    void BuildSizePage();
    void BuildSplitRunPage();
    void BuildJoinPage();
    void BuildJoinRunPage();
    void BuildRunPage(QWidget* page, const QString& prefix, QLabel*& heading, QTreeWidget*& list, QLabel*& info,
                      QProgressBar*& progress);

    void ShowDirectionPage();
    void ShowActionPage();
    bool CheckSplitOptions(std::int64_t& partSize, std::string& outputFolder);
    void RunSplit();
    void RunJoin();
    RunControl ControlFor(QProgressBar* progress);
    static TRowHooks HooksFor(QTreeWidget* list);
    void SetUnsplitFile(const std::string& path);
    std::string UnsplitFile() const;

    QWidget* TrsPanelSplit = nullptr;
    QWidget* TrsPanelSplit1 = nullptr;
    QWidget* TrsPanelSplit2 = nullptr;
    QWidget* TrsPanelSplit3 = nullptr;
    QWidget* TrsPanelUnsplit1 = nullptr;
    QWidget* TrsPanelUnsplit2 = nullptr;

    QRadioButton* FlatRadioButtonSplit = nullptr;
    QRadioButton* FlatRadioButtonUnsplit = nullptr;

    TSelectionList* m_selection = nullptr; // holds ListViewSplitSelection and its buttons

    QRadioButton* FlatRadioButtonSplitDisc = nullptr;
    QRadioButton* FlatRadioButtonSplitCD74 = nullptr;
    QRadioButton* FlatRadioButtonSplitCD80 = nullptr;
    QRadioButton* FlatRadioButtonSplitCD90 = nullptr;
    QRadioButton* FlatRadioButtonSplitCD99 = nullptr;
    QRadioButton* FlatRadioButtonSplitISO = nullptr;
    QRadioButton* FlatRadioButtonSplitDVD26 = nullptr;
    QRadioButton* FlatRadioButtonSplitDVD47 = nullptr;
    QRadioButton* FlatRadioButtonSplitOwn = nullptr;
    QLineEdit* FlatEditSplitOwn = nullptr;
    QComboBox* FlatComboBoxSplitOwn = nullptr;
    QLineEdit* ElFolderNameEditSplitOutput = nullptr;
    QToolButton* ElFolderNameEditSplitOutputButton = nullptr;

    QLabel* LabelSplitExecution = nullptr;
    QLabel* LabelSplitCurrentInfo = nullptr;
    QTreeWidget* ListViewSplitExecuting = nullptr;
    QProgressBar* LMDProgressFillSplit = nullptr;

    QLineEdit* FlatEditUnsplitFile = nullptr;
    QToolButton* FlatButtonUnsplitFile = nullptr;
    QLabel* LabelUnsplitFileInfo = nullptr;
    QTreeView* JamShellTreeUnsplitOutput = nullptr;
    QFileSystemModel* m_unsplitFolders = nullptr;
    std::string m_openDialogUnsplitFileName; // OpenDialogUnsplit's preset

    QLabel* LabelUnsplitExecution = nullptr;
    QLabel* LabelUnsplitCurrentInfo = nullptr;
    QTreeWidget* ListViewUnsplitExecuting = nullptr;
    QProgressBar* LMDProgressFillUnsplit = nullptr;
};

} // namespace dorvane::ui

namespace dorvane {
using ui::TSplitPanel;
} // namespace dorvane
