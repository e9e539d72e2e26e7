#pragma once
// Opening a file given on the command line: an encrypted container (".dvc")
// opens the decrypt direction with the file listed, a part file (".dvp") the
// join page with the file filled in. The window supplies what "open" means.

#include <functional>
#include <string>
#include <vector>

namespace dorvane {

struct TCommandLineActions {
    std::function<void(const std::string& path)> openEncrypted; // ".dvc"
    std::function<void(const std::string& path)> openPart;      // ".dvp"
    std::function<void()> pump;                                 // after every argument
};

// arguments are the program's arguments without the program path. A path
// with blanks that arrived unquoted, split into several arguments, is put
// together again: arguments accumulate, joined by one blank, until they name
// an existing file; an accumulation that is not yet a file is kept only while
// it is an absolute path in normal form (it may be the start of one), else it
// is dropped. Every file found is handed over in its long form
// (ExpandLongPath) by its extension, letter case ignored; other files are
// ignored. Each one found opens its tool again, so the last one decides.
void ProcessCommandLine(const std::vector<std::string>& arguments, const TCommandLineActions& actions);

// The absolute form of path in which every component that exists is written
// as it is stored on disk: where a file system ignores letter case,
// "/media/stick/BERICHT.DVC" becomes "/media/stick/Bericht.dvc" (only when
// exactly one name fits). "." is dropped and ".." resolved through the real
// folders, as the file system resolves it (after a link to a folder, the
// parent of its target). From the first component that cannot be found, the
// rest is kept as given.
std::string ExpandLongPath(const std::string& path);

} // namespace dorvane
