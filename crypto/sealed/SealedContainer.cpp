#include "crypto/sealed/SealedContainer.h"

#include "crypto/container/BlockPipeline.h"
#include "crypto/container/BufferContainer.h"
#include "crypto/container/Bytes.h"
#include "crypto/container/CompressionMethod.h"
#include "crypto/container/ContainerError.h"
#include "crypto/container/ContainerFileInput.h"
#include "crypto/sealed/SealedFormat.h"
#include "platform/engine/FileStamp.h"
#include "platform/engine/FileSystem.h"
#include "platform/engine/SafeOutputFile.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace dorvane {

namespace {

using namespace containerfile;

using namespace sealed;

EContainerError DamagedError(const std::string& source)
{
    return EContainerError(TContainerErrorKind::Damaged,
                           "Sealed container " + Quoted(source) + " has been damaged or cut.");
}

// A pipeline slot starts with the record's place in the stream, which the
// worker needs for the nonce: 8 bytes of index and the final flag. On
// reading, the record follows at kSlotData with its length field right before
// it, so the decrypted block size lands at 20 and the payload at 24, where a
// buffer record's header fits in front of it without a copy. On writing, the
// block follows at kBlockData, aligned for the copies in and out of the kernel,
// with room for the tag after it: a stored block is sealed where it was read,
// its length and size fields in the 8 bytes before it.
constexpr std::size_t kSlotData = 20;
constexpr std::size_t kSlotLength = kSlotData - kLengthSize;
constexpr std::size_t kBlockData = 64;
constexpr std::size_t kStoredRecord = kBlockData - kLengthSize - kBlockSizeFieldSize;
static_assert(kStoredRecord >= 9, "the record must not overwrite the slot tag");

void PutSlotTag(Bytes& slot, std::uint64_t index, bool final)
{
    for (int i = 0; i < 8; ++i)
        slot[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(index >> (8 * i));
    slot[8] = final ? 1 : 0;
}

std::uint64_t SlotIndex(const Bytes& slot)
{
    std::uint64_t index = 0;
    for (int i = 7; i >= 0; --i)
        index = (index << 8) | slot[static_cast<std::size_t>(i)];
    return index;
}

bool SlotFinal(const Bytes& slot)
{
    return slot[8] != 0;
}

// Writer: codes the block in job.input (after the slot tag) into a record.
// job.view points at the record's first byte (its length field).
void SealBlock(TBlockJob& job, TPpmModel& model, const TRecordCipher& cipher, int method, std::uint32_t blockSize)
{
    const std::uint64_t index = SlotIndex(job.input);
    const bool final = SlotFinal(job.input);
    const std::uint8_t* block = job.input.data() + kBlockData;
    const std::size_t size = job.input.size() - kBlockData - kTagSize;
    if (method == 0 || size == 0) {
        // Stored: sealed in place, which spares a second pass through memory.
        std::uint8_t* record = job.input.data() + kStoredRecord;
        StoreLe32(record, static_cast<std::uint32_t>(kBlockSizeFieldSize + size + kTagSize));
        StoreLe32(record + kLengthSize, static_cast<std::uint32_t>(size));
        std::uint8_t* text = record + kLengthSize;
        job.ok = cipher.Seal(index, final, text, kBlockSizeFieldSize + size, nullptr, 0, text);
        job.view = record;
        job.viewSize = kLengthSize + kBlockSizeFieldSize + size + kTagSize;
        return;
    }
    std::uint8_t sizeField[kBlockSizeFieldSize];
    StoreLe32(sizeField, static_cast<std::uint32_t>(size));
    // The buffer record's compressor, without its cipher; the last 8 bytes of
    // its 24-byte header make room for the length and the block size.
    if (!CompressAndEncryptBuffer(block, static_cast<std::int64_t>(size), job.output, {}, method, true, model))
        return;
    const std::size_t payload = job.output.size() - kRecordHeaderSize;
    if (payload > MaxPayloadSize(blockSize))
        return; // a reader would refuse it
    job.output.resize(job.output.size() + kTagSize);
    std::uint8_t* record = job.output.data() + kRecordHeaderSize - kLengthSize - kBlockSizeFieldSize;
    StoreLe32(record, static_cast<std::uint32_t>(kBlockSizeFieldSize + payload + kTagSize));
    std::memcpy(record + kLengthSize, sizeField, sizeof sizeField);
    std::uint8_t* text = record + kLengthSize;
    job.ok = cipher.Seal(index, final, text, kBlockSizeFieldSize + payload, nullptr, 0, text);
    job.view = record;
    job.viewSize = kLengthSize + kBlockSizeFieldSize + payload + kTagSize;
}

// Reader: opens the record in job.input and decodes its block into job.view.
// Every failure is the damaged-container error: with the key check passed,
// a record that does not authenticate was changed, moved or cut off.
void OpenRecord(TBlockJob& job, TPpmModel& model, const TRecordCipher& cipher, int method, std::uint32_t blockSize,
                const std::string& source)
{
    const std::uint64_t index = SlotIndex(job.input);
    const bool final = SlotFinal(job.input);
    std::uint8_t* text = job.input.data() + kSlotData;
    const std::size_t sealedSize = job.input.size() - kSlotData;
    if (!cipher.Open(index, final, text, sealedSize))
        throw DamagedError(source);
    const std::uint32_t size = LoadLe32(text);
    const std::size_t payload = sealedSize - kTagSize - kBlockSizeFieldSize;
    // Every block but the last is whole; only an empty file has an empty block.
    const bool sizeFits = final ? size <= blockSize && (size > 0 || (index == 0 && payload == 0)) : size == blockSize;
    if (!sizeFits)
        throw DamagedError(source);
    std::uint8_t* payloadData = text + kBlockSizeFieldSize;
    if (method == 0 || size == 0) {
        if (payload != size)
            throw DamagedError(source);
        job.view = payloadData;
        job.viewSize = size;
        job.ok = true;
        return;
    }
    TBufferHeader header;
    header.payloadSize = static_cast<std::uint32_t>(payload);
    header.uncompressedSize = size;
    header.method = static_cast<std::uint8_t>(method);
    std::uint8_t* record = payloadData - kRecordHeaderSize;
    WriteBufferHeader(header, record);
    if (!DecompressAndDecryptBuffer(record, static_cast<std::int64_t>(kRecordHeaderSize + payload), job.output, {},
                                    model) ||
        job.output.size() != size)
        throw DamagedError(source);
    job.view = job.output.data();
    job.viewSize = job.output.size();
    job.ok = true;
}

// Reads record number index into a slot and moves position past it. A
// record that cannot be in a whole file (too short, too long, beyond the
// end) is the damaged error; a read that fails is the read error. Either is
// stored in job.error.
TSlotFill ReadRecord(TInputFile& input, TBlockJob& job, std::uint64_t index, std::int64_t& position, std::int64_t size,
                     std::uint32_t blockSize, const std::string& source)
{
    const auto fail = [&job](std::exception_ptr error) {
        job.error = std::move(error);
        return TSlotFill::Failed;
    };
    const std::int64_t remaining = size - position;
    if (remaining < static_cast<std::int64_t>(kMinRecordSize))
        return fail(std::make_exception_ptr(DamagedError(source)));
    std::uint8_t lengthField[kLengthSize];
    if (input.ReadFull(lengthField, sizeof lengthField) != static_cast<std::int64_t>(sizeof lengthField))
        return fail(ErrorOf(TContainerErrorKind::ReadFailed, "Cannot read from file ", source));
    const std::uint32_t length = LoadLe32(lengthField);
    const std::int64_t available = remaining - static_cast<std::int64_t>(kLengthSize);
    if (length < kBlockSizeFieldSize + kTagSize ||
        length > kBlockSizeFieldSize + MaxPayloadSize(blockSize) + kTagSize ||
        static_cast<std::int64_t>(length) > available)
        return fail(std::make_exception_ptr(DamagedError(source)));
    const bool final = static_cast<std::int64_t>(length) == available;
    job.input.resize(kSlotData + length);
    PutSlotTag(job.input, index, final);
    std::memcpy(job.input.data() + kSlotLength, lengthField, sizeof lengthField);
    if (input.ReadFull(job.input.data() + kSlotData, length) != static_cast<std::int64_t>(length))
        return fail(ErrorOf(TContainerErrorKind::ReadFailed, "Cannot read from file ", source));
    position += static_cast<std::int64_t>(kLengthSize + length);
    job.position = position;
    return final ? TSlotFill::Last : TSlotFill::More;
}

void CheckHeader(THeaderVerdict verdict, const THeader& header, const std::string& source)
{
    switch (verdict) {
    case THeaderVerdict::Ok:
        return;
    case THeaderVerdict::NotSealed:
        Fail(TContainerErrorKind::InvalidHeader, "File ", source,
             " is not a sealed container file or has invalid header.");
    case THeaderVerdict::UnknownVersion:
        Fail(TContainerErrorKind::InvalidHeader, "Sealed container ", source,
             " has a format version that this program cannot read.");
    case THeaderVerdict::Damaged:
        Fail(TContainerErrorKind::Damaged, "Sealed container ", source,
             " has been damaged: its header fails its checksum.");
    case THeaderVerdict::Invalid:
        Fail(TContainerErrorKind::InvalidHeader, "Sealed container ", source, " has an invalid header.");
    case THeaderVerdict::BeyondLimits:
        Fail(TContainerErrorKind::InvalidHeader, "Sealed container ", source,
             " asks for a key derivation beyond the limits of this program (" +
                 std::to_string(header.params.memoryKiB) + " KiB, " + std::to_string(header.params.passes) +
                 " passes, " + std::to_string(header.params.lanes) + " lanes).");
    }
}

// The size of a stored container (method 0): every record holds its block
// as it is, so the size is known before the first record is written.
std::int64_t StoredContainerSize(std::int64_t size, std::uint32_t blockSize)
{
    const std::int64_t records = std::max<std::int64_t>(1, (size + blockSize - 1) / blockSize);
    return static_cast<std::int64_t>(kHeaderSize) + size +
           records * static_cast<std::int64_t>(kLengthSize + kBlockSizeFieldSize + kTagSize);
}

// Reserves an output's space on a thread of its own while the caller goes
// on (with the key derivation, which keeps the processors busy for a tenth
// of a second), so the allocation the writes would do overlaps it instead of
// following it: about an eighth of the time of sealing a large stored file.
// Joined on destruction. Where no thread can be started nothing is reserved.
class TBackgroundReserve final {
public:
    TBackgroundReserve(const TSafeOutputFile& output, std::int64_t bytes)
    {
        // Below a few MiB the allocation is not worth a thread.
        constexpr std::int64_t kWorthAThread = 8 * 1024 * 1024;
        if (bytes < kWorthAThread)
            return;
        try {
            m_thread = std::thread([&output, bytes] { output.Reserve(bytes); });
        } catch (const std::system_error&) {
        }
    }
    ~TBackgroundReserve()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    TBackgroundReserve(const TBackgroundReserve&) = delete;
    TBackgroundReserve& operator=(const TBackgroundReserve&) = delete;

private:
    std::thread m_thread;
};

} // namespace

bool SealFile(const std::string& source, const std::string& dest, std::string_view passwordUtf8,
              const ContainerProgress& progress, int method, unsigned threads, const TSealParams& params,
              TExistingDestination existing)
{
    if (method < 0 || method >= kMethodCount)
        throw EContainerError(TContainerErrorKind::CompressionFailed, "Compression error.");
    if (const std::string problem = ParamsProblem(params); !problem.empty())
        Fail(TContainerErrorKind::KeyDerivationFailed, "Key derivation for sealed container ", dest,
             " refused: " + problem + ".");
    if (passwordUtf8.empty())
        Fail(TContainerErrorKind::PasswordMissing, "Cannot seal file ", source, ". Please specify password.");
    TInputFile input(source);
    if (!input.IsOpen())
        Fail(TContainerErrorKind::OpenFailed, "Cannot open file ", source);
    const std::optional<TFileStamp> atStart = input.Stamp();
    const std::int64_t size = input.Size();
    if (size < 0)
        Fail(TContainerErrorKind::ReadFailed, "Cannot read from file ", source);

    THeader header;
    header.method = static_cast<std::uint8_t>(method);
    header.blockSize = static_cast<std::uint32_t>(MethodBlockSize(method));
    header.params = params;
    if (RAND_bytes(header.salt.data(), static_cast<int>(header.salt.size())) != 1)
        Fail(TContainerErrorKind::KeyDerivationFailed, "Key derivation for sealed container ", dest,
             " failed: no random salt.");
    // The output is created before the key derivation, so that a stored
    // container's space is reserved while the key is derived.
    TSafeOutputFile output;
    TSafeOutputOptions outputOptions;
    outputOptions.existing = existing;
    outputOptions.mode = input.PermissionBits();
    if (!output.Create(dest, outputOptions))
        FailOutput(TContainerErrorKind::CreateFailed, "Cannot create file ", output, dest);
    THeaderBytes headerBytes = EncodeHeader(header); // the key check is derived from its first 44 bytes
    TKeys keys;
    {
        const TBackgroundReserve reserve(output, method == 0 ? StoredContainerSize(size, header.blockSize) : 0);
        if (std::string reason; !DeriveKeys(passwordUtf8, headerBytes, keys, reason))
            Fail(TContainerErrorKind::KeyDerivationFailed, "Key derivation for sealed container ", dest,
                 " failed: " + reason + ".");
    }
    header.keyCheck = keys.keyCheck;
    headerBytes = EncodeHeader(header);
    const TRecordCipher cipher(keys, headerBytes);

    if (!output.Write(headerBytes.data(), headerBytes.size()))
        FailOutput(TContainerErrorKind::WriteFailed, "Cannot write to file ", output, dest);

    const std::int64_t blockSize = header.blockSize;
    // Declared after output: the workers are joined before the temporary file goes.
    TBlockPipeline pipeline(ContainerWorkerCount(threads, method), [&](TBlockJob& job, TPpmModel& model) {
        SealBlock(job, model, cipher, method, header.blockSize);
    });
    std::int64_t readPosition = 0;
    std::uint64_t index = 0;
    // An empty file still gets its one (empty, final) record.
    const auto readBlock = [&](TBlockJob& job, std::size_t) {
        const std::int64_t wanted = std::min(blockSize, size - readPosition);
        job.input.resize(kBlockData + static_cast<std::size_t>(wanted) + kTagSize);
        // A file that shrank while it was read is a read failure, not the
        // end: its original must not be replaced by a shorter copy.
        if (input.ReadFull(job.input.data() + kBlockData, static_cast<std::size_t>(wanted)) != wanted) {
            job.error = ErrorOf(TContainerErrorKind::ReadFailed, "Cannot read from file ", source);
            return TSlotFill::Failed;
        }
        readPosition += wanted;
        const bool last = readPosition >= size;
        PutSlotTag(job.input, index++, last);
        job.position = readPosition;
        return last ? TSlotFill::Last : TSlotFill::More;
    };
    if (!RunInFileOrder(pipeline, readBlock,
                        EContainerError(TContainerErrorKind::CompressionFailed, "Compression error."), output, dest,
                        progress, size))
        return false; // the workers are joined and the temporary file goes with output
    FailIfChanged(input, atStart, source);
    if (!output.Commit())
        FailOutput(TContainerErrorKind::WriteFailed, "Cannot write to file ", output, dest);
    return true;
}

bool OpenSealedFile(const std::string& source, const std::string& dest, std::string_view passwordUtf8,
                    const ContainerProgress& progress, unsigned threads)
{
    TInputFile input(source);
    if (!input.IsOpen())
        Fail(TContainerErrorKind::OpenFailed, "Cannot open file ", source);
    const std::optional<TFileStamp> atStart = input.Stamp();
    const std::int64_t size = input.Size();
    THeaderBytes headerBytes{};
    const std::int64_t got = input.ReadFull(headerBytes.data(), headerBytes.size());
    if (got < 0 || size < 0)
        Fail(TContainerErrorKind::ReadFailed, "Cannot read from file ", source);
    if (got < static_cast<std::int64_t>(kHeaderSize)) {
        if (got >= static_cast<std::int64_t>(sizeof kMagic) &&
            std::memcmp(headerBytes.data(), kMagic, sizeof kMagic) == 0)
            throw DamagedError(source); // cut inside the header
        CheckHeader(THeaderVerdict::NotSealed, {}, source);
    }
    THeader header;
    CheckHeader(DecodeHeader(headerBytes.data(), headerBytes.size(), header), header, source);
    // A whole container holds at least its final record.
    if (size < static_cast<std::int64_t>(kHeaderSize + kMinRecordSize))
        throw DamagedError(source);
    if (passwordUtf8.empty())
        Fail(TContainerErrorKind::PasswordMissing, "Cannot decrypt sealed container ", source,
             ". Please specify password.");
    TKeys keys;
    if (std::string reason; !DeriveKeys(passwordUtf8, headerBytes, keys, reason))
        Fail(TContainerErrorKind::KeyDerivationFailed, "Key derivation for sealed container ", source,
             " failed: " + reason + ".");
    // Header and password first: a wrong password must not even create the output.
    if (!KeyCheckMatches(headerBytes, keys))
        Fail(TContainerErrorKind::PasswordWrong, "Wrong password for sealed container ", source, ".");
    const TRecordCipher cipher(keys, headerBytes);

    TSafeOutputFile output;
    TSafeOutputOptions outputOptions;
    outputOptions.mode = input.PermissionBits(); // the restored file keeps the container's permissions
    if (!output.Create(dest, outputOptions))
        FailOutput(TContainerErrorKind::CreateFailed, "Cannot create file ", output, dest);

    const int method = header.method;
    // Declared after output: the workers are joined before the temporary file goes.
    TBlockPipeline pipeline(ContainerWorkerCount(threads, method), [&](TBlockJob& job, TPpmModel& model) {
        OpenRecord(job, model, cipher, method, header.blockSize, source);
    });
    std::int64_t position = static_cast<std::int64_t>(kHeaderSize);
    std::uint64_t index = 0;
    const auto readRecord = [&](TBlockJob& job, std::size_t) {
        return ReadRecord(input, job, index++, position, size, header.blockSize, source);
    };
    if (!RunInFileOrder(pipeline, readRecord, DamagedError(source), output, dest, progress, size))
        return false;
    // The loop ends only after the record that reaches the end of the file
    // was opened as the final one. A container that changed meanwhile may be
    // deleted after this (originals mode), so it must still be the one read.
    FailIfChanged(input, atStart, source);
    if (!output.Commit())
        FailOutput(TContainerErrorKind::WriteFailed, "Cannot write to file ", output, dest);
    return true;
}

bool FileIsSealedContainer(const std::string& fileName)
{
    if (!FileExists(fileName))
        return false;
    TInputFile input(fileName);
    if (input.NotRegular())
        return false;
    if (!input.IsOpen())
        Fail(TContainerErrorKind::OpenFailed, "Cannot open file ", fileName);
    std::uint8_t magic[sizeof kMagic]{};
    return input.ReadFull(magic, sizeof magic) == static_cast<std::int64_t>(sizeof magic) &&
           std::memcmp(magic, kMagic, sizeof magic) == 0 &&
           input.Size() >= static_cast<std::int64_t>(kHeaderSize + kMinRecordSize);
}

} // namespace dorvane
