#include "search/engine/SearchFolder.h"

#include "platform/engine/FileSystem.h"
#include "search/engine/ScanTreeSelection.h"

#include <sys/stat.h>

#include <cstdlib>
#include <limits>

namespace dorvane {

namespace {

constexpr FileTime kTwoSeconds = 2 * kTicksPerSecond;

FileTime FloorToMultiple(FileTime value, FileTime step)
{
    FileTime rest = value % step;
    if (rest < 0)
        rest += step;
    return value - rest;
}

FileTime ChosenTime(const FileTimes& times, int dateType)
{
    switch (dateType) {
    case dtCreation:
        return times.creation;
    case dtLastAccess:
        return times.lastAccess;
    default:
        return times.lastWrite;
    }
}

// The date test of a file time t through its local time (DateMode other
// than dmAny); days are the user's local days (see PassesCalendarDay).
bool PassesDateThroughLocalTime(FileTime t, const SearchCriteria& criteria)
{
    if (criteria.DateMode == dmBetween) {
        const LocalDateTime v = FileTimeToLocalDateTime(t);
        return criteria.From <= v && v <= criteria.To;
    }
    return PassesCalendarDay(t, criteria);
}

// More than any offset from UTC a time zone can have (a day at most, and a
// POSIX TZ rule at most 24:59:59), with room for the two-second steps.
constexpr FileTime kZoneMargin = 8 * 86400 * kTicksPerSecond;
constexpr FileTime kNoBound = std::numeric_limits<FileTime>::max() / 2;

// A date filter with the span [lo, hi) of local wall-clock time it accepts
// worked out once for a whole scan. A file time further than any zone's
// offset from both edges of the span has its verdict without a conversion to
// local time, which is most of the cost of a date filter over many files;
// nearer the edges the local time decides.
class TDateTest final {
public:
    explicit TDateTest(const SearchCriteria& criteria) : m_criteria(criteria)
    {
        m_quick = AcceptedLocalSpan(criteria, m_lo, m_hi);
    }

    bool Passes(FileTime utc) const
    {
        if (m_criteria.DateMode == dmAny)
            return true;
        if (m_quick) {
            // The bounds are kept within half the range, so these cannot overflow.
            if (utc <= m_lo - kZoneMargin || utc >= m_hi + kZoneMargin)
                return false;
            if (utc >= m_lo + kZoneMargin && utc <= m_hi - kZoneMargin)
                return true;
        }
        return PassesDateThroughLocalTime(utc, m_criteria);
    }

private:
    // false when there is no span to compare with (no date filter, or a
    // chosen day that is not a date).
    static bool AcceptedLocalSpan(const SearchCriteria& criteria, FileTime& lo, FileTime& hi)
    {
        if (criteria.DateMode == dmBetween) {
            lo = criteria.From;
            hi = criteria.To;
            return std::abs(lo) < kNoBound && std::abs(hi) < kNoBound;
        }
        const LocalDateTime midnight =
            LocalDateTimeOf(criteria.Date.Year, criteria.Date.Month, criteria.Date.Day, 0, 0, 0);
        if (midnight == 0)
            return false;
        constexpr FileTime kDay = 86400 * kTicksPerSecond;
        switch (criteria.DateMode) {
        case dmNewer:
            lo = midnight + kDay;
            hi = kNoBound;
            return true;
        case dmOlder:
            lo = -kNoBound;
            hi = midnight;
            return true;
        case dmExactly:
            lo = midnight;
            hi = midnight + kDay;
            return true;
        default:
            return false;
        }
    }

