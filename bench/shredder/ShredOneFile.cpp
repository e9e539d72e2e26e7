// Destroys one file with TFileShredder and prints the seconds it took, so a
// script can set it beside other tools: shredder_delete_file <level 0..4> <file>

#include "shredder/engine/FileShredder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <level 0..4> <file>\n", argv[0]);
        return 2;
    }
    const int level = std::atoi(argv[1]);
    if (level < 0 || level > 4) {
        std::fprintf(stderr, "level must be 0..4\n");
        return 2;
    }
    dorvane::TFileShredder shredder;
    shredder.SetSecurityLevel(static_cast<dorvane::TSecurityLevel>(level));
    const auto start = std::chrono::steady_clock::now();
    bool deleted = false;
    try {
        deleted = shredder.DeleteFile(argv[2], true);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%.3f\n", elapsed.count());
    return deleted ? 0 : 1;
}
