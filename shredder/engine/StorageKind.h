#pragma once
// Overwriting in place destroys the old content only where the file system
// writes new data over the old blocks. Copy-on-write and log-structured file
// systems, memory-backed ones and overlays write elsewhere and keep the old
// blocks (or the lower layer) around, so secure deletion promises more there
// than it can keep. The erase tool warns about such files before a run.

#include <string>

namespace dorvane {

// True when path lies on a file system of that kind (judged by its type as
// statfs reports it). False when the type is unknown or cannot be read.
bool IsOverwriteUnreliableStorage(const std::string& path);

} // namespace dorvane
