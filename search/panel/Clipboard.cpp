#include "search/panel/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace dorvane::ui {

QByteArray FileUri(const std::string& path)
{
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    return QByteArrayLiteral("file://") + bytes.toPercentEncoding("/");
}

QMimeData* FileListMimeData(const std::vector<std::string>& paths)
{
    QByteArray uriList;
    QByteArray gnome = QByteArrayLiteral("copy");
    QString text;
    for (const std::string& path : paths) {
        const QByteArray uri = FileUri(path);
        uriList += uri + "\r\n"; // RFC 2483 lines
        // The GNOME block is "copy" followed by one URI per line, with no newline at the end.
        gnome += '\n' + uri;
        // A newline goes only between paths, so the text never ends with a newline.
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
    }
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/uri-list"), uriList);
    data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
    data->setText(text);
    return data;
}

void CopyFilesToClipboard(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    QGuiApplication::clipboard()->setMimeData(FileListMimeData(paths));
}

} // namespace dorvane::ui
