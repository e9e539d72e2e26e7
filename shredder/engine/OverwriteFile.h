#pragma once
// The file services of the overwrite: a write-through, uncached handle on an
// existing regular file, the cluster size of the file system that holds a
// file, truncation, and the aligned buffer that uncached writes need.
//
// Uncached means O_DIRECT | O_SYNC. Where the file system refuses O_DIRECT
// (at open, or with EINVAL on a write it cannot align) the handle drops to
// O_SYNC alone and every pass ends with fdatasync, so the data still reaches
// the device before the file is truncated. Symbolic links are never followed.
// Linux has no mandatory sharing modes: the exclusive open of the classic API
// is not emulated, other programs may keep the file open meanwhile.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

namespace dorvane {

// The platform error: an operating-system error code with the system's
// message text, prefixed by what was attempted.
class EOSError final : public std::system_error {
public:
    EOSError(int code, const std::string& what) : std::system_error(code, std::system_category(), what) {}
};

[[noreturn]] void RaiseOSError(int code, const std::string& what);

class TOverwriteFile final {
public:
    // Opens an existing regular file for writing, write-through and uncached.
    // Raises EOSError when the file cannot be opened (missing, read-only
    // attribute set - also for a privileged user -, a symbolic link, not a
    // regular file).
    static TOverwriteFile OpenExisting(const std::string& path);

    TOverwriteFile(TOverwriteFile&& other) noexcept;
    TOverwriteFile& operator=(TOverwriteFile&&) = delete;
    TOverwriteFile(const TOverwriteFile&) = delete;
    TOverwriteFile& operator=(const TOverwriteFile&) = delete;
    ~TOverwriteFile();

    bool IsOpen() const noexcept { return m_fd >= 0; }
    bool IsDirect() const noexcept { return m_direct; }
    // Size from the file's metadata; -1 when it cannot be read.
    std::int64_t Size() const noexcept;

    bool Rewind() noexcept;
    // Writes all of data at the current position (retrying short writes).
    bool WriteAll(const std::uint8_t* data, std::size_t size) noexcept;
    bool SyncData() noexcept;
    // Cuts the file to length 0 through this handle and makes that durable,
    // so the truncation reaches the file that was overwritten whatever
    // happened to its name meanwhile. Raises EOSError when it is refused.
    void TruncateToZero(const std::string& path);
    int Descriptor() const noexcept { return m_fd; }
    void Close() noexcept;

private:
    TOverwriteFile(int fd, bool direct) noexcept : m_fd(fd), m_direct(direct) {}
    bool DropDirectMode() noexcept;

    int m_fd = -1;
    bool m_direct = false;
};

// Allocation unit of the file system that holds path (statvfs). Raises EOSError.
std::int64_t ClusterSizeOf(const std::string& path);

// A zero-filled buffer whose start and length satisfy the alignment of
// uncached writes (the page size, which every block device's sector divides).
class TAlignedBuffer final {
public:
    explicit TAlignedBuffer(std::size_t size); // raises EOSError(ENOMEM)
    std::uint8_t* data() noexcept { return m_data.get(); }
    const std::uint8_t* data() const noexcept { return m_data.get(); }
    std::size_t size() const noexcept { return m_size; }

private:
    struct Free {
        void operator()(std::uint8_t* p) const noexcept;
    };
    std::unique_ptr<std::uint8_t, Free> m_data;
    std::size_t m_size = 0;
};

} // namespace dorvane
