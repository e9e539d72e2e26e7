#pragma once
// The shared image list of the run lists. Entry 3 is the success mark (a green
// tick), entry 4 the failure mark (a red stop sign). Items keep the entry
// index in a data role so tests can read the mark.

#include <QIcon>
#include <QTreeWidgetItem>
#include <QVector>

namespace dorvane::ui {

inline constexpr int kMarkNone = -1;
inline constexpr int kMarkSuccess = 3;
inline constexpr int kMarkFailure = 4;
inline constexpr int kMarkRole = Qt::UserRole + 8;

// Entries: 0 file, 1 folder, 2 group, 3 success, 4 failure.
const QVector<QIcon>& ImageListMain();

void SetMark(QTreeWidgetItem* item, int imageIndex);
int MarkOf(const QTreeWidgetItem* item);

} // namespace dorvane::ui
