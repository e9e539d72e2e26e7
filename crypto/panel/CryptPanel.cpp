/*
 * Builds and drives a page wizard for encrypting and decrypting files: an action page leads either
 * to an encryption path (folder-tree selection, options and password, run) or to a decryption path
 * (list of .dvc files, options and password, run). The Next and Back handlers pick the following
 * page from the current page alone, and on each options page Next validates the inputs and starts
 * the run. A run holds a TRunScope, fills the run page's list with paths, builds TCryptOptions
 * from the settings and fields, and hands them to EncryptFiles or DecryptFiles with a RunControl
 * and row hooks that update that list; EndRun then sets the closing texts. The cancel flag and
 * settings are shared with the owner by reference, and the shredder is passed only to encryption.
 */
#include "crypto/panel/CryptPanel.h"

#include "app/engine/FolderEnumerator.h"
#include "app/ui/Dialogs.h"
#include "app/ui/FolderTree.h"
#include "app/ui/Marks.h"
#include "app/ui/Paths.h"
#include "app/ui/SelectionList.h"
#include "crypto/container/CompressionMethod.h"
#include "crypto/panel/PasswordStrength.h"
#include "platform/engine/FileSystem.h"
#include "platform/engine/Text.h"
#include "shredder/engine/FileShredder.h"
#include "shredder/engine/StorageKind.h"
#include "shredder/panel/ErasePanel.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace dorvane {

