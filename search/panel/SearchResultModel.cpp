#include "search/panel/SearchResultModel.h"

#include <iterator>

namespace dorvane::ui {

int SearchResultModel::rowCount(const QModelIndex& parent) const
{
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
    beginInsertRows({}, first, first + static_cast<int>(paths.size()) - 1);
    m_paths.insert(m_paths.end(), std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
    endInsertRows();
    paths.clear();
}

void SearchResultModel::RemoveLine(int row)
{
    beginRemoveRows({}, row, row);
    m_paths.erase(m_paths.begin() + row);
    endRemoveRows();
}

void SearchResultModel::Clear()
{
    beginResetModel();
    m_paths.clear();
    ++m_generation;
    endResetModel();
}

} // namespace dorvane::ui
