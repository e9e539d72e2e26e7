/*
 * Builds and reorders the preview rows. CollectRenameRows expands the tree selection into one row
 * per file, holding only its folder and name. SortRowsByFolder groups the rows stably, and
 * MoveRowUp and MoveRowDown swap neighbours and report where the row went.
 */
#include "rename/engine/RenamePreview.h"

#include "app/engine/FolderEnumerator.h"
#include "platform/engine/FileSystem.h"

#include <algorithm>
#include <utility>

namespace dorvane {

std::vector<TRenameRow> CollectRenameRows(const std::vector<std::string>& entries, const RunControl& run)
{
    std::vector<TRenameRow> rows;
    // Each full path the expansion hands back becomes one row; NewName stays empty until the names
    // are built.
    ExpandTreeSelection(entries, "*.*", true, run, [&rows](const std::string& fullPath) {
        TRenameRow row;
        row.Folder = ParentFolder(fullPath);
        row.OldName = FileNameOf(fullPath);
        rows.push_back(std::move(row));
    });
    return rows;
}

void SortRowsByFolder(std::vector<TRenameRow>& rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TRenameRow& a, const TRenameRow& b) { return ListingOrderLess(a.Folder, b.Folder); });
}

std::optional<std::size_t> MoveRowUp(std::vector<TRenameRow>& rows, std::size_t index)
{
    // Index 0 cannot go up, and an index past the end names no row.
    if (index == 0 || index >= rows.size())
        return std::nullopt;
    std::swap(rows[index - 1], rows[index]);
    return index - 1;
}

std::optional<std::size_t> MoveRowDown(std::vector<TRenameRow>& rows, std::size_t index)
{
    // This one test rejects both the last row and any index past the end: with 3 rows, index 2
    // gives 3 >= 3, and nothing moves.
    if (index + 1 >= rows.size())
        return std::nullopt;
    std::swap(rows[index], rows[index + 1]);
    return index + 1;
}

} // namespace dorvane
