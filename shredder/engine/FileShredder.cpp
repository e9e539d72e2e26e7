#include "shredder/engine/FileShredder.h"

#include "platform/engine/FileSystem.h"
#include "shredder/engine/FinishedEvent.h"
#include "shredder/engine/OverwriteDataThread.h"

#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace dorvane {

namespace {

using Clock = std::chrono::steady_clock;

// How long the waiting caller sleeps at most before it runs its pump again,
// so the window stays responsive while a large file is overwritten.
constexpr auto kPumpSlice = std::chrono::milliseconds(15);

bool IsRegularFileNoFollow(const std::string& path)
{
    struct stat st{};
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsRealFolder(const std::string& path)
{
    struct stat st{};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// False also when the folder cannot be read: a folder that may hold entries
// is never treated as empty.
bool IsEmptyFolder(const std::string& path)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), closedir);
    if (!dir)
        return false;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            return false;
    }
    return true;
}

std::string WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string ShredRenameName(std::string_view fileName, int i)
{
    const char letter = kShredRenameAlphabet[static_cast<std::size_t>(i - 1)];
    std::string name(fileName);
    for (char& c : name)
        if (c != '.')
            c = letter;
    return name;
}

bool TFileShredder::DeleteFile(const std::string& AFileName, bool DetectClusterSize)
{
    FAbort.store(false, std::memory_order_relaxed);
    if (!IsRegularFileNoFollow(AFileName))
        return false;

    bool overwritten = false;
    {
        TOverwriteFile file = TOverwriteFile::OpenExisting(AFileName);
        const std::int64_t memSize = DetectClusterSize ? ClusterSizeOf(AFileName) : kShredDefaultBufferSize;
        overwritten = OverwriteOnWorker(file, memSize);
    }
    if (FAbort.load(std::memory_order_relaxed) || !overwritten)
        return false;

    TruncateToZero(AFileName);
    return RenameAndDeleteFile(AFileName);
}

bool TFileShredder::OverwriteOnWorker(TOverwriteFile& file, std::int64_t memSize)
{
    TFinishedEvent finished;
    fProgress.store(-1);
    fFinishedEvent = &finished;
    struct ResetEvent {
        TFinishedEvent*& event;
        ~ResetEvent() { event = nullptr; }
    } resetEvent{fFinishedEvent};

    TOverwriteDataThread worker(*this, file, memSize, FSecurityLevel);
    worker.Start();
    try {
        WaitForWorker(finished);
    } catch (...) {
        // The pump raised: stop the worker before its buffer and file go away.
        Abort();
        worker.WaitFor();
        throw;
    }
    DeliverProgress();
    worker.WaitFor();
    return worker.Completed();
}

void TFileShredder::WaitForWorker(TFinishedEvent& finished)
{
    const auto interval = std::chrono::milliseconds(std::max<std::uint32_t>(fTimerInterval, 1));
    auto nextTick = Clock::now() + interval;
    for (;;) {
        const auto wakeUp = m_pump ? std::min(nextTick, Clock::now() + kPumpSlice) : nextTick;
        if (finished.WaitUntil(wakeUp))
            return;
        Pump();
        if (Clock::now() >= nextTick) {
            DeliverProgress();
            nextTick = std::max(nextTick + interval, Clock::now());
        }
    }
}

void TFileShredder::DeliverProgress()
{
    if (!FOnProgress)
        return;
    const std::int32_t packed = fProgress.load();
    if (packed == -1 || FAbort.load(std::memory_order_relaxed))
        return;
    const auto word = static_cast<std::uint32_t>(packed);
    try {
        FOnProgress(*this, static_cast<TPromille>(word >> 16), static_cast<TMaxLoop>((word >> 8) & 0xFF),
                    static_cast<TMaxLoop>(word & 0xFF));
    } catch (...) {
        // A failing progress display must not stop the deletion.
    }
}

void TFileShredder::Pump() const
{
    if (m_pump)
        m_pump();
}

bool TFileShredder::RenameAndDeleteFile(const std::string& AFileName)
{
    const std::string folder = ParentFolder(AFileName);
    const std::string name = FileNameOf(AFileName);
    std::string current = AFileName;
    for (int i = 1; i <= kShredRenameCount; ++i) {
        const std::string next = folder + ShredRenameName(name, i);
        if (MoveFileNoReplace(current, next))
            current = next;
        Pump();
    }
    if (!DeleteFilePlain(current))
        return false;
    SyncFolderOf(current); // make the removal durable; the file is gone either way
    return true;
}

bool TFileShredder::DeleteFolder(const std::string& AFolderName)
{
    const std::string path = WithoutTrailingSeparators(AFolderName);
    if (!IsRealFolder(path) || !IsEmptyFolder(path))
        return false;

    const std::string parent = ParentFolder(path);
    const std::size_t nameLength = FileNameOf(path).size();
    std::string current = path;
    for (int i = 1; i <= kShredRenameCount; ++i) {
        const std::string next = parent + std::string(nameLength, kShredRenameAlphabet[static_cast<std::size_t>(i - 1)]);
        if (MoveFileNoReplace(current, next))
            current = next;
        Pump();
    }
    // There is no shell delete to fall back on: removing the empty folder is all there is.
    return RemoveEmptyFolder(current);
}

} // namespace dorvane
