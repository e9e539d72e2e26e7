/*
 * Builds the split tool's wizard: an action page picks splitting or joining, splitting then goes
 * through a file list page, a size and output page and a run page, joining through a part file and
 * output folder page and its own run page. LMDMMButtonSplitNextClick and LMDMMButtonSplitBackClick
 * decide each step from the page now shown. Next on the size page starts RunSplit and Next on the
 * join page starts RunJoin. Both check their input first, fill their run page's list, and then
 * pass a RunControl from ControlFor and row hooks from HooksFor to SplitFiles or JoinPartSets,
 * which drive the progress bar, the cancel test and each row's result.
 */
#include "split/panel/SplitPanel.h"

#include "app/ui/Dialogs.h"
#include "app/ui/DigitsOnlyKeyFilter.h"
#include "app/ui/Marks.h"
#include "app/ui/Paths.h"
#include "app/ui/SelectionList.h"
#include "platform/engine/FileSystem.h"
#include "split/engine/FileCopy.h"
#include "split/engine/Joiner.h"
#include "split/engine/PartNames.h"
#include "split/engine/Splitter.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>

#include <optional>

namespace dorvane::ui {

namespace {

// Split run texts: the running text is put on both the heading and the info label when the run
// starts, the finished or cancelled text is handed to EndRun, and kSplitVerb is the verb
// ResultLine puts into the count line.
const QString kSplitRunning = QStringLiteral("Dateien werden gesplittet...");
const QString kSplitFinished = QStringLiteral("Splitvorgang beendet");
const QString kSplitCancelled = QStringLiteral("Splitvorgang abgebrochen");
const QString kSplitVerb = QStringLiteral("gesplittet");
// Join run texts. The succeeded or failed line is chosen by whether JoinPartSets reports exactly
// one success for the single part set it is given.
const QString kJoinRunning = QStringLiteral("Dateien werden zusammengefügt...");
const QString kJoinFinished = QStringLiteral("Zusammenfügen beendet");
const QString kJoinCancelled = QStringLiteral("Zusammenfügen abgebrochen");
const QString kJoinSucceeded = QStringLiteral("Dateien erfolgreich zusammengefügt");
const QString kJoinFailed = QStringLiteral("Zusammenfügen der Dateien fehlgeschlagen");
// kNoOutputFolder is shown when no output folder is set or chosen. kUnclearFolder is put in front
// of a folder name shown by a dialog or the tree when PathFromDialog finds no single folder on
// disk for it.
const QString kNoOutputFolder = QStringLiteral("Bitte wählen Sie einen Ausgabeordner.");
const QString kUnclearFolder = QStringLiteral("Der Ordner lässt sich nicht eindeutig zuordnen:\n");

// Returns a button without a parent; adding it to a page's layout gives it one.
QRadioButton* MakeRadio(const QString& objectName, const QString& caption)
{
    auto* button = new QRadioButton(caption);
    button->setObjectName(objectName);
    return button;
}

// The 22-pixel left margin sets the explanation in under the radio button added just before it,
// and word wrap keeps long sentences within the page width.
QLabel* MakeWrappedLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setContentsMargins(22, 0, 0, 4);
    return label;
}

// Always ends in '/': a home of "/home/user" gives "/home/user/", while "/" stays "/". Both the
// split output field and the join folder tree start from this folder.
QString HomeFolder()
{
    QString home = QDir::homePath();
    return home.endsWith(QLatin1Char('/')) ? home : home + QLatin1Char('/');
}

} // namespace

// All six pages are built once here, and the wizard later only switches between them. The Next and
// Back buttons are the only way from page to page, through the two click handlers connected below.
TSplitPanel::TSplitPanel(bool& cancel, QWidget* parent)
    : TToolPanel(QStringLiteral("LMDBackPanelSplit"), QStringLiteral("Dateien splitten && zusammenfügen"), cancel,
                 parent)
{
    BuildActionPage();
    BuildSelectionPage();
    BuildSizePage();
    BuildSplitRunPage();
    BuildJoinPage();
    BuildJoinRunPage();
    CreateWizardButtons(QStringLiteral("LMDMMButtonSplitBack"), QStringLiteral("LMDMMButtonSplitNext"));
    connect(NextButton(), &QPushButton::clicked, this, &TSplitPanel::LMDMMButtonSplitNextClick);
    connect(BackButton(), &QPushButton::clicked, this, &TSplitPanel::LMDMMButtonSplitBackClick);
    ShowFirstPage(TrsPanelSplit);
}

