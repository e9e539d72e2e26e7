#pragma once
// TFileShredder destroys files: it overwrites the whole content in place by
// one of five fixed schemes on a worker thread, truncates the file, renames it
// 62 times to names that keep nothing of the old one, and deletes it.
//
// DeleteFile is synchronous for its caller. While the worker writes, the
// calling thread keeps running the pump hook (the window binds it to its event
// loop) and delivers progress to OnProgress every TimerInterval milliseconds
// and once more at the end, always on the calling thread.

#include "shredder/engine/OverwriteFile.h" // EOSError, raised by DeleteFile

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace dorvane {

enum TSecurityLevel : std::uint8_t {
    slLowest,  // 1 random pass
    slLower,   // 0x00, 0xFF, random
    slNormal,  // 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xAA
    slHigher,  // c, 255-c, random, d, e, 255-e, random
    slHighest, // 4 random, 35 patterned, 4 random
};

using TPromille = std::uint16_t; // 0..1000
using TMaxLoop = std::uint8_t;   // 1..35

class TFileShredder;
using TOnProgress =
    std::function<void(TFileShredder& Sender, TPromille Progress, TMaxLoop CurrentLoop, TMaxLoop MaxLoop)>;

// The 62 characters the renames use, in order.
inline constexpr std::string_view kShredRenameAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890";
inline constexpr int kShredRenameCount = 62;
// Overwrite buffer when the cluster size is not asked for.
inline constexpr std::int64_t kShredDefaultBufferSize = 131072;

// The i-th rename name (1..62) of a file name: every '.' stays, every other
// byte becomes the i-th alphabet character ("Bericht.2019.doc", 1 ->
// "AAAAAAA.AAAA.AAA"). Names are bytes on Linux, so a character that takes
// several bytes becomes as many alphabet characters.
std::string ShredRenameName(std::string_view fileName, int i);

class TFileShredder final {
public:
    TFileShredder() = default;
    ~TFileShredder() = default;
    TFileShredder(const TFileShredder&) = delete;
    TFileShredder& operator=(const TFileShredder&) = delete;

    TSecurityLevel SecurityLevel() const noexcept { return FSecurityLevel; }
    void SetSecurityLevel(TSecurityLevel level) noexcept { FSecurityLevel = level; }

    const TOnProgress& OnProgress() const noexcept { return FOnProgress; }
    void SetOnProgress(TOnProgress handler) { FOnProgress = std::move(handler); }

    std::uint32_t TimerInterval() const noexcept { return fTimerInterval; }
    void SetTimerInterval(std::uint32_t milliseconds) noexcept { fTimerInterval = milliseconds; }

    bool Aborted() const noexcept { return FAbort.load(std::memory_order_relaxed); }

    // The packed progress word as the worker last published it (-1 before the
    // first publication of the running call). For diagnostics and tests.
    std::int32_t PackedProgress() const noexcept { return fProgress.load(); }

    // The front end's message pump, run while DeleteFile waits for its worker
    // and after every rename. May be empty (command line, tests).
    void SetPump(std::function<void()> pump) { m_pump = std::move(pump); }

    // Overwrites, truncates, renames and deletes the regular file AFileName.
    // With DetectClusterSize the overwrite buffer is one cluster of the file
    // system holding the file, else kShredDefaultBufferSize bytes.
    // True when the file is gone. False when no regular file is there (a
    // symbolic link is never followed and counts as no file), when the run was
    // aborted, when a block could not be written (the file then stays under
    // its name, partly overwritten), or when the final deletion failed.
    // Raises EOSError when the file cannot be opened for writing, the cluster
    // size cannot be read, the buffer cannot be allocated, or the truncation
    // is refused.
    bool DeleteFile(const std::string& AFileName, bool DetectClusterSize);

    // Only the rename-and-delete tail of DeleteFile: true when the final
    // deletion succeeded.
    bool RenameAndDeleteFile(const std::string& AFileName);

    // Renames an empty folder 62 times and removes it; false without doing
    // anything when the folder holds any entry or is a symbolic link.
    bool DeleteFolder(const std::string& AFolderName);

    // Ends a running overwrite after the current block; DeleteFile then
    // returns false and leaves the file under its name. Safe from any thread.
    void Abort() noexcept { FAbort.store(true, std::memory_order_relaxed); }

private:
    friend class TOverwriteDataThread;
    class TFinishedEvent;

    bool OverwriteOnWorker(TOverwriteFile& file, std::int64_t memSize);
    void WaitForWorker(TFinishedEvent& finished);
    void DeliverProgress();
    void Pump() const;

    TOnProgress FOnProgress;
    TSecurityLevel FSecurityLevel = slLowest;
    std::atomic<bool> FAbort{false};
    std::uint32_t fTimerInterval = 250;
    // Bits 16..31 progress in thousandths, 8..15 current pass, 0..7 pass
    // count; -1 until the running call's worker has published.
    std::atomic<std::int32_t> fProgress{-1};
    TFinishedEvent* fFinishedEvent = nullptr; // exists only during DeleteFile
    std::function<void()> m_pump;
};

// Packing of the progress word shared by the worker and the caller.
constexpr std::int32_t PackShredProgress(TPromille progress, TMaxLoop currentLoop, TMaxLoop maxLoop) noexcept
{
    return static_cast<std::int32_t>((std::uint32_t{progress} << 16) | (std::uint32_t{currentLoop} << 8) |
                                     std::uint32_t{maxLoop});
}

} // namespace dorvane
