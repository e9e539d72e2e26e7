#pragma once
// One row of the rename preview: where the file lies, what it is called and
// what it is to be called, and how its rename went.

#include <cstddef>
#include <string>

namespace dorvane {

enum class TRowMark { rmNone, rmSuccess, rmFailure };

// Why a row's new name cannot be given (foreseen before the run) or was not
// (met by the run).
enum class TNameProblem {
    npNone,
    npUnchanged,     // the new name is the current one
    npEmpty,         // nothing is left of the name
    npOnlyExtension, // nothing is left before the extension: "a.txt" would become ".txt"
    npInvalid,       // holds '/' or NUL, or is "." or ".."
    npTooLong,       // more bytes than a file name may have
    npSourceGone,    // the file is not there (any more)
    npListedTwice,   // the same file stands in an earlier row
    npRepeated,      // an earlier row gives the same new name
    npHeldByRow,     // a file of the run still has this name when the row comes
    npExists,        // a file outside the run has this name
    npSystem,        // the system refused the rename; Reason holds its error text
};

struct TRenameRow {
    std::string Folder;  // with a trailing '/'
    std::string OldName; // name and extension, no folder
    std::string NewName; // empty until the names are built
    TRowMark Mark = TRowMark::rmNone;

    TNameProblem Problem = TNameProblem::npNone;
    std::size_t OtherRow = 0; // the row npListedTwice, npRepeated and npHeldByRow refer to
    std::string Reason;       // the problem in words, empty without one

    std::string OldPath() const { return Folder + OldName; }
    std::string NewPath() const { return Folder + NewName; }
};

} // namespace dorvane