    const SearchCriteria& m_criteria;
    FileTime m_lo = 0;
    FileTime m_hi = 0;
    bool m_quick = false;
};

} // namespace

bool PassesDateOf(FileTime utc, const SearchCriteria& criteria)
{
    return TDateTest(criteria).Passes(utc);
}

namespace {

bool PassesSizeOf(double size, const SearchCriteria& criteria)
{
    switch (criteria.SizeMode) {
    case smLarger:
        return size > criteria.Size;
    case smSmaller:
        return size < criteria.Size;
    default:
        return size == criteria.Size;
    }
}

FileTime FileTimeOf(const statx_timestamp& t)
{
    timespec ts{};
    ts.tv_sec = t.tv_sec;
    ts.tv_nsec = t.tv_nsec;
    return FileTimeFromTimespec(ts);
}

// The size filter of a listed file: one statx for its size alone.
bool ListedFilePassesSize(const TOpenFolder& folder, const std::string& name, const SearchCriteria& criteria)
{
    if (criteria.SizeMode == smAny)
        return true;
    struct statx sx {};
    const double size = folder.Stat(name, STATX_SIZE, sx) ? static_cast<double>(sx.stx_size) : -1.0;
    return PassesSizeOf(size, criteria);
}

// The date filter of a listed file: the time of last write or access comes
// from one statx for that field alone; the creation time, which may be kept
// in an extended attribute, is read as GetFileTimes reads it.
bool ListedFilePassesDate(const TOpenFolder& folder, const std::string& folderPath, const std::string& name,
                          const SearchCriteria& criteria, const TDateTest& dateTest)
{
    if (criteria.DateMode == dmAny)
        return true;
    if (criteria.DateType == dtCreation)
        return PassesDateFilter(folderPath + name, criteria);
    const bool access = criteria.DateType == dtLastAccess;
    struct statx sx {};
    if (!folder.Stat(name, access ? STATX_ATIME : STATX_MTIME, sx))
        return false; // gone since the listing: there is nothing to date
    return dateTest.Passes(FileTimeOf(access ? sx.stx_atime : sx.stx_mtime));
}

// What a scan carries from folder to folder.
struct TScan {
    const SearchCriteria& criteria;
    const TDateTest dateTest;
    const SearchSink& sink;
    const RunControl& run;
};

void ScanFolder(const std::string& folder, const TScan& scan, bool recursive)
{
    const SearchCriteria& criteria = scan.criteria;
    const RunControl& run = scan.run;
    if (scan.sink.folderEntered)
        scan.sink.folderEntered(folder);
    run.Pump();

    // One listing serves both the files and the subfolders. It is read in
    // the file system's order and only what is kept is sorted: the files
    // found and the subfolders, in listing order. The folder stays open while
    // its files are measured or dated, so that each is looked up by its name
    // in it: one path step instead of one per folder level.
    std::vector<DirEntry> found;
    std::vector<DirEntry> subfolders;
    {
        TOpenFolder opened(folder);
        for (DirEntry& entry : opened.ListInFolderOrder("*", ListWhat::Everything)) {
            if (entry.kind == EntryKind::Directory) {
                // Links to folders are not followed: the walk cannot run in circles.
                if (recursive)
                    subfolders.push_back(std::move(entry));
                continue;
            }
            if (entry.kind != EntryKind::File || !MatchesMask(entry.name, criteria.Pattern))
                continue;
            if (PassesExtensionFilter(entry.name, criteria) && ListedFilePassesSize(opened, entry.name, criteria) &&
                ListedFilePassesDate(opened, folder, entry.name, criteria, scan.dateTest))
                found.push_back(std::move(entry));
            run.Pump(); // a folder of many files on a slow file system keeps the window alive
            if (run.Cancelled())
                return; // nothing more is reported, not even this folder's finds so far
        }
    } // not held open while the subfolders are scanned

    SortInListingOrder(found);
    std::string path;
    for (const DirEntry& entry : found) {
        path.assign(folder).append(entry.name);
        if (scan.sink.fileFound)
            scan.sink.fileFound(path);
        run.Pump();
        if (run.Cancelled())
            return;
    }
    SortInListingOrder(subfolders);
    for (const DirEntry& entry : subfolders) {
        if (run.Cancelled())
            return;
        ScanFolder(folder + entry.name + "/", scan, recursive);
    }
}

} // namespace

double FileSizeOf(const std::string& path)
{
    const auto size = FileSize(path);
    return size ? static_cast<double>(*size) : -1.0;
}

LocalDateTime FileTimeToLocalDateTime(FileTime utc)
{
    // Within the DOS range (1980 to 2107) this equals the DOS date-time round
    // trip; outside it the same truncation keeps old and far-future files
    // comparable instead of turning them into a meaningless value.
    const FileTime local = utc + LocalOffsetAt(utc) * kTicksPerSecond;
    return FloorToMultiple(local, kTwoSeconds);
}

bool PassesExtensionFilter(const std::string& name, const SearchCriteria& criteria)
{
    if (criteria.Extensions.size() < 2)
        return true;
    const std::string extension = ExtensionOf(name);
    for (const std::string& wanted : criteria.Extensions)
        if (extension.find(wanted) != std::string::npos)
            return true;
    return false;
}

bool PassesSizeFilter(const std::string& path, const SearchCriteria& criteria)
{
    if (criteria.SizeMode == smAny)
        return true;
    return PassesSizeOf(FileSizeOf(path), criteria);
}

bool PassesDateFilter(const std::string& path, const SearchCriteria& criteria)
{
    if (criteria.DateMode == dmAny)
        return true;
    const auto times = GetFileTimes(path);
    if (!times)
        return false; // gone since the listing: there is nothing to date
    return PassesDateOf(ChosenTime(*times, criteria.DateType), criteria);
}

void SearchFolder(const std::string& folder, const SearchCriteria& criteria, bool recursive, const SearchSink& sink,
                  const RunControl& run)
{
    ScanFolder(folder, TScan{criteria, TDateTest(criteria), sink, run}, recursive);
}

void SearchTreeSelection(const std::vector<std::string>& entries, const SearchCriteria& criteria,
                         const SearchSink& sink, const RunControl& run)
{
    ScanTreeSelection(
        entries,
        [&](const std::string& folder, bool recursive) { SearchFolder(folder, criteria, recursive, sink, run); },
        [&] { return run.Cancelled(); });
}

} // namespace dorvane
