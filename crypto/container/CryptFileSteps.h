#pragma once
// The work the encrypt tool does on one file of its run, apart from the
// window: container, file times, and (originals mode) the removal of the
// source once its replacement is complete on disk. A run over a list of
// files is in CryptBatch.h.

#include "crypto/container/FileContainer.h"

#include <string>
#include <string_view>

namespace dorvane {

class TFileShredder;

struct TCryptOptions {
    bool originals = true;          // replace the originals, else write copies
    std::string outputFolder;       // copies mode: the chosen folder with a trailing '/'
    std::string password;           // Windows-1252 bytes
    int method = 0;                 // compression method (encryption only)
    int deletionType = 0;           // 0 plain delete, 1..3 overwrite schemes, else keep
    bool overwriteExisting = false; // encryption may replace an existing container of the output name
    unsigned threads = 0;           // container worker threads; 0: one per processor
    std::string passwordUtf8;
    bool sealed = false;
};

enum class TCryptFileResult {
    Done,      // output complete; in originals mode the source is gone
    Failed,    // nothing was destroyed; an output may exist (see below)
    Cancelled, // stopped by the progress handler; no output, source kept
    Repeated,  // the same file stands earlier in the run's list: done there, not again
};

// What a step can tell beyond its result, for a front end that shows why a
// file failed.
struct TCryptFileReport {
    std::string output;         // the container or restored file, once its name is known
    std::string reason;         // Failed or Cancelled: why, in English (the container's own messages)
    std::string warning;        // Done, with something to tell (a container that could not be removed)
    bool outputWritten = false; // the output is complete under its name
};

// Why an encryption password is refused, in English.
inline constexpr const char* kPasswordOutsideCp1252 =
    "refused: the password contains characters outside Windows-1252, which the container format cannot keep apart";

// The typed password (UTF-8) into options: as typed, and as the Windows-1252
// bytes the containers take (characters without such a form become '?').
void SetTypedPassword(TCryptOptions& options, const std::string& utf8);
// True when every character of utf8 has a Windows-1252 form, so that no two
// different passwords become the same bytes. Encryption in the compatible
// format refuses any other password; decryption converts as it always did,
// so containers made elsewhere still open.
bool PasswordFitsCompatibleFormat(std::string_view utf8);

// source's folder (originals) or the output folder, + name + ".dvc".
std::string EncryptedOutputName(const std::string& source, const TCryptOptions& options);
// The same folder choice, + the container's name without its last four
// characters (the extension ".dvc").
std::string DecryptedOutputName(const std::string& container, const TCryptOptions& options);

// Encrypts one file. A file that already is a container fails, and so does a
// password the format cannot keep (see PasswordFitsCompatibleFormat; checked
// when passwordUtf8 is given and the format is not the sealed one). An
// existing container of the output name is never replaced unless
// overwriteExisting allows it. A source that changes while it is read fails
// and keeps its original. In originals mode the source is then removed by the
// deletion type (read-only cleared first; 1..3 through shredder), but only
// while it is still the very file that was read; when it cannot be removed
// the result is Failed (the finished container stays). report, when given,
// receives the output name and the reason of a failure.
TCryptFileResult EncryptOneFile(const std::string& source, const TCryptOptions& options,
                                const ContainerProgress& progress, TFileShredder& shredder,
                                TCryptFileReport* report = nullptr);

// Decrypts one container (encrypted or not). A file that is not a container,
// or whose name does not end in ".dvc" (there is no name for the restored
// file then), fails. In originals mode the container is then deleted plainly
// if it is still the very file that was read (else the row fails and the
// container stays); a read-only container stays and the file still counts as
// done (with a warning in report).
TCryptFileResult DecryptOneFile(const std::string& container, const TCryptOptions& options,
                                const ContainerProgress& progress, TCryptFileReport* report = nullptr);

} // namespace dorvane
