#pragma once
// The tool "Dateien verschlüsseln && entschlüsseln": an action page choosing
// the direction, then per direction a selection page, an options page with
// the password, and the run page with its result list.

#include "app/engine/Settings.h"
#include "app/ui/ToolPanel.h"
#include "crypto/container/CryptBatch.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

#include <string>

namespace dorvane {

class TFileShredder;

namespace ui {
class TFolderTree;
class TSelectionList;
} // namespace ui

class TCryptPanel final : public ui::TToolPanel {
    Q_OBJECT
public:
    TCryptPanel(bool& cancel, const TSettings& settings, TFileShredder& FileShredderEncrypt, QWidget* parent = nullptr);

    void Activate() override;

    // Command-line open of a container: the decrypt direction's selection
    // page with the file listed ("1 Dateien").
    void OpenDecryptWithFile(const std::string& path);

    void LMDMMButtonCryptNextClick();
    void LMDMMButtonCryptBackClick();

    ui::TFolderTree* ShellTree() const { return JamShellTreeEncrypt; }
    ui::TSelectionList* DecryptSelection() const { return m_decryptSelection; }

private:
    void BuildActionPage();
    void BuildEncryptPages();
    void BuildDecryptPages();
    QWidget* BuildOutputFolderRow(const QString& prefix, QLineEdit*& field, QLabel*& error);
    void BuildRunPage(QWidget* page, const QString& prefix, const QString& runningText, QLabel*& status, QLabel*& info,
                      QProgressBar*& progress, QTreeWidget*& list);

    void UpdatePasswordStrength();
    void BrowseOutputFolder(QLineEdit* field);
    // Copies mode needs an output folder; the check runs before the run starts.
    bool OutputFolderAccepted(const QRadioButton* copies, QLineEdit* field, QLabel* error);
    std::string PreparedOutputFolder(const QRadioButton* copies, const QLineEdit* field);
    // Pump, cancel flag and both progress bars, for the container and the shredder.
    RunControl CryptRunControl();
    // Selects and scrolls to each row, marks it with its reason, and takes
    // out the rows that repeat a file listed above them.
    TCryptRunHooks RowHooks(QTreeWidget* list);
    void NewOperation();
    // A password the container format cannot keep is named beside the fields.
    bool EncryptPasswordFits() const;
    void UpdatePasswordCharsetError();
    // The notice that overwriting may not destroy the old content, shown on
    // the options page while originals are to be overwritten on such storage.
    void UpdateStorageNotice();
    // After a decryption in which every row failed, Back leads to the
    // password page again with the list as it was.
    void ReturnToDecryptPassword();

    void RunEncryption();
    void RunDecryption();

    const TSettings& m_settings;
    TFileShredder& FileShredderEncrypt;

    QWidget* TrsPanelCrypt = nullptr;
    QWidget* TrsPanelEncrypt1 = nullptr;
    QWidget* TrsPanelEncrypt2 = nullptr;
    QWidget* TrsPanelEncrypt3 = nullptr;
    QWidget* TrsPanelDecrypt1 = nullptr;
    QWidget* TrsPanelDecrypt2 = nullptr;
    QWidget* TrsPanelDecrypt3 = nullptr;

    QRadioButton* FlatRadioButtonCryptEncrypt = nullptr;
    QRadioButton* FlatRadioButtonCryptDecrypt = nullptr;

    ui::TFolderTree* JamShellTreeEncrypt = nullptr;
    QRadioButton* FlatRadioButtonEncryptOriginals = nullptr;
    QRadioButton* FlatRadioButtonEncryptCopies = nullptr;
    QLineEdit* ElFolderNameEditEncrypt = nullptr;
    QLabel* LabelEncryptFolderError = nullptr;
    QLineEdit* FlatEditEncryptPassword = nullptr;
    QLineEdit* FlatEditEncryptPasswordRepeat = nullptr;
    QProgressBar* LMDProgressEncryptPassword = nullptr;
    QLabel* LabelEncryptPasswordError = nullptr;
    QLabel* LabelEncryptPasswordCharset = nullptr;
    QLabel* LabelEncryptStorageNotice = nullptr;
    QLabel* LabelEncryptExecution = nullptr;
    QLabel* LabelEncryptCurrentInfo = nullptr;
    QProgressBar* LMDProgressEncrypt = nullptr;
    QTreeWidget* ListViewEncryptExecuting = nullptr;

    ui::TSelectionList* m_decryptSelection = nullptr;
    QRadioButton* FlatRadioButtonDecryptOriginals = nullptr;
    QRadioButton* FlatRadioButtonDecryptCopies = nullptr;
    QLineEdit* ElFolderNameEditDecrypt = nullptr;
    QLabel* LabelDecryptFolderError = nullptr;
    QLineEdit* FlatEditDecryptPassword = nullptr;
    QLabel* LabelDecryptPasswordError = nullptr;
    QLabel* LabelDecryptExecution = nullptr;
    QLabel* LabelDecryptCurrentInfo = nullptr;
    QProgressBar* LMDProgressDecrypt = nullptr;
    QTreeWidget* ListViewDecryptExecuting = nullptr;
};

} // namespace dorvane
