// Sealing a large random file with method 0 on one thread, against AES-256-GCM
// through OpenSSL EVP alone on the same bytes, in one run:
//
//   evp-memory  GCM over the file's bytes already in memory (1 MiB pieces, a
//               fresh nonce and tag each): the cipher's own speed
//   evp-file    the same, read from the file and written to a new file that is
//               flushed with fsync: the least a file-to-file tool can do
//   kdf         the key derivation as SealFile runs it, default parameters
//               (Argon2id 64 MiB, 3 passes, 4 lanes; then HKDF)
//   seal-1      SealFile, method 0, one coding thread, default parameters:
//               header, key derivation (counted once; the output's space is
//               reserved on a second thread meanwhile), records, fsync, rename
//   seal-N      the same on N threads (default 2)
//   open-1      OpenSealedFile of the sealed file on one thread
//
//   sealed_bench [--mib N] [--rounds R] [--threads N] [--folder DIR] [--only NAME]
//
// Defaults: 1024 MiB, 3 rounds, the best wall-clock time of each counts; the
// operations run in turn in every round so that load from other processes
// falls on all alike. The machine's load average is printed with the results.
// The files live in a temporary folder under DIR (default $TMPDIR or /tmp).

#include "crypto/container/ContainerError.h"
#include "crypto/sealed/SealedContainer.h"
#include "crypto/sealed/SealedFormat.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace dorvane;
using Clock = std::chrono::steady_clock;
constexpr std::size_t kMiB = 1024 * 1024;

