/*
 * Gives the file containers a read-only regular-file handle, percent progress with a cancel
 * answer, a worker count, and the loop that writes a file's coded blocks in order. RunInFileOrder
 * alternates between two steps. It fills free pipeline slots through the caller's fill step, then
 * waits for the oldest job and writes it, so later blocks are coded while earlier ones are
 * written. The containerfile helpers build the shared messages with the quoted file name.
 */
#include "crypto/container/ContainerFileInput.h"

#include "crypto/container/CompressionMethod.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane {

TInputFile::TInputFile(const std::string& path) : m_fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
{
    struct stat info {};
    // A file that opens but is not regular, or whose fstat fails, is closed and flagged. Callers
    // can then tell it apart from a file that could not be opened at all.
    if (m_fd >= 0 && (fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        close(m_fd);
        m_fd = -1;
        m_notRegular = true;
    }
    if (m_fd >= 0)
        (void)posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

TInputFile::~TInputFile()
{
    if (m_fd >= 0)
        close(m_fd);
}

std::int64_t TInputFile::Size() const
{
    struct stat info {};
    return fstat(m_fd, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

std::int64_t TInputFile::ReadFull(std::uint8_t* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        // EINTR is retried and short reads loop. A read of 0 means end of file, so the count
        // returned is then below size.
        const ssize_t n = read(m_fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

bool TInputFile::SeekTo(std::int64_t position)
{
    // True only when the new offset is exactly the requested position.
    return lseek(m_fd, position, SEEK_SET) == position;
}

mode_t TInputFile::PermissionBits() const
{
    struct stat info {};
    // Masking with 0777 drops the set-id and sticky bits; 0600 is used when fstat fails.
    return fstat(m_fd, &info) == 0 ? (info.st_mode & 0777) : 0600;
}

bool ContainerCancelRequested(const ContainerProgress& progress, std::int64_t position, std::int64_t size)
{
    if (!progress || size <= 0)
        return false;
    bool cancel = false;
    // For example, 1 of 8 bytes is 12.5 and reports 12, while 5 of 15 is 33.3 and reports 33.
    progress(std::nearbyint(100.0 * static_cast<double>(position) / static_cast<double>(size)), cancel);
    return cancel;
}

unsigned ContainerWorkerCount(unsigned requested, int method)
{
    const unsigned threads = ContainerThreadCount(requested);
    const TMethodParameters parameters = MethodParameters(method);
    // An explicit request, or any family other than PPM, keeps the thread count as it is.
    if (requested != 0 || parameters.family != TCompressorFamily::Ppm)
        return threads;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return threads;
    // A quarter of physical memory. With 16 GiB and method 4's 100 MB model, 4 GiB divided by
    // 104857600 bytes gives 40 models, capped by the thread count.
    const std::uint64_t budget = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 4;
    const std::uint64_t perModel = static_cast<std::uint64_t>(parameters.memoryMb) * 1024 * 1024;
    const std::uint64_t fitting = std::max<std::uint64_t>(1, budget / perModel);
    return static_cast<unsigned>(std::min<std::uint64_t>(threads, fitting));
}

namespace {

void ReleaseLargeBuffers(TBlockJob& job)
{
    // Swapping with an empty vector frees the capacity; clear() alone would keep it.
    if (job.input.capacity() > kLargeJobBuffer)
        Bytes().swap(job.input);
    if (job.output.capacity() > kLargeJobBuffer)
        Bytes().swap(job.output);
}

} // namespace

bool RunInFileOrder(TBlockPipeline& pipeline, const std::function<TSlotFill(TBlockJob&, std::size_t)>& fill,
                    const EContainerError& notOk, TSafeOutputFile& output, const std::string& dest,
                    const ContainerProgress& progress, std::int64_t size)
{
    bool readAll = false;
    while (true) {
        while (!readAll && pipeline.HasFreeSlot()) {
            const std::size_t inFlight = pipeline.InFlight();
            const TSlotFill filled = fill(pipeline.FreeSlot(), inFlight);
            if (filled == TSlotFill::Wait) {
                // Waiting with no job in flight would never be released, so it is treated as a
                // logic error.
                if (inFlight == 0)
                    throw std::logic_error("a slot left empty with nothing in flight");
                break;
            }
            if (filled == TSlotFill::Failed) {
                // Reading stops here. The failed job's error is thrown only once it becomes the
                // oldest job, after the jobs before it are written.
                pipeline.SubmitDone();
                readAll = true;
                break;
            }
            readAll = filled == TSlotFill::Last;
            pipeline.Submit(readAll);
        }
        // Nothing in flight after filling means every block has been written.
        if (pipeline.InFlight() == 0)
            return true;
        TBlockJob& job = pipeline.WaitOldest();
        if (job.error)
            std::rethrow_exception(job.error);
        if (!job.ok)
            throw notOk;
        if (!output.Write(job.view, job.viewSize))
            containerfile::FailOutput(TContainerErrorKind::WriteFailed, "Cannot write to file ", output, dest);
        // The position is copied before the slot is released for reuse.
        const std::int64_t position = job.position;
        ReleaseLargeBuffers(job);
        pipeline.ReleaseOldest();
        if (ContainerCancelRequested(progress, position, size))
            return false; // the caller's workers are joined and its temporary file goes with output
    }
}

namespace containerfile {

std::string Quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

std::exception_ptr ErrorOf(TContainerErrorKind kind, const std::string& text, const std::string& name)
{
    return std::make_exception_ptr(EContainerError(kind, text + Quoted(name)));
}

void Fail(TContainerErrorKind kind, const std::string& text, const std::string& name, const std::string& tail)
{
    throw EContainerError(kind, text + Quoted(name) + tail);
}

void FailOutput(TContainerErrorKind kind, const std::string& text, const TSafeOutputFile& output,
                const std::string& name)
{
    throw EContainerError(kind, text + Quoted(name), output.Error());
}

void FailIfChanged(const TInputFile& input, const std::optional<TFileStamp>& atStart, const std::string& source)
{
    const std::optional<TFileStamp> now = input.Stamp();
    // A stamp that could not be taken at the start or now also counts as a change.
    if (!atStart || !now || !now->SameFileUnchanged(*atStart))
        Fail(TContainerErrorKind::SourceChanged, "File ", source, " changed while it was being read.");
}

} // namespace containerfile

} // namespace dorvane
