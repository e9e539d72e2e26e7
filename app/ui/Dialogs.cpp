/*
 * Wraps every message box, file dialog, folder dialog and desktop open call in one function, so
 * tests can answer them instead of a user. Each function first checks the shared TestHooks(). When
 * the hooks are active, it records the title, prompt, text or URL and returns the next queued
 * answer. Otherwise it builds and runs a modal Qt dialog or calls QDesktopServices. PathFromDialog
 * turns a dialog's text path back into the bytes on disk, UrlOfPath and ShellOpenPath hand such
 * bytes to the desktop unchanged, and the OrReport functions add a warning when opening fails.
 */
#include "app/ui/Dialogs.h"

#include "platform/engine/FileSystem.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QUrl>

#include <tuple>

namespace dorvane::ui {

// A function-local static, so one hooks object is created on first use and lives for the whole
// process; tests set active and fill the queues on this same instance.
DialogTestHooks& TestHooks()
{
    static DialogTestHooks hooks;
    return hooks;
}

namespace {

// Pops and returns the oldest queued answer; on an empty queue it returns fallback, which each
// caller picks to look like a cancelled dialog.
template <typename T>
T TakeFront(std::deque<T>& queue, T fallback)
{
    if (queue.empty())
        return fallback;
    T value = queue.front();
    queue.pop_front();
    return value;
}

} // namespace

QMessageBox::StandardButton ShowMessage(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    DialogTestHooks& hooks = TestHooks();
    if (hooks.active) {
        hooks.shownMessages << text;
        // With no queued answer, a box offering No answers No and any other box answers Ok; for
        // example, an unanswered Yes|No question counts as No, so it never confirms.
        const auto fallback = buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
        return TakeFront(hooks.answers, fallback);
    }
    QMessageBox box(icon, QStringLiteral("Dorvane"), text, buttons, parent);
    box.setWindowModality(Qt::ApplicationModal);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // exec gives the clicked standard button as an int, which is cast back to the enum.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QStringList AskOpenFileNames(QWidget* parent, const QString& title, const QString& filter, const QString& presetFile)
{
    DialogTestHooks& hooks = TestHooks();
    if (hooks.active) {
        hooks.dialogTitles << title;
        return TakeFront(hooks.openFileNames, QStringList());
    }
    // Without a preset file the dialog starts in the home folder; with one, the preset is both the
    // starting place and, below, the selected file.
    QFileDialog dialog(parent, title, presetFile.isEmpty() ? QDir::homePath() : presetFile, filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Returns the paths as chosen, without replacing links by their targets.
    dialog.setOption(QFileDialog::DontResolveSymlinks);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setSizeGripEnabled(true);
    if (!presetFile.isEmpty())
        dialog.selectFile(presetFile);
    // Cancelling gives an empty list, the same as the hooks' fallback.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString AskExistingFolder(QWidget* parent, const QString& title, const QString& startFolder, const QString& prompt)
{
    DialogTestHooks& hooks = TestHooks();
    if (hooks.active) {
        hooks.dialogTitles << title;
        hooks.dialogPrompts << prompt;
        return TakeFront(hooks.folders, QString());
    }
    // Qt's own dialog, so the prompt can stand above the folders.
    QFileDialog dialog(parent, title, startFolder.isEmpty() ? QDir::homePath() : startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    // setOptions replaces all options; DontUseNativeDialog gives Qt's own widget dialog, whose
    // layout the prompt is inserted into below.
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    dialog.setSizeGripEnabled(true);
    if (!prompt.isEmpty()) {
        // If the layout is not a grid, the prompt is left out and the dialog still works.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            auto* text = new QLabel(prompt, &dialog);
            text->setObjectName(QStringLiteral("FolderBrowserPrompt"));
            text->setWordWrap(true);
            // Above everything else: the rows move down by one.
            QList<std::tuple<QLayoutItem*, int, int, int, int>> items;
            // Index 0 is taken each time because takeAt shifts the rest down; each item's cell is
            // read before it is removed, so it can be put back one row lower.
            while (grid->count() > 0) {
                int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
                grid->getItemPosition(0, &row, &column, &rowSpan, &columnSpan);
                items.append({grid->takeAt(0), row, column, rowSpan, columnSpan});
            }
            // A column span of -1 stretches the prompt across every column of row 0.
            grid->addWidget(text, 0, 0, 1, -1);
            for (const auto& [item, row, column, rowSpan, columnSpan] : items)
                grid->addItem(item, row + 1, column, rowSpan, columnSpan);
        }
    }
    // Cancelling or selecting nothing gives an empty string; otherwise only the first selected
    // folder is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString AskSaveFileName(QWidget* parent, const QString& title, const QString& filter, const QString& defaultSuffix)
{
    DialogTestHooks& hooks = TestHooks();
    if (hooks.active) {
        hooks.dialogTitles << title;
        return TakeFront(hooks.saveFileNames, QString());
    }
    // Always starts in the home folder; the default suffix is added to a typed name that has none.
    QFileDialog dialog(parent, title, QDir::homePath(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

namespace {

// While the hooks are active, nothing is opened: the shown text and the encoded URL are recorded,
// and success is reported unless shellOpenFails is set.
bool OpenUrl(const QUrl& url, const QString& shown)
{
    DialogTestHooks& hooks = TestHooks();
    if (hooks.active) {
        hooks.shellOpened << shown;
        hooks.shellOpenedUrls << url.toEncoded();
        return !hooks.shellOpenFails;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace

std::optional<std::string> PathFromDialog(const QString& chosen)
{
    // Fast path: without a replacement character the text decoded cleanly, so its UTF-8 bytes are
    // the path.
    const QByteArray utf8 = chosen.toUtf8();
    if (!chosen.contains(QChar::ReplacementCharacter))
        return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    std::string resolved;
    // Otherwise the path is rebuilt component by component; clean components are copied as UTF-8,
    // and each unclear one is looked up on disk.
    const QStringList parts = chosen.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        // An absolute path has an empty first component, so resolved starts with "/" after the
        // second pass.
        if (i > 0)
            resolved += '/';
        if (!part.contains(QChar::ReplacementCharacter)) {
            const QByteArray bytes = part.toUtf8();
            resolved.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
            continue;
        }
        std::optional<std::string> match;
        // resolved is the folder so far, ending in '/' (dialogs give absolute paths).
        const std::string folder = resolved.empty() ? std::string("./") : resolved;
        for (const DirEntry& entry : ListDirectory(folder, "*", ListWhat::Everything)) {
            // Each name on disk is decoded from UTF-8 as the dialog's text was, so an undecodable
            // name turns into the same replacement characters and compares equal.
            if (QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size())) != part)
                continue;
            if (match)
                return std::nullopt; // two names look alike: no guessing
            match = entry.name;
        }
        // No name on disk fits, so the path cannot be recovered.
        if (!match)
            return std::nullopt;
        // The raw bytes of the single match go into the path, not the decoded text.
        resolved += *match;
    }
    return resolved;
}

QUrl UrlOfPath(const std::string& path)
{
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    // Letters, digits and "/-._~" stay; every other byte is written as %XX,
    // so the URL carries the name's bytes whatever their encoding.
    return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"), QUrl::StrictMode);
}

bool ShellOpen(const QString& path)
{
    // Text containing "://" is taken as an address; anything else is a local path turned into a
    // file URL.
    const QUrl url = path.contains(QStringLiteral("://")) ? QUrl(path) : QUrl::fromLocalFile(path);
    return OpenUrl(url, path);
}

bool ShellOpenPath(const std::string& path)
{
    // The decoded text is only what gets recorded; the URL itself is made from the bytes.
    return OpenUrl(UrlOfPath(path), QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
}

bool OpenOrReport(QWidget* parent, const QString& pathOrUrl)
{
    if (ShellOpen(pathOrUrl))
        return true;
    // The warning has only an Ok button; the caller still gets false.
    ShowMessage(parent, QMessageBox::Warning,
                QStringLiteral("Es ist kein Programm eingerichtet, das Folgendes öffnen kann:\n%1").arg(pathOrUrl));
    return false;
}

bool OpenPathOrReport(QWidget* parent, const std::string& path)
{
    if (ShellOpenPath(path))
        return true;
    // The path is shown decoded as UTF-8, while the open attempt used its bytes.
    ShowMessage(parent, QMessageBox::Warning,
                QStringLiteral("Es ist kein Programm eingerichtet, das Folgendes öffnen kann:\n%1")
                    .arg(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()))));
    return false;
}

} // namespace dorvane::ui
