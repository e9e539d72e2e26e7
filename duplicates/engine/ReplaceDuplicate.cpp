/*
 * Wins back a duplicate's space, either by a hard link to the kept file or by letting the kernel
 * share the kept file's blocks with it. Both ways start with CheckPair on the names. The link way
 * then compares every byte through descriptors opened without following links. It makes the link
 * under a random temporary name in the duplicate's folder, checks the duplicate's stamp again and
 * renames the link over it. The sharing way opens both files, checks their stamps on the
 * descriptors, and passes the file to FIDEDUPERANGE in chunks. Each refusal returns a failure kind
 * with an English reason.
 */
#include "duplicates/engine/ReplaceDuplicate.h"

#include "platform/engine/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <optional>
#include <random>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane {

namespace {

// The kernel shares at most this much per call on some file systems.
constexpr std::int64_t kDedupeChunk = 16 * 1024 * 1024;

TReplaceResult Refused(TReplaceFailure failure, std::string reason)
{
    return {false, failure, std::move(reason)};
}

TReplaceResult SystemRefused(const std::string& what, int error)
{
    // For example: "the files cannot be read: Permission denied".
    return {false, TReplaceFailure::System, what + ": " + std::strerror(error)};
}

class Descriptor final {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The checks both ways share: two regular files (not links), unchanged since
// they were grouped, the duplicate writable, both on one file system.
std::optional<TReplaceResult> CheckPair(const std::string& duplicate, const TFileStamp& duplicateStamp,
                                        const std::string& kept, const TFileStamp& keptStamp)
{
    struct stat dup {};
    struct stat keep {};
    // lstat, not stat: a symbolic link at either name is seen as a link and refused below, rather
    // than followed to its target.
    if (lstat(duplicate.c_str(), &dup) != 0)
        return SystemRefused("the file cannot be examined", errno);
    if (lstat(kept.c_str(), &keep) != 0)
        return SystemRefused("the kept file cannot be examined", errno);
    if (!S_ISREG(dup.st_mode) || !S_ISREG(keep.st_mode))
        return Refused(TReplaceFailure::NotRegular, "not a regular file (a link or something else stands at the name)");
    const std::optional<TFileStamp> dupNow = StampOf(duplicate);
    const std::optional<TFileStamp> keepNow = StampOf(kept);
    if (!dupNow || !StillAsGrouped(*dupNow, duplicateStamp))
        return Refused(TReplaceFailure::Changed, "the file has changed since it was grouped");
    if (!keepNow || !StillAsGrouped(*keepNow, keptStamp))
        return Refused(TReplaceFailure::Changed, "the kept file has changed since it was grouped");
    // Hard links cannot cross file systems, so a pair on two devices is refused before anything is
    // read.
    if (dup.st_dev != keep.st_dev)
        return Refused(TReplaceFailure::OtherFileSystem, "the kept file lies on another file system");
    // Same device and inode means the two names are already links of one file.
    if (dup.st_ino == keep.st_ino)
        return Refused(TReplaceFailure::SameFile, "the file is already the kept file");
    // Refused only when no write bit is set for owner, group or others: 0444 is refused and 0644
    // passes.
    if ((dup.st_mode & 0222) == 0)
        return Refused(TReplaceFailure::ReadOnly, "the file is read-only");
    return std::nullopt;
}

std::string TemporaryNameBeside(const std::string& path)
{
    static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string suffix;
    // Ten characters from 36 make a clash with an existing name unlikely, and the caller still
    // tries again on EEXIST.
    for (int i = 0; i < 10; ++i)
        suffix += kDigits[random() % (sizeof(kDigits) - 1)];
    return ParentFolder(path) + ".dorvane-link-" + suffix + ".tmp";
}

// Reads both files side by side; each must be the file that was grouped
// while it is read.
std::optional<TReplaceResult> CompareBytes(const std::string& duplicate, const TFileStamp& duplicateStamp,
                                           const std::string& kept, const TFileStamp& keptStamp)
{
    // O_NOFOLLOW makes open fail on a symbolic link, so a link put at a name after CheckPair is
    // not read through.
    const Descriptor a(::open(duplicate.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    const Descriptor b(::open(kept.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (a.get() < 0 || b.get() < 0)
        return SystemRefused("the files cannot be read", errno);
    const std::optional<TFileStamp> aNow = StampOfDescriptor(a.get());
    const std::optional<TFileStamp> bNow = StampOfDescriptor(b.get());
    // The stamps come from the open descriptors, so the bytes read below belong to the grouped
    // files even if a name is replaced meanwhile.
    if (!aNow || !StillAsGrouped(*aNow, duplicateStamp) || !bNow || !StillAsGrouped(*bNow, keptStamp))
        return Refused(TReplaceFailure::Changed, "the file has changed since it was grouped");
    constexpr std::size_t kBlock = 256 * 1024;
    const std::unique_ptr<char[]> bufferA(new char[kBlock]);
    const std::unique_ptr<char[]> bufferB(new char[kBlock]);
    // Exactly keptStamp.size bytes are compared from each file.
    for (std::int64_t offset = 0; offset < keptStamp.size;) {
        const std::size_t length = static_cast<std::size_t>(std::min<std::int64_t>(kBlock, keptStamp.size - offset));
        for (const auto& [fd, buffer] : {std::pair{a.get(), bufferA.get()}, std::pair{b.get(), bufferB.get()}}) {
            std::size_t done = 0;
            while (done < length) {
                // pread uses an explicit offset, so the descriptors' positions do not matter, and
                // a short read is continued from where it stopped.
                const ssize_t got = ::pread(fd, buffer + done, length - done, offset + static_cast<std::int64_t>(done));
                if (got < 0 && errno == EINTR)
                    continue;
                // A read of zero bytes before the block is full means the file ended early. That,
                // or an error, counts as a changed file.
                if (got <= 0)
                    return Refused(TReplaceFailure::Changed, "the file has changed since it was grouped");
                done += static_cast<std::size_t>(got);
            }
        }
        // A 600 KiB file is compared in blocks of 262144, 262144 and 90112 bytes.
        if (std::memcmp(bufferA.get(), bufferB.get(), length) != 0)
            return Refused(TReplaceFailure::Differs, "the contents differ");
        offset += static_cast<std::int64_t>(length);
    }
    return std::nullopt;
}

} // namespace

bool StillAsGrouped(const TFileStamp& now, const TFileStamp& grouped)
{
    return now.SameFile(grouped) && now.size == grouped.size && now.modified.tv_sec == grouped.modified.tv_sec &&
           now.modified.tv_nsec == grouped.modified.tv_nsec;
}

TReplaceResult ReplaceWithHardLink(const std::string& duplicate, const TFileStamp& duplicateStamp,
                                   const std::string& kept, const TFileStamp& keptStamp)
{
    if (std::optional<TReplaceResult> refused = CheckPair(duplicate, duplicateStamp, kept, keptStamp))
        return *refused;
    if (std::optional<TReplaceResult> refused = CompareBytes(duplicate, duplicateStamp, kept, keptStamp))
        return *refused;
    // The new link gets a name of its own first; only a rename, which the
    // file system does in one step, puts it in the duplicate's place.
    std::string temporary;
    // Up to eleven names are tried (attempts 0 to 10). Only EEXIST, a name already taken, leads to
    // another try.
    for (int attempt = 0;; ++attempt) {
        temporary = TemporaryNameBeside(duplicate);
        if (::link(kept.c_str(), temporary.c_str()) == 0)
            break;
        if (errno != EEXIST || attempt >= 10)
            return SystemRefused("the link cannot be made", errno);
    }
    // The duplicate is checked again once the link exists. If it changed meanwhile, it keeps its
    // place and the temporary link is removed.
    const std::optional<TFileStamp> again = StampOf(duplicate);
    if (!again || !StillAsGrouped(*again, duplicateStamp)) {
        ::unlink(temporary.c_str());
        return Refused(TReplaceFailure::Changed, "the file has changed since it was grouped");
    }
    // rename replaces the name in one step: it leads to the old file until then, and to the kept
    // file afterwards.
    if (::rename(temporary.c_str(), duplicate.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return SystemRefused("the link cannot take the file's place", error);
    }
    SyncFolderOf(duplicate);
    return {true, TReplaceFailure::None, {}};
}

TReplaceResult ShareDataWithKept(const std::string& duplicate, const TFileStamp& duplicateStamp,
                                 const std::string& kept, const TFileStamp& keptStamp)
{
    if (std::optional<TReplaceResult> refused = CheckPair(duplicate, duplicateStamp, kept, keptStamp))
        return *refused;
    // Both files are opened without following links. The duplicate is opened for reading and
    // writing as the ioctl's destination.
    const Descriptor source(::open(kept.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (source.get() < 0)
        return SystemRefused("the kept file cannot be opened", errno);
    const Descriptor target(::open(duplicate.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (target.get() < 0)
        return SystemRefused("the file cannot be opened", errno);
    // What was opened must be what was checked.
    const std::optional<TFileStamp> sourceNow = StampOfDescriptor(source.get());
    const std::optional<TFileStamp> targetNow = StampOfDescriptor(target.get());
    if (!targetNow || !StillAsGrouped(*targetNow, duplicateStamp))
        return Refused(TReplaceFailure::Changed, "the file has changed since it was grouped");
    if (!sourceNow || !StillAsGrouped(*sourceNow, keptStamp))
        return Refused(TReplaceFailure::Changed, "the kept file has changed since it was grouped");

    const std::size_t bytes = sizeof(file_dedupe_range) + sizeof(file_dedupe_range_info);
    const std::unique_ptr<unsigned char[]> storage(new unsigned char[bytes]);
    for (std::int64_t offset = 0; offset < keptStamp.size;) {
        // Cleared each round because the kernel writes status and bytes_deduped into the info
        // record.
        std::memset(storage.get(), 0, bytes);
        auto* range = reinterpret_cast<file_dedupe_range*>(storage.get());
        range->src_offset = static_cast<__u64>(offset);
        // A 40 MiB file asks for at least three chunks of 16, 16 and 8 MiB, and for more when the
        // kernel shares less than it was asked to.
        range->src_length = static_cast<__u64>(std::min(kDedupeChunk, keptStamp.size - offset));
        range->dest_count = 1;
        range->info[0].dest_fd = target.get();
        range->info[0].dest_offset = static_cast<__u64>(offset);
        if (::ioctl(source.get(), FIDEDUPERANGE, range) != 0) {
            const int error = errno;
            // These errors mean the file system or the pair cannot share data at all, so they are
            // reported as NotSupported rather than as a system failure.
            if (error == EOPNOTSUPP || error == ENOTTY || error == EINVAL || error == EXDEV)
                return Refused(TReplaceFailure::NotSupported, "the file system cannot share data between files");
            return SystemRefused("the data cannot be shared", error);
        }
        const file_dedupe_range_info& info = range->info[0];
        // Chunks shared before a difference stay shared. Their bytes were equal, so the
        // duplicate's content is unchanged.
        if (info.status == FILE_DEDUPE_RANGE_DIFFERS)
            return Refused(TReplaceFailure::Differs, "the contents differ");
        // A negative status is an errno value reported for this destination record, not by the
        // ioctl itself.
        if (info.status < 0) {
            const int error = -info.status;
            if (error == EOPNOTSUPP || error == EINVAL)
                return Refused(TReplaceFailure::NotSupported, "the file system cannot share data between files");
            return SystemRefused("the data cannot be shared", error);
        }
        // Without this, a count of zero would repeat the same chunk endlessly.
        if (info.bytes_deduped == 0)
            return Refused(TReplaceFailure::NotSupported, "the file system shared nothing");
        // The offset advances by what the kernel actually shared, which may be less than the chunk
        // asked for.
        offset += static_cast<std::int64_t>(info.bytes_deduped);
    }
    return {true, TReplaceFailure::None, {}};
}

} // namespace dorvane
