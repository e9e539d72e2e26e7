#pragma once
// The work the encrypt tool does on one file of its run, apart from the
// window: container, file times, and (originals mode) the removal of the
// source once its replacement is complete on disk.

#include "crypto/container/FileContainer.h"

#include <string>

namespace dorvane {

class TFileShredder;

struct TCryptOptions {
    bool originals = true;     // replace the originals, else write copies
    std::string outputFolder;  // copies mode: the chosen folder with a trailing '/'
    std::string password;      // Windows-1252 bytes
    int method = 0;            // compression method (encryption only)
    int deletionType = 0;      // 0 plain delete, 1..3 overwrite schemes, else keep
    unsigned threads = 0;      // container worker threads; 0: one per processor
    std::string passwordUtf8;
    bool sealed = false;
};

enum class TCryptFileResult {
    Done,      // output complete; in originals mode the source is gone
    Failed,    // nothing was destroyed; an output may exist (see below)
    Cancelled, // stopped by the progress handler; no output, source kept
};

// What a step can tell beyond its result, for a front end that shows why a
// file failed (the window shows only the mark).
struct TCryptFileReport {
    std::string output;  // the container or restored file, once its name is known
    std::string reason;  // Failed or Cancelled: why, in English (the container's own messages)
    std::string warning; // Done, with something to tell (a container that could not be removed)
};

// source's folder (originals) or the output folder, + name + ".dvc".
std::string EncryptedOutputName(const std::string& source, const TCryptOptions& options);
// The same folder choice, + the container's name without its last four
// characters (the extension ".dvc").
std::string DecryptedOutputName(const std::string& container, const TCryptOptions& options);

// Encrypts one file. A file that already is a container fails. In originals
// mode the source loses its read-only attribute and is deleted by the
// deletion type, through shredder for the overwriting schemes; when it
// cannot be removed the result is Failed (the finished container stays).
// report, when given, receives the output name and the reason of a failure.
TCryptFileResult EncryptOneFile(const std::string& source, const TCryptOptions& options,
                                const ContainerProgress& progress, TFileShredder& shredder,
                                TCryptFileReport* report = nullptr);

// Decrypts one container. A file that is not an encrypted container fails.
// In originals mode the container is then deleted plainly; a read-only
// container stays and the file still counts as done (with a warning in report).
TCryptFileResult DecryptOneFile(const std::string& container, const TCryptOptions& options,
                                const ContainerProgress& progress, TCryptFileReport* report = nullptr);

} // namespace dorvane
