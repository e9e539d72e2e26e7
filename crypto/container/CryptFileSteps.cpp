#include "crypto/container/CryptFileSteps.h"

#include "crypto/container/ContainerError.h"
#include "crypto/sealed/SealedContainer.h"
#include "platform/engine/FileSystem.h"
#include "shredder/engine/FileShredder.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

namespace dorvane {

namespace {

std::string OutputFolderFor(const std::string& source, const TCryptOptions& options)
{
    return options.originals ? ParentFolder(source) : WithTrailingSeparator(options.outputFolder);
}

// The output takes the source's three file times as they were before the
// source was read (reading moves the access time). Best effort: a file
// system that cannot store a creation time still gets its output.
void CopyFileTimes(const std::optional<FileTimes>& times, const std::string& to)
{
    if (times)
        (void)SetFileTimes(to, *times);
}

// The original of a finished container goes as the deletion type says: 0
// plainly, 1 to 3 through the shredder; other values keep it. On failure,
// reason says why (the system's word where there is one).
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
        break; // other values keep the original by design
    }
    if (!removed) {
        const int error = errno;
        reason = "the container was written, but the original could not be deleted: " +
                 (error != 0 ? std::string(std::strerror(error)) : std::string("deletion failed"));
    }
    return removed;
}

TCryptFileResult Outcome(TCryptFileResult result, TCryptFileReport& report, std::string reason = {})
{
    if (!reason.empty())
        report.reason = std::move(reason);
    return result;
}

} // namespace

std::string EncryptedOutputName(const std::string& source, const TCryptOptions& options)
{
    return OutputFolderFor(source, options) + FileNameOf(source) + ".dvc";
}

std::string DecryptedOutputName(const std::string& container, const TCryptOptions& options)
{
    const std::string name = FileNameOf(container);
    return OutputFolderFor(container, options) + name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
}

TCryptFileResult EncryptOneFile(const std::string& source, const TCryptOptions& options,
                                const ContainerProgress& progress, TFileShredder& shredder, TCryptFileReport* report)
{
    TCryptFileReport ignored;
    TCryptFileReport& out = report != nullptr ? *report : ignored;
    try {
        const auto times = GetFileTimes(source);
        if (FileIsEncrypted(source)) // a container is not encrypted again
            return Outcome(TCryptFileResult::Failed, out, "the file already is an encrypted container");
        if (FileIsSealedContainer(source))
            return Outcome(TCryptFileResult::Failed, out, "the file already is a sealed container");
        out.output = EncryptedOutputName(source, options);
        if (!(options.sealed ? SealFile(source, out.output, options.passwordUtf8, progress, options.method, options.threads)
                             : CompressAndEncryptFile(source, out.output, options.password, progress, options.method,
                                                      options.threads)))
            return Outcome(TCryptFileResult::Cancelled, out, "cancelled");
        CopyFileTimes(times, out.output);
        // The container is complete and flushed to disk at this point.
        if (options.originals && FileExists(out.output) &&
            !RemoveOriginal(source, options.deletionType, shredder, out.reason))
            return TCryptFileResult::Failed;
        return TCryptFileResult::Done;
    } catch (const std::exception& error) {
        // The container's message, or the system's from the shredder.
        return Outcome(TCryptFileResult::Failed, out, error.what());
    }
}

TCryptFileResult DecryptOneFile(const std::string& container, const TCryptOptions& options,
                                const ContainerProgress& progress, TCryptFileReport* report)
{
    TCryptFileReport ignored;
    TCryptFileReport& out = report != nullptr ? *report : ignored;
    try {
        const auto times = GetFileTimes(container);
        const bool sealed = FileIsSealedContainer(container);
        if (!sealed && !FileIsEncrypted(container))
            return Outcome(TCryptFileResult::Failed, out,
                           FileExists(container)
                               ? "File \"" + container + "\" is not an encrypted container file or has invalid header."
                               : "Cannot open file \"" + container + "\"");
        out.output = DecryptedOutputName(container, options);
        if (!(sealed ? OpenSealedFile(container, out.output, options.passwordUtf8, progress, options.threads)
                     : DecompressAndDecryptFile(container, out.output, options.password, progress, options.threads)))
            return Outcome(TCryptFileResult::Cancelled, out, "cancelled");
        CopyFileTimes(times, out.output);
        if (options.originals && FileExists(out.output) && !DeleteFilePlain(container))
            out.warning = "decrypted; the container stays (read-only or not deletable)";
        return TCryptFileResult::Done;
    } catch (const std::exception& error) {
        return Outcome(TCryptFileResult::Failed, out, error.what());
    }
}

} // namespace dorvane
