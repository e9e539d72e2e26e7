#include "platform/engine/Trash.h"

#include "platform/engine/FileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane {

namespace {

constexpr std::string_view kInfoSuffix = ".trashinfo";
constexpr int kMaxNameAttempts = 10000;

TRemoveResult Failed(TRemoveFailure failure, int error, std::string reason)
{
    TRemoveResult result;
    result.Failure = failure;
    result.Error = error;
    result.Reason = std::move(reason);
    return result;
}

TRemoveResult SystemFailure(int error, const std::string& what)
{
    return Failed(TRemoveFailure::System, error, what + ": " + std::strerror(error));
}

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// The device of a folder that may not exist yet: that of its nearest
// existing ancestor, where it would be created.
std::optional<dev_t> DeviceOfFolderToBe(std::string folder)
{
    while (!folder.empty()) {
        struct stat st {};
        if (stat(folder.c_str(), &st) == 0)
            return st.st_dev;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        const auto slash = folder.rfind('/');
        if (slash == std::string::npos)
            return std::nullopt;
        folder.resize(slash == 0 ? 1 : slash);
        if (folder == "/")
            break;
    }
    struct stat root {};
    return stat("/", &root) == 0 ? std::optional<dev_t>(root.st_dev) : std::nullopt;
}

// A folder that is really a folder (not a link to one) and, when owner is
// given, belongs to that user.
bool IsPlainFolder(const std::string& folder, std::optional<uid_t> owner, bool followLink)
{
    struct stat st {};
    if ((followLink ? stat(folder.c_str(), &st) : lstat(folder.c_str(), &st)) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return !owner || st.st_uid == *owner;
}

// Creates folder with mode 0700 unless it exists; true when afterwards it is
// a folder (of owner, when given).
bool EnsurePrivateFolder(const std::string& folder, std::optional<uid_t> owner, bool followLink)
{
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return IsPlainFolder(folder, owner, followLink);
}

// The trash of a mount must be the user's own folder, never a link another
// user could have planted; the home trash may be a link the user made.
bool EnsureTrashLayout(const std::string& trash, std::optional<uid_t> owner)
{
    const bool isHome = !owner;
    return EnsurePrivateFolder(trash, owner, isHome) && EnsurePrivateFolder(trash + "files", owner, false) &&
           EnsurePrivateFolder(trash + "info", owner, false);
}

// The top folder of the mount that holds folder (a canonical path): the
// highest ancestor on the same device.
std::string MountTop(const std::string& folder, dev_t device)
{
    std::string top = folder;
    while (top != "/") {
        std::string parent = top.substr(0, top.rfind('/'));
        if (parent.empty())
            parent = "/";
        struct stat st {};
        if (stat(parent.c_str(), &st) != 0 || st.st_dev != device)
            break;
        top = parent;
    }
    return top;
}

// The trash folder of a mount top: $top/.Trash/$uid when $top/.Trash is a
// sticky folder that is not a link, else $top/.Trash-$uid. Empty when
// neither can be used.
std::string MountTrashFolder(const std::string& top)
{
    const uid_t uid = getuid();
    const std::string base = top == "/" ? "/" : top + "/";
    struct stat shared {};
    if (lstat((base + ".Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX)) {
        const std::string trash = base + ".Trash/" + std::to_string(uid) + "/";
        if (EnsureTrashLayout(trash, uid))
            return trash;
    }
    const std::string own = base + ".Trash-" + std::to_string(uid) + "/";
    if (EnsureTrashLayout(own, uid))
        return own;
    return {};
}

std::string LocalDeletionDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// The name's first bytes, cut so that the longest trash name built from it
// fits a file name; a cut never splits a UTF-8 sequence.
std::string ShortenedForTrash(const std::string& name)
{
    const std::size_t room = NAME_MAX - kInfoSuffix.size() - 6; // ".NNNNN" of a collision
    if (name.size() <= room)
        return name;
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

// "bericht.pdf", "bericht.2.pdf", "bericht.3.pdf", ... so the kind of the
// file still shows in the trash folder.
std::string CandidateName(const std::string& name, int attempt)
{
    if (attempt == 1)
        return name;
    const auto dot = name.rfind('.');
    const std::string number = "." + std::to_string(attempt);
    if (dot == std::string::npos || dot == 0)
        return name + number;
    return name.substr(0, dot) + number + name.substr(dot);
}

bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// Reserves a name in the trash by creating its record first (O_EXCL), then
// renames the entry to files/ under that name.
TRemoveResult MoveIntoTrash(const std::string& original, const std::string& trash, const std::string& pathKey)
{
    const std::string record =
        "[Trash Info]\nPath=" + TrashPathEscape(pathKey) + "\nDeletionDate=" + LocalDeletionDate() + "\n";
    const std::string base = ShortenedForTrash(FileNameOf(original));
    for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
        const std::string name = CandidateName(base, attempt);
        const std::string info = trash + "info/" + name + std::string(kInfoSuffix);
        const int fd = open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return SystemFailure(errno, "cannot write the trash record");
        const bool written = WriteAll(fd, record) && fsync(fd) == 0;
        const int writeError = errno;
        close(fd);
        if (!written) {
            unlink(info.c_str());
            return SystemFailure(writeError, "cannot write the trash record");
        }
        const std::string target = trash + "files/" + name;
        if (MoveFileNoReplace(original, target)) {
            SyncFolderOf(target);
            TRemoveResult result;
            result.Ok = true;
            result.TrashFolder = trash;
            result.TrashedName = name;
            return result;
        }
        const int moveError = errno;
        unlink(info.c_str());
        if (moveError == EEXIST)
            continue; // a stray entry of that name in files/
        if (moveError == EXDEV)
            return Failed(TRemoveFailure::NoTrash, moveError, "the trash folder is on another file system");
        return SystemFailure(moveError, "cannot move into the trash");
    }
    return Failed(TRemoveFailure::System, EEXIST, "no free name in the trash");
}

} // namespace

std::string HomeTrashFolder()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
        return WithSlash(data) + "Trash/";
    const char* home = std::getenv("HOME");
    return WithSlash(home != nullptr ? home : "") + ".local/share/Trash/";
}

std::string TrashPathEscape(std::string_view path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool keep = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                          (byte >= '0' && byte <= '9') || std::strchr("/-_.!~*'()", c) != nullptr;
        if (keep && byte != 0) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xF];
        }
    }
    return escaped;
}

