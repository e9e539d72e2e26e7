#pragma once
// Every dialog and shell call of the panels goes through here, so that tests
// can answer them instead of a user. Message boxes carry the caption
// "Dorvane" and are application-modal.

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <QUrl>

#include <deque>
#include <optional>
#include <string>

namespace dorvane::ui {

QMessageBox::StandardButton ShowMessage(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// Open-file dialog allowing several files; empty when cancelled.
QStringList AskOpenFileNames(QWidget* parent, const QString& title, const QString& filter,
                             const QString& presetFile = {});
// Folder browser titled title with the prompt text above its folders; empty
// when cancelled.
QString AskExistingFolder(QWidget* parent, const QString& title, const QString& startFolder = {},
                          const QString& prompt = {});
// Save dialog; empty when cancelled.
QString AskSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                        const QString& defaultSuffix = {});

// The bytes of a path a file dialog handed back. Qt shows a name that is not
// valid UTF-8 with replacement characters; such a component is matched
// against the names on disk (decoded the same way) and taken when exactly
// one name fits. Empty when no name or more than one fits.
std::optional<std::string> PathFromDialog(const QString& chosen);

// Opens a file or folder with the desktop's associated program. False when no
// program could be started.
bool ShellOpen(const QString& path);
// The same for a path given as bytes: the URL is built from the bytes, so a
// name that is not valid UTF-8 opens that very file.
bool ShellOpenPath(const std::string& path);
// A file URL of exactly these bytes ("file://" and the percent-encoded path).
QUrl UrlOfPath(const std::string& path);
// ShellOpen / ShellOpenPath that tell the user, with the address or path,
// when nothing could open it (no browser or viewer set up).
bool OpenOrReport(QWidget* parent, const QString& pathOrUrl);
bool OpenPathOrReport(QWidget* parent, const std::string& path);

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
    QStringList shellOpened;           // the path (or address) as text
    QList<QByteArray> shellOpenedUrls; // the encoded URL handed to the desktop
    bool shellOpenFails = false;       // answer as a desktop without a program for it
    QStringList dialogPrompts;
    QStringList dialogTitles;
};
DialogTestHooks& TestHooks();

} // namespace dorvane::ui
