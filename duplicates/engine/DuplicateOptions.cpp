/*
 * Turns a drop-down index into a minimum size and applies the candidate rule to one file size.
 */
#include "duplicates/engine/DuplicateOptions.h"

namespace dorvane {

std::int64_t MinSizeForItem(int index)
{
    if (index < 0 || index >= static_cast<int>(kMinSizeMegabytes.size()))
        return 0;
    // Index 2 gives 5 × 1048576 − 1 = 5242879, so a file of exactly 5 MB passes.
    return static_cast<std::int64_t>(kMinSizeMegabytes[static_cast<std::size_t>(index)]) * 1048576 - 1;
}

bool IsDuplicateCandidate(std::int64_t size, const TDuplicateOptions& options)
{
    if (options.UseMinSize)
        return size > options.MinSize;
    return !options.IgnoreZerofiles || size != 0;
}

} // namespace dorvane
