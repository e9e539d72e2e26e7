#pragma once
// The private temporary folder in which a file fuzz target writes its input
// and outputs: made on first use, removed with everything in it when the
// process ends, so replays in the test runs leave nothing behind.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace dorvane::fuzzing {

class TWorkFolder final {
public:
    TWorkFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "dorvane-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        m_path = pattern + "/";
    }
    ~TWorkFolder()
    {
        std::error_code ignored; // nothing is left to report to at exit
        std::filesystem::remove_all(m_path, ignored);
    }
    TWorkFolder(const TWorkFolder&) = delete;
    TWorkFolder& operator=(const TWorkFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// The one work folder of this process, with a trailing '/'.
inline const std::string& WorkFolder()
{
    static const TWorkFolder folder;
    return folder.Path();
}

} // namespace dorvane::fuzzing