void TSplitPanel::BuildActionPage()
{
    TrsPanelSplit = AddPage(QStringLiteral("TrsPanelSplit"));
    QVBoxLayout* section = AddSection(
        PageLayout(TrsPanelSplit), QStringLiteral("1"), QStringLiteral("Aktionsauswahl"),
        QStringLiteral("Entscheiden Sie bitte, ob Sie Dateien in kleinere Teile splitten oder ob Sie bereits mit "
                       "Dorvane gesplittete Dateien wieder zusammenfügen möchten."));
    FlatRadioButtonSplit = MakeRadio(QStringLiteral("FlatRadioButtonSplit"), QStringLiteral("Dateien splitten"));
    FlatRadioButtonUnsplit =
        MakeRadio(QStringLiteral("FlatRadioButtonUnsplit"), QStringLiteral("Dateien zusammenfügen"));
    section->addWidget(FlatRadioButtonSplit);
    section->addWidget(MakeWrappedLabel(QStringLiteral(
        "Wählen Sie bitte diese Option, wenn Sie eine oder mehrere Datei(en) jetzt in kleinere Teile splitten "
        "möchten.")));
    section->addWidget(FlatRadioButtonUnsplit);
    section->addWidget(MakeWrappedLabel(QStringLiteral(
        "Wählen Sie bitte diese Option, wenn Sie mit Dorvane gesplittete Dateien jetzt wieder zusammenfügen "
        "möchten.")));
    // Splitting is the default, so Next on the action page goes to the split pages unless the join
    // button was chosen.
    FlatRadioButtonSplit->setChecked(true);
    PageLayout(TrsPanelSplit)->addStretch(1);
}

void TSplitPanel::BuildSelectionPage()
{
    TrsPanelSplit1 = AddPage(QStringLiteral("TrsPanelSplit1"));
    QVBoxLayout* section =
        AddSection(PageLayout(TrsPanelSplit1), QStringLiteral("2"), QStringLiteral("Dateiauswahl"),
                   QStringLiteral("Wählen Sie bitte Dateien, die Sie jetzt in kleinere Teile splitten möchten:"));
    SelectionListNames names;
    names.list = QStringLiteral("ListViewSplitSelection");
    names.countLabel = QStringLiteral("LabelSplitSelectionCount");
    names.addButton = QStringLiteral("LMDMMButtonSplitAdd");
    names.removeButton = QStringLiteral("LMDMMButtonSplitDelete");
    names.menu = QStringLiteral("PopupActionBarSplitSelection");
    names.folderItem = QStringLiteral("MenuItem7");
    names.filesItem = QStringLiteral("MenuItem9");
    names.folderBrowserText =
        QStringLiteral("Bitte wählen Sie den Ordner, aus dem alle Dateien eingelesen werden sollen:");
    names.fileFilter = QStringLiteral("Alle Dateien (*)");
    names.mask = QStringLiteral("*.*");
    // The list gets the panel's cancel flag, the same one Activate resets.
    m_selection = new TSelectionList(names, CancelFlag(), TrsPanelSplit1);
    section->addWidget(m_selection, 1);
    // Lets the section that holds the list take the page's spare height, so the list grows with
    // the window.
    PageLayout(TrsPanelSplit1)->setStretchFactor(section->parentWidget(), 1);
}

