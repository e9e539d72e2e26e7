/*
 * Carries out the rename rows one at a time. RenameOne checks a row's new name on its own with
 * NameProblemOf, then moves the file without replacing, and sorts a refusal by errno into exists,
 * source gone or system. ExecuteRename walks the rows top to bottom: it calls beforeRow, renames,
 * writes Mark, Problem and Reason into the row, calls afterRow and pumps. A cancel is checked at
 * the top of each pass, so the rows after it keep no mark.
 */
#include "rename/engine/RenameExecution.h"

#include "platform/engine/FileSystem.h"
#include "rename/engine/NameCheck.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <utility>

namespace dorvane {

bool IsPlainFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

bool RenameOne(const TRenameRow& row, TNameProblem* problem, std::string* reason)
{
    // Works on a copy, so the caller's row keeps its Problem, OtherRow and Reason; the copy only
    // feeds NameProblemText.
    TRenameRow report = row;
    report.Problem = NameProblemOf(row.OldName, row.NewName);
    report.OtherRow = 0;
    report.Reason.clear();
    if (report.Problem == TNameProblem::npNone) {
        if (MoveFileNoReplace(row.OldPath(), row.NewPath()))
            return true;
        // errno is saved at once, since the lstat call below can overwrite it.
        const int error = errno;
        struct stat own {};
        // ENOENT alone could also come from the target side; only when lstat fails on the old path
        // as well does the row count as source gone.
        if (error == EEXIST)
            report.Problem = TNameProblem::npExists;
        else if (error == ENOENT && lstat(row.OldPath().c_str(), &own) != 0)
            report.Problem = TNameProblem::npSourceGone;
        else
            report.Problem = TNameProblem::npSystem;
        report.Reason = std::strerror(error);
    }
    if (problem != nullptr)
        *problem = report.Problem;
    if (reason != nullptr)
        *reason = NameProblemText(report);
    return false;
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
        TRenameRow& row = rows[i];
        TNameProblem problem = TNameProblem::npNone;
        std::string reason;
        const bool renamed = RenameOne(row, &problem, &reason);
        row.Mark = renamed ? TRowMark::rmSuccess : TRowMark::rmFailure;
        row.Problem = problem;
        // Neither NameProblemOf nor errno names another row, so OtherRow is reset to 0.
        row.OtherRow = 0;
        row.Reason = std::move(reason);
        if (renamed)
            ++summary.Successes;
        if (afterRow)
            afterRow(i);
        run.Pump();
    }
    // Read again after the loop, so a cancel raised during the last row's pump still counts.
    summary.Cancelled = run.Cancelled();
    return summary;
}

} // namespace dorvane
