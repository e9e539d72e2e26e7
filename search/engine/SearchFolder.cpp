#include "search/engine/SearchFolder.h"

#include "platform/engine/FileSystem.h"
#include "search/engine/ScanTreeSelection.h"

#include <tuple>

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
    const double size = FileSizeOf(path);
    switch (criteria.SizeMode) {
    case smLarger:
        return size > criteria.Size;
    case smSmaller:
        return size < criteria.Size;
    default:
        return size == criteria.Size;
    }
}

bool PassesDateFilter(const std::string& path, const SearchCriteria& criteria)
{
    if (criteria.DateMode == dmAny)
        return true;
    const auto times = GetFileTimes(path);
    if (!times)
        return false; // gone since the listing: there is nothing to date
    const FileTime t = ChosenTime(*times, criteria.DateType);
    if (criteria.DateMode == dmBetween) {
        const LocalDateTime v = FileTimeToLocalDateTime(t);
        return criteria.From <= v && v <= criteria.To;
    }
    return PassesCalendarDate(t, criteria);
}

void SearchFolder(const std::string& folder, const SearchCriteria& criteria, bool recursive,
                  const SearchSink& sink, const RunControl& run)
{
    if (sink.folderEntered)
        sink.folderEntered(folder);
    run.Pump();

    // One listing serves both the files and the subfolders.
    const std::vector<DirEntry> entries = ListDirectory(folder, "*", ListWhat::Everything);
    std::string path;
    for (const DirEntry& entry : entries) {
        if (entry.kind != EntryKind::File || !MatchesMask(entry.name, criteria.Pattern))
            continue;
        if (PassesExtensionFilter(entry.name, criteria)) {
            path.assign(folder).append(entry.name);
            if (PassesSizeFilter(path, criteria) && PassesDateFilter(path, criteria)) {
                if (sink.fileFound)
                    sink.fileFound(path);
                run.Pump();
            }
        }
        if (run.Cancelled())
            return;
    }

    if (!recursive)
        return;
    for (const DirEntry& entry : entries) {
        if (run.Cancelled())
            return;
        // Links to folders are not followed: the walk cannot run in circles.
        if (entry.kind == EntryKind::Directory)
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
