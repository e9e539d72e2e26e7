#include "duplicates/engine/ContentClasses.h"

#include "crypto/digest/FileDigest.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace dorvane {

namespace {

// Files of up to this size are read in one block; larger ones start with a
// small block, since most files of equal size differ early.
constexpr std::int64_t kWholeFileLimit = 64 * 1024;
constexpr std::size_t kFirstBlock = 16 * 1024;
// Later blocks share this much memory among a class's members.
constexpr std::size_t kBlockBudget = 8 * 1024 * 1024;
constexpr std::size_t kMinBlock = 4 * 1024;
constexpr std::size_t kMaxBlock = 1024 * 1024;
// Above this many members, files are opened for each block instead of being
// held open, so a large class never runs out of file descriptors: an eighth
// of the process's limit (two comparing threads and the rest of the program
// share it), within these bounds.
constexpr std::size_t kFewestHeldOpen = 64;
constexpr std::size_t kMostHeldOpen = 4096;

std::size_t MaxFilesHeldOpen()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kFewestHeldOpen;
    return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur / 8), kFewestHeldOpen, kMostHeldOpen);
}

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// One file being compared: held open, or reopened for every read when the
// class is too large to hold every member open.
class MemberFile final {
public:
    MemberFile(std::size_t index, const std::string& path) : m_index(index), m_path(path) {}
    ~MemberFile() { Close(); }
    MemberFile(const MemberFile&) = delete;
    MemberFile& operator=(const MemberFile&) = delete;

    std::size_t Index() const { return m_index; }
    int Error() const { return m_error; }
    const char* Reason() const { return m_reason; }

    // Opens the file. A file held open is checked by its reads (anything but
    // a regular file of the listed size fails them); one that is reopened
    // for every read is examined now, so each reopening finds the same file.
    bool Open(std::int64_t size, bool keepOpen)
    {
        // O_NONBLOCK keeps a fifo that replaced the file from blocking the open.
        m_size = size;
        if (!keepOpen)
            return true; // opened by its first read
        m_fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0)
            return Fail(errno, "cannot be opened");
        return true;
    }

    // Reads length bytes at offset into buffer. The block that ends the file
    // asks for one byte more (buffer has room for it): getting it means the
    // file grew since it was listed, as an early end means it shrank.
    bool Read(unsigned char* buffer, std::size_t length, std::int64_t offset, bool endsFile)
    {
        if (m_fd < 0 && !Reopen())
            return false;
        const std::size_t wanted = length + (endsFile ? 1 : 0);
        std::size_t done = 0;
        while (done < wanted) {
            const ssize_t got = ::pread(m_fd, buffer + done, wanted - done, offset + static_cast<std::int64_t>(done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return Fail(errno, "cannot be read");
            if (got == 0)
                break;
            done += static_cast<std::size_t>(got);
            // A regular file reads short only at its end: reaching exactly
            // the listed end that way needs no further read to prove it.
            if (endsFile && done == length)
                break;
        }
        if (done != length)
            return Fail(0, "changed since it was listed");
        if (!m_keepOpen)
            Close();
        return true;
    }

    // False (with the reason) when another process has the file open for writing.
    bool NotBeingWritten()
    {
        if (m_fd < 0 && !Reopen())
            return false;
        const bool written = OpenedForWritingElsewhere(m_fd);
        Close();
        return !written || Fail(EBUSY, "is open for writing in another program");
    }

    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    void HoldOpen(bool keepOpen) { m_keepOpen = keepOpen; }

private:
    bool Fail(int error, const char* reason)
    {
        m_error = error;
        m_reason = reason;
        Close();
        return false;
    }

    // The file, opened for a read: the first time it is examined, later
    // it must be the same file, unchanged.
    bool Reopen()
    {
        m_fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0)
            return Fail(errno, "cannot be opened");
        struct stat now {};
        if (::fstat(m_fd, &now) != 0)
            return Fail(errno, "cannot be examined");
        if (!m_examined) {
            if (!S_ISREG(now.st_mode) || now.st_size != m_size)
                return Fail(0, "changed since it was listed");
            m_stat = now;
            m_examined = true;
            return true;
        }
        if (now.st_dev != m_stat.st_dev || now.st_ino != m_stat.st_ino || now.st_size != m_stat.st_size ||
            !SameTime(now.st_mtim, m_stat.st_mtim))
            return Fail(0, "changed since it was listed");
        return true;
    }

    std::size_t m_index;
    const std::string& m_path;
    int m_fd = -1;
    bool m_keepOpen = true;
    bool m_examined = false;
    std::int64_t m_size = 0;
    struct stat m_stat {};
    int m_error = 0;
    const char* m_reason = "";
};

