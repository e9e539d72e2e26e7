#pragma once
// What the file containers of both formats share around their records: the
// source file they read, the progress and cancel callback in percent, how
// many workers code the blocks of one file, and the loop that runs a file's
// blocks through the pipeline in file order.

#include "crypto/container/BlockPipeline.h"
#include "crypto/container/ContainerError.h"
#include "crypto/container/FileContainer.h" // ContainerProgress
#include "platform/engine/FileStamp.h"
#include "platform/engine/SafeOutputFile.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace dorvane {

// A read-only handle on a regular file, closed on every path. Anything else
// (a folder, a pipe, a device) counts as a file that cannot be opened: a pipe
// would block the run forever and a device has no end. O_NONBLOCK keeps the
// open itself from waiting on a pipe; it changes nothing for regular files.
class TInputFile final {
public:
    explicit TInputFile(const std::string& path);
    ~TInputFile();
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    bool NotRegular() const { return m_notRegular; }
    std::int64_t Size() const;
    // Reads until size bytes are in or the file ends; -1 on an error.
    std::int64_t ReadFull(std::uint8_t* data, std::size_t size);
    bool SeekTo(std::int64_t position);
    std::optional<TFileStamp> Stamp() const { return StampOfDescriptor(m_fd); }
    // The permission bits an output made from this file takes (never the
    // set-id or sticky bits).
    mode_t PermissionBits() const;

private:
    int m_fd;
    bool m_notRegular = false;
};

// Calls progress with the position in percent (rounded to the nearest
// integer, ties to even); true when it asks to cancel. Nothing is reported
// for an empty file.
bool ContainerCancelRequested(const ContainerProgress& progress, std::int64_t position, std::int64_t size);

// Workers for one file: as asked, or by default one per processor. Every
// PPM worker holds a model of the method's memory, so by default the models
// together stay within a quarter of the machine's memory (at least one).
unsigned ContainerWorkerCount(unsigned requested, int method);

// What a fill step did with the free slot it was handed.
enum class TSlotFill {
    More,   // filled; the file has more
    Last,   // filled; the file is read to its end
    Failed, // not read: job.error says why, and takes its turn behind the jobs before it
    Wait,   // left empty, to be filled once the jobs in flight are written (only while there are any)
};

// A job buffer larger than this is given back after its job, so that an
// unusually large record (another writer's, or a hostile length) does not
// keep its memory for the rest of the file.
inline constexpr std::size_t kLargeJobBuffer = 4u * 1024 * 1024;

// Runs one file's blocks through the pipeline in file order. fill is handed
// each free slot, with the number of jobs in flight, while the file has more
// to read. Each finished job, oldest first, rethrows the error it carries,
// throws notOk when its work failed, and otherwise has its bytes (job.view,
// job.viewSize) written to output and its position (job.position) reported
// to progress. False when progress asks to cancel; a failed write throws the
// format's write error naming dest. A file with nothing to read does not
// come here.
bool RunInFileOrder(TBlockPipeline& pipeline, const std::function<TSlotFill(TBlockJob&, std::size_t)>& fill,
                    const EContainerError& notOk, TSafeOutputFile& output, const std::string& dest,
                    const ContainerProgress& progress, std::int64_t size);

// The messages both formats raise name files in double quotes.
namespace containerfile {

std::string Quoted(const std::string& name);
// The error text + the quoted name, to be stored in a job and thrown in turn.
std::exception_ptr ErrorOf(TContainerErrorKind kind, const std::string& text, const std::string& name);
// Throws kind with text + the quoted name + tail.
[[noreturn]] void Fail(TContainerErrorKind kind, const std::string& text, const std::string& name,
                       const std::string& tail = {});
// The output could not be created or written: the format's message, and the
// writer's reason (a symbolic link at the output name, "No space left on
// device", ...) as the detail.
[[noreturn]] void FailOutput(TContainerErrorKind kind, const std::string& text, const TSafeOutputFile& output,
                             const std::string& name);
// Fails when the file behind input is no longer as it was when the read
// began: data appended or edited in place during the read would be missing
// from the output, and the original (or container) may be deleted after it.
void FailIfChanged(const TInputFile& input, const std::optional<TFileStamp>& atStart, const std::string& source);

} // namespace containerfile

} // namespace dorvane
