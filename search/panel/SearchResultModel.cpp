/*
 * Keeps the found paths as byte strings and tells attached views of each change through the
 * QAbstractListModel begin/end calls. Append adds a whole batch as one insertion at the end,
 * RemoveLine and RemoveLines take rows out, and Clear empties the list and advances the generation
 * counter. A path becomes a QString only inside data, for the display and tooltip roles.
 */
#include "search/panel/SearchResultModel.h"

#include <algorithm>
#include <iterator>

namespace dorvane::ui {

int SearchResultModel::rowCount(const QModelIndex& parent) const
{
    // Flat list: only the invisible root has rows, so any valid parent reports zero.
    return parent.isValid() ? 0 : static_cast<int>(m_paths.size());
}

QVariant SearchResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        const std::string& path = Path(index.row());
        return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
    }
    return {};
}

void SearchResultModel::Append(std::vector<std::string>&& paths)
{
    if (paths.empty())
        return;
    const int first = rowCount();
    // The row range is inclusive: with 5 rows and a batch of 3, rows 5 to 7 are announced before
    // the paths are moved in.
    beginInsertRows({}, first, first + static_cast<int>(paths.size()) - 1);
    m_paths.insert(m_paths.end(), std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
    endInsertRows();
    // The moved-from strings stay in the caller's vector; clearing it hands back an empty vector
    // the caller can refill.
    paths.clear();
}

void SearchResultModel::RemoveLine(int row)
{
    beginRemoveRows({}, row, row);
    m_paths.erase(m_paths.begin() + row);
    endRemoveRows();
}

void SearchResultModel::RemoveLines(std::vector<int> rows)
{
    if (rows.empty())
        return;
    // Sorting lets the small case remove from the highest row down, so no removal shifts a row
    // still waiting, and lets the large case walk the rows and the list in step.
    std::sort(rows.begin(), rows.end());
    constexpr std::size_t kMostSingleRemovals = 32;
    if (rows.size() <= kMostSingleRemovals) {
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            RemoveLine(*it);
        return;
    }
    // One reset tells the view to rebuild once; kept rows are moved, not copied, into the new
    // vector.
    beginResetModel();
    std::vector<std::string> kept;
    kept.reserve(m_paths.size() - rows.size());
    auto next = rows.begin();
    for (std::size_t row = 0; row < m_paths.size(); ++row) {
        if (next != rows.end() && static_cast<std::size_t>(*next) == row)
            ++next;
        else
            kept.push_back(std::move(m_paths[row]));
    }
    m_paths = std::move(kept);
    endResetModel();
}

void SearchResultModel::Clear()
{
    beginResetModel();
    m_paths.clear();
    // Only Clear advances the generation; removing lines leaves it as it was.
    ++m_generation;
    endResetModel();
}

} // namespace dorvane::ui
