#pragma once
// The shared image list of the run lists. Entry 3 is the success mark (a green
// tick), entry 4 the failure mark (a red stop sign). Items keep the entry
// index in a data role so tests can read the mark.

#include <QIcon>
#include <QString>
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

// The header of the run lists' column that shows why a row failed.
inline const QString kReasonColumnTitle = QStringLiteral("Hinweis");
inline constexpr int kReasonRole = Qt::UserRole + 9;

// Ends a row of a run: the success or failure mark, and the reason (why it
// failed, or a warning on a success) as the tooltip of every column and as
// the text of the list's "Hinweis" column where the list has one.
void SetResult(QTreeWidgetItem* item, bool success, const QString& reason = {});
QString ReasonOf(const QTreeWidgetItem* item);

} // namespace dorvane::ui
