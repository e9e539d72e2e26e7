#include "shredder/engine/RemoveFile.h"

#include "platform/engine/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane {

namespace {

// An O_PATH descriptor of the entry itself: a link is pinned as the link,
// so nothing done through it reaches a link's target.
class TPinnedEntry final {
public:
    explicit TPinnedEntry(const std::string& path)
        : m_path(path), m_fd(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC))
    {
    }
    ~TPinnedEntry()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TPinnedEntry(const TPinnedEntry&) = delete;
    TPinnedEntry& operator=(const TPinnedEntry&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    std::optional<TFileStamp> Stamp() const { return StampOfDescriptor(m_fd); }
    bool Stat(struct stat& st) const { return ::fstat(m_fd, &st) == 0; }

    // chmod of the pinned file. The descriptor's entry in /proc leads to the
    // inode itself; where /proc is missing, the name is used once it is
    // seen to lead to the same file.
    bool ChangeMode(mode_t mode) const
    {
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
        if (::chmod(self.c_str(), mode) == 0)
            return true;
        if (errno != ENOENT)
            return false;
        struct stat pinned {
        }, named{};
        if (::fstat(m_fd, &pinned) != 0 || ::lstat(m_path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
            named.st_dev != pinned.st_dev || named.st_ino != pinned.st_ino) {
            errno = EPERM;
            return false;
        }
        return ::chmod(m_path.c_str(), mode) == 0;
    }

private:
    std::string m_path;
    int m_fd;
};

std::string ReasonFromErrno(int error, const char* fallback)
{
    return error != 0 ? std::string(std::strerror(error)) : std::string(fallback);
}

// Runs one removal with every exception turned into a reason.
template <typename Remove>
TRemoveResult Guarded(Remove&& remove)
{
    try {
        return remove();
    } catch (const EOSError& error) {
        return {false, error.code().message()};
    } catch (const std::exception& error) {
        return {false, error.what()};
    }
}

TRemoveResult DeletePlainly(const std::string& path, const TFileStamp& pinned)
{
    const auto named = StampOf(path);
    if (!named || !named->SameFile(pinned))
        return {false, "refused: the file was replaced while it was being deleted"};
    errno = 0;
    if (!DeleteFilePlain(path))
        return {false, ReasonFromErrno(errno, "the file could not be deleted")};
    SyncFolderOf(path);
    return {true, {}};
}

// level empty: a plain delete.
TRemoveResult RemoveFile(const std::string& path, std::optional<TSecurityLevel> level, TFileShredder& shredder,
                         const TFileStamp* expected)
{
    const TPinnedEntry entry(path);
    if (!entry.IsOpen())
        return {false, ReasonFromErrno(errno, "the file cannot be opened")};
    struct stat st {};
    if (!entry.Stat(st))
        return {false, ReasonFromErrno(errno, "the file cannot be examined")};
    if (S_ISLNK(st.st_mode))
        return {false, "refused: symbolic link"};
    if (S_ISDIR(st.st_mode))
        return {false, std::strerror(EISDIR)};
    if (!S_ISREG(st.st_mode))
        return {false, "not a regular file"};
    if (expected != nullptr) {
        const auto now = entry.Stamp();
        if (!now || !now->SameFileUnchanged(*expected))
            return {false, "refused: the file changed after it was read"};
    }

    // The read-only attribute (no write bit at all) stops both ways of removal.
    const mode_t mode = st.st_mode & 07777;
    const bool readOnly = (mode & 0222) == 0;
    if (readOnly && !entry.ChangeMode(mode | S_IWUSR))
        return {false, "the read-only attribute could not be cleared: " + ReasonFromErrno(errno, "refused")};
    const auto pinned = entry.Stamp(); // after the mode change, which moves the change time
    if (!pinned) {
        if (readOnly)
            (void)entry.ChangeMode(mode);
        return {false, ReasonFromErrno(errno, "the file cannot be examined")};
    }

    TRemoveResult result = Guarded([&]() -> TRemoveResult {
        if (!level)
            return DeletePlainly(path, *pinned);
        shredder.SetSecurityLevel(*level);
        if (shredder.DeleteFile(path, /*DetectClusterSize=*/true, &*pinned))
            return {true, {}};
        return {false, shredder.FailureReason().empty() ? "the file could not be shredded" : shredder.FailureReason()};
    });
    if (!result.removed && readOnly)
        (void)entry.ChangeMode(mode); // whatever is left keeps its attribute
    return result;
}

} // namespace

TRemoveResult RemoveFileByDeletionType(const std::string& path, int deletionType, TFileShredder& shredder,
                                       const TFileStamp* expected)
{
    static constexpr TSecurityLevel kLevels[] = {slLowest, slLower, slNormal};
    switch (deletionType) {
    case 0:
        return RemoveFile(path, std::nullopt, shredder, expected);
    case 1:
    case 2:
    case 3:
        return RemoveFile(path, kLevels[deletionType - 1], shredder, expected);
    default:
        return {true, {}}; // other values keep the file by design
    }
}

TRemoveResult ShredFileChecked(const std::string& path, TSecurityLevel level, TFileShredder& shredder,
                               const TFileStamp* expected)
{
    return RemoveFile(path, level, shredder, expected);
}

} // namespace dorvane
