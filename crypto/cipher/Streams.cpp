/*
 * Backs TStream with a byte vector in TMemoryStream and a POSIX descriptor in TFileStream. Each
 * keeps its own position, allows seeking past the end, and moves the position by the count
 * actually read or written.
 */
#include "crypto/cipher/Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane {

std::int64_t TMemoryStream::Read(void* data, std::int64_t size)
{
    if (size <= 0 || m_position >= Size())
        return 0;
    const std::int64_t n = std::min(size, Size() - m_position);
    std::memcpy(data, m_data.data() + m_position, static_cast<std::size_t>(n));
    m_position += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* data, std::int64_t size)
{
    if (size <= 0)
        return 0;
    // Writing past the end grows the vector and resize zero-fills the gap: size 4, Seek(10), write
    // 2 bytes gives size 12 with bytes 4 to 9 zero.
    const auto end = static_cast<std::size_t>(m_position + size);
    if (end > m_data.size())
        m_data.resize(end);
    std::memcpy(m_data.data() + m_position, data, static_cast<std::size_t>(size));
    m_position += size;
    return size;
}

bool TMemoryStream::Seek(std::int64_t position)
{
    if (position < 0)
        return false;
    m_position = position;
    return true;
}

bool TMemoryStream::Truncate()
{
    // A position past the end extends the data with zeros instead of cutting it.
    m_data.resize(static_cast<std::size_t>(m_position));
    return true;
}

TFileStream::TFileStream(const std::string& path, OpenMode mode)
{
    int flags = O_CLOEXEC | O_NOCTTY;
    switch (mode) {
    case OpenMode::Read:
        flags |= O_RDONLY;
        break;
    case OpenMode::ReadWrite:
        flags |= O_RDWR;
        break;
    case OpenMode::Create:
        flags |= O_RDWR | O_CREAT | O_EXCL;
        break;
    }
    m_fd = ::open(path.c_str(), flags, 0600);
    struct stat st {};
    // Anything but a regular file, such as a directory or device, is closed again and leaves
    // IsOpen() false.
    if (m_fd >= 0 && (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(m_fd);
        m_fd = -1;
    }
}

TFileStream::~TFileStream()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::int64_t TFileStream::Read(void* data, std::int64_t size)
{
    std::int64_t total = 0;
    auto* out = static_cast<char*>(data);
    while (total < size) {
        // pread reads at m_position without touching the descriptor offset; EINTR retries, zero
        // ends with a short count, and an error returns -1 even after earlier passes advanced the
        // position.
        const ssize_t got = ::pread(m_fd, out + total, static_cast<std::size_t>(size - total), m_position);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        total += got;
        m_position += got;
    }
    return total;
}

std::int64_t TFileStream::Write(const void* data, std::int64_t size)
{
    std::int64_t total = 0;
    const auto* in = static_cast<const char*>(data);
    while (total < size) {
        const ssize_t put = ::pwrite(m_fd, in + total, static_cast<std::size_t>(size - total), m_position);
        if (put < 0 && errno == EINTR)
            continue;
        // A zero-byte write counts as failure so the loop cannot spin.
        if (put <= 0)
            return -1;
        total += put;
        m_position += put;
    }
    return total;
}

bool TFileStream::Seek(std::int64_t position)
{
    if (position < 0)
        return false;
    m_position = position;
    return true;
}

std::int64_t TFileStream::Size() const
{
    struct stat st {};
    return ::fstat(m_fd, &st) == 0 ? st.st_size : -1;
}

bool TFileStream::Truncate()
{
    return ::ftruncate(m_fd, m_position) == 0;
}

bool TFileStream::Sync()
{
    return ::fsync(m_fd) == 0;
}

} // namespace dorvane
