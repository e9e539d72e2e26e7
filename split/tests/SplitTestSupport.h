#pragma once
// Helpers shared by the split and join tests: deterministic content, sparse
// files and a run control that records progress and cancels on demand.

#include "platform/engine/FileSystem.h"
#include "platform/engine/RunControl.h"

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace dorvane::testing {

inline std::string PatternBytes(std::size_t size, unsigned seed = 1)
{
    std::string bytes(size, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<char>(state >> 24);
    }
    return bytes;
}

// A file of size bytes that occupies almost no disk: a hole with a marker
// string written at the given offsets.
inline bool MakeSparseFile(const std::string& path, std::int64_t size,
                           const std::vector<std::pair<std::int64_t, std::string>>& marks = {})
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    bool ok = ::ftruncate(fd, size) == 0;
    for (const auto& [offset, text] : marks)
        ok = ok && ::pwrite(fd, text.data(), text.size(), offset) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && ok;
}

inline std::string ReadAt(const std::string& path, std::int64_t offset, std::size_t size)
{
    std::string bytes(size, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY);
    const ssize_t n = fd < 0 ? -1 : ::pread(fd, bytes.data(), size, offset);
    if (fd >= 0)
        ::close(fd);
    bytes.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return bytes;
}

struct RecordingRun {
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    int pumps = 0;
    std::int64_t cancelAfterBytes = -1; // cancel once this much is done
    bool cancelFlag = false;

    RunControl Control()
    {
        RunControl run;
        run.pump = [this] { ++pumps; };
        run.cancelled = [this] { return cancelFlag; };
        run.progress = [this](std::int64_t done, std::int64_t total) {
            progress.emplace_back(done, total);
            if (cancelAfterBytes >= 0 && done >= cancelAfterBytes)
                cancelFlag = true;
        };
        return run;
    }
};

// While alive, no file of this process may grow beyond limit bytes: writes
// past it fail (EFBIG) as they would on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::int64_t limit)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        lowered.rlim_cur = static_cast<rlim_t>(limit);
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};

inline FileTimes SampleTimes()
{
    // Distinct, whole-second moments in 2009, 2012 and 2015.
    return {128752416000000000LL, 129700000000000000LL, 130650000000000000LL};
}

} // namespace dorvane::testing
