#include "crypto/container/CryptFileSteps.h"

#include "crypto/container/ContainerError.h"
#include "platform/engine/FileSystem.h"
#include "shredder/engine/FileShredder.h"

#include <optional>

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

bool RemoveOriginal(const std::string& source, int deletionType, TFileShredder& shredder)
{
    if (const auto attributes = GetFileAttributes(source); attributes && (*attributes & kAttrReadOnly) != 0)
        (void)SetFileAttributes(source, *attributes & ~kAttrReadOnly);
    switch (deletionType) {
    case 0:
        return DeleteFilePlain(source);
    case 1:
    case 2:
    case 3: {
        static constexpr TSecurityLevel kLevels[] = {slLowest, slLower, slNormal};
        shredder.SetSecurityLevel(kLevels[deletionType - 1]);
        return shredder.DeleteFile(source, true);
    }
    default:
        return true; // other values keep the original by design
    }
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
                                const ContainerProgress& progress, TFileShredder& shredder)
{
    try {
        const auto times = GetFileTimes(source);
        if (FileIsEncrypted(source))
            return TCryptFileResult::Failed; // a container is not encrypted again
        const std::string output = EncryptedOutputName(source, options);
        if (!CompressAndEncryptFile(source, output, options.password, progress, options.method))
            return TCryptFileResult::Cancelled;
        CopyFileTimes(times, output);
        // The container is complete and flushed to disk at this point.
        if (options.originals && FileExists(output) && !RemoveOriginal(source, options.deletionType, shredder))
            return TCryptFileResult::Failed;
        return TCryptFileResult::Done;
    } catch (const std::exception&) {
        return TCryptFileResult::Failed;
    }
}

TCryptFileResult DecryptOneFile(const std::string& container, const TCryptOptions& options,
                                const ContainerProgress& progress)
{
    try {
        const auto times = GetFileTimes(container);
        if (!FileIsEncrypted(container))
            return TCryptFileResult::Failed;
        const std::string output = DecryptedOutputName(container, options);
        if (!DecompressAndDecryptFile(container, output, options.password, progress))
            return TCryptFileResult::Cancelled;
        CopyFileTimes(times, output);
        if (options.originals && FileExists(output))
            (void)DeleteFilePlain(container); // a read-only container stays
        return TCryptFileResult::Done;
    } catch (const std::exception&) {
        return TCryptFileResult::Failed;
    }
}

} // namespace dorvane
