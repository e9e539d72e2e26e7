#include "crypto/container/FileContainer.h"

#include "crypto/cipher/BufferCrc32.h"
#include "crypto/container/BlockPipeline.h"
#include "crypto/container/BufferContainer.h"
#include "crypto/container/Bytes.h"
#include "crypto/container/CompressionMethod.h"
#include "crypto/container/ContainerError.h"
#include "crypto/container/ContainerFileInput.h"
#include "crypto/container/PayloadCipher.h"
#include "crypto/container/RecordDecoder.h"
#include "platform/engine/FileStamp.h"
#include "platform/engine/FileSystem.h"
#include "platform/engine/SafeOutputFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane {

namespace {

using namespace containerfile;

constexpr std::uint8_t kFileMagic[4] = {'E', 'H', 'F', 'S'};
constexpr std::uint8_t kRecordMagic[4] = {'A', 'A', 'C', 'S'};
constexpr std::uint8_t kFormatVersion[4] = {0xD7, 0xA3, 0x80, 0x40}; // 4.02 as IEEE-754 single
constexpr std::size_t kCheckBlockOffset = 28;
constexpr std::size_t kCheckBlockSize = 100;

TSafeOutputOptions OutputOptionsFor(const TInputFile& input, TExistingDestination existing)
{
    TSafeOutputOptions options;
    options.existing = existing;
    options.mode = input.PermissionBits();
    return options;
}

std::array<std::uint8_t, kCheckBlockSize> PlainCheckBlock()
{
    std::array<std::uint8_t, kCheckBlockSize> block{};
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i);
    return block;
}

std::array<std::uint8_t, kFileHeaderSize> BuildFileHeader(std::string_view password, int method)
{
    std::array<std::uint8_t, kFileHeaderSize> header{};
    std::memcpy(header.data(), kFileMagic, 4);
    std::memcpy(header.data() + 4, kFormatVersion, 4);
    header[13] = static_cast<std::uint8_t>(method);
    if (!password.empty()) {
        auto check = PlainCheckBlock();
        header[8] = 1;
        StoreLe32(header.data() + 9, BufferCrc32(0, check.data(), static_cast<std::int64_t>(check.size())));
        EncodeWithPassword(password, check.data(), check.size());
        std::memcpy(header.data() + kCheckBlockOffset, check.data(), check.size());
    }
    return header;
}

void CheckPassword(const std::array<std::uint8_t, kFileHeaderSize>& header, std::string_view password,
                   const std::string& source)
{
    if (header[8] == 0)
        return; // an unencrypted container ignores the password
    if (password.empty())
        Fail(TContainerErrorKind::PasswordMissing, "Cannot decrypt file ", source, ". Please specify password.");
    std::array<std::uint8_t, kCheckBlockSize> check{};
    std::memcpy(check.data(), header.data() + kCheckBlockOffset, check.size());
    DecodeWithPassword(password, check.data(), check.size());
    if (BufferCrc32(0, check.data(), static_cast<std::int64_t>(check.size())) != LoadLe32(header.data() + 9))
        Fail(TContainerErrorKind::PasswordWrong, "Cannot decrypt file ", source, ". Invalid password.");
}

// Records this writer makes hold at most 1.5 MiB of content and a payload of
// about that. A larger one (another writer, or a hostile length) is read only
// when nothing else is in flight and its memory is given back after it
// (kLargeJobBuffer), so the reader never holds more than one such record at
// a time, as a record-by-record loop would.

