#include "shredder/engine/FileShredder.h"

#include "platform/engine/FileSystem.h"
#include "shredder/engine/FinishedEvent.h"
#include "shredder/engine/OverwriteDataThread.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace dorvane {

namespace {

using Clock = std::chrono::steady_clock;

// How long the waiting caller sleeps at most before it runs its pump again,
// so the window stays responsive while a large file is overwritten.
constexpr auto kPumpSlice = std::chrono::milliseconds(15);

// Empty when path is a regular file (a link is not followed), else why not.
std::string WhyNoRegularFile(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return std::strerror(errno);
    if (S_ISREG(st.st_mode))
        return {};
    if (S_ISLNK(st.st_mode))
        return "refused: symbolic link";
    if (S_ISDIR(st.st_mode))
        return std::strerror(EISDIR);
    return "not a regular file";
}

// Same file with the same content as far as its metadata tells: device,
// inode, size and modification time. The change time is left out, because
// clearing the read-only attribute before the overwrite changes it.
bool SameFileSameContent(const TFileStamp& a, const TFileStamp& b)
{
    return a.SameFile(b) && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec &&
           a.modified.tv_nsec == b.modified.tv_nsec;
}

bool IsRealFolder(const std::string& path)
{
    struct stat st {};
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

bool TFileShredder::DeleteFile(const std::string& AFileName, bool DetectClusterSize, const TFileStamp* expected)
{
    FAbort.store(false, std::memory_order_relaxed);
    m_stopAfterPass.store(false, std::memory_order_relaxed);
    m_reason.clear();
    // A run cancelled before this file started leaves it untouched.
    if (m_cancelled && m_cancelled())
        return Fail("cancelled");
    if (std::string why = WhyNoRegularFile(AFileName); !why.empty())
        return Fail(std::move(why));

    TOverwriteFile file = TOverwriteFile::OpenExisting(AFileName);
    const auto identity = StampOfDescriptor(file.Descriptor());
    if (!identity)
        return Fail(std::strerror(errno));
    if (expected != nullptr && !SameFileSameContent(*identity, *expected))
        return Fail("refused: the file changed after it was read");
    // Overwriting an inode with further names would empty those names too,
    // and deleting this name would not remove the data.
    if (identity->links > 1)
        return Fail("file has more than one hard link");

    const std::int64_t memSize = DetectClusterSize ? ClusterSizeOf(AFileName) : kShredDefaultBufferSize;
    TOverwriteOutcome outcome = OverwriteOnWorker(file, memSize);
    if (FAbort.load(std::memory_order_relaxed))
        return Fail("only partly overwritten: aborted");
    if (outcome.stoppedAfterPass)
        return Fail("only partly overwritten: cancelled");
    if (!outcome.completed)
        return Fail("only partly overwritten: " +
                    std::string(outcome.writeError != 0 ? std::strerror(outcome.writeError) : "write failed"));

    file.TruncateToZero(AFileName);
    file.Close();
    return RenameAndDelete(AFileName, *identity);
}

TFileShredder::TOverwriteOutcome TFileShredder::OverwriteOnWorker(TOverwriteFile& file, std::int64_t memSize)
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
    return {worker.Completed(), worker.StoppedAfterPass(), worker.WriteError()};
}

void TFileShredder::WaitForWorker(TFinishedEvent& finished)
{
    const auto interval = std::chrono::milliseconds(std::max<std::uint32_t>(fTimerInterval, 1));
    auto nextTick = Clock::now() + interval;
    for (;;) {
        const auto wakeUp = m_pump ? std::min(nextTick, Clock::now() + kPumpSlice) : nextTick;
        if (finished.WaitUntil(wakeUp))
            return;
        RunPump();
        PollCancel();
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

void TFileShredder::RunPump() const
{
    if (m_pump)
        m_pump();
}

void TFileShredder::PollCancel()
{
    if (m_cancelled && m_cancelled())
        StopAfterPass();
}

bool TFileShredder::Fail(std::string reason)
{
    m_reason = std::move(reason);
    return false;
}

bool TFileShredder::RenameAndDeleteFile(const std::string& AFileName)
{
    m_reason.clear();
    const auto identity = StampOf(AFileName);
    if (!identity)
        return Fail(std::strerror(errno));
    return RenameAndDelete(AFileName, *identity);
}

bool TFileShredder::RenameAndDelete(const std::string& AFileName, const TFileStamp& identity)
{
    const std::string folder = ParentFolder(AFileName);
    const std::string name = FileNameOf(AFileName);
    std::string current = AFileName;
    // Another program may put a different file under the current name while
    // the pump runs; the renames and the delete act only on this file.
    const auto stillOurs = [&identity](const std::string& path) {
        const auto now = StampOf(path);
        return now && now->SameFile(identity);
    };
    for (int i = 1; i <= kShredRenameCount; ++i) {
        if (!stillOurs(current))
            return Fail("refused: the file was replaced while it was being deleted");
        const std::string next = folder + ShredRenameName(name, i);
        if (MoveFileNoReplace(current, next))
            current = next;
        RunPump();
    }
    if (!stillOurs(current))
        return Fail("refused: the file was replaced while it was being deleted");
    errno = 0;
    if (!DeleteFilePlain(current))
        return Fail(errno != 0 ? std::strerror(errno) : "the file could not be deleted");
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
        const std::string next =
            parent + std::string(nameLength, kShredRenameAlphabet[static_cast<std::size_t>(i - 1)]);
        if (MoveFileNoReplace(current, next))
            current = next;
        RunPump();
    }
    // There is no shell delete to fall back on: removing the empty folder is all there is.
    return RemoveEmptyFolder(current);
}

} // namespace dorvane
