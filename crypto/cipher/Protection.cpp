/*
 * Implements the shared coding paths of TProtection. CodeBuffer and CodeStream each wrap their
 * work in StartAction and FinishAction and feed bytes to the virtual ProcessChunk, which by
 * default passes them down the FProtection chain. CodeFile works through CodeStream, and
 * CodeString through CodeBuffer with a string codec on one side. ProtectionSettings gives one
 * process-wide settings object, whose progress callback CodeStream calls after each piece.
 * FillWipeBytes makes the overwrite bytes for paWipe.
 */
#include "crypto/cipher/Protection.h"

#include "crypto/cipher/StringFormat.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dorvane {

namespace {

constexpr std::int64_t kStreamPiece = 4096;

// Makes a rename inside the file's folder durable.
void SyncFolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    // With no slash the current folder is used; otherwise the folder keeps its trailing slash,
    // e.g. "a/b.txt" gives "a/". When the folder cannot be opened, the sync is skipped without an
    // error.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

TProtectionSettings& ProtectionSettings()
{
    // A function-local static is built on the first call, and every caller then shares this one
    // object.
    static TProtectionSettings settings;
    return settings;
}

std::uint16_t TProtection::Identity() const
{
    std::uint16_t crc = 0x1234;
    // Each character is folded in low bit first: it is XORed into the low byte, then shifted eight
    // times, with 0xA001 XORed in whenever the bit shifted out was 1.
    for (unsigned char c : ClassName()) {
        crc ^= c;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001u) : static_cast<std::uint16_t>(crc >> 1);
    }
    return static_cast<std::uint16_t>(~crc);
}

void TProtection::SetProtection(std::shared_ptr<TProtection> value)
{
    // Walks value's chain to its end. If this object is on it, linking would make a loop that the
    // chain calls would follow forever, so it throws before FProtection changes. A null value
    // skips the walk and unlinks the chain.
    for (const TProtection* p = value.get(); p != nullptr; p = p->FProtection.get())
        if (p == this)
            throw EProtection("Circular Protection detected, Protection Object is invalid.");
    FProtection = std::move(value);
}

void TProtection::StartAction(TPAction action)
{
    if (FProtection)
        FProtection->StartAction(action);
}

void TProtection::FinishAction(TPAction action)
{
    if (FProtection)
        FProtection->FinishAction(action);
}

void TProtection::ProcessChunk(std::uint8_t* buffer, std::size_t size, TPAction action)
{
    ChainedProcessChunk(buffer, size, action);
}

void TProtection::ChainedProcessChunk(std::uint8_t* buffer, std::size_t size, TPAction action)
{
    if (FProtection)
        FProtection->ProcessChunk(buffer, size, action);
}

std::int64_t TProtection::CodeBuffer(void* buffer, std::int64_t size, TPAction action)
{
    // A negative size, or a null buffer with a positive size, counts as empty. Start and Finish
    // still run, so the chain sees a complete action with no data, and 0 is returned.
    if (size < 0 || (buffer == nullptr && size > 0))
        size = 0;
    StartAction(action);
    if (size > 0)
        ProcessChunk(static_cast<std::uint8_t*>(buffer), static_cast<std::size_t>(size), action);
    FinishAction(action);
    return size;
}

std::int64_t TProtection::CodeStream(TStream& source, TStream& dest, std::int64_t dataSize, TPAction action)
{
    std::int64_t readAt = source.Position();
    // A negative dataSize rewinds to 0 and takes the full size. For example, a 10000-byte stream
    // is coded in pieces of 4096, 4096 and 1808.
    if (dataSize < 0) {
        readAt = 0;
        dataSize = source.Size();
    }
    std::int64_t writeAt = dest.Position();
    // The buffer holds the smaller of dataSize and one piece, so a 100-byte job allocates 100
    // bytes. Zero gives an empty buffer, and the loop does not run.
    std::vector<std::uint8_t> piece(
        static_cast<std::size_t>(std::min(std::max<std::int64_t>(dataSize, 0), kStreamPiece)));
    const auto& progress = ProtectionSettings().progress;

    StartAction(action);
    std::int64_t done = 0;
    while (done < dataSize) {
        const std::int64_t want = std::min(kStreamPiece, dataSize - done);
        // Each side is sought before it is used because source and dest may be one stream. Writing
        // a piece moves the shared position, so readAt and writeAt keep separate offsets.
        if (!source.Seek(readAt))
            throw EProtection("Cannot read from the source stream.");
        const std::int64_t got = source.Read(piece.data(), want);
        if (got < 0)
            throw EProtection("Cannot read from the source stream.");
        // A stream shorter than dataSize ends the loop early, and only the bytes actually read are
        // counted and returned.
        if (got == 0)
            break;
        readAt += got;
        ProcessChunk(piece.data(), static_cast<std::size_t>(got), action);
        // paCalc only reads the bytes, so nothing is written back.
        if (action != paCalc) {
            if (!dest.Seek(writeAt) || dest.Write(piece.data(), got) != got)
                throw EProtection("Cannot write to the destination stream.");
            writeAt += got;
        }
        done += got;
        if (progress)
            progress(this, done, dataSize);
    }
    FinishAction(action);
    // Leaves each stream just past the bytes it handled.
    if (action != paCalc)
        dest.Seek(writeAt);
    source.Seek(readAt);
    return done;
}