// Reads the record at position into job.input and moves position past it.
// A failure is stored in job.error with the message of the format.
TSlotFill ReadRecord(TInputFile& input, TBlockJob& job, std::int64_t& position, std::int64_t size,
                     const std::string& source, std::size_t inFlight)
{
    std::array<std::uint8_t, kRecordHeaderSize> head{};
    if (input.ReadFull(head.data(), head.size()) != static_cast<std::int64_t>(head.size())) {
        job.error = ErrorOf(TContainerErrorKind::RecordHeaderShort, "Cannot read buffer header from file ", source);
        return TSlotFill::Failed;
    }
    // The payload length is trusted only as far as the file reaches, so a
    // hostile length can never make the buffer larger than the file.
    const std::int64_t afterHeader = position + static_cast<std::int64_t>(kRecordHeaderSize);
    const std::int64_t payloadSize = LoadLeInt32(head.data() + 4);
    if (payloadSize < 0 || payloadSize > size - afterHeader) {
        job.error = ErrorOf(TContainerErrorKind::RecordShort, "Cannot read buffer from file ", source);
        return TSlotFill::Failed;
    }
    const std::size_t recordSize = kRecordHeaderSize + static_cast<std::size_t>(payloadSize);
    const bool large = recordSize > kLargeJobBuffer || LoadLe32(head.data() + 8) > kLargeJobBuffer;
    if (large && inFlight > 0) {
        // Read it again once the records before it are written.
        if (!input.SeekTo(position)) {
            job.error = ErrorOf(TContainerErrorKind::RecordHeaderShort, "Cannot read buffer header from file ", source);
            return TSlotFill::Failed;
        }
        return TSlotFill::Wait;
    }
    job.input.resize(recordSize);
    std::memcpy(job.input.data(), head.data(), head.size());
    if (input.ReadFull(job.input.data() + kRecordHeaderSize, static_cast<std::size_t>(payloadSize)) != payloadSize) {
        job.error = ErrorOf(TContainerErrorKind::RecordShort, "Cannot read buffer from file ", source);
        return TSlotFill::Failed;
    }
    position = afterHeader + payloadSize;
    job.position = position;
    return position >= size ? TSlotFill::Last : TSlotFill::More;
}

} // namespace

bool CompressAndEncryptFile(const std::string& source, const std::string& dest, std::string_view password,
                            const ContainerProgress& progress, int method, unsigned threads,
                            TExistingDestination existing)
{
    TInputFile input(source);
    if (!input.IsOpen())
        Fail(TContainerErrorKind::OpenFailed, "Cannot open file ", source);
    const std::optional<TFileStamp> atStart = input.Stamp();
    TSafeOutputFile output;
    if (!output.Create(dest, OutputOptionsFor(input, existing)))
        FailOutput(TContainerErrorKind::CreateFailed, "Cannot create file ", output, dest);

    const auto header = BuildFileHeader(password, method);
    if (!output.Write(header.data(), header.size()))
        FailOutput(TContainerErrorKind::WriteFailed, "Cannot write to file ", output, dest);

    const std::int64_t size = input.Size();
    if (size < 0)
        Fail(TContainerErrorKind::ReadFailed, "Cannot read from file ", source);
    const std::int64_t blockSize = MethodBlockSize(method);
    // Declared after output: the workers are joined before the temporary file goes.
    TBlockPipeline pipeline(ContainerWorkerCount(threads, method), [&](TBlockJob& job, TPpmModel& model) {
        job.ok = CompressAndEncryptBuffer(job.input.data(), static_cast<std::int64_t>(job.input.size()), job.output,
                                          password, method, true, model);
        job.view = job.output.data();
        job.viewSize = job.output.size();
    });
    std::int64_t readPosition = 0;
    const auto readBlock = [&](TBlockJob& job, std::size_t) {
        const std::int64_t wanted = std::min(blockSize, size - readPosition);
        job.input.resize(static_cast<std::size_t>(wanted));
        // A file that shrank while it was read is a read failure, not the
        // end: its original must not be replaced by a shorter copy.
        if (input.ReadFull(job.input.data(), job.input.size()) != wanted) {
            job.error = ErrorOf(TContainerErrorKind::ReadFailed, "Cannot read from file ", source);
            return TSlotFill::Failed;
        }
        readPosition += wanted;
        job.position = readPosition;
        return readPosition >= size ? TSlotFill::Last : TSlotFill::More;
    };
    // An empty file is the header alone.
    if (size > 0 && !RunInFileOrder(pipeline, readBlock,
                                    EContainerError(TContainerErrorKind::CompressionFailed, "Compression error."),
                                    output, dest, progress, size))
        return false; // the workers are joined and the temporary file goes with output
    FailIfChanged(input, atStart, source);
    if (!output.Commit())
        FailOutput(TContainerErrorKind::WriteFailed, "Cannot write to file ", output, dest);
    return true;
}

