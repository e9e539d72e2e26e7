#pragma once
// Removing one file the way a tool was told to: plainly, or destroyed by the
// shredder. The one step every tool that removes files shares: it pins the
// entry without following a link, refuses a file that is no longer the one
// the caller read, clears the read-only attribute on that very file (never
// through a link), and turns every failure, thrown or returned, into a
// reason. A file that could not be removed gets its read-only attribute back.

#include "platform/engine/FileStamp.h"
#include "shredder/engine/FileShredder.h"

#include <string>

namespace dorvane {

struct TRemoveResult {
    bool removed = false;
    std::string reason; // why not, in English (the system's word where there is one)
};

// deletionType as the settings store it: 0 a plain delete, 1 to 3 the
// overwrite schemes slLowest, slLower and slNormal; any other value keeps
// the file by design (removed is then true: nothing was asked). With
// expected, a file that is no longer that file (device, inode, size, times)
// is refused and kept.
TRemoveResult RemoveFileByDeletionType(const std::string& path, int deletionType, TFileShredder& shredder,
                                       const TFileStamp* expected = nullptr);

// The overwrite of the erase tool: the same step with any security level.
TRemoveResult ShredFileChecked(const std::string& path, TSecurityLevel level, TFileShredder& shredder,
                               const TFileStamp* expected = nullptr);

} // namespace dorvane
