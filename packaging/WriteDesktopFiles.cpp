// Writes the desktop entry and the MIME package a system-wide installation
// ships (into the folder given as the argument), from the same definitions
// the program registers per user when it runs from its build tree.

#include "app/shell/FileTypeRegistration.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "dorvane-desktop-files: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: dorvane-desktop-files FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const bool ok = WriteText(folder + dorvane::kDesktopEntryName, dorvane::SystemDesktopEntry()) &&
                    WriteText(folder + dorvane::kMimePackageName, dorvane::SystemMimePackage());
    return ok ? 0 : 1;
}
