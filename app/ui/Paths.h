#pragma once
// Paths are byte strings in the engines. The window shows a decoded text but
// keeps the bytes in the item, so a name that is not valid UTF-8 still reaches
// the engine unchanged.

#include <QString>
#include <QTreeWidgetItem>
#include <QVariant>

#include <string>

namespace dorvane::ui {

inline constexpr int kPathRole = Qt::UserRole + 7;

inline QString DisplayPath(const std::string& path)
{
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

// Bytes of a path typed or chosen in a Qt widget.
inline std::string PathBytes(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

inline void SetItemPath(QTreeWidgetItem* item, const std::string& path, int column = 0)
{
    item->setText(column, DisplayPath(path));
    item->setData(column, kPathRole, QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

inline std::string ItemPath(const QTreeWidgetItem* item, int column = 0)
{
    const QVariant data = item->data(column, kPathRole);
    if (!data.isValid())
        return PathBytes(item->text(column));
    const QByteArray bytes = data.toByteArray();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace dorvane::ui
