#pragma once
// An output file that appears under its final name only when it is complete.
// The content goes to a fresh temporary file in the destination's folder;
// Commit flushes it to disk, renames it over the destination and flushes the
// folder, so an existing file of that name is either left untouched or
// replaced by the complete new content, never by a part of it. Without a
// Commit (an error, a cancel) the temporary file is removed again.

#include <cstddef>
#include <cstdint>
#include <string>

namespace dorvane {

class TSafeOutputFile final {
public:
    TSafeOutputFile() = default;
    ~TSafeOutputFile();
    TSafeOutputFile(const TSafeOutputFile&) = delete;
    TSafeOutputFile& operator=(const TSafeOutputFile&) = delete;

    // Creates the temporary file for dest. Fails when dest is a folder, when
    // an existing dest is read-only (it may not be replaced, as a create over
    // it would be refused) or when the folder does not take new files.
    [[nodiscard]] bool Create(const std::string& dest);
    // Writes all bytes; false on a short write (disk full, I/O error).
    [[nodiscard]] bool Write(const std::uint8_t* data, std::size_t size);
    // fsync, rename over dest, fsync of the folder. False leaves dest untouched.
    [[nodiscard]] bool Commit();
    // Drops the temporary file (also done by the destructor).
    void Discard();

    const std::string& TemporaryPath() const { return m_tempPath; }

private:
    std::string m_dest;
    std::string m_tempPath;
    int m_fd = -1;
};

} // namespace dorvane
