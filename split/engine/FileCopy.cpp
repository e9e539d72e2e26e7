#include "split/engine/FileCopy.h"

#include "platform/engine/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace dorvane {

TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

bool TFileHandle::Close()
{
    if (m_fd < 0)
        return true;
    const int rc = ::close(m_fd);
    m_fd = -1;
    return rc == 0 || errno == EINTR;
}

TFileHandle OpenRegularFileForReading(const std::string& path, std::string* reason)
{
    const auto fail = [reason](std::string why) {
        if (reason != nullptr)
            *reason = std::move(why);
        return TFileHandle();
    };
    // O_NONBLOCK keeps the open of a fifo from waiting for a writer; it is
    // dropped again once the descriptor is known to be a regular file.
    // O_NOATIME keeps reading from touching the last-access time, which the
    // tools copy onto their output afterwards; only the owner may ask for it.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    TFileHandle file(::open(path.c_str(), flags | O_NOATIME));
    if (!file.IsOpen() && errno == EPERM)
        file = TFileHandle(::open(path.c_str(), flags));
    if (!file.IsOpen())
        return fail(std::strerror(errno));
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0)
        return fail(std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        return fail(std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode))
        return fail("not a regular file");
    const int current = ::fcntl(file.Get(), F_GETFL);
    if (current < 0 || ::fcntl(file.Get(), F_SETFL, current & ~O_NONBLOCK) != 0)
        return fail(std::strerror(errno));
    ::posix_fadvise(file.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return file;
}

TFileHandle CreateFileForWriting(const std::string& path)
{
    return TFileHandle(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

bool IsSameFile(const std::string& path, const struct stat& st)
{
    struct stat other {};
    return ::stat(path.c_str(), &other) == 0 && other.st_dev == st.st_dev && other.st_ino == st.st_ino;
}

TCopyStep TChunkCopier::Step(int in, int out, std::int64_t limit)
{
    const auto bounded = static_cast<std::size_t>(std::clamp<std::int64_t>(limit, 0, kSplitBlockSize));
    const TCopyStep step = CopyStep(in, out, bounded);
    // After a failure the position is looked up again should the caller go on.
    if (step.readError || step.shortWrite)
        m_position = -1;
    else if (m_position >= 0)
        m_position += step.bytes;
    return step;
}

TCopyStep TChunkCopier::CopyStep(int in, int out, std::size_t bounded)
{
    if (const std::int64_t hole = HoleBytesAhead(in, static_cast<std::int64_t>(bounded)); hole > 0)
        return SkipHole(in, out, hole);
    while (m_kernelCopy) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, bounded, 0);
        if (n >= 0)
            return {n, false, false};
        switch (errno) {
        case EINTR:
            continue;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return {0, false, true, errno};
        case EXDEV:
        case ENOSYS:
        case EINVAL:
        case EOPNOTSUPP:
        case EPERM:
        case ETXTBSY:
            // This pair of files cannot be copied in the kernel: carry on
            // through the buffer from the same positions.
            m_kernelCopy = false;
            break;
        default:
            return {0, true, false, errno};
        }
    }
    return BufferedStep(in, out, bounded);
}

std::int64_t TChunkCopier::HoleBytesAhead(int in, std::int64_t limit)
{
    if (limit <= 0)
        return 0;
    if (m_position < 0)
        m_position = ::lseek(in, 0, SEEK_CUR);
    const off_t pos = m_position;
    if (pos < 0)
        return 0;
    if (pos < m_regionStart || pos >= m_regionEnd) {
        struct stat st {};
        if (::fstat(in, &st) != 0 || pos >= st.st_size)
            return 0;
        off_t data = ::lseek(in, pos, SEEK_DATA);
        if (data < 0)
            data = errno == ENXIO ? st.st_size : pos; // ENXIO: only a hole up to the end
        m_regionStart = pos;
        m_inputSize = st.st_size;
        m_regionIsHole = data > pos;
        if (m_regionIsHole) {
            m_regionEnd = std::min<std::int64_t>(data, st.st_size);
        } else {
            const off_t hole = ::lseek(in, pos, SEEK_HOLE);
            m_regionEnd = hole > pos ? hole : st.st_size;
        }
        // SEEK_DATA and SEEK_HOLE move the offset; the copy goes on from pos.
        if (::lseek(in, pos, SEEK_SET) != pos) {
            m_regionStart = m_regionEnd = -1;
            return 0;
        }
    }
    // Only a step that lies wholly in the hole (or ends with the file) is
    // skipped, so steps keep their full size and a copy's progress looks the
    // same whether its input is sparse or not.
    if (!m_regionIsHole || (m_regionEnd - pos < limit && m_regionEnd < m_inputSize))
        return 0;
    return std::min<std::int64_t>(limit, m_regionEnd - pos);
}

TCopyStep TChunkCopier::SkipHole(int in, int out, std::int64_t bytes)
{
    if (::lseek(in, bytes, SEEK_CUR) < 0)
        return {0, true, false, errno};
    const off_t end = ::lseek(out, bytes, SEEK_CUR);
    struct stat st {};
    if (end < 0 || ::fstat(out, &st) != 0)
        return {0, false, true, errno};
    // Grow the output over the skipped range; the file system keeps it unallocated.
    if (st.st_size < end && ::ftruncate(out, end) != 0)
        return {0, false, true, errno};
    return {bytes, false, false};
}

TCopyStep TChunkCopier::BufferedStep(int in, int out, std::size_t limit)
{
    if (m_buffer.empty())
        m_buffer.resize(static_cast<std::size_t>(kSplitBlockSize));
    ssize_t got;
    do
        got = ::read(in, m_buffer.data(), limit);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        return {0, true, false, errno};

    std::size_t stored = 0;
    while (stored < static_cast<std::size_t>(got)) {
        const ssize_t n = ::write(out, m_buffer.data() + stored, static_cast<std::size_t>(got) - stored);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {0, false, true, n == 0 ? ENOSPC : errno};
        stored += static_cast<std::size_t>(n);
    }
    return {got, false, false};
}

std::string CopyStepReason(const TCopyStep& step)
{
    if (step.error != 0)
        return std::strerror(step.error);
    return step.shortWrite ? std::strerror(ENOSPC) : "read error";
}

int PercentOf(std::int64_t done, std::int64_t total)
{
    if (total <= 0)
        return 100;
    const long double ratio = static_cast<long double>(done) / static_cast<long double>(total);
    return static_cast<int>(std::clamp<long double>(std::round(ratio * 100.0L), 0.0L, 100.0L));
}

} // namespace dorvane
