// Run: cipher_bench [--benchmark_filter=...]
// Pin to one core for stable figures (taskset -c 1 cipher_bench). The digest
// benchmarks write a 256 MiB file under $TMPDIR (or /tmp) once and remove it
// at exit; it is read once before timing so that the page cache is warm.

#include "crypto/cipher/Cipher.h"
#include "crypto/digest/DigestCrc32.h"
#include "crypto/digest/FileDigest.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace dorvane;

constexpr std::size_t kBufferSize = 1 << 20;
constexpr std::size_t kFileSize = std::size_t(256) << 20;

std::vector<std::uint8_t> MakeData(std::size_t size)
{
    std::vector<std::uint8_t> v(size);
    std::uint32_t x = 12345;
    for (auto& b : v) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 23);
    }
    return v;
}

// ---- cipher: a fresh object per buffer, as the containers use it ----

void RijndaelCts(benchmark::State& state, bool decode, bool hardware, bool wide = true)
{
    auto data = MakeData(kBufferSize);
    for (auto _ : state) {
        TCipher_Rijndael cipher;
        cipher.SetHardwareAes(hardware);
        cipher.SetWideAes(wide);
        cipher.InitKey("benchmark password");
        if (decode)
            cipher.DecodeBuffer(data.data(), data.data(), data.size());
        else
            cipher.EncodeBuffer(data.data(), data.data(), data.size());
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBufferSize));
}

void BM_RijndaelCtsEncode(benchmark::State& s) { RijndaelCts(s, false, true); }
void BM_RijndaelCtsDecode(benchmark::State& s) { RijndaelCts(s, true, true); }
void BM_RijndaelCtsDecodeAesNi128(benchmark::State& s) { RijndaelCts(s, true, true, false); }
void BM_RijndaelCtsEncodePortable(benchmark::State& s) { RijndaelCts(s, false, false); }
void BM_RijndaelCtsDecodePortable(benchmark::State& s) { RijndaelCts(s, true, false); }

struct EvpCipherFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

void OpenSslCbc(benchmark::State& state, bool decrypt)
{
    auto data = MakeData(kBufferSize);
    std::vector<std::uint8_t> out(kBufferSize + 16);
    const unsigned char key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const unsigned char iv[16] = {};
    std::unique_ptr<EVP_CIPHER_CTX, EvpCipherFree> ctx(EVP_CIPHER_CTX_new());
    for (auto _ : state) {
        int len = 0;
        EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key, iv, decrypt ? 0 : 1);
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
        EVP_CipherUpdate(ctx.get(), out.data(), &len, data.data(), static_cast<int>(data.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBufferSize));
}

void BM_OpenSslAes128CbcEncrypt(benchmark::State& s) { OpenSslCbc(s, false); }
void BM_OpenSslAes128CbcDecrypt(benchmark::State& s) { OpenSslCbc(s, true); }

BENCHMARK(BM_RijndaelCtsEncode);
BENCHMARK(BM_OpenSslAes128CbcEncrypt);
BENCHMARK(BM_RijndaelCtsDecode);
BENCHMARK(BM_OpenSslAes128CbcDecrypt);
BENCHMARK(BM_RijndaelCtsDecodeAesNi128);
BENCHMARK(BM_RijndaelCtsEncodePortable);
BENCHMARK(BM_RijndaelCtsDecodePortable);

// ---- digests: FileDigest on a warm file against the raw digest in memory ----

class WarmFile {
public:
    WarmFile()
    {
        const char* tmp = std::getenv("TMPDIR");
        m_path = std::string(tmp && *tmp ? tmp : "/tmp") + "/dorvane-cipher-bench-XXXXXX";
        const int fd = ::mkstemp(m_path.data());
        if (fd < 0)
            std::abort();
        const auto chunk = MakeData(kBufferSize);
        for (std::size_t at = 0; at < kFileSize; at += chunk.size())
            if (::write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size()))
                std::abort();
        ::close(fd);
        benchmark::DoNotOptimize(FileDigest(kDigestCrc32, m_path)); // warm the page cache
    }
    ~WarmFile() { std::remove(m_path.c_str()); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

const WarmFile& File()
{
    static WarmFile file;
    return file;
}

const std::vector<std::uint8_t>& Memory()
{
    static const std::vector<std::uint8_t> data = [] {
        std::vector<std::uint8_t> v;
        v.reserve(kFileSize);
        const auto chunk = MakeData(kBufferSize);
        while (v.size() < kFileSize)
            v.insert(v.end(), chunk.begin(), chunk.end());
        return v;
    }();
    return data;
}

void FileDigestBench(benchmark::State& state)
{
    const int code = static_cast<int>(state.range(0));
    const std::string& path = File().path();
    for (auto _ : state)
        benchmark::DoNotOptimize(FileDigest(code, path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

void RawDigestBench(benchmark::State& state)
{
    const int code = static_cast<int>(state.range(0));
    const auto& data = Memory();
    const EVP_MD* md = code == kDigestMd5 ? EVP_md5() : code == kDigestSha1 ? EVP_sha1() : EVP_sha256();
    for (auto _ : state) {
        if (code == kDigestCrc32) {
            DigestCrc32 crc;
            crc.Update(data.data(), data.size());
            benchmark::DoNotOptimize(crc.Value());
        } else {
            unsigned char out[EVP_MAX_MD_SIZE];
            unsigned int len = 0;
            EVP_Digest(data.data(), data.size(), out, &len, md, nullptr);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

BENCHMARK(FileDigestBench)->ArgName("code")->Arg(kDigestCrc32)->Arg(kDigestMd5)->Arg(kDigestSha1)->Arg(kDigestSha256)->Unit(benchmark::kMillisecond);
BENCHMARK(RawDigestBench)->ArgName("code")->Arg(kDigestCrc32)->Arg(kDigestMd5)->Arg(kDigestSha1)->Arg(kDigestSha256)->Unit(benchmark::kMillisecond);

} // namespace
