#include "shredder/engine/OverwriteDataThread.h"

#include "shredder/engine/FinishedEvent.h"
#include "shredder/engine/ShredderRandom.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace dorvane {

namespace {

// Up to this many bytes go to the file in one write call. Uncached,
// write-through writes of single 4 KiB clusters would wait for the device
// once per cluster; a batch of clusters waits once.
constexpr std::int64_t kMaxBatchBytes = 4 * 1024 * 1024;

constexpr int kHighestLeadingRandomPasses = 4;
constexpr int kHighestPatternPasses = 35;
constexpr int kHighestTrailingRandomPasses = 4;

std::int64_t BatchBlocks(std::int64_t fileSize, std::int64_t memSize)
{
    const std::int64_t blocksInFile = fileSize > 0 ? (fileSize + memSize - 1) / memSize : 1;
    const std::int64_t fitting = std::max<std::int64_t>(1, kMaxBatchBytes / memSize);
    return std::max<std::int64_t>(1, std::min(fitting, blocksInFile));
}

} // namespace

const std::uint8_t TOverwriteDataThread::kHighestPatterns[35][3] = {
    {0x55, 0x55, 0x55}, {0xAA, 0xAA, 0xAA}, {0x92, 0x49, 0x24}, {0x49, 0x24, 0x92}, {0x24, 0x92, 0x49},
    {0x00, 0x00, 0x00}, {0x11, 0x11, 0x11}, {0x22, 0x22, 0x22}, {0x33, 0x33, 0x33}, {0x44, 0x44, 0x44},
    {0x55, 0x55, 0x55}, {0x66, 0x66, 0x66}, {0x77, 0x77, 0x77}, {0x88, 0x88, 0x88}, {0x99, 0x99, 0x99},
    {0xAA, 0xAA, 0xAA}, {0xBB, 0xBB, 0xBB}, {0xCC, 0xCC, 0xCC}, {0xDD, 0xDD, 0xDD}, {0xEE, 0xEE, 0xEE},
    {0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0x00}, {0x11, 0x11, 0x11}, {0x22, 0x22, 0x22}, {0x33, 0x33, 0x33},
    {0x44, 0x44, 0x44}, {0x55, 0x55, 0x55}, {0x66, 0x66, 0x66}, {0x77, 0x77, 0x77}, {0x92, 0x49, 0x24},
    {0x49, 0x24, 0x92}, {0x24, 0x92, 0x49}, {0x6D, 0xB6, 0xDB}, {0xB6, 0xDB, 0x6D}, {0xDB, 0x6D, 0xB6},
};

TOverwriteDataThread::TOverwriteDataThread(TFileShredder& shredder, TOverwriteFile& file, std::int64_t memSize,
                                           TSecurityLevel level)
    : fFileShredder(shredder), FSecLevel(level), FFile(file), FFileSize(file.Size()), FMemSize(memSize),
      m_batchBlocks(BatchBlocks(FFileSize, memSize)), FMemory(static_cast<std::size_t>(m_batchBlocks * memSize))
{
}

TOverwriteDataThread::~TOverwriteDataThread()
{
    WaitFor();
}

void TOverwriteDataThread::Start()
{
    m_thread = std::thread([this] { Execute(); });
}

void TOverwriteDataThread::WaitFor()
{
    if (m_thread.joinable())
        m_thread.join();
}

std::int64_t TOverwriteDataThread::BlockCount() const noexcept
{
    return FFileSize > 0 ? (FFileSize + FMemSize - 1) / FMemSize : 0;
}

void TOverwriteDataThread::Execute()
{
    try {
        m_completed = RunScheme();
    } catch (...) {
        // Nothing may escape a thread; an unexpected failure counts as a failed write.
        m_completed = false;
        m_writeFailed = true;
    }
    if (fFileShredder.fFinishedEvent != nullptr)
        fFileShredder.fFinishedEvent->Set();
}

TMaxLoop TOverwriteDataThread::ReportedPassCount(TSecurityLevel level)
{
    switch (level) {
    case slLowest:
        return 1;
    case slLower:
        return 3;
    case slNormal:
    case slHigher:
        return 7;
    case slHighest:
        return kHighestPatternPasses;
    }
    return 1;
}

