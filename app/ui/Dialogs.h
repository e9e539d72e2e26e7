#pragma once
// Every dialog and shell call of the panels goes through here, so that tests
// can answer them instead of a user. Message boxes carry the caption
// "Dorvane" and are application-modal.

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <deque>

namespace dorvane::ui {

QMessageBox::StandardButton ShowMessage(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// Open-file dialog allowing several files; empty when cancelled.
QStringList AskOpenFileNames(QWidget* parent, const QString& title, const QString& filter,
                             const QString& presetFile = {});
// Folder browser; empty when cancelled.
QString AskExistingFolder(QWidget* parent, const QString& title, const QString& startFolder = {});
// Save dialog; empty when cancelled.
QString AskSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                        const QString& defaultSuffix = {});

// Opens a file or folder with the desktop's associated program. False when no
// program could be started.
bool ShellOpen(const QString& path);

// Test hooks: while active, no dialog is shown. Queued answers are taken in
// order (an empty queue answers like a cancelled dialog); what would have been
// shown or opened is recorded.
struct DialogTestHooks {
    bool active = false;
    std::deque<QMessageBox::StandardButton> answers;
    std::deque<QStringList> openFileNames;
    std::deque<QString> folders;
    std::deque<QString> saveFileNames;
    QStringList shownMessages;
    QStringList shellOpened;
    QStringList dialogTitles;
};
DialogTestHooks& TestHooks();

} // namespace dorvane::ui