namespace {

// Texts for the run page's heading and info labels: the first two while files are processed, the
// collecting one while the encryption selection is expanded into files.
const QString kEncrypting = QStringLiteral("Dateien werden verschlüsselt...");
const QString kDecrypting = QStringLiteral("Dateien werden entschlüsselt...");
const QString kCollecting = QStringLiteral("Dateien werden ermittelt...");
// Shared by both options pages as the explanation of the password section.
const QString kPasswordText =
    QStringLiteral("Bitte definieren Sie ein Passwort, das zum Entschlüsseln der ausgewählten Dateien eingegeben "
                   "werden muss.");

// MakeLabel with word wrap on, for explanations that must break across lines.
QLabel* WrappedLabel(const QString& objectName, const QString& text)
{
    QLabel* label = ui::TToolPanel::MakeLabel(objectName, text);
    label->setWordWrap(true);
    return label;
}

// A radio button with its explanation indented below it.
QRadioButton* AddOption(QVBoxLayout* layout, const QString& objectName, const QString& caption,
                        const QString& explanation)
{
    auto* radio = new QRadioButton(caption);
    radio->setObjectName(objectName);
    layout->addWidget(radio);
    QLabel* text = WrappedLabel(objectName + QStringLiteral("Text"), explanation);
    // The explanation sits 22 pixels in from the radio button, the same indent the output-folder
    // rows use.
    text->setContentsMargins(22, 0, 0, 0);
    layout->addWidget(text);
    return radio;
}

// Bold red label, hidden from the start; validation shows it, and Activate or editing the related
// field hides it again.
QLabel* ErrorLabel(const QString& objectName, const QString& text)
{
    QLabel* label = ui::TToolPanel::MakeLabel(objectName, text);
    label->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    label->hide();
    return label;
}

// Engine reasons and warnings arrive as UTF-8 std::strings; the explicit length decodes exactly
// their bytes.
QString ReasonText(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QLineEdit* PasswordField(const QString& objectName)
{
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    field->setEchoMode(QLineEdit::Password);
    return field;
}

// The field's text as UTF-8 bytes; this form goes to the charset check and into the run options.
std::string TypedPassword(const QLineEdit* field)
{
    const QByteArray utf8 = field->text().toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

// Only the strength meter uses this Windows-1252 form of the password.
std::string PasswordBytes(const QLineEdit* field)
{
    return Utf8ToCp1252(TypedPassword(field));
}

} // namespace

// Pages are built before the wizard buttons are made and connected, and the panel then opens on
// the action page.
TCryptPanel::TCryptPanel(bool& cancel, const TSettings& settings, TFileShredder& fileShredderEncrypt, QWidget* parent)
    : TToolPanel(QStringLiteral("LMDBackPanelCrypt"), QStringLiteral("Dateien verschlüsseln && entschlüsseln"), cancel,
                 parent),
      m_settings(settings), FileShredderEncrypt(fileShredderEncrypt)
{
    BuildActionPage();
    BuildEncryptPages();
    BuildDecryptPages();
    CreateWizardButtons(QStringLiteral("LMDMMButtonCryptBack"), QStringLiteral("LMDMMButtonCryptNext"));
    connect(NextButton(), &QPushButton::clicked, this, &TCryptPanel::LMDMMButtonCryptNextClick);
    connect(BackButton(), &QPushButton::clicked, this, &TCryptPanel::LMDMMButtonCryptBackClick);
    ShowFirstPage(TrsPanelCrypt);
}

void TCryptPanel::BuildActionPage()
{
    // First page: a choice between encrypting and decrypting, with encrypting preselected so Next
    // always has a branch to take.
    TrsPanelCrypt = AddPage(QStringLiteral("TrsPanelCrypt"));
    QVBoxLayout* column = AddSection(
        PageLayout(TrsPanelCrypt), QStringLiteral("1"), QStringLiteral("Aktionsauswahl"),
        QStringLiteral("Entscheiden Sie bitte, ob Sie noch nicht verschlüsselte Dateien jetzt verschlüsseln oder "
                       "bereits mit Dorvane verschlüsselte Dateien entschlüsseln möchten."));
    FlatRadioButtonCryptEncrypt =
        AddOption(column, QStringLiteral("FlatRadioButtonCryptEncrypt"), QStringLiteral("Dateien verschlüsseln"),
                  QStringLiteral("Wählen Sie bitte diese Option, wenn Sie bisher nicht verschlüsselte Dateien jetzt "
                                 "verschlüsseln möchten."));
    FlatRadioButtonCryptDecrypt =
        AddOption(column, QStringLiteral("FlatRadioButtonCryptDecrypt"), QStringLiteral("Dateien entschlüsseln"),
                  QStringLiteral("Wählen Sie bitte diese Option, wenn Sie mit Dorvane verschlüsselte Dateien jetzt "
                                 "entschlüsseln möchten."));
    FlatRadioButtonCryptEncrypt->setChecked(true);
    PageLayout(TrsPanelCrypt)->addStretch(1);
}

// One output-folder row: it fills field and error through the reference parameters, starts the
// field at the home folder, and wires the browse button and the hiding of the error.
QWidget* TCryptPanel::BuildOutputFolderRow(const QString& prefix, QLineEdit*& field, QLabel*& error)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(22, 0, 0, 0);
    layout->addWidget(MakeLabel(QStringLiteral("Label%1Folder").arg(prefix), QStringLiteral("Ausgabeordner:")));
    field = new QLineEdit(QDir::homePath());
    field->setObjectName(QStringLiteral("ElFolderNameEdit%1").arg(prefix));
    layout->addWidget(field, 1);
    auto* browse = new QToolButton;
    browse->setObjectName(QStringLiteral("ButtonFolder%1").arg(prefix));
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(QStringLiteral("Ordner wechseln"));
    layout->addWidget(browse);
    error = ErrorLabel(QStringLiteral("Label%1FolderError").arg(prefix), QStringLiteral("Bitte Ausgabeordner prüfen!"));
    layout->addWidget(error);
    // Local copies, so the connections hold the created widgets themselves rather than the
    // reference parameters.
    QLineEdit* target = field;
    QLabel* shownError = error;
    connect(browse, &QToolButton::clicked, this, [this, target] { BrowseOutputFolder(target); });
    // Any edit of the folder hides a folder error that OutputFolderAccepted showed.
    connect(field, &QLineEdit::textChanged, shownError, &QLabel::hide);
    return row;
}

// Run page: heading and info labels both start with the running text, followed by a progress bar
// and a two-column list (file, reason) that takes the spare height.
void TCryptPanel::BuildRunPage(QWidget* page, const QString& prefix, const QString& runningText, QLabel*& status,
                               QLabel*& info, QProgressBar*& progress, QTreeWidget*& list)
{
    QVBoxLayout* column = AddSection(PageLayout(page), QStringLiteral(">"), QString());
    status = MakeLabel(QStringLiteral("Label%1Execution").arg(prefix), runningText);
    status->setStyleSheet(QStringLiteral("font-weight: bold;"));
    info = MakeLabel(QStringLiteral("Label%1CurrentInfo").arg(prefix), runningText);
    column->addWidget(status);
    column->addWidget(info);
    progress = MakeProgressBar(QStringLiteral("LMDProgress%1").arg(prefix));
    PageLayout(page)->addWidget(progress);
    list = MakeRunList(QStringLiteral("ListView%1Executing").arg(prefix),
                       {QStringLiteral("Datei"), ui::kReasonColumnTitle});
    PageLayout(page)->addWidget(list, 1);
}

// Encryption branch: folder-tree selection, options with output folder and password, then the run
// page.
void TCryptPanel::BuildEncryptPages()
{
    TrsPanelEncrypt1 = AddPage(QStringLiteral("TrsPanelEncrypt1"));
    QVBoxLayout* selection = AddSection(
        PageLayout(TrsPanelEncrypt1), QStringLiteral("2"), QStringLiteral("Dateiauswahl"),
        QStringLiteral("Wählen Sie bitte lokale oder im Netzwerk liegende Dateien, die mit Dorvane verschlüsselt "
                       "werden sollen:"));
    auto* hint = new QHBoxLayout;
    QLabel* hintTitle = MakeLabel(QStringLiteral("LabelEncryptHint"), QStringLiteral("Hinweis:"));
    hintTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    hint->addWidget(hintTitle, 0, Qt::AlignTop);
    hint->addWidget(WrappedLabel(QStringLiteral("LabelEncryptHintText"),
                                 QStringLiteral("Wenn Sie einen Ordner markieren, werden alle im Ordner und dessen "
                                                "Unterordnern enthaltenen Dateien ausgewählt.")),
                    1);
    selection->addLayout(hint);
    JamShellTreeEncrypt = new ui::TFolderTree(QStringLiteral("JamShellTreeEncrypt"), true);
    PageLayout(TrsPanelEncrypt1)->addWidget(JamShellTreeEncrypt, 1);

    TrsPanelEncrypt2 = AddPage(QStringLiteral("TrsPanelEncrypt2"));
    QVBoxLayout* options = AddSection(
        PageLayout(TrsPanelEncrypt2), QStringLiteral("3"), QStringLiteral("Optionen"),
        QStringLiteral("Bitte wählen Sie, ob die Originaldateien verschlüsselt oder ob verschlüsselte Kopien der "
                       "Dateien erstellt werden sollen."));
    FlatRadioButtonEncryptOriginals = AddOption(
        options, QStringLiteral("FlatRadioButtonEncryptOriginals"), QStringLiteral("Originaldateien verschlüsseln"),
        QStringLiteral("Verschlüsselt die Originaldateien (Achtung: verschlüsselte Dateien sind ohne das korrekte "
                       "Passwort nicht wiederherstellbar!)."));
    FlatRadioButtonEncryptCopies = AddOption(
        options, QStringLiteral("FlatRadioButtonEncryptCopies"), QStringLiteral("Kopien der Dateien verschlüsseln"),
        QStringLiteral("Erstellt verschlüsselte Kopien der ausgewählten Dateien."));
    FlatRadioButtonEncryptOriginals->setChecked(true);
    // The folder row is shown whichever option is checked; it is validated and used only when
    // copies are chosen.
    options->addWidget(
        BuildOutputFolderRow(QStringLiteral("Encrypt"), ElFolderNameEditEncrypt, LabelEncryptFolderError));
    // Stays hidden until UpdateStorageNotice finds selected storage on which overwriting is
    // unreliable.
    LabelEncryptStorageNotice = MakeLabel(QStringLiteral("LabelEncryptStorageNotice"), TErasePanel::kStorageNotice);
    LabelEncryptStorageNotice->setWordWrap(true);
    LabelEncryptStorageNotice->hide();
    options->addWidget(LabelEncryptStorageNotice);
    // toggled fires both when the originals option is checked and when it is unchecked, so
    // choosing copies hides the notice again.
    connect(FlatRadioButtonEncryptOriginals, &QRadioButton::toggled, this, &TCryptPanel::UpdateStorageNotice);

    QVBoxLayout* password =
        AddSection(PageLayout(TrsPanelEncrypt2), QStringLiteral("4"), QStringLiteral("Passwort"), kPasswordText);
    auto* fields = new QGridLayout;
    fields->addWidget(MakeLabel(QStringLiteral("LabelEncryptPassword"), QStringLiteral("Passwort:")), 0, 0);
    FlatEditEncryptPassword = PasswordField(QStringLiteral("FlatEditEncryptPassword"));
    fields->addWidget(FlatEditEncryptPassword, 0, 1);
    fields->addWidget(
        MakeLabel(QStringLiteral("LabelEncryptPasswordRepeat"), QStringLiteral("Passwort:\nWiederholung")), 1, 0);
    FlatEditEncryptPasswordRepeat = PasswordField(QStringLiteral("FlatEditEncryptPasswordRepeat"));
    fields->addWidget(FlatEditEncryptPasswordRepeat, 1, 1);
    LabelEncryptPasswordError =
        ErrorLabel(QStringLiteral("LabelEncryptPasswordError"), QStringLiteral("Bitte Passwörter prüfen!"));
    fields->addWidget(LabelEncryptPasswordError, 2, 1);
    LabelEncryptPasswordCharset = ErrorLabel(
        QStringLiteral("LabelEncryptPasswordCharset"),
        QStringLiteral("Das Passwort enthält Zeichen außerhalb des westeuropäischen Zeichensatzes (Windows-1252), "
                       "z. B. kyrillische Buchstaben. Solche Zeichen würden alle zu „?“ – bitte andere Zeichen "
                       "wählen!"));
    LabelEncryptPasswordCharset->setWordWrap(true);
    fields->addWidget(LabelEncryptPasswordCharset, 3, 1);

    // The strength bar fills from the bottom; its marks stand beside it.
    LMDProgressEncryptPassword = new QProgressBar;
    LMDProgressEncryptPassword->setObjectName(QStringLiteral("LMDProgressEncryptPassword"));
    LMDProgressEncryptPassword->setOrientation(Qt::Vertical);
    // The 0 to 100 range matches the clamp in UpdatePasswordStrength.
    LMDProgressEncryptPassword->setRange(0, 100);
    LMDProgressEncryptPassword->setValue(0);
    LMDProgressEncryptPassword->setTextVisible(false);
    LMDProgressEncryptPassword->setFixedWidth(12);
    // The bar spans rows 0 to 3, the height of both fields and both error labels; column 3 holds
    // the marks beside it.
    fields->addWidget(LMDProgressEncryptPassword, 0, 2, 4, 1);
    auto* marks = new QVBoxLayout;
    marks->addWidget(MakeLabel(QStringLiteral("LabelEncryptStrengthHigh"), QStringLiteral("- sehr sicher")));
    marks->addStretch(1);
    marks->addWidget(MakeLabel(QStringLiteral("LabelEncryptStrengthMiddle"), QStringLiteral("- normal")));
    marks->addStretch(1);
    marks->addWidget(MakeLabel(QStringLiteral("LabelEncryptStrengthLow"), QStringLiteral("- unsicher")));
    fields->addLayout(marks, 0, 3, 4, 1);
    fields->setColumnStretch(1, 1);
    password->addLayout(fields);
    PageLayout(TrsPanelEncrypt2)->addStretch(1);
    // Either field re-runs the strength and charset checks and hides a mismatch error.
    connect(FlatEditEncryptPassword, &QLineEdit::textChanged, this, &TCryptPanel::UpdatePasswordStrength);
    connect(FlatEditEncryptPasswordRepeat, &QLineEdit::textChanged, this, &TCryptPanel::UpdatePasswordStrength);

    TrsPanelEncrypt3 = AddPage(QStringLiteral("TrsPanelEncrypt3"));
    BuildRunPage(TrsPanelEncrypt3, QStringLiteral("Encrypt"), kEncrypting, LabelEncryptExecution,
                 LabelEncryptCurrentInfo, LMDProgressEncrypt, ListViewEncryptExecuting);
}

// Decryption branch: a selection list limited to .dvc files, options with output folder and
// password, then the run page.
void TCryptPanel::BuildDecryptPages()
{
    TrsPanelDecrypt1 = AddPage(QStringLiteral("TrsPanelDecrypt1"));
    AddSection(PageLayout(TrsPanelDecrypt1), QStringLiteral("2"), QStringLiteral("Dateiauswahl"),
               QStringLiteral("Wählen Sie bitte mit Dorvane verschlüsselte Dateien, die Sie jetzt entschlüsseln "
                              "möchten:"));
    ui::SelectionListNames names;
    names.list = QStringLiteral("ListViewDecryptSelection");
    names.countLabel = QStringLiteral("LabelDecryptSelectionCount");
    names.addButton = QStringLiteral("LMDMMButtonDecryptAdd");
    names.removeButton = QStringLiteral("LMDMMButtonDecryptDelete");
    names.menu = QStringLiteral("PopupActionBarDecryptSelection");
    names.folderItem = QStringLiteral("MenuItem1");
    names.filesItem = QStringLiteral("MenuItem3");
    names.folderBrowserText =
        QStringLiteral("Bitte wählen Sie den Ordner, aus dem alle verschlüsselten Dateien eingelesen werden sollen:");
    names.fileFilter = QStringLiteral("Dorvane-Dateien (*.dvc)");
    names.mask = QStringLiteral("*.dvc");
    // The list is given the panel's shared cancel flag.
    m_decryptSelection = new ui::TSelectionList(names, CancelFlag());
    PageLayout(TrsPanelDecrypt1)->addWidget(m_decryptSelection, 1);

    TrsPanelDecrypt2 = AddPage(QStringLiteral("TrsPanelDecrypt2"));
    QVBoxLayout* options = AddSection(
        PageLayout(TrsPanelDecrypt2), QStringLiteral("3"), QStringLiteral("Optionen"),
        QStringLiteral("Bitte wählen Sie, ob die Originaldateien entschlüsselt oder ob entschlüsselte Kopien der "
                       "Dateien erstellt werden sollen."));
    FlatRadioButtonDecryptOriginals = AddOption(
        options, QStringLiteral("FlatRadioButtonDecryptOriginals"), QStringLiteral("Originaldateien entschlüsseln"),
        QStringLiteral("Entschlüsselt die Originaldateien in den Ursprungsordner und löscht die verschlüsselten "
                       "Originaldateien."));
    FlatRadioButtonDecryptCopies = AddOption(
        options, QStringLiteral("FlatRadioButtonDecryptCopies"), QStringLiteral("Entschlüsselte Kopien erstellen"),
        QStringLiteral("Erstellt entschlüsselte Kopien der ausgewählten Dateien."));
    // Decrypting the originals is preselected, just as encrypting the originals is on the other
    // branch.
    FlatRadioButtonDecryptOriginals->setChecked(true);
    options->addWidget(
        BuildOutputFolderRow(QStringLiteral("Decrypt"), ElFolderNameEditDecrypt, LabelDecryptFolderError));

    QVBoxLayout* password =
        AddSection(PageLayout(TrsPanelDecrypt2), QStringLiteral("4"), QStringLiteral("Passwort"), kPasswordText);
    auto* row = new QHBoxLayout;
    row->addWidget(MakeLabel(QStringLiteral("LabelDecryptPassword"), QStringLiteral("Passwort:")));
    FlatEditDecryptPassword = PasswordField(QStringLiteral("FlatEditDecryptPassword"));
    row->addWidget(FlatEditDecryptPassword, 1);
    password->addLayout(row);
    LabelDecryptPasswordError =
        ErrorLabel(QStringLiteral("LabelDecryptPasswordError"), QStringLiteral("Bitte Passwort prüfen!"));
    password->addWidget(LabelDecryptPasswordError);
    PageLayout(TrsPanelDecrypt2)->addStretch(1);

    TrsPanelDecrypt3 = AddPage(QStringLiteral("TrsPanelDecrypt3"));
    BuildRunPage(TrsPanelDecrypt3, QStringLiteral("Decrypt"), kDecrypting, LabelDecryptExecution,
                 LabelDecryptCurrentInfo, LMDProgressDecrypt, ListViewDecryptExecuting);
}

// Resets the wizard to the action page and clears the passwords, the error labels and the
// decryption list; the encryption tree selection and the folder fields keep their contents.
void TCryptPanel::Activate()
{
    ShowFirstPage(TrsPanelCrypt);
    FlatEditEncryptPassword->clear();
    FlatEditEncryptPasswordRepeat->clear();
    FlatEditDecryptPassword->clear();
    LabelEncryptPasswordError->hide();
    LabelEncryptPasswordCharset->hide();
    LabelDecryptPasswordError->hide();
    LabelEncryptFolderError->hide();
    LabelDecryptFolderError->hide();
    m_decryptSelection->ClearList();
}

// Activate and the decrypt choice come first; Next then shows the decryption selection page and
// clears its list, so the path has to be added after that call or it would be wiped.
void TCryptPanel::OpenDecryptWithFile(const std::string& path)
{
    Activate();
    FlatRadioButtonCryptDecrypt->setChecked(true);
    LMDMMButtonCryptNextClick();
    m_decryptSelection->AddPath(path);
    m_decryptSelection->UpdateSelectionCount();
}

void TCryptPanel::LMDMMButtonCryptNextClick()
{
    // A run still finishing (after the tool was opened anew) must end before
    // anything else starts.
    if (IsRunning())
        return;
    // The next page is chosen from the current one alone; on the options pages Next starts the run
    // instead.
    QWidget* page = CurrentPage();
    if (page == TrsPanelCrypt) {
        if (FlatRadioButtonCryptDecrypt->isChecked()) {
            ShowPage(TrsPanelDecrypt1);
            // Entering the decryption branch always starts with an empty list and clears the
            // shared cancel flag that the selection list also holds.
            m_decryptSelection->ClearList();
            CancelFlag() = false;
        } else {
            ShowPage(TrsPanelEncrypt1);
        }
        BackButton()->setEnabled(true);
    } else if (page == TrsPanelEncrypt1 || page == TrsPanelDecrypt1) {
        // The selection is fixed once the tree page is left, so the storage notice is worked out
        // here.
        if (page == TrsPanelEncrypt1)
            UpdateStorageNotice();
        ShowPage(page == TrsPanelEncrypt1 ? TrsPanelEncrypt2 : TrsPanelDecrypt2);
        // On an options page Next reads as Start; Back puts the Next caption back.
        NextButton()->setText(ui::kCaptionStart);
    } else if (page == TrsPanelEncrypt2) {
        RunEncryption();
    } else if (page == TrsPanelDecrypt2) {
        RunDecryption();
    } else if (page == TrsPanelEncrypt3 || page == TrsPanelDecrypt3) {
        // On a run page Next begins a new operation.
        NewOperation();
    }
}

// Back mirrors Next; on a run page it cancels while its caption is Cancel, and on the decryption
// run page, when EndRun left it enabled, it goes back to the password page.
void TCryptPanel::LMDMMButtonCryptBackClick()
{
    QWidget* page = CurrentPage();
    if (page == TrsPanelEncrypt1 || page == TrsPanelDecrypt1) {
        ShowPage(TrsPanelCrypt);
        BackButton()->setEnabled(false);
    } else if (page == TrsPanelEncrypt2 || page == TrsPanelDecrypt2) {
        ShowPage(page == TrsPanelEncrypt2 ? TrsPanelEncrypt1 : TrsPanelDecrypt1);
        NextButton()->setText(ui::kCaptionNext);
    } else if ((page == TrsPanelEncrypt3 || page == TrsPanelDecrypt3) && BackButton()->text() == ui::kCaptionCancel) {
        RequestCancel();
    } else if (page == TrsPanelDecrypt3 && BackButton()->isEnabled()) {
        ReturnToDecryptPassword();
    }
}

// Puts the buttons back into the options page's state: Back and Start, both enabled.
void TCryptPanel::ReturnToDecryptPassword()
{
    ShowPage(TrsPanelDecrypt2);
    BackButton()->setText(ui::kCaptionBack);
    BackButton()->setEnabled(true);
    NextButton()->setText(ui::kCaptionStart);
    NextButton()->setEnabled(true);
    // Most often the password was wrong: typing replaces it at once.
    FlatEditDecryptPassword->selectAll();
    FlatEditDecryptPassword->setFocus();
}

void TCryptPanel::NewOperation()
{
    // Read before ShowFirstPage changes the current page, because it decides which branch's inputs
    // are cleared.
    const bool encrypting = CurrentPage() == TrsPanelEncrypt3;
    ShowFirstPage(TrsPanelCrypt);
    if (encrypting) {
        // Encryption clears and refreshes the tree and clears both password fields; decryption
        // clears only its password, since Next empties its list when the branch is entered again.
        JamShellTreeEncrypt->ClearSelection();
        JamShellTreeEncrypt->Refresh();
        FlatEditEncryptPassword->clear();
        FlatEditEncryptPasswordRepeat->clear();
    } else {
        FlatEditDecryptPassword->clear();
    }
}

// Scores the Windows-1252 form of the password, clamped to the bar's 100; any edit also hides the
// mismatch error and re-evaluates the charset label.
void TCryptPanel::UpdatePasswordStrength()
{
    LMDProgressEncryptPassword->setValue(
        std::min(100, PasswordStrengthPercent(PasswordBytes(FlatEditEncryptPassword))));
    LabelEncryptPasswordError->hide();
    UpdatePasswordCharsetError();
}

// With ContainerFormat 1 any password fits; otherwise both the password and its repeat must pass
// PasswordFitsCompatibleFormat on their UTF-8 text.
bool TCryptPanel::EncryptPasswordFits() const
{
    if (m_settings.ContainerFormat == 1) // the sealed format keeps every character
        return true;
    return PasswordFitsCompatibleFormat(TypedPassword(FlatEditEncryptPassword)) &&
           PasswordFitsCompatibleFormat(TypedPassword(FlatEditEncryptPasswordRepeat));
}

void TCryptPanel::UpdatePasswordCharsetError()
{
    LabelEncryptPasswordCharset->setVisible(!EncryptPasswordFits());
}

void TCryptPanel::UpdateStorageNotice()
{
    // The notice applies only to encrypting originals with a deletion type from 1 to 3; any other
    // choice leaves it hidden.
    bool unreliable = false;
    const int deletion = m_settings.DeletionType;
    if (FlatRadioButtonEncryptOriginals->isChecked() && deletion >= 1 && deletion <= 3) {
        // One look per folder: the files of a folder share its file system.
        std::set<std::string> folders;
        // Each entry is a copy, so it can be trimmed here.
        for (std::string entry : JamShellTreeEncrypt->SelectionEntries()) {
            if (!entry.empty() && entry.back() == '*')
                entry.pop_back(); // "folder/*": the folder itself
            const std::string folder = FolderExists(entry) ? WithTrailingSeparator(entry) : ParentFolder(entry);
            // insert reports false for a folder already seen, so that folder is not checked again;
            // an empty folder string falls back to checking the entry itself, and the first
            // unreliable folder ends the loop.
            if (folders.insert(folder).second && IsOverwriteUnreliableStorage(folder.empty() ? entry : folder)) {
                unreliable = true;
                break;
            }
        }
    }
    LabelEncryptStorageNotice->setVisible(unreliable);
}

// An empty result means the dialog was dismissed and the field stays as it was; a folder that
// PathFromDialog cannot map brings a warning and also leaves the field unchanged.
void TCryptPanel::BrowseOutputFolder(QLineEdit* field)
{
    const QString chosen =
        ui::AskExistingFolder(this, QStringLiteral("Bitte wählen Sie einen Ausgabeordner:"), field->text());
    if (chosen.isEmpty())
        return;
    // The field keeps the folder's bytes, also when its name is not UTF-8.
    if (const std::optional<std::string> folder = ui::PathFromDialog(chosen))
        ui::SetFieldPath(field, *folder);
    else
        ui::ShowMessage(this, QMessageBox::Warning,
                        QStringLiteral("Der Ordner lässt sich nicht eindeutig zuordnen:\n") + chosen);
}

// Passes whenever originals are chosen; with copies the folder field must hold more than white
// space, otherwise the error label shows and the run does not start.
bool TCryptPanel::OutputFolderAccepted(const QRadioButton* copies, QLineEdit* field, QLabel* error)
{
    if (!copies->isChecked() || !field->text().trimmed().isEmpty())
        return true;
    error->show();
    return false;
}

// Empty in originals mode; for copies, the field's path, trimmed and ending in a separator, is
// created with its parents before the run.
std::string TCryptPanel::PreparedOutputFolder(const QRadioButton* copies, const QLineEdit* field)
{
    if (!copies->isChecked())
        return {};
    const std::string folder = WithTrailingSeparator(ui::FieldPath(field, /*trimTyped=*/true));
    // A folder that cannot be made fails every row through its output file.
    (void)CreateFolderWithParents(folder);
    return folder;
}

RunControl TCryptPanel::CryptRunControl()
{
    RunControl run;
    // pump and cancelled forward to the panel's own message pumping and cancel state.
    run.pump = [this] { PumpMessages(); };
    run.cancelled = [this] { return RunCancelled(); };
    // The container reports out of 100, the shredder in thousandths (shown
    // divided by 10); both bars follow, only the shown one is seen.
    run.progress = [this](std::int64_t done, std::int64_t total) {
        // Percent of total: 512 of 2048 gives 25, and a total of zero or less shows 0; done * 100
        // is computed in 64 bits before the division.
        const int value = total > 0 ? static_cast<int>(done * 100 / total) : 0;
        LMDProgressEncrypt->setValue(value);
        LMDProgressDecrypt->setValue(value);
    };
    // The container reports every block; the bars need far fewer redraws.
    return WithThrottledProgress(std::move(run), ui::kProgressRedrawInterval);
}

TCryptRunHooks TCryptPanel::RowHooks(QTreeWidget* list)
{
    std::vector<QTreeWidgetItem*> items;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        items.push_back(list->topLevelItem(row));
    TCryptRunHooks hooks;
    // Rows are captured by index before the run starts; afterRow may delete a row, and the
    // captured pointers keep every later index pointing at its own item.
    hooks.beforeRow = [list, items](std::size_t index) {
        // Selects the row about to be processed and scrolls it into view.
        list->setCurrentItem(items[index]);
        list->scrollToItem(items[index]);
    };
    hooks.afterRow = [items](std::size_t index, const TCryptRowOutcome& outcome) {
        QTreeWidgetItem* item = items[index];
        // A Repeated outcome deletes the row and sets no result.
        if (outcome.result == TCryptFileResult::Repeated) {
            delete item; // the file has its row further up
            return;
        }
        const bool done = outcome.result == TCryptFileResult::Done;
        // Done rows show the report's warning and failed rows its reason, through SetResult.
        ui::SetResult(item, done, ReasonText(done ? outcome.report.warning : outcome.report.reason));
    };
    return hooks;
}

namespace {

// Paths in row order, so the index handed to the row hooks matches the row; RowHooks takes a
// snapshot of the same rows before any of them is deleted.
std::vector<std::string> ListedPaths(const QTreeWidget* list)
{
    std::vector<std::string> paths;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        paths.push_back(ui::ItemPath(list->topLevelItem(row)));
    return paths;
}

} // namespace

void TCryptPanel::RunEncryption()
{
    // Checks run in this order: empty or mismatched passwords, characters the chosen format cannot
    // keep, then the output folder; the first failure shows its label and nothing starts.
    if (FlatEditEncryptPassword->text().isEmpty() ||
        FlatEditEncryptPassword->text() != FlatEditEncryptPasswordRepeat->text()) {
        LabelEncryptPasswordError->show();
        return;
    }
    if (!EncryptPasswordFits()) {
        LabelEncryptPasswordCharset->show();
        return;
    }
    if (!OutputFolderAccepted(FlatRadioButtonEncryptCopies, ElFolderNameEditEncrypt, LabelEncryptFolderError))
        return;

    // Held for the whole run, also when it is cancelled while collecting or
    // leaves by an exception: the tool stays usable.
    const ui::TRunScope running(*this);
    // The list is emptied, BeginRun switches to the run page, and PumpMessages paints the
    // collecting text before the expansion, which can take long.
    ListViewEncryptExecuting->clear();
    BeginRun(TrsPanelEncrypt3);
    LabelEncryptExecution->setText(kCollecting);
    LabelEncryptCurrentInfo->setText(kCollecting);
    PumpMessages();

    const RunControl run = CryptRunControl();
    // Every file under the tree selection, with mask "*.*", becomes one row; run is the same
    // control later given to EncryptFiles.
    ExpandTreeSelection(JamShellTreeEncrypt->SelectionEntries(), "*.*", true, run, [this](const std::string& path) {
        ui::SetItemPath(new QTreeWidgetItem(ListViewEncryptExecuting), path);
    });
    if (RunCancelled()) {
        // Cancelled while collecting: the labels keep the collecting text,
        // Next offers a new operation.
        EndRun(ui::EndRunTexts{});
        return;
    }

    // Compression method and deletion type come from the settings; sealed is set for
    // ContainerFormat 1, the same test EncryptPasswordFits uses.
    TCryptOptions options;
    options.method = MethodFromSettings(m_settings.CompressionType, m_settings.CompressionPriority);
    options.deletionType = m_settings.DeletionType;
    options.sealed = m_settings.ContainerFormat == 1;
    LabelEncryptExecution->setText(kEncrypting);
    LabelEncryptCurrentInfo->setText(kEncrypting);
    LMDProgressEncrypt->setValue(0);
    LMDProgressEncrypt->show();
    PumpMessages();
    // originals, the output folder (created here for copies) and the UTF-8 password are set just
    // before the run page is disabled for the run.
    options.originals = !FlatRadioButtonEncryptCopies->isChecked();
    options.outputFolder = PreparedOutputFolder(FlatRadioButtonEncryptCopies, ElFolderNameEditEncrypt);
    SetTypedPassword(options, TypedPassword(FlatEditEncryptPassword));
    TrsPanelEncrypt3->setEnabled(false);

    // Both the path list and the row hooks are built from the run list before EncryptFiles starts,
    // so they see the same rows in the same order.
    const TCryptRunSummary summary = EncryptFiles(ListedPaths(ListViewEncryptExecuting), options, run,
                                                  RowHooks(ListViewEncryptExecuting), FileShredderEncrypt);

    ui::EndRunTexts texts;
    texts.heading = LabelEncryptExecution;
    texts.info = LabelEncryptCurrentInfo;
    texts.progress = LMDProgressEncrypt;
    texts.runPage = TrsPanelEncrypt3;
    texts.finished = QStringLiteral("Verschlüsselung abgeschlossen");
    texts.cancelled = QStringLiteral("Verschlüsselung abgebrochen");
    // The summary counts are narrowed to int for ResultLine.
    texts.resultLine = ResultLine(static_cast<int>(summary.successes), static_cast<int>(summary.total),
                                  QStringLiteral("verschlüsselt"));
    EndRun(texts);
}

void TCryptPanel::RunDecryption()
{
    // Decryption has no repeat field, so only an empty password is refused before the folder
    // check.
    if (FlatEditDecryptPassword->text().isEmpty()) {
        LabelDecryptPasswordError->show();
        return;
    }
    if (!OutputFolderAccepted(FlatRadioButtonDecryptCopies, ElFolderNameEditDecrypt, LabelDecryptFolderError))
        return;

    const ui::TRunScope running(*this);
    ListViewDecryptExecuting->clear();
    // Rows come straight from the selection list, with no collecting phase and no cancel check
    // before processing as in encryption.
    for (const std::string& path : m_decryptSelection->Paths())
        ui::SetItemPath(new QTreeWidgetItem(ListViewDecryptExecuting), path);
    BeginRun(TrsPanelDecrypt3);
    LabelDecryptExecution->setText(kDecrypting);
    LabelDecryptCurrentInfo->setText(kDecrypting);
    LMDProgressDecrypt->setValue(0);
    LMDProgressDecrypt->show();
    PumpMessages();

    // Only originals, the output folder and the password are set here; the other TCryptOptions
    // fields keep their defaults.
    TCryptOptions options;
    options.originals = !FlatRadioButtonDecryptCopies->isChecked();
    options.outputFolder = PreparedOutputFolder(FlatRadioButtonDecryptCopies, ElFolderNameEditDecrypt);
    SetTypedPassword(options, TypedPassword(FlatEditDecryptPassword));
    TrsPanelDecrypt3->setEnabled(false);

    const RunControl run = CryptRunControl();
    const TCryptRunSummary summary =
        DecryptFiles(ListedPaths(ListViewDecryptExecuting), options, run, RowHooks(ListViewDecryptExecuting));

    ui::EndRunTexts texts;
    texts.heading = LabelDecryptExecution;
    texts.info = LabelDecryptCurrentInfo;
    texts.progress = LMDProgressDecrypt;
    texts.runPage = TrsPanelDecrypt3;
    texts.finished = QStringLiteral("Entschlüsselung abgeschlossen");
    texts.cancelled = QStringLiteral("Entschlüsselung abgebrochen");
    texts.resultLine = ResultLine(static_cast<int>(summary.successes), static_cast<int>(summary.total),
                                  QStringLiteral("entschlüsselt"));
    // Nothing came out (most often a wrong password): Back leads to the
    // password page again instead of leaving only a new start.
    texts.backEnabled = summary.total > 0 && summary.successes == 0;
    EndRun(texts);
}

} // namespace dorvane
