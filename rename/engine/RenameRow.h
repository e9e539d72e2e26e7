#pragma once
// One row of the rename preview: where the file lies, what it is called and
// what it is to be called, and how its rename went.

#include <string>

namespace dorvane {

enum class TRowMark { rmNone, rmSuccess, rmFailure };

struct TRenameRow {
    std::string Folder;  // with a trailing '/'
    std::string OldName; // name and extension, no folder
    std::string NewName; // empty until the names are built
    TRowMark Mark = TRowMark::rmNone;

    std::string OldPath() const { return Folder + OldName; }
    std::string NewPath() const { return Folder + NewName; }
};

} // namespace dorvane
