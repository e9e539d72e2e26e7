#pragma once
// A run of the encrypt tool over a list of files, the one the window and the
// command line share: each file once, in order, while the run is not
// cancelled, with the front end's hooks before and after each row.

#include "crypto/container/CryptFileSteps.h"
#include "platform/engine/RunControl.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace dorvane {

struct TCryptRowOutcome {
    TCryptFileResult result = TCryptFileResult::Failed;
    TCryptFileReport report;
};

struct TCryptRunHooks {
    // Before row index is touched (the window selects and scrolls to it).
    std::function<void(std::size_t index)> beforeRow;
    // Once row index has its outcome; the run's pump follows. Rows that
    // repeat an earlier row's file are reported first, all together, with
    // the result Repeated (no beforeRow for them).
    std::function<void(std::size_t index, const TCryptRowOutcome& outcome)> afterRow;
};

struct TCryptRunSummary {
    std::size_t successes = 0;
    std::size_t total = 0; // rows of the run (repeated ones not counted), also those a cancel left undone
    bool cancelled = false;
};

// The container's progress and cancel protocol on a run control: the
// percentage goes to progress (out of 100), then the pump runs, and the
// cancel flag follows the run's cancel test.
ContainerProgress ContainerProgressFor(const RunControl& run);

// Encrypts files in order (EncryptOneFile). A file listed more than once
// (the same folder entry under another spelling, or a file and then its
// folder) is done once. An output name that another row of this run has
// written or that names one of the run's own files fails the row instead of
// replacing it. The shredder reports its progress (out of 1000) and pumps
// through run while it overwrites an original.
TCryptRunSummary EncryptFiles(const std::vector<std::string>& files, const TCryptOptions& options,
                              const RunControl& run, const TCryptRunHooks& hooks, TFileShredder& shredder);

// Decrypts containers in order (DecryptOneFile), with the same rules for
// repeated files and colliding outputs.
TCryptRunSummary DecryptFiles(const std::vector<std::string>& files, const TCryptOptions& options,
                              const RunControl& run, const TCryptRunHooks& hooks);

} // namespace dorvane