bool DecompressAndDecryptFile(const std::string& source, const std::string& dest, std::string_view password,
                              const ContainerProgress& progress, unsigned threads)
{
    TInputFile input(source);
    if (!input.IsOpen())
        Fail(TContainerErrorKind::OpenFailed, "Cannot open file ", source);
    const std::optional<TFileStamp> atStart = input.Stamp();

    std::array<std::uint8_t, kFileHeaderSize> header{};
    if (input.ReadFull(header.data(), header.size()) != static_cast<std::int64_t>(header.size()))
        Fail(TContainerErrorKind::ReadFailed, "Cannot read from file ", source);
    const std::int64_t size = input.Size();
    if (size < 0)
        Fail(TContainerErrorKind::ReadFailed, "Cannot read from file ", source);
    // Extra bytes are allowed before the first record, but they cannot take
    // the whole rest of the file: such a header would turn any container into
    // an empty file that passes for a complete one.
    const std::int32_t extraSize = LoadLeInt32(header.data() + 14);
    const std::int64_t firstRecord = static_cast<std::int64_t>(kFileHeaderSize) + extraSize;
    if (std::memcmp(header.data(), kFileMagic, 4) != 0 || extraSize < 0 || (extraSize > 0 && firstRecord >= size))
        Fail(TContainerErrorKind::InvalidHeader, "File ", source,
             " is not an encrypted container file or has invalid header.");
    // Header and password first: a wrong password must not even create the output.
    CheckPassword(header, password, source);

    TSafeOutputFile output;
    if (!output.Create(dest, OutputOptionsFor(input, TExistingDestination::Replace)))
        FailOutput(TContainerErrorKind::CreateFailed, "Cannot create file ", output, dest);

    std::int64_t position = firstRecord;
    if (position < size && !input.SeekTo(position))
        Fail(TContainerErrorKind::ReadFailed, "Cannot read from file ", source);
    // Declared after output: the workers are joined before the temporary file goes.
    TBlockPipeline pipeline(ContainerWorkerCount(threads, header[13]), [&](TBlockJob& job, TPpmModel& model) {
        TDecodedBlock decoded;
        job.ok = DecodeRecordInPlace(job.input.data(), job.input.size(), password, job.output, decoded, &model);
        job.view = decoded.data;
        job.viewSize = decoded.size;
    });
    const auto readRecord = [&](TBlockJob& job, std::size_t inFlight) {
        return ReadRecord(input, job, position, size, source, inFlight);
    };
    // A container of a header alone is an empty file.
    if (position < size &&
        !RunInFileOrder(pipeline, readRecord,
                        EContainerError(TContainerErrorKind::DecompressionFailed, "Decompression error."), output, dest,
                        progress, size))
        return false;
    FailIfChanged(input, atStart, source);
    if (!output.Commit())
        FailOutput(TContainerErrorKind::WriteFailed, "Cannot write to file ", output, dest);
    return true;
}

namespace {

enum class TContainerKind { None, Container, EncryptedContainer, EncryptedRecord };

// What the first bytes of fileName say it is.
TContainerKind ProbeContainer(const std::string& fileName)
{
    if (!FileExists(fileName))
        return TContainerKind::None;
    TInputFile input(fileName);
    if (input.NotRegular())
        return TContainerKind::None; // a pipe or device is no container
    if (!input.IsOpen())
        Fail(TContainerErrorKind::OpenFailed, "Cannot open file ", fileName);
    std::array<std::uint8_t, kRecordHeaderSize> head{};
    const std::int64_t got = input.ReadFull(head.data(), head.size());
    if (got < 4)
        return TContainerKind::None;
    const std::int64_t size = input.Size();
    if (size < static_cast<std::int64_t>(kFileHeaderSize))
        return TContainerKind::None;
    if (std::memcmp(head.data(), kFileMagic, 4) == 0)
        return head[8] != 0 ? TContainerKind::EncryptedContainer : TContainerKind::Container;
    if (std::memcmp(head.data(), kRecordMagic, 4) == 0 && head[18] != 0)
        return TContainerKind::EncryptedRecord;
    return TContainerKind::None;
}

} // namespace

bool FileIsContainer(const std::string& fileName)
{
    const TContainerKind kind = ProbeContainer(fileName);
    return kind == TContainerKind::Container || kind == TContainerKind::EncryptedContainer;
}

bool FileIsEncrypted(const std::string& fileName)
{
    const TContainerKind kind = ProbeContainer(fileName);
    return kind == TContainerKind::EncryptedContainer || kind == TContainerKind::EncryptedRecord;
}

} // namespace dorvane
