#include "platform/engine/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace dorvane {

namespace {

constexpr const char* kDosAttribXattr = "user.DOSATTRIB";
constexpr const char* kCreationXattr = "user.dorvane.creationtime";
constexpr std::uint32_t kStoredBits = kAttrHidden | kAttrSystem | kAttrArchive;

// Case folding for names: ASCII, Latin-1 and Latin Extended-A capitals, which
// covers the letters of the languages the program is used in. Works on code
// points so multi-byte letters compare whole.
char32_t FoldCodePoint(char32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        const bool evenUpper = (c < 0x138) || (c > 0x148 && c < 0x178);
        if (evenUpper && (c % 2 == 0))
            return c + 1;
        if (!evenUpper && (c % 2 == 1) && c != 0x178)
            return c + 1;
    }
    if (c == 0x178)
        return 0xFF;
    return c;
}

// Decodes UTF-8 leniently: a byte that does not start a valid sequence stands
// for itself (offset into a private range so it never equals a real letter).
std::u32string DecodeForMatch(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        int len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = len > 0 && i + len <= text.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto n = static_cast<unsigned char>(text[i + k]);
            ok = (n & 0xC0) == 0x80;
            cp = (cp << 6) | (n & 0x3F);
        }
        if (!ok) {
            out += static_cast<char32_t>(0xDC00 + b); // lone byte, as in "surrogateescape"
            ++i;
            continue;
        }
        out += FoldCodePoint(cp);
        i += len;
    }
    return out;
}

// At the end of the name the rest of the mask may still match: '*' matches
// nothing, and a '.' followed by '*' or '?' matches the end of the name
// (together with the wildcards after it).
bool RestMatchesEmpty(std::u32string_view mask, std::size_t m)
{
    for (; m < mask.size(); ++m) {
        const char32_t c = mask[m];
        if (c == U'*')
            continue;
        if (c == U'.' && (m + 1 == mask.size() || mask[m + 1] == U'*' || mask[m + 1] == U'?'))
            continue; // a trailing "." also stands for "no extension", as "*." does
        if (c == U'?' && m > 0 && (mask[m - 1] == U'.' || mask[m - 1] == U'?' || mask[m - 1] == U'*'))
            continue;
        return false;
    }
    return true;
}

bool WildcardMatch(std::u32string_view name, std::u32string_view mask)
{
    std::size_t n = 0, m = 0;
    std::size_t starMask = std::u32string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == U'*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == U'?' || mask[m] == name[n])) {
            ++m;
            ++n;
        } else if (starMask != std::u32string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    return RestMatchesEmpty(mask, m);
}

std::optional<std::string> ReadXattr(const std::string& path, const char* name)
{
    char buffer[64];
    const ssize_t got = getxattr(path.c_str(), name, buffer, sizeof(buffer) - 1);
    if (got < 0)
        return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(got));
}

std::uint32_t StoredDosBits(const std::string& path)
{
    const auto text = ReadXattr(path, kDosAttribXattr);
    if (!text || text->size() < 3 || (*text)[0] != '0' || ((*text)[1] != 'x' && (*text)[1] != 'X'))
        return 0;
    return static_cast<std::uint32_t>(std::strtoul(text->c_str() + 2, nullptr, 16)) & kStoredBits;
}

std::optional<FileTime> StoredCreationTime(const std::string& path)
{
    const auto text = ReadXattr(path, kCreationXattr);
    if (!text || text->empty())
        return std::nullopt;
    char* end = nullptr;
    const long long value = std::strtoll(text->c_str(), &end, 10);
    if (end == text->c_str())
        return std::nullopt;
    return static_cast<FileTime>(value);
}

bool NameIsDotHidden(const std::string& path)
{
    const std::string name = FileNameOf(path);
    return !name.empty() && name[0] == '.';
}

// Changes the permission bits of path itself: a symbolic link standing at
// the name is refused, never followed to a file elsewhere.
bool ChmodNoFollow(const std::string& path, mode_t mode)
{
    if (fchmodat(AT_FDCWD, path.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0)
        return true;
    if (errno != ENOTSUP && errno != ENOSYS)
        return false;
    // Without /proc the C library cannot tell; a link is refused by hand.
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode)) {
        errno = ELOOP;
        return false;
    }
    return chmod(path.c_str(), mode) == 0;
}

