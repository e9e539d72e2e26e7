// Throughput of CompressAndEncryptFile / DecompressAndDecryptFile against the
// same work done straight with the libraries, and peak memory of container
// runs over a large file.
//
//   container_bench [--mib N] [--memory-mib M] [--methods 125789] [--zeros] [--folder DIR] [--no-memory]
//
// Speed: a seeded mixed file of N MiB (default 256): text, random runs and
// structured binary in turn. Each side reads the file, codes it block by
// block (method 1: zlib level 1 then AES-128; method 0: AES-128 alone) and
// writes and flushes its output file, so both do the same I/O:
//   ours      the container (cmCTS, records, temporary name, fsync, rename)
//   baseline  deflate(level 1) per 512 KiB block, EVP AES-128-CBC over the
//             compressed bytes; method 0: EVP AES-128-CBC over 1 MiB blocks
// Decryption runs the reverse of each. The sides run in turn, five times
// each; the best wall-clock and the best CPU time count. Ratios are
// ours/baseline throughput (above 1: the container is faster).
//
// Memory: for each zlib and bzip2 method a child process encrypts and then
// decrypts an M MiB file (default 2048, text; --zeros: zero bytes, which every
// compressor gets through fast); the child's peak resident size is
// reported (from wait4).

#include "crypto/container/Containers.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace dorvane;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = 1024 * 1024;
const unsigned char kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const unsigned char kIv[16] = {0};

// One 64 KiB piece of the mixed content; kind cycles text, random, binary.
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

// Content of the memory runs: 0 mixed, 1 text only, 2 zeros (fast for every
// compressor; the memory a method needs does not depend on the content).
void WriteMixedFile(const std::string& path, std::size_t bytes, int content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::mt19937 random(42);
    std::vector<unsigned char> piece;
    for (std::size_t written = 0, i = 0; written < bytes; written += piece.size(), ++i) {
        if (content == 2)
            piece.assign(65536, 0);
        else
            FillPiece(piece, content == 1 ? 0 : static_cast<int>(i % 3), random);
        out.write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(piece.size()));
    }
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

class File final {
public:
    File(const std::string& path, const char* mode) : m_file(std::fopen(path.c_str(), mode))
    {
        if (m_file == nullptr)
            throw std::runtime_error("cannot open " + path);
    }
    ~File() { std::fclose(m_file); }
    std::size_t Read(void* data, std::size_t size) { return std::fread(data, 1, size, m_file); }
    void Write(const void* data, std::size_t size)
    {
        if (std::fwrite(data, 1, size, m_file) != size)
            throw std::runtime_error("write failed");
    }
    void Flush()
    {
        std::fflush(m_file);
        fsync(fileno(m_file));
    }

private:
    std::FILE* m_file;
};

class CbcCipher final {
public:
    explicit CbcCipher(bool encrypt) : m_ctx(EVP_CIPHER_CTX_new()), m_encrypt(encrypt)
    {
        EVP_CipherInit_ex(m_ctx, EVP_aes_128_cbc(), nullptr, kKey, kIv, encrypt ? 1 : 0);
    }
    ~CbcCipher() { EVP_CIPHER_CTX_free(m_ctx); }
    // One message per block, as the container keys one per record.
    void Code(const unsigned char* in, std::size_t size, std::vector<unsigned char>& out)
    {
        EVP_CipherInit_ex(m_ctx, nullptr, nullptr, kKey, kIv, m_encrypt ? 1 : 0);
        out.resize(size + 32);
        int n = 0, tail = 0;
        EVP_CipherUpdate(m_ctx, out.data(), &n, in, static_cast<int>(size));
        EVP_CipherFinal_ex(m_ctx, out.data() + n, &tail);
        out.resize(static_cast<std::size_t>(n + tail));
    }

private:
    EVP_CIPHER_CTX* m_ctx;
    bool m_encrypt;
};

void Deflate(const unsigned char* in, std::size_t size, std::vector<unsigned char>& out)
{
    z_stream s{};
    deflateInit(&s, 1);
    out.resize(deflateBound(&s, size));
    s.next_in = const_cast<unsigned char*>(in);
    s.avail_in = static_cast<uInt>(size);
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
}

void Inflate(const unsigned char* in, std::size_t size, std::size_t plain, std::vector<unsigned char>& out)
{
    z_stream s{};
    inflateInit(&s);
    out.resize(plain);
    s.next_in = const_cast<unsigned char*>(in);
    s.avail_in = static_cast<uInt>(size);
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    inflate(&s, Z_FINISH);
    out.resize(s.total_out);
    inflateEnd(&s);
}

// Baseline output: per block a 8-byte frame (plain size, coded size) + coded bytes.
void BaselineEncrypt(const std::string& source, const std::string& dest, bool compress)
{
    File in(source, "rb"), out(dest, "wb");
    CbcCipher cipher(true);
    const std::size_t block = compress ? 512 * 1024 : kMiB;
    std::vector<unsigned char> plain(block), packed, coded;
    for (std::size_t n; (n = in.Read(plain.data(), block)) > 0;) {
        const unsigned char* data = plain.data();
        std::size_t size = n;
        if (compress) {
            Deflate(plain.data(), n, packed);
            data = packed.data();
            size = packed.size();
        }
        cipher.Code(data, size, coded);
        const std::uint32_t frame[2] = {static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(coded.size())};
        out.Write(frame, sizeof frame);
        out.Write(coded.data(), coded.size());
    }
    out.Flush();
}

