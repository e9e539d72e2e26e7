#include "cli/CryptSteps.h"

#include "cli/CliCommon.h"
#include "crypto/container/Containers.h"
#include "platform/engine/FileSystem.h"
#include "shredder/engine/FileShredder.h"

#include <cerrno>
#include <optional>

namespace dorvane::cli {

namespace {

// The output takes the source's three file times as they were before the
// source was read. Best effort, as in the window.
void CopyFileTimes(const std::optional<FileTimes>& times, const std::string& to)
{
    if (times)
        (void)SetFileTimes(to, *times);
}

// The original of a finished container goes as the deletion type says: 0
// plainly, 1 to 3 through the shredder; other values keep it.
bool RemoveOriginal(const std::string& source, int deletionType, TFileShredder& shredder, std::string& reason)
{
    if (const auto attributes = GetFileAttributes(source); attributes && (*attributes & kAttrReadOnly) != 0)
        (void)SetFileAttributes(source, *attributes & ~kAttrReadOnly);
    errno = 0;
    bool removed = true;
    switch (deletionType) {
    case 0:
        removed = DeleteFilePlain(source);
        break;
    case 1:
    case 2:
    case 3: {
        static constexpr TSecurityLevel kLevels[] = {slLowest, slLower, slNormal};
        shredder.SetSecurityLevel(kLevels[deletionType - 1]);
        removed = shredder.DeleteFile(source, true);
        break;
    }
    default:
        break;
    }
    if (!removed)
        reason = "the container was written, but the original could not be deleted: " +
                 SystemReason(errno, "deletion failed");
    return removed;
}

} // namespace

TCryptStep EncryptFileStep(const std::string& source, const TCryptOptions& options, const ContainerProgress& progress,
                           TFileShredder& shredder)
{
    TCryptStep step;
    try {
        const auto times = GetFileTimes(source);
        if (FileIsEncrypted(source)) {
            step.reason = "the file already is an encrypted container";
            return step;
        }
        step.output = EncryptedOutputName(source, options);
        if (!CompressAndEncryptFile(source, step.output, options.password, progress, options.method)) {
            step.result = TCryptFileResult::Cancelled;
            step.reason = "cancelled";
            return step;
        }
        CopyFileTimes(times, step.output);
        if (options.originals && FileExists(step.output) &&
            !RemoveOriginal(source, options.deletionType, shredder, step.reason))
            return step;
        step.result = TCryptFileResult::Done;
    } catch (const std::exception& error) {
        // EContainerError carries the container's message; the shredder's
        // EOSError the system's.
        step.reason = error.what();
    }
    return step;
}

TCryptStep DecryptFileStep(const std::string& container, const TCryptOptions& options,
                           const ContainerProgress& progress)
{
    TCryptStep step;
    try {
        const auto times = GetFileTimes(container);
        if (!FileIsEncrypted(container)) {
            step.reason = FileExists(container)
                              ? "File \"" + container + "\" is not an encrypted container file or has invalid header."
                              : "Cannot open file \"" + container + "\"";
            return step;
        }
        step.output = DecryptedOutputName(container, options);
        if (!DecompressAndDecryptFile(container, step.output, options.password, progress)) {
            step.result = TCryptFileResult::Cancelled;
            step.reason = "cancelled";
            return step;
        }
        CopyFileTimes(times, step.output);
        if (options.originals && FileExists(step.output) && !DeleteFilePlain(container))
            step.warning = "decrypted; the container stays (read-only or not deletable)";
        step.result = TCryptFileResult::Done;
    } catch (const std::exception& error) {
        step.reason = error.what();
    }
    return step;
}

} // namespace dorvane::cli
