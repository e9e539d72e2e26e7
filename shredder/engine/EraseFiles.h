#pragma once
// The erase tool's run, for the window and the command line alike: every
// file of the list destroyed by one security level, one after another.

#include "platform/engine/RunControl.h"
#include "shredder/engine/FileShredder.h"

#include <functional>
#include <string>
#include <vector>

namespace dorvane {

// Destroys the files top to bottom while run.Cancelled() is false, through
// ShredFileChecked. What ends the overwrite in hand is abortOverwrite, or
// run.Cancelled() when none is given: it ends that overwrite with the pass
// being written, the file then fails as only partly overwritten and the run
// stops. With abortOverwrite given, run.Cancelled() alone lets the file in
// hand be erased completely and stops before the next one. The shredder
// reports its progress (thousandths of the current file) to run.Progress
// and pumps through run for the whole run. A path naming the same entry as
// an earlier one of the list (see TEntryKeys) is passed over with
// kListedEarlier as a success note and is not counted in the total.
TBatchSummary EraseFiles(const std::vector<std::string>& files, TSecurityLevel level, TFileShredder& shredder,
                         const RunControl& run, const TRowHooks& hooks = {},
                         const std::function<bool()>& abortOverwrite = {});

} // namespace dorvane
