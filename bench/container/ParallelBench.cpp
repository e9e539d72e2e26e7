// The file container on one worker thread against several, in one run:
// CompressAndEncryptFile and DecompressAndDecryptFile with threads = 1 and
// threads = N (default 2) on the same seeded file, the two in turn, so load
// from other processes falls on both alike.
//
//   container_parallel_bench [--mib N] [--ppm-mib M] [--methods 1346] [--threads T] [--rounds R] [--folder DIR]
//
// Content: mixed compressible data, 64 KiB pieces of text, random bytes and
// structured binary in turn (seeded, the same every run). Method 1 (zlib 1)
// runs on N MiB (default 1024); the PPM methods 3, 4 and 6 on M MiB (default
// 96), as they code at a few MB/s per thread. Every operation is complete:
// read, code, write, fsync and rename, as the tools run it. R rounds (default
// 2) of each pair; the best wall-clock time counts. Speed-up = the
// one-thread time / the T-thread time. The containers of both are compared
// byte for byte. CPU use of the process (user + system over wall) and the
// machine's load average are printed beside every line, since a shared
// machine gives the threads fewer cores than it has.

#include "crypto/container/Containers.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace dorvane;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = 1024 * 1024;

void FillPiece(std::vector<unsigned char>& piece, int kind, std::mt19937& random)
{
    static const char* kWords[] = {"Datei ", "Ordner ", "verschlüsselt ", "Passwort ", "und ",
                                   "die ",   "Block ",  "Rechnung ",      "2026 ",     "\r\n"};
    piece.clear();
    while (piece.size() < 65536) {
        if (kind == 0) {
            const char* word = kWords[random() % 10];
            piece.insert(piece.end(), word, word + std::strlen(word));
        } else if (kind == 1) {
            piece.push_back(static_cast<unsigned char>(random()));
        } else {
            const std::uint32_t record[4] = {static_cast<std::uint32_t>(piece.size()),
                                             static_cast<std::uint32_t>(random() % 16), 0, 0xFFFF};
            const auto* bytes = reinterpret_cast<const unsigned char*>(record);
            piece.insert(piece.end(), bytes, bytes + sizeof record);
        }
    }
    piece.resize(65536);
}

void WriteMixedFile(const std::string& path, std::size_t bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::mt19937 random(42);
    std::vector<unsigned char> piece;
    for (std::size_t written = 0, i = 0; written < bytes; written += piece.size(), ++i) {
        FillPiece(piece, static_cast<int>(i % 3), random);
        out.write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(piece.size()));
    }
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

bool SameContent(const std::string& a, const std::string& b)
{
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    std::vector<char> p(kMiB), q(kMiB);
    while (x && y) {
        x.read(p.data(), static_cast<std::streamsize>(p.size()));
        y.read(q.data(), static_cast<std::streamsize>(q.size()));
        if (x.gcount() != y.gcount() || std::memcmp(p.data(), q.data(), static_cast<std::size_t>(x.gcount())) != 0)
            return false;
    }
    return !x && !y;
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    double one = 0, five = 0;
    in >> one >> five;
    char text[64];
    std::snprintf(text, sizeof text, "load %.2f/%.2f", one, five);
    return text;
}

struct Timing {
    double wall = 1e300; // best wall-clock seconds
    double cpu = 0;      // CPU seconds of that run
};

void Measure(Timing& best, const std::function<void()>& run)
{
    const double cpuStart = CpuSeconds();
    const auto start = Clock::now();
    run();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    if (wall < best.wall)
        best = {wall, CpuSeconds() - cpuStart};
}

void Line(const char* what, int method, std::size_t mib, const Timing& one, const Timing& many, unsigned threads)
{
    const double mb = static_cast<double>(mib * kMiB) / 1e6;
    std::printf("method %d %-7s %5zu MiB  1 thread %7.1f MB/s (cpu %3.0f%%) | %u threads %7.1f MB/s (cpu %3.0f%%) | "
                "speed-up %.2fx | %s\n",
                method, what, mib, mb / one.wall, 100 * one.cpu / one.wall, threads, mb / many.wall,
                100 * many.cpu / many.wall, one.wall / many.wall, LoadAverage().c_str());
    std::fflush(stdout);
}

void RunMethod(const std::string& folder, int method, std::size_t mib, unsigned threads, int rounds)
{
    const std::string plain = folder + "plain.bin";
    WriteMixedFile(plain, mib * kMiB);
    const std::string one = folder + "one.dvc", many = folder + "many.dvc", out = folder + "out.bin";
    Timing encryptOne, encryptMany, decryptOne, decryptMany;
    for (int round = 0; round < rounds; ++round) {
        Measure(encryptOne, [&] { CompressAndEncryptFile(plain, one, "Passwort", nullptr, method, 1); });
        Measure(encryptMany, [&] { CompressAndEncryptFile(plain, many, "Passwort", nullptr, method, threads); });
    }
    const bool identical = SameContent(one, many);
    for (int round = 0; round < rounds; ++round) {
        Measure(decryptOne, [&] { DecompressAndDecryptFile(many, out, "Passwort", nullptr, 1); });
        Measure(decryptMany, [&] { DecompressAndDecryptFile(many, out, "Passwort", nullptr, threads); });
    }
    const bool restored = SameContent(plain, out);
    Line("encrypt", method, mib, encryptOne, encryptMany, threads);
    Line("decrypt", method, mib, decryptOne, decryptMany, threads);
    std::printf(
        "method %d container %.1f MiB, %s, %s\n", method, static_cast<double>(std::filesystem::file_size(one)) / kMiB,
        identical ? "containers identical" : "CONTAINERS DIFFER", restored ? "content restored" : "CONTENT DIFFERS");
    for (const auto& file : {plain, one, many, out})
        std::filesystem::remove(file);
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t mib = 1024;
    std::size_t ppmMib = 96;
    unsigned threads = 2;
    int rounds = 2;
    std::vector<int> methods = {1, 3, 4, 6};
    std::string folder = std::filesystem::temp_directory_path().string() + "/";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--mib" && i + 1 < argc)
            mib = std::stoul(argv[++i]);
        else if (arg == "--ppm-mib" && i + 1 < argc)
            ppmMib = std::stoul(argv[++i]);
        else if (arg == "--threads" && i + 1 < argc)
            threads = static_cast<unsigned>(std::stoul(argv[++i]));
        else if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::stoi(argv[++i]));
        else if (arg == "--folder" && i + 1 < argc)
            folder = std::string(argv[++i]) + "/";
        else if (arg == "--methods" && i + 1 < argc) {
            methods.clear();
            for (const char c : std::string(argv[++i]))
                if (c >= '0' && c <= '9')
                    methods.push_back(c - '0');
        }
    }
    folder += "dorvane-parallel-bench-" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(folder);
    std::printf("processors available: %u, %s\n", ContainerThreadCount(0), LoadAverage().c_str());
    try {
        for (const int method : methods) {
            const bool ppm = MethodParameters(method).family == TCompressorFamily::Ppm;
            RunMethod(folder, method, ppm ? ppmMib : mib, threads, rounds);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::filesystem::remove_all(folder);
        return 1;
    }
    std::filesystem::remove_all(folder);
    return 0;
}
