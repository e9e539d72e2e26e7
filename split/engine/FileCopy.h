#pragma once
// Low-level pieces the splitter and the joiner share: an owned descriptor and
// one bounded copy step between two descriptors.

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace dorvane {

// Both tools move data in steps of this size; progress and the cancel check
// happen once per step.
inline constexpr std::int64_t kSplitBlockSize = 65536;

class TFileHandle final {
public:
    TFileHandle() = default;
    explicit TFileHandle(int fd) : m_fd(fd) {}
    ~TFileHandle() { Close(); }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    TFileHandle(TFileHandle&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    TFileHandle& operator=(TFileHandle&& other) noexcept;

    bool IsOpen() const { return m_fd >= 0; }
    int Get() const { return m_fd; }
    // False when the kernel reports a deferred write error at close.
    bool Close();

private:
    int m_fd = -1;
};

// Opens an existing regular file for reading; a folder, a fifo or a device
// gives a closed handle rather than a blocking open or a failing read, with
// the reason in reason when given.
TFileHandle OpenRegularFileForReading(const std::string& path, std::string* reason = nullptr);

// Creates or truncates a file for writing (permissions 0666 minus umask).
TFileHandle CreateFileForWriting(const std::string& path);

// True when path exists and is the same file (device and inode) as st.
bool IsSameFile(const std::string& path, const struct stat& st);

struct TCopyStep {
    std::int64_t bytes = 0; // bytes taken from the input and stored in the output
    bool readError = false;
    bool shortWrite = false; // the output stored fewer bytes than were read (disk full)
    int error = 0;           // the system's error number of a failed step, where known
};

// The reason of a failed step: the system's text (a short write without one
// is a full disk).
std::string CopyStepReason(const TCopyStep& step);

// Moves data from the current position of one descriptor to the current
// position of another, at most limit bytes a step. The kernel copies the data
// where it can (copy_file_range); where the file systems refuse that, one
// buffer of kSplitBlockSize bytes carries it. A step of 0 bytes without error
// means the input is used up (or limit was 0). A step that lies wholly in a
// hole of a sparse input leaves a hole in the output instead of writing
// zeros, so a sparse file and its parts stay sparse. One copier serves one
// input file.
class TChunkCopier final {
public:
    // The input is read from where it stands at the first step; between
    // steps nothing else may move its position.
    TCopyStep Step(int in, int out, std::int64_t limit);

private:
    TCopyStep CopyStep(int in, int out, std::size_t bounded);
    std::int64_t HoleBytesAhead(int in, std::int64_t limit);
    TCopyStep SkipHole(int in, int out, std::int64_t bytes);
    TCopyStep BufferedStep(int in, int out, std::size_t limit);

    bool m_kernelCopy = true;
    std::vector<char> m_buffer;
    // The last data or hole region of the input that was looked up.
    std::int64_t m_regionStart = -1;
    std::int64_t m_regionEnd = -1;
    bool m_regionIsHole = false;
    std::int64_t m_inputSize = 0; // when the region was looked up
    std::int64_t m_position = -1; // of the input, once known
};

// Rounded percentage of done in total; an empty total counts as complete.
int PercentOf(std::int64_t done, std::int64_t total);

} // namespace dorvane
