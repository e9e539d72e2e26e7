#pragma once
// Paths are byte strings in the engines. The window shows a decoded text but
// keeps the bytes in the item, so a name that is not valid UTF-8 still reaches
// the engine unchanged.

#include <QLineEdit>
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

// A text field that holds a path: the bytes of the path the program put in
// (a dialog's choice) stand for the field while its text is unchanged, so a
// name that is not valid UTF-8 still reaches the engine as it is stored.
// Text the user typed is taken as UTF-8 (without surrounding blanks when
// trimTyped).
inline constexpr const char* kFieldPathProperty = "dorvanePathBytes";

inline void SetFieldPath(QLineEdit* field, const std::string& path)
{
    field->setProperty(kFieldPathProperty, QByteArray(path.data(), static_cast<qsizetype>(path.size())));
    field->setText(DisplayPath(path));
}

inline std::string FieldPath(const QLineEdit* field, bool trimTyped = false)
{
    const QByteArray bytes = field->property(kFieldPathProperty).toByteArray();
    const std::string stored(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (!bytes.isEmpty() && field->text() == DisplayPath(stored))
        return stored;
    return PathBytes(trimTyped ? field->text().trimmed() : field->text());
}

} // namespace dorvane::ui
