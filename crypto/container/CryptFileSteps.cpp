#include "crypto/container/CryptFileSteps.h"

#include "crypto/container/ContainerError.h"
#include "crypto/sealed/SealedContainer.h"
#include "platform/engine/FileStamp.h"
#include "platform/engine/FileSystem.h"
#include "platform/engine/Text.h"
#include "shredder/engine/FileShredder.h"
#include "shredder/engine/RemoveFile.h"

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

bool DeletionTypeRemoves(int deletionType)
{
    return deletionType >= 0 && deletionType <= 3;
}

enum class TContainerRemoval { Removed, Changed, Kept };

// A container that was decrypted in originals mode goes plainly (a read-only
// one is kept), and only while it is still the very file that was read.
TContainerRemoval RemoveDecryptedContainer(const std::string& container, const std::optional<TFileStamp>& read)
{
    const std::optional<TFileStamp> now = StampOf(container);
    if (!read || !now || !now->SameFileUnchanged(*read))
        return TContainerRemoval::Changed;
    return DeleteFilePlain(container) ? TContainerRemoval::Removed : TContainerRemoval::Kept;
}

TCryptFileResult Outcome(TCryptFileResult result, TCryptFileReport& report, std::string reason = {})
{
    if (!reason.empty())
        report.reason = std::move(reason);
    return result;
}

// The container's message, with the system's reason where the container
// gives one ("Cannot create file "x": the output file exists already").
std::string ReasonOf(const std::exception& error)
{
    if (const auto* container = dynamic_cast<const EContainerError*>(&error);
        container != nullptr && !container->Detail().empty())
        return std::string(error.what()) + ": " + container->Detail();
    return error.what();
}

// The restored file is named by the container without its last four
// characters. A container renamed to "data.bin" would restore into "data"
// and replace a file nobody chose, so such names are refused.
bool HasContainerExtension(const std::string& path)
{
    const std::string name = FileNameOf(path);
    return name.size() > 4 && AsciiLower(ExtensionOf(name)) == ".dvc";
}

} // namespace

void SetTypedPassword(TCryptOptions& options, const std::string& utf8)
{
    options.passwordUtf8 = utf8;
    options.password = Utf8ToCp1252(utf8);
}

bool PasswordFitsCompatibleFormat(std::string_view utf8)
{
    // Every character with a Windows-1252 form comes back unchanged from the
    // round trip; anything else (and any byte that is not UTF-8) became '?'.
    return Cp1252ToUtf8(Utf8ToCp1252(utf8)) == utf8;
}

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
        if (!options.sealed && !options.passwordUtf8.empty() && !PasswordFitsCompatibleFormat(options.passwordUtf8))
            return Outcome(TCryptFileResult::Failed, out, kPasswordOutsideCp1252);
        // What the original is before it is read: only this file may go later.
        const std::optional<TFileStamp> read = StampOf(source);
        const auto times = GetFileTimes(source);
        if (FileIsEncrypted(source)) // a container is not encrypted again
            return Outcome(TCryptFileResult::Failed, out, "the file already is an encrypted container");
        if (FileIsSealedContainer(source))
            return Outcome(TCryptFileResult::Failed, out, "the file already is a sealed container");
        out.output = EncryptedOutputName(source, options);
        const TExistingDestination existing =
            options.overwriteExisting ? TExistingDestination::Replace : TExistingDestination::Refuse;
        if (!(options.sealed ? SealFile(source, out.output, options.passwordUtf8, progress, options.method,
                                        options.threads, {}, existing)
                             : CompressAndEncryptFile(source, out.output, options.password, progress, options.method,
                                                      options.threads, existing)))
            return Outcome(TCryptFileResult::Cancelled, out, "cancelled");
        out.outputWritten = true;
        CopyFileTimes(times, out.output);
        // The container is complete and flushed to disk at this point.
        if (options.originals && DeletionTypeRemoves(options.deletionType) && FileExists(out.output)) {
            // Without a stamp there is nothing to tell the original by.
            const TRemoveResult removal = read
                                              ? RemoveFileByDeletionType(source, options.deletionType, shredder, &*read)
                                              : TRemoveResult{false, "refused: the file could not be identified"};
            if (!removal.removed)
                return Outcome(TCryptFileResult::Failed, out,
                               "the container was written, but the original was kept: " + removal.reason);
        }
        return TCryptFileResult::Done;
    } catch (const std::exception& error) {
        // The container's message, or the system's from the shredder.
        return Outcome(TCryptFileResult::Failed, out, ReasonOf(error));
    }
}

TCryptFileResult DecryptOneFile(const std::string& container, const TCryptOptions& options,
                                const ContainerProgress& progress, TCryptFileReport* report)
{
    TCryptFileReport ignored;
    TCryptFileReport& out = report != nullptr ? *report : ignored;
    try {
        const std::optional<TFileStamp> read = StampOf(container);
        const auto times = GetFileTimes(container);
        const bool sealed = FileIsSealedContainer(container);
        if (!sealed && !FileIsContainer(container))
            return Outcome(TCryptFileResult::Failed, out,
                           FileExists(container)
                               ? "File \"" + container + "\" is not an encrypted container file or has invalid header."
                               : "Cannot open file \"" + container + "\"");
        if (!HasContainerExtension(container))
            return Outcome(TCryptFileResult::Failed, out,
                           "the name does not end in .dvc, so there is no name for the restored file");
        out.output = DecryptedOutputName(container, options);
        if (!(sealed ? OpenSealedFile(container, out.output, options.passwordUtf8, progress, options.threads)
                     : DecompressAndDecryptFile(container, out.output, options.password, progress, options.threads)))
            return Outcome(TCryptFileResult::Cancelled, out, "cancelled");
        out.outputWritten = true;
        CopyFileTimes(times, out.output);
        if (options.originals && FileExists(out.output)) {
            const TContainerRemoval removal = RemoveDecryptedContainer(container, read);
            if (removal == TContainerRemoval::Changed)
                return Outcome(TCryptFileResult::Failed, out,
                               "the file was decrypted, but the container was kept: refused: it is no longer the "
                               "one that was read");
            if (removal == TContainerRemoval::Kept)
                out.warning = "decrypted; the container stays (read-only or not deletable)";
        }
        return TCryptFileResult::Done;
    } catch (const std::exception& error) {
        return Outcome(TCryptFileResult::Failed, out, ReasonOf(error));
    }
}

} // namespace dorvane
