/*
 * Writes a file under a random hidden temporary name in the destination's folder and gives it the
 * destination's name only in Commit. Create must run first; Write loops until all bytes are
 * written; Commit syncs, closes and renames; Discard, also run by the destructor, closes and
 * unlinks any remaining temporary file.
 */
#include "crypto/container/SafeOutputFile.h"

#include "platform/engine/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane {

namespace {

std::string RandomSuffix()
{
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device device;
    std::string suffix;
    for (int i = 0; i < 10; ++i)
        suffix += kDigits[device() % 36];
    return suffix;
}

} // namespace

TSafeOutputFile::~TSafeOutputFile()
{
    Discard();
}

bool TSafeOutputFile::Create(const std::string& dest)
{
    // Calling Create again drops any temporary file left from an earlier Create.
    Discard();
    struct stat existing{};
    if (stat(dest.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            return false;
        const auto attributes = GetFileAttributes(dest);
        if (attributes && (*attributes & kAttrReadOnly) != 0)
            return false;
    }
    m_dest = dest;
    const std::string folder = ParentFolder(dest);
    // A short hidden name of our own: the destination's name may already use
    // the whole length a name can have.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string candidate = folder + ".dorvane-" + RandomSuffix() + ".tmp";
        // O_EXCL fails with EEXIST rather than open an existing file; O_NOFOLLOW refuses a
        // symbolic link there.
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_tempPath = candidate;
            return true;
        }
        // Only a name clash is worth another attempt; any other error ends Create.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool TSafeOutputFile::Write(const std::uint8_t* data, std::size_t size)
{
    if (m_fd < 0)
        return false;
    while (size > 0) {
        const ssize_t n = write(m_fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool TSafeOutputFile::Commit()
{
    if (m_fd < 0)
        return false;
    const bool flushed = fsync(m_fd) == 0;
    const bool closed = close(m_fd) == 0;
    // The descriptor is closed even if fsync failed, so a later Discard won't close it again.
    m_fd = -1;
    if (!flushed || !closed || rename(m_tempPath.c_str(), m_dest.c_str()) != 0) {
        Discard();
        return false;
    }
    // Clearing the path keeps Discard and the destructor from unlinking the renamed file, which
    // now has the destination's name.
    m_tempPath.clear();
    return SyncFolderOf(m_dest);
}

void TSafeOutputFile::Discard()
{
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty()) {
        unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

} // namespace dorvane
