#include "search/engine/SearchFolder.h"

#include "platform/engine/FileSystem.h"
#include "search/engine/ScanTreeSelection.h"

#include <sys/stat.h>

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

// Days are the user's local days (see PassesCalendarDay).
bool PassesCalendarDate(FileTime t, const SearchCriteria& criteria)
{
    return PassesCalendarDay(t, criteria);
}

// The date test of a file time t (DateMode other than dmAny).
bool PassesDateOf(FileTime t, const SearchCriteria& criteria)
{
    if (criteria.DateMode == dmBetween) {
        const LocalDateTime v = FileTimeToLocalDateTime(t);
        return criteria.From <= v && v <= criteria.To;
    }
    return PassesCalendarDate(t, criteria);
}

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
                          const SearchCriteria& criteria)
{
    if (criteria.DateMode == dmAny)
        return true;
    if (criteria.DateType == dtCreation)
        return PassesDateFilter(folderPath + name, criteria);
    const bool access = criteria.DateType == dtLastAccess;
    struct statx sx {};
    if (!folder.Stat(name, access ? STATX_ATIME : STATX_MTIME, sx))
        return false; // gone since the listing: there is nothing to date
    return PassesDateOf(FileTimeOf(access ? sx.stx_atime : sx.stx_mtime), criteria);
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
    if (sink.folderEntered)
        sink.folderEntered(folder);
    run.Pump();

    // One listing serves both the files and the subfolders. It is read in
    // the file system's order and only what is kept is sorted: the files
    // found and the subfolders, in listing order. The folder stays open while
    // its files are measured or dated, so that each is looked up by its name
    // in it: one path step instead of one per folder level.
    std::vector<DirEntry> found;
    std::vector<DirEntry> subfolders;
    bool cancelled = false;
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
                ListedFilePassesDate(opened, folder, entry.name, criteria))
                found.push_back(std::move(entry));
            run.Pump(); // a folder of many files on a slow file system keeps the window alive
            if (run.Cancelled()) {
                cancelled = true;
                break;
            }
        }
    } // not held open while the subfolders are scanned

    SortInListingOrder(found);
    std::string path;
    for (const DirEntry& entry : found) {
        path.assign(folder).append(entry.name);
        if (sink.fileFound)
            sink.fileFound(path);
        run.Pump();
        if (run.Cancelled())
            return;
    }
    if (cancelled)
        return;
    SortInListingOrder(subfolders);
    for (const DirEntry& entry : subfolders) {
        if (run.Cancelled())
            return;
        SearchFolder(folder + entry.name + "/", criteria, recursive, sink, run);
    }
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
