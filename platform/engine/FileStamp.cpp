/*
 * Fills a TFileStamp from a stat result, taken by path without following links or from an open
 * descriptor; when the stat call fails there is no stamp.
 */
#include "platform/engine/FileStamp.h"

#include <sys/stat.h>

namespace dorvane {

namespace {

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

TFileStamp FromStat(const struct stat& st)
{
    TFileStamp stamp;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.links = st.st_nlink;
    stamp.modified = st.st_mtim;
    stamp.changed = st.st_ctim;
    return stamp;
}

} // namespace

// Both times must match to the nanosecond, so an edit within the same second still breaks the
// match; the link count is not compared.
bool TFileStamp::SameFileUnchanged(const TFileStamp& other) const
{
    return SameFile(other) && size == other.size && SameTime(modified, other.modified) &&
           SameTime(changed, other.changed);
}

std::optional<TFileStamp> StampOf(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FromStat(st);
}

std::optional<TFileStamp> StampOfDescriptor(int fd)
{
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return std::nullopt;
    return FromStat(st);
}

} // namespace dorvane
