#include "rename/engine/RenameExecution.h"

#include "platform/engine/FileSystem.h"

namespace dorvane {

bool IsPlainFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

bool RenameOne(const TRenameRow& row)
{
    // Exact comparison: a change of letter case alone is a real rename.
    if (row.NewName == row.OldName || !IsPlainFileName(row.NewName))
        return false;
    return MoveFileNoReplace(row.OldPath(), row.NewPath());
}

TRenameSummary ExecuteRename(std::vector<TRenameRow>& rows, const RunControl& run,
                             const std::function<void(std::size_t)>& beforeRow,
                             const std::function<void(std::size_t)>& afterRow)
{
    TRenameSummary summary;
    summary.Total = rows.size();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (run.Cancelled())
            break;
        if (beforeRow)
            beforeRow(i);
        const bool renamed = RenameOne(rows[i]);
        rows[i].Mark = renamed ? TRowMark::rmSuccess : TRowMark::rmFailure;
        if (renamed)
            ++summary.Successes;
        if (afterRow)
            afterRow(i);
        run.Pump();
    }
    summary.Cancelled = run.Cancelled();
    return summary;
}

} // namespace dorvane
