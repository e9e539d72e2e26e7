#pragma once
// The worker that overwrites one open file by the scheme of a security level.
// It shares with its shredder only the packed progress word (written here by
// atomic exchange), the abort flag (polled here) and the finished event (set
// here as the last action).
//
// Blocks are the buffer size the shredder chose (a cluster, or 131072 bytes).
// Every pass writes the whole number of blocks that covers the file, from the
// start, so a file grows to the next multiple of the block size while it is
// overwritten. Several blocks may go to the file in one write call; the bytes,
// the block count and the progress publications are the same as block by block.

#include "shredder/engine/FileShredder.h"
#include "shredder/engine/OverwriteFile.h"

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace dorvane {

class TOverwriteDataThread final {
public:
    // Created suspended. Reads the file size from the open handle (-1 when it
    // cannot) and allocates the buffer; raises EOSError when that fails.
    TOverwriteDataThread(TFileShredder& shredder, TOverwriteFile& file, std::int64_t memSize, TSecurityLevel level);
    ~TOverwriteDataThread(); // waits until the thread has ended
    TOverwriteDataThread(const TOverwriteDataThread&) = delete;
    TOverwriteDataThread& operator=(const TOverwriteDataThread&) = delete;

    void Start();
    void WaitFor();
    // The thread's body: runs the scheme, then sets the shredder's finished
    // event. Tests may call it directly on their own thread.
    void Execute();

    // After Execute: whether every pass was written (no abort, no failed write).
    bool Completed() const noexcept { return m_completed; }
    bool WriteFailed() const noexcept { return m_writeFailed; }
    // The system's error number of the failed write (0 when unknown).
    int WriteError() const noexcept { return m_writeError; }
    // The scheme ended early, after a whole pass, on StopAfterPass.
    bool StoppedAfterPass() const noexcept { return m_stoppedAfterPass; }
    std::int64_t BlockCount() const noexcept;

    // Called on the worker after each complete pass (1-based over all passes,
    // 43 for slHighest), once the pass is on the device. For tests that read
    // the file between passes.
    void SetPassObserver(std::function<void(int pass)> observer) { m_passObserver = std::move(observer); }

    // The fixed fill bytes of slHighest, three per entry.
    static const std::uint8_t kHighestPatterns[35][3];

private:
    struct TPass {
        enum class Kind : std::uint8_t { Random, Fill, FillRandomByte, FillComplement };
        Kind kind = Kind::Random;
        std::uint8_t value = 0;
        TMaxLoop reportedPass = 1;
    };

    static std::vector<TPass> PlanScheme(TSecurityLevel level);
    static TMaxLoop ReportedPassCount(TSecurityLevel level);
    bool RunScheme();
    bool WritePass(const TPass& pass, std::size_t passIndex, std::uint8_t& lastFill);
    bool WriteBlocks(const TPass& pass, std::int64_t blocks);
    void Publish(std::int64_t value, TMaxLoop currentLoop);
    bool AbortRequested() const noexcept;
    bool StopAfterPassRequested() const noexcept;
    bool WriteFailure() noexcept;

    TFileShredder& fFileShredder;
    const TSecurityLevel FSecLevel;
    TOverwriteFile& FFile;
    const std::int64_t FFileSize;
    const std::int64_t FMemSize;
    const std::int64_t m_batchBlocks; // blocks per write call
    TAlignedBuffer FMemory;           // m_batchBlocks blocks of FMemSize bytes

    std::int64_t m_written = 0;
    std::int64_t m_total = 1;
    std::int64_t m_lastPublished = 0;
    bool m_completed = false;
    bool m_writeFailed = false;
    int m_writeError = 0;
    bool m_stoppedAfterPass = false;
    std::function<void(int)> m_passObserver;
    std::thread m_thread;
};

} // namespace dorvane