// Members whose bytes have agreed so far, and the digest of those bytes.
struct Pending {
    std::vector<MemberFile*> Members;
    std::unique_ptr<TContentDigest> Digest;
    std::int64_t Offset = 0;
};

// A hash of three short samples of a block (its start, middle and end): it
// only sorts blocks into buckets, which memcmp then confirms, so hashing
// never costs a pass over the whole block.
std::size_t SampleHash(const unsigned char* block, std::size_t length)
{
    constexpr std::size_t kSample = 16;
    if (length <= 3 * kSample)
        return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(block), length));
    char samples[3 * kSample];
    std::memcpy(samples, block, kSample);
    std::memcpy(samples + kSample, block + length / 2, kSample);
    std::memcpy(samples + 2 * kSample, block + length - kSample, kSample);
    return std::hash<std::string_view>()(std::string_view(samples, sizeof(samples)));
}

std::size_t BlockLength(std::int64_t size, std::int64_t offset, std::size_t members)
{
    const std::int64_t left = size - offset;
    if (offset == 0 && size <= kWholeFileLimit)
        return static_cast<std::size_t>(size);
    std::size_t block = offset == 0 ? kFirstBlock : std::clamp(kBlockBudget / members, kMinBlock, kMaxBlock);
    block -= block % kMinBlock;
    return static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(block)));
}

class Comparison final {
public:
    Comparison(std::int64_t size, int method, const TDigestFactory& makeDigest, const std::function<bool()>& stop,
               TContentClasses& result)
        : m_size(size), m_method(method), m_makeDigest(makeDigest), m_stop(stop), m_result(result)
    {
    }

    void Run(std::vector<MemberFile*> members)
    {
        std::vector<Pending> stack;
        std::unique_ptr<TContentDigest> digest = m_makeDigest(m_method);
        if (!digest || members.size() < 2)
            return;
        if (m_size == 0) {
            // Nothing to compare; a file that has bytes by now is not empty.
            std::vector<MemberFile*> empty;
            for (MemberFile* member : members) {
                unsigned char probe = 0;
                if (member->Read(&probe, 0, 0, true))
                    empty.push_back(member);
                else
                    Drop(member);
            }
            members = std::move(empty);
        }
        stack.push_back({std::move(members), std::move(digest), 0});
        while (!stack.empty()) {
            if (m_stop && m_stop()) {
                m_result.Complete = false;
                return;
            }
            Pending pending = std::move(stack.back());
            stack.pop_back();
            if (pending.Offset >= m_size)
                Finish(pending);
            else
                Split(pending, stack);
        }
    }

private:
    void Drop(MemberFile* member)
    {
        if (member->Error() != 0 || member->Reason()[0] != '\0')
            m_result.Unreadable.push_back({member->Index(), member->Error(), member->Reason()});
        member->Close();
    }

    void Finish(Pending& pending)
    {
        std::vector<std::size_t> members;
        for (MemberFile* member : pending.Members) {
            if (member->NotBeingWritten())
                members.push_back(member->Index());
            else
                Drop(member);
        }
        if (members.size() < 2)
            return;
        std::sort(members.begin(), members.end());
        m_result.Classes.push_back({std::move(members), pending.Digest->Text()});
    }