double Seconds(const std::function<void()>& run)
{
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void WriteRandomFile(const std::string& path, std::size_t bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<unsigned char> piece(kMiB);
    for (std::size_t written = 0; written < bytes; written += piece.size()) {
        if (RAND_bytes(piece.data(), static_cast<int>(piece.size())) != 1)
            throw std::runtime_error("no random bytes");
        out.write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(piece.size()));
    }
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// GCM of one piece with a counter nonce, tag appended.
class TGcm {
public:
    TGcm() : m_context(EVP_CIPHER_CTX_new())
    {
        unsigned char key[32];
        RAND_bytes(key, sizeof key);
        EVP_EncryptInit_ex2(m_context, EVP_aes_256_gcm(), key, nullptr, nullptr);
    }
    ~TGcm() { EVP_CIPHER_CTX_free(m_context); }
    void Seal(const unsigned char* in, std::size_t size, unsigned char* out)
    {
        unsigned char nonce[12]{};
        std::memcpy(nonce, &m_counter, sizeof m_counter);
        ++m_counter;
        int written = 0;
        if (EVP_EncryptInit_ex2(m_context, nullptr, nullptr, nonce, nullptr) != 1 ||
            EVP_EncryptUpdate(m_context, out, &written, in, static_cast<int>(size)) != 1 ||
            EVP_EncryptFinal_ex(m_context, out + written, &written) != 1 ||
            EVP_CIPHER_CTX_ctrl(m_context, EVP_CTRL_GCM_GET_TAG, 16, out + size) != 1)
            throw std::runtime_error("EVP failed");
    }

private:
    EVP_CIPHER_CTX* m_context;
    std::uint64_t m_counter = 0;
};

void EvpInMemory(const std::vector<unsigned char>& data)
{
    TGcm gcm;
    std::vector<unsigned char> out(kMiB + 16);
    for (std::size_t at = 0; at < data.size(); at += kMiB)
        gcm.Seal(data.data() + at, std::min(kMiB, data.size() - at), out.data());
}

void EvpFileToFile(const std::string& source, const std::string& dest)
{
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open(dest.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (in < 0 || out < 0)
        throw std::runtime_error("cannot open the EVP files");
    TGcm gcm;
    std::vector<unsigned char> piece(kMiB), sealed(kMiB + 16);
    for (;;) {
        const ssize_t got = read(in, piece.data(), piece.size());
        if (got < 0)
            throw std::runtime_error("read failed");
        if (got == 0)
            break;
        gcm.Seal(piece.data(), static_cast<std::size_t>(got), sealed.data());
        const std::size_t size = static_cast<std::size_t>(got) + 16;
        if (write(out, sealed.data(), size) != static_cast<ssize_t>(size))
            throw std::runtime_error("write failed");
    }
    fsync(out);
    close(in);
    close(out);
}

// The key derivation exactly as SealFile runs it (Argon2id, then HKDF).
void Kdf()
{
    sealed::THeader header;
    header.blockSize = 1024 * 1024;
    sealed::TKeys keys;
    std::string reason;
    if (!sealed::DeriveKeys("password", sealed::EncodeHeader(header), keys, reason))
        throw std::runtime_error("key derivation failed: " + reason);
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return one + " / " + five;
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t mib = 1024;
    int rounds = 3;
    unsigned threads = 2;
    std::string only; // run just this operation (for a profiler)
    std::string base = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--mib")
            mib = std::stoul(argv[i + 1]);
        else if (option == "--rounds")
            rounds = std::stoi(argv[i + 1]);
        else if (option == "--threads")
            threads = static_cast<unsigned>(std::stoul(argv[i + 1]));
        else if (option == "--folder")
            base = argv[i + 1];
        else if (option == "--only")
            only = argv[i + 1];
    }
    std::string folder = base + "/dorvane-sealed-bench-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string plain = folder + "/random.bin";
    const std::string sealed = folder + "/random.bin.dvc";
    const std::string evp = folder + "/random.bin.gcm";
    const std::string back = folder + "/back.bin";
    int status = 0;
    try {
        const std::size_t bytes = mib * kMiB;
        WriteRandomFile(plain, bytes);
        std::vector<unsigned char> data(bytes);
        std::ifstream(plain, std::ios::binary)
            .read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(bytes));

        std::map<std::string, double> best;
        const auto keep = [&best, &only](const std::string& name, const std::function<double()>& measure) {
            if (!only.empty() && name != only)
                return;
            const double seconds = measure();
            const auto it = best.find(name);
            if (it == best.end() || seconds < it->second)
                best[name] = seconds;
        };
        const std::string seal = "seal-" + std::to_string(threads);
        for (int round = 0; round < rounds; ++round) {
            keep("evp-memory", [&] { return Seconds([&] { EvpInMemory(data); }); });
            keep("evp-file", [&] { return Seconds([&] { EvpFileToFile(plain, evp); }); });
            std::filesystem::remove(evp);
            keep("kdf", [&] { return Seconds(Kdf); });
            // Every output is new, as for EVP: replacing a file would add the release of its pages.
            if (only.empty() || only == "seal-1")
                std::filesystem::remove(sealed);
            keep("seal-1", [&] { return Seconds([&] { SealFile(plain, sealed, "password", nullptr, 0, 1); }); });
            if (only.empty() || only == seal)
                std::filesystem::remove(sealed);
            keep(seal, [&] { return Seconds([&] { SealFile(plain, sealed, "password", nullptr, 0, threads); }); });
            if (!std::filesystem::exists(sealed))
                SealFile(plain, sealed, "password", nullptr, 0, 1);
            keep("open-1", [&] { return Seconds([&] { OpenSealedFile(sealed, back, "password", nullptr, 1); }); });
            std::filesystem::remove(back);
        }
        const double megabytes = static_cast<double>(bytes) / 1e6;
        std::printf("%zu MiB of random bytes in %s (%s), best of %d rounds, load average %s\n", mib, folder.c_str(),
                    std::filesystem::space(folder).capacity > 0 ? "file system" : "?", rounds, LoadAverage().c_str());
        for (const auto& [name, seconds] : best)
            std::printf("  %-11s %8.3f s  %8.1f MB/s\n", name.c_str(), seconds, megabytes / seconds);
        if (only.empty())
            std::printf("seal-1 / evp-file throughput: %.2f x   seal-1 / evp-memory: %.2f x   (kdf included once)\n",
                        best["evp-file"] / best["seal-1"], best["evp-memory"] / best["seal-1"]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sealed_bench: %s\n", error.what());
        status = 1;
    }
    std::filesystem::remove_all(folder);
    return status;
}
