#include "shredder/engine/EraseFiles.h"

#include "shredder/engine/RemoveFile.h"
#include "shredder/engine/ShredderRunBinding.h"

namespace dorvane {

TBatchSummary EraseFiles(const std::vector<std::string>& files, TSecurityLevel level, TFileShredder& shredder,
                         const RunControl& run, const TRowHooks& hooks, const std::function<bool()>& abortOverwrite)
{
    TBatchSummary summary;
    summary.Total = files.size();
    RunControl overwrite = run;
    if (abortOverwrite)
        overwrite.cancelled = abortOverwrite;
    const TShredderRunBinding binding(shredder, overwrite);
    for (std::size_t i = 0; i < files.size() && !run.Cancelled(); ++i) {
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