std::vector<TOverwriteDataThread::TPass> TOverwriteDataThread::PlanScheme(TSecurityLevel level)
{
    using Kind = TPass::Kind;
    switch (level) {
    case slLowest:
        return {{Kind::Random, 0, 1}};
    case slLower:
        return {{Kind::Fill, 0x00, 1}, {Kind::Fill, 0xFF, 2}, {Kind::Random, 0, 3}};
    case slNormal:
        return {{Kind::Fill, 0x00, 1}, {Kind::Fill, 0xFF, 2}, {Kind::Fill, 0x00, 3}, {Kind::Fill, 0xFF, 4},
                {Kind::Fill, 0x00, 5}, {Kind::Fill, 0xFF, 6}, {Kind::Fill, 0xAA, 7}};
    case slHigher:
        // c, d and e are drawn when their pass starts, after the random data
        // of the passes before them.
        return {{Kind::FillRandomByte, 0, 1}, {Kind::FillComplement, 0, 2}, {Kind::Random, 0, 3},
                {Kind::FillRandomByte, 0, 4}, {Kind::FillRandomByte, 0, 5}, {Kind::FillComplement, 0, 6},
                {Kind::Random, 0, 7}};
    case slHighest:
        break;
    }

    // slHighest: one byte of every pattern entry, then 35 swaps of two
    // independently drawn positions, all before any random data.
    std::uint8_t list[kHighestPatternPasses];
    for (int k = 0; k < kHighestPatternPasses; ++k)
        list[k] = kHighestPatterns[k][ShredderRandom(3)];
    for (int swap = 0; swap < kHighestPatternPasses; ++swap) {
        const auto a = ShredderRandom(kHighestPatternPasses);
        const auto b = ShredderRandom(kHighestPatternPasses);
        std::swap(list[a], list[b]);
    }
    std::vector<TPass> passes(kHighestLeadingRandomPasses, TPass{Kind::Random, 0, 1});
    for (int p = 0; p < kHighestPatternPasses; ++p)
        passes.push_back({Kind::Fill, list[p], static_cast<TMaxLoop>(p + 1)});
    passes.insert(passes.end(), kHighestTrailingRandomPasses, TPass{Kind::Random, 0, 1});
    return passes;
}

bool TOverwriteDataThread::RunScheme()
{
    const std::vector<TPass> passes = PlanScheme(FSecLevel);
    const std::int64_t blocks = BlockCount();
    m_total = static_cast<std::int64_t>(passes.size()) * blocks * FMemSize;
    if (m_total == 0)
        m_total = 1;

    std::uint8_t lastFill = 0;
    for (std::size_t i = 0; i < passes.size(); ++i) {
        if (!WritePass(passes[i], i, lastFill))
            return false;
        if (m_passObserver)
            m_passObserver(static_cast<int>(i + 1));
        // A stop request takes effect between passes: every byte of the file
        // then holds the same pass. After the last pass the scheme is complete.
        if (i + 1 < passes.size() && StopAfterPassRequested()) {
            m_stoppedAfterPass = true;
            return false;
        }
    }
    const auto finalPass = passes.back().reportedPass;
    fFileShredder.fProgress.exchange(PackShredProgress(1000, finalPass, ReportedPassCount(FSecLevel)));
    return true;
}

bool TOverwriteDataThread::WritePass(const TPass& planned, std::size_t passIndex, std::uint8_t& lastFill)
{
    TPass pass = planned;
    if (pass.kind == TPass::Kind::FillRandomByte)
        pass.value = static_cast<std::uint8_t>(ShredderRandom(255));
    else if (pass.kind == TPass::Kind::FillComplement)
        pass.value = static_cast<std::uint8_t>(255 - lastFill);
    if (pass.kind != TPass::Kind::Random) {
        lastFill = pass.value;
        std::memset(FMemory.data(), pass.value, FMemory.size());
    }

    const std::int64_t blocks = BlockCount();
    if (blocks == 0)
        return true; // an empty file gets no writes
    if (passIndex > 0 && !FFile.Rewind())
        return WriteFailure();
    for (std::int64_t done = 0; done < blocks;) {
        const std::int64_t batch = std::min(m_batchBlocks, blocks - done);
        if (!WriteBlocks(pass, batch))
            return false;
        done += batch;
    }
    // Write-through writes are on the device already; where the handle had to
    // fall back to cached writes this is what puts the pass there.
    if (!FFile.SyncData())
        return WriteFailure();
    return true;
}

bool TOverwriteDataThread::WriteBlocks(const TPass& pass, std::int64_t blocks)
{
    const auto bytes = static_cast<std::size_t>(blocks * FMemSize);
    if (pass.kind == TPass::Kind::Random) {
        // Every block gets fresh words; with FMemSize a multiple of 4 the words
        // of consecutive blocks are simply consecutive draws.
        if (!FillShredderRandomWords(FMemory.data(), bytes / 4, [this] { return AbortRequested(); }))
            return false;
    }
    if (!FFile.WriteAll(FMemory.data(), bytes))
        return WriteFailure();
    for (std::int64_t b = 0; b < blocks; ++b) {
        m_written += FMemSize;
        Publish(m_written * 1000 / m_total, pass.reportedPass);
    }
    return !AbortRequested();
}

void TOverwriteDataThread::Publish(std::int64_t value, TMaxLoop currentLoop)
{
    value = std::min<std::int64_t>(value, 1000);
    if (value <= m_lastPublished)
        return;
    m_lastPublished = value;
    fFileShredder.fProgress.exchange(
        PackShredProgress(static_cast<TPromille>(value), currentLoop, ReportedPassCount(FSecLevel)));
}

bool TOverwriteDataThread::AbortRequested() const noexcept
{
    return fFileShredder.FAbort.load(std::memory_order_relaxed);
}

bool TOverwriteDataThread::StopAfterPassRequested() const noexcept
{
    return fFileShredder.m_stopAfterPass.load(std::memory_order_relaxed);
}

// Notes the failed write with the system's error number (errno belongs to
// this thread, so it is kept here for the caller); always false.
bool TOverwriteDataThread::WriteFailure() noexcept
{
    m_writeError = errno;
    m_writeFailed = true;
    return false;
}

} // namespace dorvane