// Writing a user xattr needs write permission on the inode. The owner of a
// read-only file may still change its attributes, as on the desktop systems
// these bits come from, so lend the owner's w bit for the duration. The
// attribute is written on the name itself: Linux refuses user attributes on
// a symbolic link, and a link is never followed to its target.
bool WriteXattrAsOwner(const std::string& path, const char* name, const std::string* value)
{
    auto write = [&] {
        return value ? lsetxattr(path.c_str(), name, value->data(), value->size(), 0) == 0
                     : (lremovexattr(path.c_str(), name) == 0 || errno == ENODATA);
    };
    if (write())
        return true;
    if (errno != EACCES && errno != EPERM)
        return false;
    const int refusal = errno;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & S_IWUSR)) {
        errno = refusal;
        return false;
    }
    if (!ChmodNoFollow(path, (st.st_mode & 07777) | S_IWUSR))
        return false;
    const bool ok = write();
    const int savedErrno = errno;
    ChmodNoFollow(path, st.st_mode & 07777);
    errno = savedErrno;
    return ok;
}

// The permission bits a new file gets after the process's umask, read
// without changing it (umask() itself would, for a moment, for every thread).
mode_t ProcessUmask()
{
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof(line), status) != nullptr)
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return static_cast<mode_t>(mask & 0777);
    }
    return 022; // the usual default where the kernel does not tell
}

// The write bits clearing read-only gives back: the owner's always, group
// and others where the umask allows them and they may read the file, so a
// file kept private stays private.
mode_t WriteBitsToGiveBack(mode_t mode)
{
    mode_t bits = S_IWUSR;
    if (mode & S_IRGRP)
        bits |= S_IWGRP;
    if (mode & S_IROTH)
        bits |= S_IWOTH;
    return bits & ~(ProcessUmask() & (S_IWGRP | S_IWOTH));
}

bool SetOneTime(const std::string& path, FileTime t, bool access)
{
    timespec times[2];
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_nsec = UTIME_OMIT;
    times[access ? 0 : 1] = TimespecFromFileTime(t);
    // A symbolic link gets its own times; its target is never touched.
    return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace

bool MatchesMask(std::string_view name, std::string_view mask)
{
    if (mask == "*" || mask == "*.*")
        return true;
    return WildcardMatch(DecodeForMatch(name), DecodeForMatch(mask));
}

bool ListingOrderLess(std::string_view a, std::string_view b)
{
    // Byte order of the names with A-Z folded to a-z, the exact bytes
    // breaking ties; folded as it compares, so sorting allocates nothing.
    const auto fold = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + 32) : byte;
    };
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
        if (fold(a[i]) != fold(b[i]))
            return fold(a[i]) < fold(b[i]);
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

void SortInListingOrder(std::vector<DirEntry>& entries)
{
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& x, const DirEntry& y) { return ListingOrderLess(x.name, y.name); });
}

std::vector<DirEntry> ListDirectory(const std::string& folder, std::string_view mask, ListWhat what)
{
    return TOpenFolder(folder).List(mask, what);
}

TOpenFolder::TOpenFolder(const std::string& folder) : m_dir(opendir(folder.empty() ? "." : folder.c_str())) {}

TOpenFolder::~TOpenFolder()
{
    if (m_dir != nullptr)
        closedir(m_dir);
}

bool TOpenFolder::Stat(const std::string& name, unsigned mask, struct ::statx& info) const
{
    return m_dir != nullptr && statx(dirfd(m_dir), name.c_str(), 0, mask, &info) == 0;
}

