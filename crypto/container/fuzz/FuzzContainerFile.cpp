// Fuzz target: reading an arbitrary file as a container. The input is
// written to a file in a private temporary folder, probed with
// FileIsEncrypted and decrypted; every failure must be a clean exception
// that leaves no output behind.

#include "crypto/container/Containers.h"
#include "crypto/container/fuzz/FuzzWorkFolder.h"
#include "platform/engine/FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using dorvane::fuzzing::WorkFolder;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace dorvane;
    const std::string source = WorkFolder() + "input.dvc";
    const std::string dest = WorkFolder() + "output.bin";
    if (std::FILE* file = std::fopen(source.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        std::abort();
    }
    std::remove(dest.c_str());
    try {
        (void)FileIsEncrypted(source);
        const bool done = DecompressAndDecryptFile(source, dest, "fixture", nullptr);
        if (!done || !FileExists(dest))
            std::abort();
    } catch (const EContainerError&) {
        if (FileExists(dest))
            std::abort(); // a failed read must leave no output
    }
    // Only the input and the output may be in the folder.
    if (ListDirectory(WorkFolder(), "*", ListWhat::Everything).size() > 2)
        std::abort();
    return 0;
}
