#include "search/engine/ExportFileList.h"

#include "platform/engine/FileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane {

namespace {

[[noreturn]] void Fail(const std::string& path, int error)
{
    throw std::runtime_error("Cannot create file \"" + path + "\". " + std::strerror(error));
}

// Closes the descriptor and removes the temporary file unless committed.
class TempFile {
public:
    explicit TempFile(std::string pattern) : m_path(std::move(pattern))
    {
        m_fd = ::mkostemp(m_path.data(), O_CLOEXEC);
        m_created = m_fd >= 0;
    }
    ~TempFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_created && !m_committed)
            ::unlink(m_path.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool Opened() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    const std::string& Path() const { return m_path; }
    bool Close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }
    void Committed() { m_committed = true; }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_created = false;
    bool m_committed = false;
};

bool WriteAll(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The file the name stands for: a link chosen in the dialog is written
// through, not replaced by a plain file.
std::string ResolveLinks(const std::string& target)
{
    char resolved[PATH_MAX];
    struct stat st{};
    if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::realpath(target.c_str(), resolved) != nullptr)
        return resolved;
    return target;
}

mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

void ExportFileList(const std::string& target, const std::vector<std::string>& lines)
{
    const std::string path = ResolveLinks(target);
    std::string content;
    std::size_t total = 0;
    for (const std::string& line : lines)
        total += line.size() + 2;
    content.reserve(total);
    for (const std::string& line : lines)
        content.append(line).append("\r\n");

    struct stat existing{};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        Fail(target, EISDIR);
    // The read-only attribute refuses the export even where the user could
    // replace the file (as its owner, or as root).
    const auto attributes = exists ? GetFileAttributes(path) : std::nullopt;
    if (attributes && (*attributes & kAttrReadOnly))
        Fail(target, EACCES);
    if (exists && ::access(path.c_str(), W_OK) != 0)
        Fail(target, errno);

    const std::string folder = ParentFolder(path);
    TempFile temp((folder.empty() ? std::string("./") : folder) + "." + FileNameOf(path) + ".XXXXXX");
    if (!temp.Opened())
        Fail(target, errno);
    // The replacement keeps the permissions the old file had.
    const mode_t mode = exists ? (existing.st_mode & 07777) : NewFileMode();
    if (::fchmod(temp.Fd(), mode) != 0 || !WriteAll(temp.Fd(), content) || ::fsync(temp.Fd()) != 0) {
        const int error = errno;
        Fail(target, error);
    }
    if (!temp.Close())
        Fail(target, errno);
    if (::rename(temp.Path().c_str(), path.c_str()) != 0)
        Fail(target, errno);
    temp.Committed();
    SyncFolderOf(path);
}

} // namespace dorvane
