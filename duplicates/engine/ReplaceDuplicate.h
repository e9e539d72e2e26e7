#pragma once
// Winning the space of a duplicate back without deleting its name: the
// duplicate becomes a hard link to the kept file, or (where the file system
// can share data, as btrfs and XFS can) keeps its own name and metadata while
// its blocks are shared with the kept file's.
//
// Both files must still be what was grouped: the same file with the same
// size and modification time as their stamps. A duplicate is never lost: the
// link is made under a temporary name beside it and renamed over it only
// when it exists and the bytes of both files were found equal once more, and
// sharing is done by the kernel, which compares the bytes itself and changes
// nothing where they differ.

#include "platform/engine/FileStamp.h"

#include <string>

namespace dorvane {

enum class TReplaceFailure {
    None,
    Changed,         // the duplicate or the kept file is no longer what was grouped
    NotRegular,      // a link or something else stands at a name
    OtherFileSystem, // the kept file lies on another file system
    SameFile,        // the duplicate already is the kept file
    ReadOnly,        // the duplicate is read-only
    Differs,         // the bytes differ after all
    NotSupported,    // the file system cannot share data between files
    System,          // the system refused; the reason says why
};

struct TReplaceResult {
    bool Ok = false;
    TReplaceFailure Failure = TReplaceFailure::None;
    std::string Reason; // in English, why not
};

// The stamp a file must still match: same device and inode, size and
// modification time (a hard link elsewhere changes the change time).
bool StillAsGrouped(const TFileStamp& now, const TFileStamp& grouped);

TReplaceResult ReplaceWithHardLink(const std::string& duplicate, const TFileStamp& duplicateStamp,
                                   const std::string& kept, const TFileStamp& keptStamp);

TReplaceResult ShareDataWithKept(const std::string& duplicate, const TFileStamp& duplicateStamp,
                                 const std::string& kept, const TFileStamp& keptStamp);

} // namespace dorvane
