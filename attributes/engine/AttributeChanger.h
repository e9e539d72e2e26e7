#pragma once
// The attribute changer: sets chosen time stamps, then sets or clears chosen
// attribute bits, file by file, and reports each kind of change on its own.

#include "attributes/engine/AttributeOptions.h"
#include "platform/engine/RunControl.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

// One result cell: nothing asked for, done, or failed.
enum class TResultCell { rcNone, rcSuccess, rcFailure };

// The cell text: "V" for success, "·" for failure, empty for nothing asked.
std::string_view ResultCellText(TResultCell cell);

struct TAttributeRowResult {
    TResultCell TimeStamps = TResultCell::rcNone;
    TResultCell Attributes = TResultCell::rcNone;
    bool Success = true; // both kinds of change went through (or none was asked)
    // Why a change failed ("file times: the file is read-only", "attributes:
    // refused: symbolic link", the system's error text, ...); empty on success.
    std::string Reason;
};

// Applies the options to one file. The time stamps come first, one by one in
// the order creation, last change, last access, and only while the file can
// be opened for writing: a read-only file keeps its time stamps. Then each
// attribute option, in the order read-only, hidden, archive, system, writes
// the file's current bits (read afresh) with its bit set or cleared. A failed
// change does not stop the ones after it.
// A symbolic link is never followed: it gets its own last-change and
// last-access times, while its creation time and its attribute bits fail
// with the reason.
TAttributeRowResult ChangeFileAttributes(const std::string& path, const TAttributeOptions& options);

// The files of the tree selection entries ("path" of a file, "path/*" of a
// folder with everything below it), in collection order, unsorted. A cancel
// stops the collection; the files found so far are returned.
std::vector<std::string> CollectAttributeFiles(const std::vector<std::string>& entries, const RunControl& run = {});

struct TAttributeSummary {
    std::size_t Successes = 0;
    std::size_t Total = 0; // every file, also those a cancel left undone
    bool Cancelled = false;
};

// Changes the files from the first while the run is not cancelled.
// beforeRow(index) runs before a file is touched, afterRow(index, result)
// once it is done; the pump follows each file.
TAttributeSummary
ChangeAttributesOfFiles(const std::vector<std::string>& files, const TAttributeOptions& options, const RunControl& run,
                        const std::function<void(std::size_t)>& beforeRow = {},
                        const std::function<void(std::size_t, const TAttributeRowResult&)>& afterRow = {});

} // namespace dorvane
