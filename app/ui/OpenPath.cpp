/*
 * Opens a path kept as bytes through the desktop. IsValidUtf8 decides whether the decoded path can
 * stand for those bytes; if not, FileUrlOfBytes builds a percent-encoded file URL. When nothing
 * starts, a warning names the path.
 */
#include "app/ui/OpenPath.h"

#include "app/ui/Dialogs.h"
#include "app/ui/Paths.h"

#include <QByteArray>

#include <algorithm>

namespace dorvane::ui {

namespace {

bool IsValidUtf8(const std::string& bytes)
{
    // A round trip: invalid sequences decode to replacement characters and encode back to other
    // bytes, so only valid UTF-8 compares equal.
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const QByteArray back = text.toUtf8();
    return back.size() == static_cast<qsizetype>(bytes.size()) && std::equal(back.begin(), back.end(), bytes.begin());
}

} // namespace

QString FileUrlOfBytes(const std::string& path)
{
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    // The percent-encoded result is plain ASCII, so reading it as Latin-1 changes nothing.
    return QString::fromLatin1(QByteArrayLiteral("file://") + bytes.toPercentEncoding("/"));
}

bool OpenPathBytes(QWidget* parent, const std::string& path)
{
    const QString target = IsValidUtf8(path) ? DisplayPath(path) : FileUrlOfBytes(path);
    if (ShellOpen(target))
        return true;
    // The message shows the decoded path even when a URL was tried.
    ShowMessage(parent, QMessageBox::Warning,
                QStringLiteral("Für „%1“ konnte kein Programm gestartet werden.").arg(DisplayPath(path)));
    return false;
}

} // namespace dorvane::ui