std::vector<DirEntry> TOpenFolder::ListInFolderOrder(std::string_view mask, ListWhat what)
{
    std::vector<DirEntry> entries;
    DIR* dir = m_dir;
    if (dir == nullptr)
        return entries;
    const int dirFd = dirfd(dir);
    const bool matchAll = mask.empty() || mask == "*" || mask == "*.*";
    const std::u32string foldedMask = matchAll ? std::u32string() : DecodeForMatch(mask);
    while (const dirent* de = readdir(dir)) {
        const std::string_view name = de->d_name;
        if (name == "." || name == "..")
            continue;
        EntryKind kind = EntryKind::Other;
        unsigned char type = de->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (fstatat(dirFd, de->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISDIR(st.st_mode)   ? DT_DIR
                       : S_ISREG(st.st_mode) ? DT_REG
                       : S_ISLNK(st.st_mode) ? DT_LNK
                                             : DT_UNKNOWN;
        }
        if (type == DT_REG) {
            kind = EntryKind::File;
        } else if (type == DT_DIR) {
            kind = EntryKind::Directory;
        } else if (type == DT_LNK) {
            struct stat st {};
            if (fstatat(dirFd, de->d_name, &st, 0) == 0)
                kind = S_ISDIR(st.st_mode)   ? EntryKind::LinkToDirectory
                       : S_ISREG(st.st_mode) ? EntryKind::File
                                             : EntryKind::Other;
        }
        if (what == ListWhat::FilesOnly && kind != EntryKind::File)
            continue;
        if (what == ListWhat::FoldersOnly && kind != EntryKind::Directory)
            continue;
        if (!matchAll && !WildcardMatch(DecodeForMatch(name), foldedMask))
            continue;
        entries.push_back({std::string(name), kind});
    }

    return entries;
}

std::vector<DirEntry> TOpenFolder::List(std::string_view mask, ListWhat what)
{
    std::vector<DirEntry> entries = ListInFolderOrder(mask, what);
    SortInListingOrder(entries);
    return entries;
}

std::optional<FileInfo> GetFileInfo(const std::string& path, bool noFollow)
{
    struct statx sx {};
    const int flags = noFollow ? AT_SYMLINK_NOFOLLOW : 0;
    if (statx(AT_FDCWD, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return std::nullopt;
    FileInfo info;
    info.size = static_cast<std::int64_t>(sx.stx_size);
    info.isDirectory = S_ISDIR(sx.stx_mode);
    info.isSymlink = S_ISLNK(sx.stx_mode);
    auto toFileTime = [](const statx_timestamp& t) {
        timespec ts{};
        ts.tv_sec = t.tv_sec;
        ts.tv_nsec = t.tv_nsec;
        return FileTimeFromTimespec(ts);
    };
    info.times.lastWrite = toFileTime(sx.stx_mtime);
    info.times.lastAccess = toFileTime(sx.stx_atime);
    if (const auto stored = StoredCreationTime(path))
        info.times.creation = *stored;
    else if (sx.stx_mask & STATX_BTIME)
        info.times.creation = toFileTime(sx.stx_btime);
    else
        info.times.creation = info.times.lastWrite;

    std::uint32_t attrs = StoredDosBits(path);
    if (info.isDirectory)
        attrs |= kAttrDirectory;
    if ((sx.stx_mode & 0222) == 0)
        attrs |= kAttrReadOnly;
    if (NameIsDotHidden(path))
        attrs |= kAttrHidden;
    info.attributes = attrs;
    return info;
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FolderExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::int64_t> FileSize(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(st.st_size);
}

std::optional<std::uint32_t> GetFileAttributes(const std::string& path)
{
    const auto info = GetFileInfo(path);
    if (!info)
        return std::nullopt;
    return info->attributes;
}

bool SetFileAttributes(const std::string& path, std::uint32_t attrs, std::string* reason)
{
    auto fail = [reason](const std::string& why) {
        if (reason != nullptr)
            *reason = why;
        return false;
    };
    auto failWithErrno = [&fail] { return fail(std::strerror(errno)); };

    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return failWithErrno();
    // The bits of a link would be those of its target, a file the caller
    // never named: a link is refused, never followed.
    if (S_ISLNK(st.st_mode)) {
        errno = ELOOP;
        return fail("refused: symbolic link");
    }
    const bool dotHidden = NameIsDotHidden(path);
    if (dotHidden && !(attrs & kAttrHidden))
        return fail("a name that starts with '.' is always hidden");

    std::uint32_t stored = attrs & kStoredBits;
    if (dotHidden)
        stored &= ~kAttrHidden;
    const bool hadXattr = ReadXattr(path, kDosAttribXattr).has_value();

    auto writeBits = [&] {
        if (stored == 0 && !hadXattr)
            return true;
        if (stored == 0)
            return WriteXattrAsOwner(path, kDosAttribXattr, nullptr) || failWithErrno();
        char text[16];
        std::snprintf(text, sizeof(text), "0x%x", stored);
        const std::string value = text;
        return WriteXattrAsOwner(path, kDosAttribXattr, &value) || failWithErrno();
    };
    auto writeMode = [&] {
        const mode_t current = st.st_mode & 07777;
        mode_t mode = current;
        if (attrs & kAttrReadOnly)
            mode &= ~static_cast<mode_t>(0222);
        else if ((mode & 0222) == 0)
            mode |= WriteBitsToGiveBack(mode);
        return mode == current || ChmodNoFollow(path, mode) || failWithErrno();
    };
    // Write the extended attribute while the file is still writable.
    if (attrs & kAttrReadOnly)
        return writeBits() && writeMode();
    return writeMode() && writeBits();
}

std::optional<FileTimes> GetFileTimes(const std::string& path)
{
    const auto info = GetFileInfo(path);
    if (!info)
        return std::nullopt;
    return info->times;
}

bool SetFileCreationTime(const std::string& path, FileTime t)
{
    if (!FileExists(path) && !FolderExists(path))
        return false;
    const std::string value = std::to_string(t);
    return WriteXattrAsOwner(path, kCreationXattr, &value);
}

bool SetFileLastWriteTime(const std::string& path, FileTime t)
{
    return SetOneTime(path, t, false);
}

bool SetFileLastAccessTime(const std::string& path, FileTime t)
{
    return SetOneTime(path, t, true);
}

bool SetFileTimes(const std::string& path, const FileTimes& times)
{
    const bool creation = SetFileCreationTime(path, times.creation);
    timespec both[2] = {TimespecFromFileTime(times.lastAccess), TimespecFromFileTime(times.lastWrite)};
    const bool others = utimensat(AT_FDCWD, path.c_str(), both, 0) == 0;
    return creation && others;
}

bool SetFileTimesOfDescriptor(int fd, const FileTimes& times)
{
    // An open file of ours: written while it is still writable, so the
    // owner's w bit needs no lending here.
    const std::string value = std::to_string(times.creation);
    const bool creation = fsetxattr(fd, kCreationXattr, value.data(), value.size(), 0) == 0;
    const timespec both[2] = {TimespecFromFileTime(times.lastAccess), TimespecFromFileTime(times.lastWrite)};
    const bool others = futimens(fd, both) == 0;
    return creation && others;
}

bool DeleteFilePlain(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    if (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0)
        return false; // read-only: refused, as the tools expect
    return unlink(path.c_str()) == 0;
}

bool MoveFileNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    // File systems without the flag: link() refuses an existing target too.
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    if (unlink(from.c_str()) != 0) {
        unlink(to.c_str());
        return false;
    }
    return true;
}

bool CreateFolderWithParents(const std::string& folder)
{
    if (folder.empty())
        return false;
    std::string path;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = folder.find('/', pos + 1);
        path = folder.substr(0, pos);
        if (!path.empty() && mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return FolderExists(folder);
}

bool RemoveEmptyFolder(const std::string& folder)
{
    return rmdir(folder.c_str()) == 0;
}

bool SyncFolderOf(const std::string& path)
{
    std::string folder = ParentFolder(path);
    if (folder.empty())
        folder = ".";
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

std::string WithTrailingSeparator(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string ParentFolder(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtensionOf(std::string_view name)
{
    const auto dot = name.rfind('.');
    const auto slash = name.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    return std::string(name.substr(dot));
}

std::string ExpandFileName(const std::string& path)
{
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof(cwd)) == nullptr)
            return path;
        absolute = WithTrailingSeparator(cwd) + path;
    }
    std::vector<std::string> parts;
    std::size_t start = 1;
    while (start <= absolute.size()) {
        auto end = absolute.find('/', start);
        if (end == std::string::npos)
            end = absolute.size();
        const std::string part = absolute.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const auto& part : parts)
        result += "/" + part;
    if (result.empty())
        result = "/";
    else if (absolute.back() == '/')
        result += "/";
    return result;
}

} // namespace dorvane
