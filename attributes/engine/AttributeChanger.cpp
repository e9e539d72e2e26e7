#include "attributes/engine/AttributeChanger.h"

#include "app/engine/FolderEnumerator.h"
#include "attributes/engine/TimeField.h"
#include "platform/engine/FileSystem.h"

#include <fcntl.h>
#include <unistd.h>

namespace dorvane {

namespace {

constexpr std::uint32_t kChangeableBits = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;

// The file held open for writing while its time stamps change, the way the
// classic API requires a write handle to set file times. Linux lets the owner
// (and root) change the times of a file it may not write, so the read-only
// attribute is checked here as well: a read-only file refuses the change.
class TWriteHandle final {
public:
    explicit TWriteHandle(const std::string& path)
    {
        const auto attributes = GetFileAttributes(path);
        if (!attributes || (*attributes & (kAttrReadOnly | kAttrDirectory)) != 0)
            return;
        m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
    ~TWriteHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TWriteHandle(const TWriteHandle&) = delete;
    TWriteHandle& operator=(const TWriteHandle&) = delete;

    bool IsOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

bool SetOneTimeStamp(const std::string& path, const SystemTime& local, bool (*setter)(const std::string&, FileTime))
{
    const auto utc = LocalCalendarTimeToFileTime(local);
    return utc && setter(path, *utc);
}

TResultCell ChangeTimeStamps(const std::string& path, const TAttributeOptions& options)
{
    if (!options.AnyTimeStamp())
        return TResultCell::rcNone;
    const TWriteHandle handle(path);
    bool ok = handle.IsOpen();
    // Every chosen time stamp is tried, also after one has failed.
    if (options.Creation)
        ok = handle.IsOpen() && SetOneTimeStamp(path, *options.Creation, &SetFileCreationTime) && ok;
    if (options.Change)
        ok = handle.IsOpen() && SetOneTimeStamp(path, *options.Change, &SetFileLastWriteTime) && ok;
    if (options.Access)
        ok = handle.IsOpen() && SetOneTimeStamp(path, *options.Access, &SetFileLastAccessTime) && ok;
    return ok ? TResultCell::rcSuccess : TResultCell::rcFailure;
}

bool ChangeOneBit(const std::string& path, TAttributeChange change, std::uint32_t bit)
{
    if (change == TAttributeChange::acKeep)
        return true;
    // Read afresh: the write before may have changed more than its own bit.
    const auto current = GetFileAttributes(path);
    if (!current)
        return false;
    const std::uint32_t wanted = change == TAttributeChange::acSet ? (*current | bit) : (*current & ~bit);
    return SetFileAttributes(path, wanted & kChangeableBits);
}

TResultCell ChangeAttributeBits(const std::string& path, const TAttributeOptions& options)
{
    bool ok = ChangeOneBit(path, options.ReadOnly, kAttrReadOnly);
    ok = ChangeOneBit(path, options.Hidden, kAttrHidden) && ok;
    ok = ChangeOneBit(path, options.Archive, kAttrArchive) && ok;
    ok = ChangeOneBit(path, options.System, kAttrSystem) && ok;
    if (!ok)
        return TResultCell::rcFailure;
    return options.AnyAttribute() ? TResultCell::rcSuccess : TResultCell::rcNone;
}

} // namespace

std::string_view ResultCellText(TResultCell cell)
{
    switch (cell) {
    case TResultCell::rcSuccess:
        return "V";
    case TResultCell::rcFailure:
        return "\u00B7";
    case TResultCell::rcNone:
        break;
    }
    return {};
}

TAttributeRowResult ChangeFileAttributes(const std::string& path, const TAttributeOptions& options)
{
    TAttributeRowResult result;
    result.TimeStamps = ChangeTimeStamps(path, options);
    result.Attributes = ChangeAttributeBits(path, options);
    result.Success = result.TimeStamps != TResultCell::rcFailure && result.Attributes != TResultCell::rcFailure;
    return result;
}

std::vector<std::string> CollectAttributeFiles(const std::vector<std::string>& entries, const RunControl& run)
{
    std::vector<std::string> files;
    ExpandTreeSelection(entries, "*.*", true, run, [&files](const std::string& fullPath) { files.push_back(fullPath); });
    return files;
}

TAttributeSummary ChangeAttributesOfFiles(const std::vector<std::string>& files, const TAttributeOptions& options,
                                          const RunControl& run, const std::function<void(std::size_t)>& beforeRow,
                                          const std::function<void(std::size_t, const TAttributeRowResult&)>& afterRow)
{
    TAttributeSummary summary;
    summary.Total = files.size();
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (run.Cancelled())
            break;
        if (beforeRow)
            beforeRow(i);
        const TAttributeRowResult result = ChangeFileAttributes(files[i], options);
        if (result.Success)
            ++summary.Successes;
        if (afterRow)
            afterRow(i, result);
        run.Pump();
    }
    summary.Cancelled = run.Cancelled();
    return summary;
}

} // namespace dorvane
