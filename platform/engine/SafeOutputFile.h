#pragma once
// An output file that appears under its final name only when it is complete.
// The content goes to a fresh temporary file in the destination's folder,
// created with mode 0600 so that no other user can read partial content;
// Commit gives it its final mode (and the replaced file's owner where it may),
// flushes it to disk, renames it over the destination and flushes the folder.
// An existing file of that name is either left untouched or replaced by the
// complete new content, never by a part of it. Without a Commit (an error, a
// cancel, an exception) the temporary file is removed again.
//
// Every tool's output uses this writer. What happens when a symbolic link
// stands at the destination name is the caller's explicit choice: tool outputs
// refuse it (the link's target is a file nobody chose), the desktop
// integration files write the link's target on purpose.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace dorvane {

enum class TLinkAtDestination {
    Refuse,       // a symbolic link at the destination name fails Create
    WriteThrough, // the link's final target is replaced; the link stays
};

enum class TExistingDestination {
    Replace, // a complete new file replaces an existing one
    Refuse,  // an existing file of the name fails Create, and Commit never replaces one
};

struct TSafeOutputOptions {
    TLinkAtDestination link = TLinkAtDestination::Refuse;
    TExistingDestination existing = TExistingDestination::Replace;
    // Permission bits of the finished file. Unset: those of the file it
    // replaces, else what a plain create would give (0666 less the umask).
    std::optional<mode_t> mode;
};

class TSafeOutputFile final {
public:
    TSafeOutputFile() = default;
    ~TSafeOutputFile();
    TSafeOutputFile(const TSafeOutputFile&) = delete;
    TSafeOutputFile& operator=(const TSafeOutputFile&) = delete;

    // Creates the temporary file for dest. Fails when dest is a folder, when
    // an existing dest is read-only (it may not be replaced, as a create over
    // it would be refused), when the options refuse what stands at dest, or
    // when the folder does not take new files. Error() tells why.
    [[nodiscard]] bool Create(const std::string& dest, const TSafeOutputOptions& options = {});
    // Writes all bytes; false on a short write (disk full, I/O error).
    [[nodiscard]] bool Write(const std::uint8_t* data, std::size_t size);
    // Asks the file system to set aside the space of an output whose size is
    // known ahead: fewer fragments on a disk, and the allocation done before
    // the writes instead of during them. Only advice: the size of the file
    // is not changed, and a file system that cannot do it, or lacks the
    // space, leaves the writes to report that. Touches no member but the
    // descriptor, so it may run on another thread while nothing else
    // touches the file.
    void Reserve(std::int64_t bytes) const;
    // Final mode, fsync, rename over dest, fsync of the folder. False leaves
    // dest untouched and removes the temporary file.
    [[nodiscard]] bool Commit();
    // Drops the temporary file (also done by the destructor).
    void Discard();

    int Descriptor() const { return m_fd; }
    const std::string& TemporaryPath() const { return m_tempPath; }
    // The name the content goes to: dest, or a link's target with WriteThrough.
    const std::string& Destination() const { return m_dest; }
    // Why the last call failed, in English ("Permission denied", "refused:
    // symbolic link at the output name", ...); empty after success.
    const std::string& Error() const { return m_error; }

private:
    bool Fail(std::string reason);
    bool FailErrno(int error);
    bool ResolveDestination(const std::string& dest);
    mode_t FinalMode() const;

    TSafeOutputOptions m_options;
    std::string m_dest;
    std::string m_tempPath;
    std::string m_error;
    std::optional<struct stat> m_replaced; // what stood at dest when Create ran
    int m_fd = -1;
};

} // namespace dorvane
