/*
 * Opens an existing file for overwriting in place and wraps its descriptor. OpenExisting tries
 * direct, synchronous writes and falls back to synchronous writes through the cache when the file
 * system refuses O_DIRECT. The returned handle is then driven by the caller: Size, Rewind,
 * WriteAll and SyncData for each pass, and TruncateToZero before Close. Failures that end the
 * operation are raised as EOSError through RaiseOSError. ClusterSizeOf and TAlignedBuffer supply
 * the block size and the aligned memory the writes use.
 */
#include "shredder/engine/OverwriteFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace dorvane {

namespace {

// Address alignment and size granularity of every overwrite buffer, so the same memory can serve
// O_DIRECT writes.
constexpr std::size_t kDirectAlignment = 4096;

int OpenNoFollow(const std::string& path, int extraFlags)
{
    int fd;
    do {
        // O_NOFOLLOW makes the open fail when the last path component is a symbolic link. An open
        // interrupted by a signal (EINTR) is retried.
        fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | extraFlags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// O_NONBLOCK only guards the open against a fifo put in place of the file;
// regular files ignore it, but it is cleared so writes behave plainly.
void ClearNonBlocking(int fd) noexcept
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

void RequireWritableRegularFile(int fd, const std::string& path)
{
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        // errno is saved first because close may change it.
        const int code = errno;
        close(fd);
        RaiseOSError(code, "Cannot examine " + path);
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        RaiseOSError(EINVAL, "Not a regular file: " + path);
    }
    // The read-only attribute refuses the open even to a privileged user, as
    // the classic API does; callers clear the attribute first.
    if ((st.st_mode & 0222) == 0) {
        close(fd);
        RaiseOSError(EACCES, "Cannot open " + path + " for writing");
    }
}

} // namespace

void RaiseOSError(int code, const std::string& what)
{
    throw EOSError(code, what);
}

TOverwriteFile TOverwriteFile::OpenExisting(const std::string& path)
{
    bool direct = true;
    int fd = OpenNoFollow(path, O_DIRECT | O_SYNC);
    // EINVAL here means the file system rejects O_DIRECT. The reopen keeps O_SYNC, so each write
    // still reaches the device before it returns.
    if (fd < 0 && errno == EINVAL) {
        direct = false;
        fd = OpenNoFollow(path, O_SYNC);
    }
    if (fd < 0)
        RaiseOSError(errno, "Cannot open " + path + " for writing");
    // Closes the descriptor before raising, so a refused file leaks no descriptor.
    RequireWritableRegularFile(fd, path);
    ClearNonBlocking(fd);
    return TOverwriteFile(fd, direct);
}

TOverwriteFile::TOverwriteFile(TOverwriteFile&& other) noexcept : m_fd(other.m_fd), m_direct(other.m_direct)
{
    // The moved-from handle holds -1, so its destructor's Close skips close and the descriptor is
    // closed only once.
    other.m_fd = -1;
}

TOverwriteFile::~TOverwriteFile()
{
    Close();
}

void TOverwriteFile::Close() noexcept
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

std::int64_t TOverwriteFile::Size() const noexcept
{
    struct stat st {};
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

bool TOverwriteFile::Rewind() noexcept
{
    // lseek returns the new offset, so success is exactly 0.
    return lseek(m_fd, 0, SEEK_SET) == 0;
}

bool TOverwriteFile::DropDirectMode() noexcept
{
    const int flags = fcntl(m_fd, F_GETFL);
    // Only O_DIRECT is cleared; O_SYNC stays on the descriptor.
    if (flags < 0 || fcntl(m_fd, F_SETFL, flags & ~O_DIRECT) != 0)
        return false;
    m_direct = false;
    return true;
}

bool TOverwriteFile::WriteAll(const std::uint8_t* data, std::size_t size) noexcept
{
    while (size > 0) {
        const ssize_t written = write(m_fd, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        // A file system that accepted O_DIRECT at open may still refuse the
        // alignment of a block; the same bytes then go through the cache.
        if (written < 0 && errno == EINVAL && m_direct && DropDirectMode())
            continue;
        // Reached on any other error and also when write returns 0, so the loop cannot spin
        // without progress.
        return false;
    }
    return true;
}

bool TOverwriteFile::SyncData() noexcept
{
    return fdatasync(m_fd) == 0;
}

void TOverwriteFile::TruncateToZero(const std::string& path)
{
    int rc;
    do
        rc = ftruncate(m_fd, 0);
    while (rc != 0 && errno == EINTR);
    // fsync makes the zero length durable before the renames that follow. errno is the one left by
    // whichever call failed.
    if (rc != 0 || fsync(m_fd) != 0)
        RaiseOSError(errno, "Cannot truncate " + path);
}

std::int64_t ClusterSizeOf(const std::string& path)
{
    struct statvfs vfs {};
    if (statvfs(path.c_str(), &vfs) != 0)
        RaiseOSError(errno, "Cannot determine the cluster size for " + path);
    // Prefers the fragment size and falls back to the block size when it is 0.
    const unsigned long size = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
    if (size == 0)
        RaiseOSError(EINVAL, "Cannot determine the cluster size for " + path);
    return static_cast<std::int64_t>(size);
}

TAlignedBuffer::TAlignedBuffer(std::size_t size) : m_size(size)
{
    // A size of 5000 rounds up to 8192 and 131072 stays as it is. std::aligned_alloc needs a size
    // that is a multiple of the alignment. A size of 0 gives a null pointer and raises ENOMEM.
    const std::size_t rounded = (size + kDirectAlignment - 1) / kDirectAlignment * kDirectAlignment;
    void* memory = rounded == 0 ? nullptr : std::aligned_alloc(kDirectAlignment, rounded);
    if (memory == nullptr)
        RaiseOSError(ENOMEM, "Cannot allocate the overwrite buffer");
    // Zeroes the whole rounded area, including any bytes past m_size.
    std::memset(memory, 0, rounded);
    m_data.reset(static_cast<std::uint8_t*>(memory));
}

void TAlignedBuffer::Free::operator()(std::uint8_t* p) const noexcept
{
    // std::free is the matching release for memory from std::aligned_alloc.
    std::free(p);
}

} // namespace dorvane
