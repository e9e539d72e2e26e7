/*
 * Writes output through a temporary file that gets its final name only on Commit. Create resolves
 * the destination, checks what stands there and opens an unnamed O_TMPFILE in the destination's
 * folder, or failing that a randomly named hidden file. Write streams bytes to that descriptor,
 * and Commit sets the owner and mode, fsyncs, gives the file its final name and syncs the folder.
 * Any failing step goes through Fail, which runs Discard to close the descriptor and unlink a
 * named temporary file. The destructor runs Discard too, and each Create starts by discarding what
 * an earlier use left.
 */
#include "platform/engine/SafeOutputFile.h"

#include "platform/engine/FileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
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

// A short hidden name of our own: the destination's name may already use the
// whole length a name can have.
std::string TemporaryNameIn(const std::string& folder)
{
    return folder + ".dorvane-" + RandomSuffix() + ".tmp";
}

mode_t CurrentUmask()
{
    // umask can only be read by setting it; the value is put back at once.
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

std::string DescriptorPath(int fd)
{
    // Linking this path with AT_SYMLINK_FOLLOW is how Commit gives the unnamed O_TMPFILE file a
    // name.
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

TSafeOutputFile::~TSafeOutputFile()
{
    Discard();
}

bool TSafeOutputFile::Fail(std::string reason)
{
    Discard();
    m_error = std::move(reason);
    return false;
}

bool TSafeOutputFile::FailErrno(int error)
{
    return Fail(std::strerror(error));
}

bool TSafeOutputFile::ResolveDestination(const std::string& dest)
{
    m_dest = dest;
    struct stat link {};
    // A missing name, or anything that is not a link, is used exactly as given; Create checks it
    // next.
    if (lstat(dest.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return true;
    if (m_options.link == TLinkAtDestination::Refuse)
        return Fail("refused: symbolic link at the output name");
    // Follow the whole chain; a dangling link names the file it would create.
    char resolved[PATH_MAX];
    // realpath fails with ENOENT when the chain ends at a missing file.
    if (realpath(dest.c_str(), resolved) != nullptr) {
        m_dest = resolved;
        return true;
    }
    if (errno != ENOENT)
        return FailErrno(errno);
    const std::string folder = ParentFolder(dest);
    char target[PATH_MAX];
    // readlink adds no terminator; the length it returns bounds the text, and only this first
    // link's stored text is read.
    const ssize_t length = readlink(dest.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return FailErrno(errno);
    const std::string text(target, static_cast<std::size_t>(length));
    // A relative target is taken relative to the link's own folder.
    m_dest = text.front() == '/' ? text : folder + text;
    return true;
}

bool TSafeOutputFile::Create(const std::string& dest, const TSafeOutputOptions& options)
{
    // Reusing the object drops any temporary file left by an earlier Create.
    Discard();
    m_error.clear();
    m_replaced.reset();
    m_options = options;
    if (!ResolveDestination(dest))
        return false;
    struct stat existing {};
    if (lstat(m_dest.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            return Fail("the output name is a folder");
        // Reached when the resolved name is still a link, for example when a dangling link's text
        // names another link.
        if (S_ISLNK(existing.st_mode))
            return Fail("refused: symbolic link at the output name");
        if (!S_ISREG(existing.st_mode))
            return Fail("the output name is not a regular file");
        if (m_options.existing == TExistingDestination::Refuse)
            return Fail("the output file exists already");
        const auto attributes = GetFileAttributes(m_dest);
        if (attributes && (*attributes & kAttrReadOnly) != 0)
            return Fail("the existing output file is read-only");
        // Kept for Commit, which copies this owner, and this mode unless one is set, to the new
        // file.
        m_replaced = existing;
    }
    const std::string folder = ParentFolder(m_dest);
    // An unnamed file first: if the process dies, nothing is left behind.
    const int unnamed = open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        m_fd = unnamed;
        return true;
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string candidate = TemporaryNameIn(folder);
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            m_fd = fd;
            m_tempPath = candidate;
            return true;
        }
        // Only a name clash is retried; any other error ends Create.
        if (errno != EEXIST)
            return FailErrno(errno);
    }
    return Fail("no free temporary name in the output folder");
}

void TSafeOutputFile::Reserve(std::int64_t bytes) const
{
    if (m_fd >= 0 && bytes > 0)
        (void)fallocate(m_fd, FALLOC_FL_KEEP_SIZE, 0, bytes); // advice only, see the header
}

bool TSafeOutputFile::Write(const std::uint8_t* data, std::size_t size)
{
    if (m_fd < 0)
        return Fail("the output file is not open");
    while (size > 0) {
        const ssize_t n = write(m_fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return FailErrno(errno);
        // A write of zero bytes would make the loop spin forever, so it is reported as a full
        // disk.
        if (n == 0)
            return FailErrno(ENOSPC);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

mode_t TSafeOutputFile::FinalMode() const
{
    if (m_options.mode)
        return *m_options.mode & 07777;
    if (m_replaced)
        return m_replaced->st_mode & 07777;
    // With umask 022 this gives 0644.
    return 0666 & ~CurrentUmask();
}

bool TSafeOutputFile::Commit()
{
    if (m_fd < 0)
        return Fail("the output file is not open");
    if (m_replaced) // keeps the owner where we may (root, or a group of ours); failure is harmless
        (void)!fchown(m_fd, m_replaced->st_uid, m_replaced->st_gid);
    // The mode is set before the fsync, so the flushed file already carries it.
    if (fchmod(m_fd, FinalMode()) != 0 || fsync(m_fd) != 0)
        return FailErrno(errno);
    const bool noReplace = m_options.existing == TExistingDestination::Refuse;
    if (m_tempPath.empty()) {
        // Give the unnamed file a name: straight at dest when nothing may be
        // replaced (linkat never replaces), else a temporary one to rename.
        const std::string linkName = noReplace ? m_dest : TemporaryNameIn(ParentFolder(m_dest));
        // linkat fails with EEXIST when dest exists, which is how Refuse avoids replacing it.
        if (linkat(AT_FDCWD, DescriptorPath(m_fd).c_str(), AT_FDCWD, linkName.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return FailErrno(errno == EEXIST && noReplace ? EEXIST : errno);
        if (noReplace) {
            close(m_fd);
            m_fd = -1;
            return SyncFolderOf(m_dest) || Fail("the output folder could not be flushed");
        }
        m_tempPath = linkName;
    }
    // close can report a deferred write error, so its result decides whether the file is renamed.
    if (close(m_fd) != 0) {
        m_fd = -1;
        return FailErrno(errno);
    }
    m_fd = -1;
    // Refuse moves the file without replacing anything; otherwise rename swaps dest in one step,
    // so readers see either the old file or the new one.
    const bool renamed =
        noReplace ? MoveFileNoReplace(m_tempPath, m_dest) : std::rename(m_tempPath.c_str(), m_dest.c_str()) == 0;
    if (!renamed)
        return FailErrno(errno);
    // Cleared so that the destructor's Discard does not unlink the file that now stands at dest.
    m_tempPath.clear();
    return SyncFolderOf(m_dest) || Fail("the output folder could not be flushed");
}

void TSafeOutputFile::Discard()
{
    if (m_fd >= 0) {
        // An unnamed O_TMPFILE file needs no unlink, because closing its descriptor frees it.
        close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty()) {
        unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

} // namespace dorvane
