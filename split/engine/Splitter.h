#pragma once
// Cuts one file into numbered raw parts. A part has no header or trailer:
// part i holds the bytes from (i - 1) * partSize up to i * partSize of the
// source, the last part the rest. Each part gets the source's three file
// times, permission bits and attribute bits. The source is only read.

#include "platform/engine/RunControl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dorvane {

// What a split can tell beyond its result.
struct TSplitReport {
    std::string reason;             // on failure: why, in English
    std::vector<std::string> parts; // on success: the parts written, in order
};

// Splits sourcePath into parts in outputFolder (ending in '/', created with
// its parents when missing). True when every part was written completely.
// False, with nothing written, when the source cannot be opened or is not
// larger than one part or partSize is not above 0, or when a part name is
// taken by a symbolic link, a folder, a read-only file or the source itself.
// False, with the parts of this call removed again, when the disk runs full,
// a read fails, the source shrinks, grows or changes while it is read, or
// run.Cancelled() turns true. The parts are written without names (or under
// hidden temporary ones) and named only when all are complete, the last
// first and part 1 at the end, so an interrupted split never leaves a set
// that joins. Progress is reported as bytes done of the
// source size after every block of at most 65536 bytes; pump and the cancel
// test run after every block too.
bool SplitFile(const std::string& sourcePath, const std::string& outputFolder, std::int64_t partSize,
               const RunControl& run, TSplitReport* report = nullptr);

// Number of parts a file of size bytes gives (0 when it is not split).
std::int64_t PartCountFor(std::int64_t size, std::int64_t partSize);

// The split tool's run, for the window and the command line alike: every
// file of the list into outputFolder, top to bottom while run.Cancelled() is
// false. A file whose name (letter case aside, as the joiner matches parts)
// equals that of a file split earlier in the same run fails without writing
// anything: its parts would mix with the earlier file's. A path naming the
// same entry as an earlier one of the list (see TEntryKeys) is passed over
// with kListedEarlier as a success note and is not counted in the total.
TBatchSummary SplitFiles(const std::vector<std::string>& files, const std::string& outputFolder, std::int64_t partSize,
                         const RunControl& run, const TRowHooks& hooks = {});

} // namespace dorvane
