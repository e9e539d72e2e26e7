#pragma once
// The encrypt tool's per-file steps as the command line reports them: the
// container engine's own steps (EncryptOneFile, DecryptOneFile, the same the
// window runs), with the reason of a failure and any warning kept for the
// message to the user.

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
