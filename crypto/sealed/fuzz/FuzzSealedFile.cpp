// Fuzz target: reading an arbitrary file as a sealed container. An input
// that starts with the magic is the whole file; any other input is taken as
// the records behind a valid header (fixed salt, the smallest key
// derivation), so that mutations reach the record reader and not only the
// header checks.
// Every failure must be a clean EContainerError that leaves no output; a
// success must have produced the output. Inputs that open are sealed again
// and must come back unchanged.

#include "crypto/container/Bytes.h"
#include "crypto/container/ContainerError.h"
#include "crypto/container/fuzz/FuzzWorkFolder.h"
#include "crypto/sealed/SealedContainer.h"
#include "crypto/sealed/SealedFormat.h"
#include "platform/engine/FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using namespace dorvane;

constexpr char kPassword[] = "Beispiel";

using fuzzing::WorkFolder;

// A header for kPassword with the cheapest key derivation, fixed salt.
const sealed::THeaderBytes& ValidHeader()
{
    static const sealed::THeaderBytes bytes = [] {
        sealed::THeader header;
        header.method = 1;
        header.blockSize = 512 * 1024;
        header.params = {8, 1, 1};
        sealed::THeaderBytes encoded = sealed::EncodeHeader(header);
        sealed::TKeys keys;
        std::string reason;
        if (!sealed::DeriveKeys(kPassword, encoded, keys, reason))
            std::abort();
        header.keyCheck = keys.keyCheck;
        return sealed::EncodeHeader(header);
    }();
    return bytes;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size,
               const std::uint8_t* prefix = nullptr, std::size_t prefixSize = 0)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(prefix), static_cast<std::streamsize>(prefixSize));
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string source = WorkFolder() + "input.dvc";
    const std::string dest = WorkFolder() + "output.bin";
    const std::string again = WorkFolder() + "again.dvc";
    if (size >= sizeof sealed::kMagic && std::memcmp(data, sealed::kMagic, sizeof sealed::kMagic) == 0)
        WriteFile(source, data, size);
    else
        WriteFile(source, data, size, ValidHeader().data(), ValidHeader().size());
    std::remove(dest.c_str());
    bool opened = false;
    try {
        (void)FileIsSealedContainer(source);
        opened = OpenSealedFile(source, dest, kPassword, nullptr, 1 + static_cast<unsigned>(size & 1));
        if (!opened || !FileExists(dest))
            std::abort();
    } catch (const EContainerError&) {
        if (FileExists(dest))
            std::abort(); // a failed read must leave no output
    }
    if (opened) {
        // What opened must seal and open again to the same bytes.
        const std::string first = [&] {
            std::ifstream in(dest, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }();
        // The PPM methods of large models cost too much per input.
        static constexpr int kMethods[] = {0, 1, 2, 5, 6, 7, 8, 9};
        if (!SealFile(dest, again, kPassword, nullptr, kMethods[size % 8], 1, {8, 1, 1}) ||
            !OpenSealedFile(again, dest, kPassword, nullptr, 1))
            std::abort();
        std::ifstream in(dest, std::ios::binary);
        if (std::string(std::istreambuf_iterator<char>(in), {}) != first)
            std::abort();
        std::remove(again.c_str());
    }
    // Only the input and the output may be in the folder.
    if (ListDirectory(WorkFolder(), "*", ListWhat::Everything).size() > 2)
        std::abort();
    return 0;
}
