#pragma once
// TFileShredder destroys files: it overwrites the whole content in place by
// one of five fixed schemes on a worker thread, truncates the file, renames it
// 62 times to names that keep nothing of the old one, and deletes it.
//
// DeleteFile is synchronous for its caller. While the worker writes, the
// calling thread keeps running the pump hook (the window binds it to its event
// loop) and delivers progress to OnProgress every TimerInterval milliseconds
// and once more at the end, always on the calling thread.

#include "platform/engine/FileStamp.h"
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
    const std::function<void()>& PumpHook() const noexcept { return m_pump; }

    // The front end's cancel test, asked when DeleteFile starts (true then:
    // the file is left untouched) and while it waits for its worker (true
    // then: the overwrite ends with the pass being written, StopAfterPass).
    // May be empty.
    void SetCancelTest(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }
    const std::function<bool()>& CancelTest() const noexcept { return m_cancelled; }

    // Overwrites, truncates, renames and deletes the regular file AFileName.
    // With DetectClusterSize the overwrite buffer is one cluster of the file
    // system holding the file, else kShredDefaultBufferSize bytes.
    // True when the file is gone. False, with FailureReason() telling why,
    // when no regular file is there (a symbolic link is never followed and
    // counts as no file), when the file has more than one hard link (the
    // other names would lose their content too), when it is not the file
    // expected names (same device and inode, unchanged size and modification
    // time), when the run was aborted or stopped after a pass, when a block
    // could not be written (the file then stays under its name, partly
    // overwritten), when the file under the name changed during the renames,
    // or when the final deletion failed. The file is truncated through the
    // handle that overwrote it, and before every rename and the final delete
    // the name must still lead to that file.
    // Raises EOSError when the file cannot be opened for writing, the cluster
    // size cannot be read, the buffer cannot be allocated, or the truncation
    // is refused.
    bool DeleteFile(const std::string& AFileName, bool DetectClusterSize, const TFileStamp* expected = nullptr);

    // Only the rename-and-delete tail of DeleteFile: true when the final
    // deletion succeeded. The entry found at AFileName when the call starts
    // is the one renamed and deleted; should the current name lead to
    // another file on the way, the call stops there (false).
    bool RenameAndDeleteFile(const std::string& AFileName);

    // Why the last DeleteFile or RenameAndDeleteFile returned false, in
    // English; empty after a success.
    const std::string& FailureReason() const noexcept { return m_reason; }

    // Renames an empty folder 62 times and removes it; false without doing
    // anything when the folder holds any entry or is a symbolic link.
    bool DeleteFolder(const std::string& AFolderName);

    // Ends a running overwrite after the current block; DeleteFile then
    // returns false and leaves the file under its name. Safe from any thread.
    void Abort() noexcept { FAbort.store(true, std::memory_order_relaxed); }
    // Ends a running overwrite once the pass being written is complete; the
    // last pass still ends the scheme normally and the file is deleted.
    // DeleteFile then returns false and leaves the file, partly overwritten,
    // under its name. Cleared at the start of every DeleteFile. Safe from any
    // thread.
    void StopAfterPass() noexcept { m_stopAfterPass.store(true, std::memory_order_relaxed); }

private:
    friend class TOverwriteDataThread;
    class TFinishedEvent;

    struct TOverwriteOutcome {
        bool completed = false;
        bool stoppedAfterPass = false;
        int writeError = 0;
    };
    TOverwriteOutcome OverwriteOnWorker(TOverwriteFile& file, std::int64_t memSize);
    void WaitForWorker(TFinishedEvent& finished);
    void DeliverProgress();
    void RunPump() const;
    void PollCancel();
    bool RenameAndDelete(const std::string& AFileName, const TFileStamp& identity);
    bool Fail(std::string reason);

    TOnProgress FOnProgress;
    TSecurityLevel FSecurityLevel = slLowest;
    std::atomic<bool> FAbort{false};
    std::uint32_t fTimerInterval = 250;
    // Bits 16..31 progress in thousandths, 8..15 current pass, 0..7 pass
    // count; -1 until the running call's worker has published.
    std::atomic<std::int32_t> fProgress{-1};
    TFinishedEvent* fFinishedEvent = nullptr; // exists only during DeleteFile
    std::function<void()> m_pump;
    std::function<bool()> m_cancelled;
    std::atomic<bool> m_stopAfterPass{false};
    std::string m_reason;
};

// Packing of the progress word shared by the worker and the caller.
constexpr std::int32_t PackShredProgress(TPromille progress, TMaxLoop currentLoop, TMaxLoop maxLoop) noexcept
{
    return static_cast<std::int32_t>((std::uint32_t{progress} << 16) | (std::uint32_t{currentLoop} << 8) |
                                     std::uint32_t{maxLoop});
}

} // namespace dorvane
