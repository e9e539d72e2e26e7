#pragma once
// Counts the window shows in German: "1 Datei", "2 Dateien".

#include <QString>

namespace dorvane::ui {

inline QString FileCount(qint64 count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" Datei") : QStringLiteral(" Dateien"));
}

} // namespace dorvane::ui
