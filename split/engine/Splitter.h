#pragma once
// Cuts one file into numbered raw parts. A part has no header or trailer:
// part i holds the bytes from (i - 1) * partSize up to i * partSize of the
// source, the last part the rest. Each part gets the source's three file times
// and attribute bits. The source is only read.

#include "platform/engine/RunControl.h"

#include <cstdint>
#include <string>

namespace dorvane {

// Splits sourcePath into parts in outputFolder (ending in '/', created with
// its parents when missing). True when every part was written completely.
// False, with nothing written, when the source cannot be opened or is not
// larger than one part or partSize is not above 0; false, with the parts
// written so far left in place, when a part cannot be created, the disk runs
// full, a read fails or run.Cancelled() turns true (the part being written
// stays short). Progress is reported as bytes done of the source size after
// every block of at most 65536 bytes; pump and the cancel test run after
// every block too.
bool SplitFile(const std::string& sourcePath, const std::string& outputFolder, std::int64_t partSize,
               const RunControl& run);

// Number of parts a file of size bytes gives (0 when it is not split).
std::int64_t PartCountFor(std::int64_t size, std::int64_t partSize);

} // namespace dorvane