void BaselineDecrypt(const std::string& source, const std::string& dest, bool compress)
{
    File in(source, "rb"), out(dest, "wb");
    CbcCipher cipher(false);
    std::vector<unsigned char> coded, plain, unpacked;
    std::uint32_t frame[2];
    while (in.Read(frame, sizeof frame) == sizeof frame) {
        coded.resize(frame[1]);
        in.Read(coded.data(), coded.size());
        cipher.Code(coded.data(), coded.size(), plain);
        if (compress) {
            Inflate(plain.data(), plain.size(), frame[0], unpacked);
            out.Write(unpacked.data(), unpacked.size());
        } else {
            out.Write(plain.data(), plain.size());
        }
    }
    out.Flush();
}

struct Timing {
    double wall = 1e300; // best wall-clock seconds
    double cpu = 1e300;  // best user + system seconds of this process
};

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the two sides in turn, five times each, so that load from other
// processes on the machine falls on both alike; the best run of each counts.
std::pair<Timing, Timing> Compare(const std::function<void()>& ours, const std::function<void()>& baseline)
{
    std::pair<Timing, Timing> best;
    for (int i = 0; i < 5; ++i) {
        for (int side = 0; side < 2; ++side) {
            Timing& t = side == 0 ? best.first : best.second;
            const double cpuStart = CpuSeconds();
            const auto start = Clock::now();
            (side == 0 ? ours : baseline)();
            t.wall = std::min(t.wall, std::chrono::duration<double>(Clock::now() - start).count());
            t.cpu = std::min(t.cpu, CpuSeconds() - cpuStart);
        }
    }
    return best;
}

void Report(const char* name, const std::pair<Timing, Timing>& t, std::size_t bytes)
{
    const double mib = static_cast<double>(bytes) / kMiB;
    std::printf("%-26s wall: ours %7.1f MiB/s, baseline %7.1f MiB/s, ratio %.2f | cpu: ours %7.1f, baseline %7.1f, "
                "ratio %.2f\n",
                name, mib / t.first.wall, mib / t.second.wall, t.second.wall / t.first.wall, mib / t.first.cpu,
                mib / t.second.cpu, t.second.cpu / t.first.cpu);
}

void SpeedCases(const std::string& folder, std::size_t mib)
{
    const std::string plain = folder + "mixed.bin";
    WriteMixedFile(plain, mib * kMiB, 0);
    for (const int method : {1, 0}) {
        const bool compress = method == 1;
        const std::string container = folder + "mixed.dvc";
        const std::string baseline = folder + "mixed.base";
        const auto encrypt = Compare([&] { CompressAndEncryptFile(plain, container, "Passwort", nullptr, method); },
                                     [&] { BaselineEncrypt(plain, baseline, compress); });
        const auto decrypt =
            Compare([&] { DecompressAndDecryptFile(container, folder + "mixed.out", "Passwort", nullptr); },
                    [&] { BaselineDecrypt(baseline, folder + "mixed.base.out", compress); });
        const auto containerSize = std::filesystem::file_size(container);
        std::printf("method %d: %zu MiB in, container %.1f MiB\n", method, mib,
                    static_cast<double>(containerSize) / kMiB);
        Report(compress ? "  encrypt (zlib 1 + AES)" : "  encrypt (AES only)", encrypt, mib * kMiB);
        Report(compress ? "  decrypt (zlib 1 + AES)" : "  decrypt (AES only)", decrypt, mib * kMiB);
        std::filesystem::remove(container);
        std::filesystem::remove(baseline);
        std::filesystem::remove(folder + "mixed.out");
        std::filesystem::remove(folder + "mixed.base.out");
    }
    std::filesystem::remove(plain);
}

void MemoryCases(const std::string& folder, std::size_t mib, const std::vector<int>& methods, bool zeros)
{
    const std::string plain = folder + "large.bin";
    WriteMixedFile(plain, mib * kMiB, zeros ? 2 : 1);
    for (const int method : methods) {
        std::fflush(stdout);
        const auto start = Clock::now();
        const pid_t child = fork();
        if (child == 0) {
            try {
                CompressAndEncryptFile(plain, folder + "large.dvc", "Passwort", nullptr, method);
                DecompressAndDecryptFile(folder + "large.dvc", folder + "large.out", "Passwort", nullptr);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                _exit(1);
            }
            _exit(0);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("method %d: %zu MiB encrypted and decrypted in %.0f s, peak resident %.1f MiB%s\n", method, mib,
                    seconds, static_cast<double>(usage.ru_maxrss) / 1024.0,
                    WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : " (FAILED)");
        std::filesystem::remove(folder + "large.dvc");
        std::filesystem::remove(folder + "large.out");
    }
    std::filesystem::remove(plain);
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t mib = 256;
    std::size_t memoryMib = 2048;
    bool memory = true;
    std::vector<int> methods = {1, 2, 5, 7, 8, 9};
    bool zeros = false;
    std::string folder = std::filesystem::temp_directory_path().string() + "/";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--mib" && i + 1 < argc)
            mib = std::stoul(argv[++i]);
        else if (arg == "--memory-mib" && i + 1 < argc)
            memoryMib = std::stoul(argv[++i]);
        else if (arg == "--folder" && i + 1 < argc)
            folder = std::string(argv[++i]) + "/";
        else if (arg == "--methods" && i + 1 < argc) {
            methods.clear();
            for (const char c : std::string(argv[++i]))
                if (c >= '0' && c <= '9')
                    methods.push_back(c - '0');
        } else if (arg == "--zeros") {
            zeros = true;
        } else if (arg == "--no-memory")
            memory = false;
    }
    folder += "dorvane-container-bench-" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(folder);
    if (mib > 0)
        SpeedCases(folder, mib);
    if (memory)
        MemoryCases(folder, memoryMib, methods, zeros);
    std::filesystem::remove_all(folder);
    return 0;
}
