#include "app/ui/Dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QUrl>

namespace dorvane::ui {

DialogTestHooks& TestHooks()
{
    static DialogTestHooks hooks;
    return hooks;
}

namespace {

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
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton)
{
    DialogTestHooks& hooks = TestHooks();
    if (hooks.active) {
        hooks.shownMessages << text;
        const auto fallback = buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
        return TakeFront(hooks.answers, fallback);
    }
    QMessageBox box(icon, QStringLiteral("Dorvane"), text, buttons, parent);
    box.setWindowModality(Qt::ApplicationModal);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QStringList AskOpenFileNames(QWidget* parent, const QString& title, const QString& filter, const QString& presetFile)
{
    DialogTestHooks& hooks = TestHooks();
    if (hooks.active) {
        hooks.dialogTitles << title;
        return TakeFront(hooks.openFileNames, QStringList());
    }
    QFileDialog dialog(parent, title, presetFile.isEmpty() ? QDir::homePath() : presetFile, filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::DontResolveSymlinks);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setSizeGripEnabled(true);
    if (!presetFile.isEmpty())
        dialog.selectFile(presetFile);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString AskExistingFolder(QWidget* parent, const QString& title, const QString& startFolder)
{
    DialogTestHooks& hooks = TestHooks();
    if (hooks.active) {
        hooks.dialogTitles << title;
        return TakeFront(hooks.folders, QString());
    }
    return QFileDialog::getExistingDirectory(parent, title, startFolder.isEmpty() ? QDir::homePath() : startFolder,
                                             QFileDialog::ShowDirsOnly);
}

QString AskSaveFileName(QWidget* parent, const QString& title, const QString& filter, const QString& defaultSuffix)
{
    DialogTestHooks& hooks = TestHooks();
    if (hooks.active) {
        hooks.dialogTitles << title;
        return TakeFront(hooks.saveFileNames, QString());
    }
    QFileDialog dialog(parent, title, QDir::homePath(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool ShellOpen(const QString& path)
{
    DialogTestHooks& hooks = TestHooks();
    if (hooks.active) {
        hooks.shellOpened << path;
        return true;
    }
    const QUrl url = path.contains(QStringLiteral("://")) ? QUrl(path) : QUrl::fromLocalFile(path);
    return QDesktopServices::openUrl(url);
}

} // namespace dorvane::ui
