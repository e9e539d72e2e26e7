#pragma once
// The erase tool's run, for the window and the command line alike: every
// file of the list destroyed by one security level, one after another.

#include "platform/engine/RunControl.h"
#include "shredder/engine/FileShredder.h"

#include <string>
#include <vector>

namespace dorvane {

// Destroys the files top to bottom while run.Cancelled() is false, through
// ShredFileChecked. A cancel during a file ends its overwrite with the pass
// being written; that file then fails as only partly overwritten and the run
// stops. The shredder reports its progress (thousandths of the current
// file) to run.Progress and pumps through run for the whole run. A path
// naming the same entry as an earlier one of the list (see TEntryKeys) is
// passed over with kListedEarlier as a success note and is not counted in
// the total.
TBatchSummary EraseFiles(const std::vector<std::string>& files, TSecurityLevel level, TFileShredder& shredder,
                         const RunControl& run, const TRowHooks& hooks = {});

} // namespace dorvane