TRemoveResult MoveToTrash(const std::string& path)
{
    struct stat st {};
    if (path.empty() || lstat(path.c_str(), &st) != 0)
        return Failed(TRemoveFailure::Missing, path.empty() ? ENOENT : errno, "the file does not exist");
    if (S_ISDIR(st.st_mode))
        return Failed(TRemoveFailure::System, EISDIR, "a folder is not moved to the trash here");

    // Where the entry really lies: its folder resolved, its own name kept (a
    // link is the entry, not its target).
    std::string absolute = path;
    if (absolute.front() != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof(cwd)) == nullptr)
            return SystemFailure(errno, "cannot resolve the path");
        absolute = WithSlash(cwd) + absolute;
    }
    const std::string name = FileNameOf(absolute);
    if (name.empty() || name == "." || name == "..")
        return Failed(TRemoveFailure::System, EINVAL, "not a file name");
    char resolved[PATH_MAX];
    if (realpath(ParentFolder(absolute).c_str(), resolved) == nullptr)
        return SystemFailure(errno, "cannot resolve the folder");
    const std::string folder = resolved;
    const std::string original = WithSlash(folder) + name;

    const std::string home = HomeTrashFolder();
    const std::optional<dev_t> homeDevice = DeviceOfFolderToBe(home);
    if (homeDevice && *homeDevice == st.st_dev) {
        if (!EnsureTrashLayout(home, std::nullopt)) {
            const std::string parent = ParentFolder(home.substr(0, home.size() - 1));
            if (!CreateFolderWithParents(parent) || !EnsureTrashLayout(home, std::nullopt))
                return Failed(TRemoveFailure::NoTrash, errno, "the home trash folder cannot be used");
        }
        return MoveIntoTrash(original, home, original);
    }

    const std::string top = MountTop(folder, st.st_dev);
    const std::string trash = MountTrashFolder(top);
    if (trash.empty())
        return Failed(TRemoveFailure::NoTrash, EACCES,
                      "no usable trash folder on the file system of " + (top == "/" ? top : top + "/"));
    // Relative to the mount top, as the trash of a mount keeps it.
    const std::string relative = top == "/" ? original.substr(1) : original.substr(top.size() + 1);
    return MoveIntoTrash(original, trash, relative);
}

TRemoveResult RemoveChosenFile(const std::string& path, bool toTrash)
{
    struct stat st {};
    if (path.empty() || lstat(path.c_str(), &st) != 0)
        return Failed(TRemoveFailure::Missing, path.empty() ? ENOENT : errno, "the file does not exist");
    if (S_ISDIR(st.st_mode))
        return Failed(TRemoveFailure::System, EISDIR, "is a folder");
    if (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0)
        return Failed(TRemoveFailure::ReadOnly, EPERM, "the file is read-only");
    if (toTrash)
        return MoveToTrash(path);
    if (unlink(path.c_str()) != 0)
        return SystemFailure(errno, "cannot delete");
    TRemoveResult result;
    result.Ok = true;
    return result;
}

} // namespace dorvane
