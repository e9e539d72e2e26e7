#pragma once
// The rename preview as a plan: the rows collected from the tree selection,
// sorted by folder, and reordered by the user before anything is renamed.

#include "platform/engine/RunControl.h"
#include "rename/engine/RenameRow.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace dorvane {

// One row per file the selection entries name ("path" of a file, "path/*" of
// a folder with everything below it), in collection order. A cancel stops the
// collection; the rows found so far are returned.
std::vector<TRenameRow> CollectRenameRows(const std::vector<std::string>& entries, const RunControl& run = {});

// Sorts by folder text in listing order. Rows of the same folder keep their
// collection order.
void SortRowsByFolder(std::vector<TRenameRow>& rows);

// Moves the row at index one place up (down) by moving its neighbour below
// (above) it. Returns the row's new index, or nullopt when nothing moved
// (no such row, or already at the edge).
std::optional<std::size_t> MoveRowUp(std::vector<TRenameRow>& rows, std::size_t index);
std::optional<std::size_t> MoveRowDown(std::vector<TRenameRow>& rows, std::size_t index);

} // namespace dorvane
