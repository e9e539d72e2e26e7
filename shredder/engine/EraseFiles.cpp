/*
 * Runs a list of paths through ShredFileChecked one file at a time, skipping paths that repeat an
 * earlier entry, and returns a TBatchSummary. The shredder is bound to a copy of run whose cancel
 * check can be swapped for abortOverwrite.
 */
#include "shredder/engine/EraseFiles.h"

#include "platform/engine/EntryKey.h"
#include "shredder/engine/RemoveFile.h"
#include "shredder/engine/ShredderRunBinding.h"

#include <algorithm>

namespace dorvane {

TBatchSummary EraseFiles(const std::vector<std::string>& files, TSecurityLevel level, TFileShredder& shredder,
                         const RunControl& run, const TRowHooks& hooks, const std::function<bool()>& abortOverwrite)
{
    TBatchSummary summary;
    const std::vector<bool> repeated = RepeatedEntries(files);
    // Counts first occurrences only. For example, [x, y, x] gives a total of 2.
    summary.Total = static_cast<std::size_t>(std::count(repeated.begin(), repeated.end(), false));
    RunControl overwrite = run;
    if (abortOverwrite)
        overwrite.cancelled = abortOverwrite;
    const TShredderRunBinding binding(shredder, overwrite);
    // The loop tests run itself, while the binding uses the copy.
    for (std::size_t i = 0; i < files.size() && !run.Cancelled(); ++i) {
        if (repeated[i]) {
            hooks.After(i, true, kListedEarlier);
            continue;
        }
        hooks.Before(i);
        const TRemoveResult result = ShredFileChecked(files[i], level, shredder);
        if (result.removed)
            ++summary.Successes;
        hooks.After(i, result.removed, result.reason);
        run.Pump();
    }
    summary.Cancelled = run.Cancelled();
    return summary;
}

} // namespace dorvane
