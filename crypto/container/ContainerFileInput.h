#pragma once
// What the file containers of both formats share around their records: the
// source file they read, the progress and cancel callback in percent, and
// how many workers code the blocks of one file.

#include "crypto/container/ContainerError.h"
#include "crypto/container/FileContainer.h" // ContainerProgress
#include "platform/engine/FileStamp.h"
#include "platform/engine/SafeOutputFile.h"

#include <cstddef>
#include <cstdint>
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

// The messages both formats raise name files in double quotes.
namespace containerfile {

std::string Quoted(const std::string& name);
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
