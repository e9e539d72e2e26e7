#include "attributes/engine/AttributeChanger.h"

#include "app/engine/FolderEnumerator.h"
#include "attributes/engine/TimeField.h"
#include "platform/engine/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane {

namespace {

constexpr std::uint32_t kChangeableBits = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;
constexpr const char* kLinkRefused = "refused: symbolic link";

std::string ErrnoText(int error)
{
    return error == ELOOP ? std::string(kLinkRefused) : std::string(std::strerror(error));
}

// What stands at the name, looked at without following a link.
struct TEntry {
    int Error = 0; // errno of the look, 0 when something is there
    bool IsLink = false;
    bool IsRegular = false;
    bool ReadOnly = false;
};

TEntry LookAt(const std::string& path)
{
    TEntry entry;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        entry.Error = errno;
        return entry;
    }
    entry.IsLink = S_ISLNK(st.st_mode);
    entry.IsRegular = S_ISREG(st.st_mode);
    entry.ReadOnly = (st.st_mode & 0222) == 0;
    return entry;
}

// The file held open for writing while its time stamps change, the way the
// classic API requires a write handle to set file times. Linux lets the owner
// (and root) change the times of a file it may not write, so the read-only
// attribute is checked as well: a read-only file refuses the change. The
// open never follows a link (a link swapped in since the look is refused).
class TWriteHandle final {
public:
    explicit TWriteHandle(const std::string& path)
    {
        m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
        if (m_fd < 0)
            m_error = errno;
    }
    ~TWriteHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TWriteHandle(const TWriteHandle&) = delete;
    TWriteHandle& operator=(const TWriteHandle&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
};

// Collects the reasons of one kind of change; the first one of each text.
class TReasons final {
public:
    void Add(const std::string& reason)
    {
        if (reason.empty() || m_text.find(reason) != std::string::npos)
            return;
        if (!m_text.empty())
            m_text += "; ";
        m_text += reason;
    }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

// Why the time stamps of this entry cannot be changed at all, or empty.
std::string TimeStampRefusal(const std::string& path, const TEntry& entry, std::optional<TWriteHandle>& handle)
{
    if (entry.Error != 0)
        return ErrnoText(entry.Error);
    if (entry.IsLink)
        return {}; // the link's own times; a link has no read-only state
    if (!entry.IsRegular)
        return "not a regular file";
    if (entry.ReadOnly)
        return "the file is read-only";
    handle.emplace(path);
    return handle->IsOpen() ? std::string() : ErrnoText(handle->Error());
}

TResultCell ChangeTimeStamps(const std::string& path, const TEntry& entry, const TAttributeOptions& options,
                             TReasons& reasons)
{
    if (!options.AnyTimeStamp())
        return TResultCell::rcNone;
    std::optional<TWriteHandle> handle;
    const std::string refusal = TimeStampRefusal(path, entry, handle);
    reasons.Add(refusal);
    bool ok = refusal.empty();
    const bool canSet = ok;

    struct TStamp {
        const std::optional<SystemTime>& local;
        bool (*setter)(const std::string&, FileTime);
        bool isCreation;
    };
    const TStamp stamps[] = {{options.Creation, &SetFileCreationTime, true},
                             {options.Change, &SetFileLastWriteTime, false},
                             {options.Access, &SetFileLastAccessTime, false}};
    // Every chosen time stamp is tried, also after one has failed.
    for (const TStamp& stamp : stamps) {
        if (!stamp.local)
            continue;
        const auto utc = LocalCalendarTimeToFileTime(*stamp.local);
        if (!utc) {
            reasons.Add(LocalCalendarTimeProblem(*stamp.local));
            ok = false;
            continue;
        }
        if (!canSet)
            continue;
        if (stamp.isCreation && entry.IsLink) {
            // The creation time lives in a user extended attribute, and Linux
            // keeps none on a symbolic link.
            reasons.Add("creation time: refused: symbolic link");
            ok = false;
            continue;
        }
        if (!stamp.setter(path, *utc)) {
            reasons.Add(ErrnoText(errno));
            ok = false;
        }
    }
    return ok ? TResultCell::rcSuccess : TResultCell::rcFailure;
}

bool ChangeOneBit(const std::string& path, TAttributeChange change, std::uint32_t bit, TReasons& reasons)
{
    if (change == TAttributeChange::acKeep)
        return true;
    // Read afresh: the write before may have changed more than its own bit.
    const auto info = GetFileInfo(path, /*noFollow=*/true);
    if (!info) {
        reasons.Add(ErrnoText(errno));
        return false;
    }
    const std::uint32_t current = info->attributes;
    const std::uint32_t wanted = change == TAttributeChange::acSet ? (current | bit) : (current & ~bit);
    std::string why;
    if (SetFileAttributes(path, wanted & kChangeableBits, &why))
        return true;
    reasons.Add(why);
    return false;
}

TResultCell ChangeAttributeBits(const std::string& path, const TEntry& entry, const TAttributeOptions& options,
                                TReasons& reasons)
{
    if (!options.AnyAttribute())
        return TResultCell::rcNone;
    // The bits of a link are its target's, a file nobody chose: refused.
    if (entry.Error != 0 || entry.IsLink) {
        reasons.Add(entry.IsLink ? std::string(kLinkRefused) : ErrnoText(entry.Error));
        return TResultCell::rcFailure;
    }
    bool ok = ChangeOneBit(path, options.ReadOnly, kAttrReadOnly, reasons);
    ok = ChangeOneBit(path, options.Hidden, kAttrHidden, reasons) && ok;
    ok = ChangeOneBit(path, options.Archive, kAttrArchive, reasons) && ok;
    ok = ChangeOneBit(path, options.System, kAttrSystem, reasons) && ok;
    return ok ? TResultCell::rcSuccess : TResultCell::rcFailure;
}

// "file times: ..." and "attributes: ...", or one text when both failed
// for the same reason (a vanished file).
std::string RowReason(const TReasons& times, const TReasons& attributes)
{
    const std::string& timeText = times.Text();
    const std::string& attributeText = attributes.Text();
    if (timeText == attributeText)
        return timeText;
    if (attributeText.empty())
        return "file times: " + timeText;
    if (timeText.empty())
        return "attributes: " + attributeText;
    return "file times: " + timeText + "; attributes: " + attributeText;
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
    const TEntry entry = LookAt(path);
    TReasons timeReasons;
    TReasons attributeReasons;
    result.TimeStamps = ChangeTimeStamps(path, entry, options, timeReasons);
    // The time stamps may have changed what stands at the name: look again.
    result.Attributes = ChangeAttributeBits(path, LookAt(path), options, attributeReasons);
    result.Success = result.TimeStamps != TResultCell::rcFailure && result.Attributes != TResultCell::rcFailure;
    result.Reason = RowReason(timeReasons, attributeReasons);
    return result;
}

std::vector<std::string> CollectAttributeFiles(const std::vector<std::string>& entries, const RunControl& run)
{
    std::vector<std::string> files;
    ExpandTreeSelection(entries, "*.*", true, run,
                        [&files](const std::string& fullPath) { files.push_back(fullPath); });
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