void TProtection::CodeFile(const std::string& source, const std::string& dest, TPAction action)
{
    // File names are case-sensitive here, so "the same file" means the same
    // path or the same inode rather than names equal without regard to case.
    bool inPlace = dest.empty() || dest == source;
    struct stat s {
    }, d{};
    // Two different names can reach one file, for example through a link or a relative path, and
    // matching device and inode catches that. If either stat fails, the files count as different.
    if (!inPlace && ::stat(source.c_str(), &s) == 0 && ::stat(dest.c_str(), &d) == 0)
        inPlace = s.st_dev == d.st_dev && s.st_ino == d.st_ino;

    // paCalc never writes, so it reads the source directly even when a separate dest is named.
    if (inPlace || action == paCalc) {
        TFileStream file(source, action == paCalc ? TFileStream::OpenMode::Read : TFileStream::OpenMode::ReadWrite);
        if (!file.IsOpen())
            throw EProtection("Cannot open file \"" + source + "\".");
        // In-place coding works because each piece is read before the same range is written back.
        CodeStream(file, file, file.Size(), action);
        if (action != paCalc && !file.Sync())
            throw EProtection("Cannot write file \"" + source + "\".");
        return;
    }

    TFileStream in(source, TFileStream::OpenMode::Read);
    if (!in.IsOpen())
        throw EProtection("Cannot open file \"" + source + "\".");
    // The output is written beside the destination under a fresh name and
    // renamed over it only when complete, so a failure leaves an existing
    // destination untouched.
    std::string temp;
    std::unique_ptr<TFileStream> out;
    // Tries the suffixes .dvtmp0 through .dvtmp99 and takes the first one that opens; a stream
    // that fails to open is dropped before the next try.
    for (int attempt = 0; attempt < 100 && !out; ++attempt) {
        temp = dest + ".dvtmp" + std::to_string(attempt);
        out = std::make_unique<TFileStream>(temp, TFileStream::OpenMode::Create);
        if (!out->IsOpen())
            out.reset();
    }
    if (!out)
        throw EProtection("Cannot create file \"" + dest + "\".");
    try {
        CodeStream(in, *out, in.Size(), action);
        if (!out->Truncate() || !out->Sync())
            throw EProtection("Cannot write file \"" + dest + "\".");
    } catch (...) {
        // The stream is closed before its temporary file is removed, and the original exception is
        // then rethrown.
        out.reset();
        std::remove(temp.c_str());
        throw;
    }
    out.reset();
    // On POSIX, rename replaces an existing dest in one step.
    if (std::rename(temp.c_str(), dest.c_str()) != 0) {
        std::remove(temp.c_str());
        throw EProtection("Cannot write file \"" + dest + "\".");
    }
    // The rename is only durable once the folder entry itself is synced.
    SyncFolderOf(dest);
}

std::string TProtection::CodeString(std::string_view source, TPAction action, int format)
{
    // paDecode takes codec text in and gives raw bytes out, while every other action takes raw
    // bytes and gives codec text. This lets a paEncode result be fed straight back with paDecode.
    if (action == paDecode) {
        std::string bytes = FormatToBytes(source, format);
        CodeBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()), action);
        return bytes;
    }
    std::string bytes(source);
    CodeBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()), action);
    return BytesToFormat(bytes, format);
}

void FillWipeBytes(std::uint8_t* buffer, std::size_t size)
{
    timespec now{}, counter{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    ::clock_gettime(CLOCK_MONOTONIC, &counter);
    tm utc{};
    ::gmtime_r(&now.tv_sec, &utc);
    const std::uint64_t ticks =
        static_cast<std::uint64_t>(counter.tv_sec) * 1000000000u + static_cast<std::uint64_t>(counter.tv_nsec);
    // The first part of the seed is milliseconds since midnight UTC; e.g. 01:00:00.250 gives
    // 3600250.
    std::uint32_t seed =
        static_cast<std::uint32_t>(((utc.tm_hour * 60 + utc.tm_min) * 60 + utc.tm_sec) * 1000 + now.tv_nsec / 1000000);
    // Both halves of the 64-bit monotonic count are mixed in.
    seed ^= static_cast<std::uint32_t>(ticks) ^ static_cast<std::uint32_t>(ticks >> 32);
    for (std::size_t i = 0; i < size; ++i) {
        // The old byte replaces the seed's low eight bits before each step, so the output depends
        // on the data being overwritten. The new byte is the top eight bits after the step.
        seed = (seed & 0xFFFFFF00u) | ((seed ^ buffer[i]) & 0xFFu);
        seed = seed * 134775813u + 1u;
        buffer[i] = static_cast<std::uint8_t>(seed >> 24);
    }
}

} // namespace dorvane