    // Reads the next block of every member and splits the members by it.
    void Split(Pending& pending, std::vector<Pending>& stack)
    {
        const std::size_t length = BlockLength(m_size, pending.Offset, pending.Members.size());
        const bool endsFile = pending.Offset + static_cast<std::int64_t>(length) == m_size;
        const std::size_t stride = length + 1;
        m_buffer.resize(stride * pending.Members.size());
        std::vector<std::pair<MemberFile*, const unsigned char*>> read;
        read.reserve(pending.Members.size());
        for (std::size_t i = 0; i < pending.Members.size(); ++i) {
            MemberFile* member = pending.Members[i];
            unsigned char* block = m_buffer.data() + i * stride;
            if (member->Read(block, length, pending.Offset, endsFile)) {
                read.emplace_back(member, block);
                m_result.BytesRead += length;
            } else {
                Drop(member);
            }
        }

        // Equal blocks by a hash of a few samples, confirmed by comparing
        // the bytes with the first block of each part.
        std::vector<std::vector<std::size_t>> parts;
        std::unordered_multimap<std::size_t, std::size_t> partByHash;
        for (std::size_t r = 0; r < read.size(); ++r) {
            const std::size_t hash = read.size() <= 2 ? 0 : SampleHash(read[r].second, length);
            std::size_t found = parts.size();
            const auto [first, last] = partByHash.equal_range(hash);
            for (auto it = first; it != last; ++it) {
                if (std::memcmp(read[parts[it->second].front()].second, read[r].second, length) == 0) {
                    found = it->second;
                    break;
                }
            }
            if (found == parts.size()) {
                partByHash.emplace(hash, parts.size());
                parts.emplace_back();
            }
            parts[found].push_back(r);
        }

        // Parts go on in the order of their first member, the first on top
        // of the stack; a member left alone is done.
        std::vector<Pending> next;
        std::vector<const unsigned char*> nextBytes; // the block each new part's digest takes
        for (const std::vector<std::size_t>& part : parts) {
            if (part.size() < 2) {
                read[part.front()].first->Close();
                continue;
            }
            Pending child;
            child.Offset = pending.Offset + static_cast<std::int64_t>(length);
            for (const std::size_t r : part)
                child.Members.push_back(read[r].first);
            next.push_back(std::move(child));
            nextBytes.push_back(read[part.front()].second);
        }
        for (std::size_t p = 0; p < next.size(); ++p) {
            next[p].Digest = p + 1 == next.size() ? std::move(pending.Digest) : pending.Digest->Clone();
            if (next[p].Digest)
                next[p].Digest->Update(nextBytes[p], length);
        }
        for (auto it = next.rbegin(); it != next.rend(); ++it)
            if (it->Digest)
                stack.push_back(std::move(*it));
    }

    std::int64_t m_size;
    int m_method;
    const TDigestFactory& m_makeDigest;
    const std::function<bool()>& m_stop;
    TContentClasses& m_result;
    std::vector<unsigned char> m_buffer;
};

} // namespace

TContentClasses CompareContents(const std::vector<std::string>& paths, std::int64_t size, int method,
                                const TDigestFactory& makeDigest, const std::function<bool()>& stop)
{
    TContentClasses result;
    std::vector<std::unique_ptr<MemberFile>> files;
    std::vector<MemberFile*> opened;
    const bool keepOpen = paths.size() <= MaxFilesHeldOpen();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        auto file = std::make_unique<MemberFile>(i, paths[i]);
        file->HoldOpen(keepOpen);
        ++result.FilesOpened;
        if (file->Open(size, keepOpen))
            opened.push_back(file.get());
        else
            result.Unreadable.push_back({i, file->Error(), file->Reason()});
        files.push_back(std::move(file));
    }
    Comparison(size, method, makeDigest, stop, result).Run(std::move(opened));
    std::sort(result.Classes.begin(), result.Classes.end(),
              [](const TContentClass& a, const TContentClass& b) { return a.Members.front() < b.Members.front(); });
    std::sort(result.Unreadable.begin(), result.Unreadable.end(),
              [](const TUnreadableFile& a, const TUnreadableFile& b) { return a.Member < b.Member; });
    return result;
}

} // namespace dorvane
