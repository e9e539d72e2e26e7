#pragma once
// A fresh folder under the system's temporary folder for one test, removed
// with everything in it when the object goes out of scope. Header-only so
// every test executable (engine or panel) can use it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace dorvane::testing {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "dorvane-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern + "/";
    }
    ~TempDir()
    {
        std::error_code ec;
        // Read-only files and folders left by a test must not stop the cleanup.
        // A symbolic link is removed as itself: chmod would change the mode
        // of its target, which may lie outside this folder.
        chmod(m_path.c_str(), 0700);
        for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            const std::filesystem::file_status status = it->symlink_status(ec);
            if (ec || std::filesystem::is_symlink(status))
                continue;
            chmod(it->path().c_str(), std::filesystem::is_directory(status) ? 0700 : 0600);
        }
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, with a trailing '/'.
    const std::string& path() const { return m_path; }
    std::string operator/(std::string_view relative) const { return m_path + std::string(relative); }

    // Writes a file (creating parent folders) and returns its full path.
    std::string write(std::string_view relative, std::string_view content = {}) const
    {
        const std::string full = m_path + std::string(relative);
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
        return full;
    }
    std::string mkdir(std::string_view relative) const
    {
        const std::string full = m_path + std::string(relative);
        std::filesystem::create_directories(full);
        return full.back() == '/' ? full : full + "/";
    }
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string m_path;
};

} // namespace dorvane::testing