void TSplitPanel::BuildSizePage()
{
    TrsPanelSplit2 = AddPage(QStringLiteral("TrsPanelSplit2"));
    QVBoxLayout* page = PageLayout(TrsPanelSplit2);
    QVBoxLayout* sizes =
        AddSection(page, QStringLiteral("3"), QStringLiteral("Dateigröße"),
                   QStringLiteral("Bitte wählen Sie die maximale Größe der Split-Dateien oder geben Sie eine "
                                  "eigene Größe vor."));
    FlatRadioButtonSplitDisc =
        MakeRadio(QStringLiteral("FlatRadioButtonSplitDisc"), QStringLiteral("Diskette 3,5\" (1.44 MB)"));
    FlatRadioButtonSplitCD74 =
        MakeRadio(QStringLiteral("FlatRadioButtonSplitCD74"), QStringLiteral("CD-R/RW 74 (650 MB)"));
    FlatRadioButtonSplitCD80 =
        MakeRadio(QStringLiteral("FlatRadioButtonSplitCD80"), QStringLiteral("CD-R/RW 80 (700 MB)"));
    FlatRadioButtonSplitCD90 =
        MakeRadio(QStringLiteral("FlatRadioButtonSplitCD90"), QStringLiteral("CD-R/RW 90 (800 MB)"));
    FlatRadioButtonSplitCD99 =
        MakeRadio(QStringLiteral("FlatRadioButtonSplitCD99"), QStringLiteral("CD-R/RW 99 (900 MB)"));
    FlatRadioButtonSplitISO =
        MakeRadio(QStringLiteral("FlatRadioButtonSplitISO"), QStringLiteral("ISO9660 2,0 (2.0 GB)"));
    FlatRadioButtonSplitDVD26 =
        MakeRadio(QStringLiteral("FlatRadioButtonSplitDVD26"), QStringLiteral("DVD-RAM 2,6 (2.3 GB)"));
    FlatRadioButtonSplitDVD47 =
        MakeRadio(QStringLiteral("FlatRadioButtonSplitDVD47"), QStringLiteral("DVD-RAM 4,7 (4.37 GB)"));
    FlatRadioButtonSplitOwn = MakeRadio(QStringLiteral("FlatRadioButtonSplitOwn"), QStringLiteral("Eigene Größe:"));

    // Two columns of presets keep the page compact; the own size spans the last row.
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    // The order here sets the grid: item i goes to row i % 4 and column i / 4. For example CD74 (i
    // = 1) lands in row 1 of column 0, and ISO (i = 5) in row 1 of column 1.
    const QRadioButton* const presets[] = {
        FlatRadioButtonSplitDisc, FlatRadioButtonSplitCD74, FlatRadioButtonSplitCD80,  FlatRadioButtonSplitCD90,
        FlatRadioButtonSplitCD99, FlatRadioButtonSplitISO,  FlatRadioButtonSplitDVD26, FlatRadioButtonSplitDVD47};
    for (int i = 0; i < 8; ++i)
        grid->addWidget(const_cast<QRadioButton*>(presets[i]), i % 4, i / 4);
    auto* own = new QHBoxLayout;
    own->addWidget(FlatRadioButtonSplitOwn);
    // Starts at "0". The text is read only in SelectedPartSize, as bytes and together with the
    // unit combo.
    FlatEditSplitOwn = new QLineEdit(QStringLiteral("0"));
    FlatEditSplitOwn->setObjectName(QStringLiteral("FlatEditSplitOwn"));
    FlatEditSplitOwn->setMaximumWidth(140);
    DigitsOnlyKeyFilter::InstallOn(FlatEditSplitOwn); // FlatEditSplitOwnKeyDown
    own->addWidget(FlatEditSplitOwn);
    FlatComboBoxSplitOwn = new QComboBox;
    FlatComboBoxSplitOwn->setObjectName(QStringLiteral("FlatComboBoxSplitOwn"));
    // The index of each item is cast straight to TSizeUnit in SelectedPartSize, so this order
    // (Bytes, KB, MB, GB) must match that enum.
    FlatComboBoxSplitOwn->addItems(
        {QStringLiteral("Bytes"), QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB")});
    own->addWidget(FlatComboBoxSplitOwn);
    own->addStretch(1);
    // The own size row sits in row 4 below both preset columns and spans both of them.
    grid->addLayout(own, 4, 0, 1, 2);
    sizes->addLayout(grid);
    FlatRadioButtonSplitDisc->setChecked(true);

    QVBoxLayout* output = AddSection(page, QStringLiteral("4"), QStringLiteral("Ausgabeordner"),
                                     QStringLiteral("Bitte wählen Sie einen Ausgabeordner für die Split-Dateien."));
    auto* row = new QHBoxLayout;
    row->addWidget(MakeLabel(QStringLiteral("LabelSplitOutput"), QStringLiteral("Ausgabeordner:")));
    // The field holds the split's output folder. CheckSplitOptions reads it with typed text
    // trimmed and adds a trailing '/' when it is missing.
    ElFolderNameEditSplitOutput = new QLineEdit(HomeFolder());
    ElFolderNameEditSplitOutput->setObjectName(QStringLiteral("ElFolderNameEditSplitOutput"));
    row->addWidget(ElFolderNameEditSplitOutput, 1);
    ElFolderNameEditSplitOutputButton = new QToolButton;
    ElFolderNameEditSplitOutputButton->setObjectName(QStringLiteral("ElFolderNameEditSplitOutputButton"));
    ElFolderNameEditSplitOutputButton->setText(QStringLiteral("..."));
    ElFolderNameEditSplitOutputButton->setToolTip(QStringLiteral("Ordner wechseln"));
    connect(ElFolderNameEditSplitOutputButton, &QToolButton::clicked, this,
            &TSplitPanel::ElFolderNameEditSplitOutputButtonClick);
    row->addWidget(ElFolderNameEditSplitOutputButton);
    output->addLayout(row);
    page->addStretch(1);
}

// Shared by both run pages. The prefix forms the object names, for example "LabelSplitExecution"
// or "ListViewUnsplitExecuting", and the four widgets are returned through the reference
// parameters into the panel's fields.
void TSplitPanel::BuildRunPage(QWidget* page, const QString& prefix, QLabel*& heading, QTreeWidget*& list,
                               QLabel*& info, QProgressBar*& progress)
{
    QWidget* section = MakeSection(QStringLiteral(">"), QString());
    PageLayout(page)->addWidget(section, 1);
    // The heading line is a label the run rewrites, not the section's title.
    if (auto* emptyTitle = section->findChild<QLabel*>(QStringLiteral("SectionTitle")))
        emptyTitle->hide();
    // Relies on MakeSection's layout: an outer QHBoxLayout whose item 1 is the text column. The
    // static_casts do not check this, so that layout and this line must change together.
    auto* column = static_cast<QVBoxLayout*>(static_cast<QHBoxLayout*>(section->layout())->itemAt(1)->layout());
    heading = MakeLabel(QStringLiteral("Label") + prefix + QStringLiteral("Execution"), QString());
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    list = MakeRunList(QStringLiteral("ListView") + prefix + QStringLiteral("Executing"),
                       {QStringLiteral("Datei"), kReasonColumnTitle});
    // A single selection lets HooksFor's beforeRow mark just the file now being worked on.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    column->addWidget(list, 1);
    info = MakeLabel(QStringLiteral("Label") + prefix + QStringLiteral("CurrentInfo"), QString());
    column->addWidget(info);
    progress = MakeProgressBar(QStringLiteral("LMDProgressFill") + prefix);
    column->addWidget(progress);
}

void TSplitPanel::BuildSplitRunPage()
{
    TrsPanelSplit3 = AddPage(QStringLiteral("TrsPanelSplit3"));
    BuildRunPage(TrsPanelSplit3, QStringLiteral("Split"), LabelSplitExecution, ListViewSplitExecuting,
                 LabelSplitCurrentInfo, LMDProgressFillSplit);
}

void TSplitPanel::BuildJoinPage()
{
    TrsPanelUnsplit1 = AddPage(QStringLiteral("TrsPanelUnsplit1"));
    QVBoxLayout* page = PageLayout(TrsPanelUnsplit1);
    QVBoxLayout* file =
        AddSection(page, QStringLiteral("2"), QStringLiteral("Dateiauswahl"),
                   QStringLiteral("Wählen Sie bitte eine beliebige mit Dorvane erstellte Split-Datei aus, um alle "
                                  "zugehörigen Split-Dateien zusammenzufügen."));
    auto* row = new QHBoxLayout;
    row->addWidget(MakeLabel(QStringLiteral("LabelUnsplitFile"), QStringLiteral("Split-Datei:")));
    FlatEditUnsplitFile = new QLineEdit;
    FlatEditUnsplitFile->setObjectName(QStringLiteral("FlatEditUnsplitFile"));
    connect(FlatEditUnsplitFile, &QLineEdit::textChanged, this, &TSplitPanel::FlatEditUnsplitFileChange);
    row->addWidget(FlatEditUnsplitFile, 1);
    FlatButtonUnsplitFile = new QToolButton;
    FlatButtonUnsplitFile->setObjectName(QStringLiteral("FlatButtonUnsplitFile"));
    FlatButtonUnsplitFile->setText(QStringLiteral("..."));
    FlatButtonUnsplitFile->setToolTip(QStringLiteral("Split-Datei wählen"));
    connect(FlatButtonUnsplitFile, &QToolButton::clicked, this, &TSplitPanel::FlatButtonUnsplitFileClick);
    row->addWidget(FlatButtonUnsplitFile);
    file->addLayout(row);
    LabelUnsplitFileInfo = MakeLabel(QStringLiteral("LabelUnsplitFileInfo"), QStringLiteral("Datei existiert nicht!"));
    LabelUnsplitFileInfo->setStyleSheet(QStringLiteral("color: #c0392b;"));
    LabelUnsplitFileInfo->hide();
    file->addWidget(LabelUnsplitFileInfo);

    QVBoxLayout* output =
        AddSection(page, QStringLiteral("3"), QStringLiteral("Ausgabeordner"),
                   QStringLiteral("Wählen Sie bitte einen Ausgabeordner, in dem die zusammengefügte Datei erstellt "
                                  "und abgelegt werden soll:"));
    m_unsplitFolders = new QFileSystemModel(this);
    // Folders only, hidden ones and drives included, so the join's output can be any folder from
    // "/" down. The columns after the name are hidden below.
    m_unsplitFolders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::Drives);
    m_unsplitFolders->setRootPath(QStringLiteral("/"));
    JamShellTreeUnsplitOutput = new QTreeView;
    JamShellTreeUnsplitOutput->setObjectName(QStringLiteral("JamShellTreeUnsplitOutput"));
    JamShellTreeUnsplitOutput->setModel(m_unsplitFolders);
    JamShellTreeUnsplitOutput->setHeaderHidden(true);
    for (int column = 1; column < m_unsplitFolders->columnCount(); ++column)
        JamShellTreeUnsplitOutput->hideColumn(column);
    JamShellTreeUnsplitOutput->setSelectionMode(QAbstractItemView::SingleSelection);
    output->addWidget(JamShellTreeUnsplitOutput, 1);
    page->setStretchFactor(output->parentWidget(), 1);
    // Preselects the home folder. SetUnsplitOutputFolder removes its trailing '/' before it looks
    // the folder up in the model.
    SetUnsplitOutputFolder(PathBytes(HomeFolder()));
}

void TSplitPanel::BuildJoinRunPage()
{
    TrsPanelUnsplit2 = AddPage(QStringLiteral("TrsPanelUnsplit2"));
    BuildRunPage(TrsPanelUnsplit2, QStringLiteral("Unsplit"), LabelUnsplitExecution, ListViewUnsplitExecuting,
                 LabelUnsplitCurrentInfo, LMDProgressFillUnsplit);
}

// Clears the cancel flag left by an earlier cancelled run and empties the split file list. The
// join's part file field and folder choice are not touched here.
void TSplitPanel::Activate()
{
    CancelFlag() = false;
    ShowFirstPage(TrsPanelSplit);
    m_selection->ClearList();
}

// The part file is set before Activate, which leaves that field alone, so it survives. Next is
// then taken from the action page with join chosen, which leads to the join page. While a run is
// still going, Next returns early and the action page stays.
void TSplitPanel::OpenJoinWithFile(const std::string& path)
{
    SetUnsplitFile(path);
    m_openDialogUnsplitFileName = path;
    Activate();
    FlatRadioButtonUnsplit->setChecked(true);
    LMDMMButtonSplitNextClick();
}

void TSplitPanel::LMDMMButtonSplitNextClick()
{
    // A run still finishing (after the tool was opened anew) must end before
    // anything else starts.
    if (IsRunning())
        return;
    // Next steps by page: action → split list or join page, split list → size page, size page →
    // split run, join page → join run, and either run page → action page.
    QWidget* const page = CurrentPage();
    if (page == TrsPanelSplit) {
        ShowDirectionPage();
    } else if (page == TrsPanelSplit1) {
        ShowPage(TrsPanelSplit2);
        // From the size page Next starts the run, so its caption changes to Start here and goes
        // back to Next in the Back handler.
        NextButton()->setText(kCaptionStart);
    } else if (page == TrsPanelSplit2) {
        RunSplit();
    } else if (page == TrsPanelUnsplit1) {
        RunJoin();
    } else if (page == TrsPanelSplit3) {
        ShowActionPage();
        // After a split the file list is emptied, so the next split starts with no files.
        m_selection->ClearList();
    } else if (page == TrsPanelUnsplit2) {
        ShowActionPage(); // the part field keeps its text
    }
}

void TSplitPanel::LMDMMButtonSplitBackClick()
{
    QWidget* const page = CurrentPage();
    if (page == TrsPanelSplit1 || page == TrsPanelUnsplit1) {
        ShowActionPage();
    } else if (page == TrsPanelSplit2) {
        ShowPage(TrsPanelSplit1);
        NextButton()->setText(kCaptionNext);
    } else if ((page == TrsPanelSplit3 || page == TrsPanelUnsplit2) && BackButton()->text() == kCaptionCancel) {
        RequestCancel(); // the copy loop stops after its current block
    }
}

void TSplitPanel::ShowActionPage()
{
    ShowFirstPage(TrsPanelSplit);
}

void TSplitPanel::ShowDirectionPage()
{
    // Joining has just one input page, so its Next reads Start at once, while splitting still has
    // the size page to come.
    const bool join = FlatRadioButtonUnsplit->isChecked();
    ShowPage(join ? TrsPanelUnsplit1 : TrsPanelSplit1);
    BackButton()->setText(kCaptionBack);
    BackButton()->setEnabled(true);
    NextButton()->setText(join ? kCaptionStart : kCaptionNext);
    NextButton()->setEnabled(true);
}

void TSplitPanel::FlatButtonUnsplitFileClick()
{
    const QStringList chosen =
        AskOpenFileNames(this, QStringLiteral("Split-Datei wählen"), QStringLiteral("Dorvane-Dateien (*.dvp)"),
                         DisplayPath(m_openDialogUnsplitFileName));
    if (chosen.isEmpty())
        return;
    const std::optional<std::string> path = PathFromDialog(chosen.first());
    // A name that matches no single file on disk leaves both the field and the dialog preset as
    // they were.
    if (!path) {
        ShowMessage(this, QMessageBox::Warning,
                    QStringLiteral("Die Datei lässt sich nicht eindeutig zuordnen:\n") + chosen.first());
        return;
    }
    m_openDialogUnsplitFileName = *path;
    SetUnsplitFile(m_openDialogUnsplitFileName);
}

void TSplitPanel::SetUnsplitFile(const std::string& path)
{
    SetFieldPath(FlatEditUnsplitFile, path);
}

std::string TSplitPanel::UnsplitFile() const
{
    return FieldPath(FlatEditUnsplitFile);
}

void TSplitPanel::FlatEditUnsplitFileChange()
{
    // Hides the missing-file notice as soon as the field is edited. RunJoin shows it again when
    // the next start finds no file.
    LabelUnsplitFileInfo->hide();
}

void TSplitPanel::ElFolderNameEditSplitOutputButtonClick()
{
    const QString folder =
        AskExistingFolder(this, QStringLiteral("Ausgabeordner"), ElFolderNameEditSplitOutput->text());
    if (folder.isEmpty())
        return;
    // The field keeps the folder's bytes, also when its name is not UTF-8.
    if (const std::optional<std::string> path = PathFromDialog(folder))
        SetFieldPath(ElFolderNameEditSplitOutput, *path);
    else
        ShowMessage(this, QMessageBox::Warning, kUnclearFolder + folder);
}

TPartSize TSplitPanel::SelectedPartSize() const
{
    const std::pair<QRadioButton*, TSplitPreset> buttons[] = {
        {FlatRadioButtonSplitDisc, TSplitPreset::Disc},   {FlatRadioButtonSplitCD74, TSplitPreset::CD74},
        {FlatRadioButtonSplitCD80, TSplitPreset::CD80},   {FlatRadioButtonSplitCD90, TSplitPreset::CD90},
        {FlatRadioButtonSplitCD99, TSplitPreset::CD99},   {FlatRadioButtonSplitISO, TSplitPreset::ISO},
        {FlatRadioButtonSplitDVD26, TSplitPreset::DVD26}, {FlatRadioButtonSplitDVD47, TSplitPreset::DVD47},
        {FlatRadioButtonSplitOwn, TSplitPreset::Own},
    };
    TPartSizeChoice choice;
    // Takes the preset of whichever button is checked. When more than one were checked, the last
    // one in this list would win.
    for (const auto& [button, preset] : buttons)
        if (button->isChecked())
            choice.preset = preset;
    choice.ownText = PathBytes(FlatEditSplitOwn->text());
    // currentIndex() is -1 when the combo has no current item; the clamp turns that into index 0,
    // which is Bytes.
    choice.ownUnit = static_cast<TSizeUnit>(std::max(0, FlatComboBoxSplitOwn->currentIndex()));
    return dorvane::SelectedPartSize(choice);
}

std::string TSplitPanel::UnsplitOutputFolder() const
{
    const QModelIndex current = JamShellTreeUnsplitOutput->currentIndex();
    // Nothing selected, or a selection that is not a folder, counts as no folder, so RunJoin shows
    // kNoOutputFolder.
    if (!current.isValid() || !m_unsplitFolders->isDir(current))
        return {};
    // The tree shows names decoded as a file dialog does; the bytes are
    // found on disk (empty when two names look alike).
    const std::optional<std::string> folder = PathFromDialog(m_unsplitFolders->filePath(current));
    return folder ? WithTrailingSeparator(*folder) : std::string();
}

void TSplitPanel::SetUnsplitOutputFolder(const std::string& folder)
{
    // The model's paths carry no trailing '/', so "/home/user/" is looked up as "/home/user",
    // while "/" stays "/". A folder the model cannot find leaves the current choice unchanged.
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const QModelIndex index = m_unsplitFolders->index(DisplayPath(path));
    if (!index.isValid())
        return;
    JamShellTreeUnsplitOutput->setCurrentIndex(index);
    JamShellTreeUnsplitOutput->scrollTo(index);
}

RunControl TSplitPanel::ControlFor(QProgressBar* progress)
{
    RunControl run;
    // The lambdas hold this and the bar as plain pointers; the RunControl is used only during the
    // split or join call that runs inside this panel.
    run.pump = [this] { PumpMessages(); };
    run.cancelled = [this] { return RunCancelled(); };
    // PercentOf turns the bytes done out of the total into the bar's value.
    run.progress = [progress](std::int64_t done, std::int64_t total) { progress->setValue(PercentOf(done, total)); };
    // Every 64 KiB block reports; the bar needs far fewer redraws.
    return WithThrottledProgress(std::move(run), kProgressRedrawInterval);
}

TRowHooks TSplitPanel::HooksFor(QTreeWidget* list)
{
    TRowHooks hooks;
    // The row number is the index into the files the engine was given. RunSplit reads those files
    // back from this same list, so row i and file i are always the same entry.
    hooks.beforeRow = [list](std::size_t row) {
        QTreeWidgetItem* item = list->topLevelItem(static_cast<int>(row));
        list->setCurrentItem(item);
        list->scrollToItem(item);
    };
    hooks.afterRow = [list](std::size_t row, bool ok, const std::string& reason) {
        // Writes the result and the engine's reason into the row, using the reason column set up
        // in BuildRunPage.
        SetResult(list->topLevelItem(static_cast<int>(row)), ok, QString::fromStdString(reason));
    };
    return hooks;
}

// The split refuses an own size it cannot use before anything starts, so no
// file is marked failed for a typing slip.
bool TSplitPanel::CheckSplitOptions(std::int64_t& partSize, std::string& outputFolder)
{
    // The size is checked before the folder, so a refused own size is reported first and the focus
    // moves to its edit. The output parameters are written only when both checks pass.
    const TPartSize size = SelectedPartSize();
    if (!size.Valid()) {
        ShowMessage(this, QMessageBox::Warning, QString::fromStdString(PartSizeErrorText(size.error)));
        FlatEditSplitOwn->setFocus();
        return false;
    }
    const std::string folder = FieldPath(ElFolderNameEditSplitOutput, /*trimTyped=*/true);
    if (folder.empty()) {
        ShowMessage(this, QMessageBox::Warning, kNoOutputFolder);
        return false;
    }
    partSize = size.bytes;
    outputFolder = WithTrailingSeparator(folder);
    return true;
}

void TSplitPanel::RunSplit()
{
    std::int64_t partSize = 0;
    std::string outputFolder;
    if (!CheckSplitOptions(partSize, outputFolder))
        return;

    // Held for the whole run, also when it leaves by an exception: the tool
    // stays usable.
    const TRunScope running(*this);
    LMDProgressFillSplit->setValue(0);
    LMDProgressFillSplit->show();
    ListViewSplitExecuting->clear();
    // One row per selected path, in the list's order; this list is the one source of the files
    // handed to SplitFiles below.
    for (const std::string& path : m_selection->Paths())
        SetItemPath(new QTreeWidgetItem(ListViewSplitExecuting), path);
    BeginRun(TrsPanelSplit3);
    LabelSplitExecution->setText(kSplitRunning);
    LabelSplitCurrentInfo->setText(kSplitRunning);
    if (!FolderExists(outputFolder))
        CreateFolderWithParents(outputFolder); // a failure shows as failed files
    // The run page stays disabled while the synchronous split runs and pumps messages.
    TrsPanelSplit3->setEnabled(false);

    std::vector<std::string> files;
    const int rows = ListViewSplitExecuting->topLevelItemCount();
    // Reading the paths back from the rows keeps the row numbers in the hooks equal to the indices
    // in files.
    for (int row = 0; row < rows; ++row)
        files.push_back(ItemPath(ListViewSplitExecuting->topLevelItem(row)));
    const TBatchSummary summary =
        SplitFiles(files, outputFolder, partSize, ControlFor(LMDProgressFillSplit), HooksFor(ListViewSplitExecuting));
    const int successes = static_cast<int>(summary.Successes);

    EndRunTexts texts;
    texts.heading = LabelSplitExecution;
    texts.info = LabelSplitCurrentInfo;
    texts.progress = LMDProgressFillSplit;
    texts.runPage = TrsPanelSplit3;
    texts.finished = kSplitFinished;
    texts.cancelled = kSplitCancelled;
    // The count line sets the successes against every row of the list, rows that SplitFiles passes
    // over included.
    texts.resultLine = ResultLine(successes, rows, kSplitVerb);
    EndRun(texts);
}

void TSplitPanel::RunJoin()
{
    const std::string partPath = UnsplitFile();
    // A missing part file only shows the red notice under the field; no page changes and nothing
    // runs.
    if (!FileExists(partPath)) {
        LabelUnsplitFileInfo->show();
        return;
    }
    const std::string outputFolder = UnsplitOutputFolder();
    if (outputFolder.empty()) {
        const QModelIndex current = JamShellTreeUnsplitOutput->currentIndex();
        // A valid selection that still gives no folder means its name matched no single folder on
        // disk, so that name is shown; with no selection at all, the message asks for a folder.
        ShowMessage(this, QMessageBox::Warning,
                    current.isValid() ? kUnclearFolder + m_unsplitFolders->filePath(current) : kNoOutputFolder);
        return;
    }

    const TRunScope running(*this);
    LMDProgressFillUnsplit->setValue(0);
    LMDProgressFillUnsplit->show();
    ListViewUnsplitExecuting->clear();
    auto* item = new QTreeWidgetItem(ListViewUnsplitExecuting);
    // The single row shows the file the join will create: the chosen folder plus the source name
    // taken from the part file's name.
    SetItemPath(item, outputFolder + SourceNameOfPart(partPath));
    BeginRun(TrsPanelUnsplit2);
    LabelUnsplitExecution->setText(kJoinRunning);
    LabelUnsplitCurrentInfo->setText(kJoinRunning);
    TrsPanelUnsplit2->setEnabled(false);

    // One part path stands for its whole set; the join counts as done only when that one set
    // reports a success.
    const bool joined =
        JoinPartSets({partPath}, outputFolder, ControlFor(LMDProgressFillUnsplit), HooksFor(ListViewUnsplitExecuting))
            .Successes == 1;

    EndRunTexts texts;
    texts.heading = LabelUnsplitExecution;
    texts.info = LabelUnsplitCurrentInfo;
    texts.progress = LMDProgressFillUnsplit;
    texts.runPage = TrsPanelUnsplit2;
    texts.finished = kJoinFinished;
    texts.cancelled = kJoinCancelled;
    texts.resultLine = joined ? kJoinSucceeded : kJoinFailed;
    EndRun(texts);
}

} // namespace dorvane::ui
