#pragma once
// The encrypt tool's per-file steps with the reason of a failure. The steps
// of the container engine (EncryptOneFile, DecryptOneFile) answer only with a
// result, which is all the window shows; the command line reports why a file
// failed, in the containers' own English messages, so it runs the same steps
// in the same order here and keeps the message of what went wrong.

#include "crypto/container/CryptFileSteps.h"

#include <string>

namespace dorvane::cli {

struct TCryptStep {
    TCryptFileResult result = TCryptFileResult::Failed;
    std::string reason;  // why it failed
    std::string output;  // the container or restored file
    std::string warning; // done, but with something to tell (a kept container)
};

TCryptStep EncryptFileStep(const std::string& source, const TCryptOptions& options, const ContainerProgress& progress,
                           TFileShredder& shredder);
TCryptStep DecryptFileStep(const std::string& container, const TCryptOptions& options,
                           const ContainerProgress& progress);

} // namespace dorvane::cli
