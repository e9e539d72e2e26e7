#pragma once
// The lines of the search result list: full paths kept as bytes, decoded for
// display only when a row is painted, so a list of many thousand files costs
// little and names that are not UTF-8 still reach the file system unchanged.

#include <QAbstractListModel>

#include <string>
#include <vector>

namespace dorvane::ui {

class SearchResultModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    // Display text and, for lines too long for the list, the same text as hint.
    QVariant data(const QModelIndex& index, int role) const override;

    // Appends a batch of paths with one row insertion.
    void Append(std::vector<std::string>&& paths);
    void RemoveLine(int row);
    // Removes many lines at once (rows in any order, each once). Scattered
    // rows are removed with one reset instead of thousands of small removals,
    // which would each make the view lay out the whole list again.
    void RemoveLines(std::vector<int> rows);
    void Clear();

    const std::string& Path(int row) const { return m_paths[static_cast<std::size_t>(row)]; }
    const std::vector<std::string>& Paths() const { return m_paths; }
    // Changes whenever the list is emptied, so a loop over rows can tell that
    // its row numbers no longer mean what they did.
    unsigned Generation() const { return m_generation; }

private:
    std::vector<std::string> m_paths;
    unsigned m_generation = 0;
};

} // namespace dorvane::ui
