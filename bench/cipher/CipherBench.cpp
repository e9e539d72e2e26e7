// Run: cipher_bench [--benchmark_filter=...]
// Pin the cipher benchmarks to one core for stable figures (taskset -c 1
// cipher_bench --benchmark_filter=Cbc). The digest benchmarks write a 256 MiB
// file under $TMPDIR (or /tmp) once and remove it at exit; it is read once
// before timing so that the page cache is warm. FileDigestReadAhead* use a
// second thread, so run the digest benchmarks unpinned on a machine with two
// idle cores, interleaved and repeated so all sides see the same load:
//   cipher_bench --benchmark_filter='Digest' --benchmark_repetitions=7 \
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
// FileDigest*, FileDigestReadAhead and RawDigest* report wall time and the CPU
// time of the whole process; FileDigestReadAheadCallerCpu reports the calling
// thread's CPU time only.

#include "crypto/cipher/Cipher.h"
#include "crypto/digest/DigestCrc32.h"
#include "crypto/digest/FileDigest.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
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

void BM_RijndaelCtsEncode(benchmark::State& s)
{
    RijndaelCts(s, false, true);
}
void BM_RijndaelCtsDecode(benchmark::State& s)
{
    RijndaelCts(s, true, true);
}
void BM_RijndaelCtsDecodeAesNi128(benchmark::State& s)
{
    RijndaelCts(s, true, true, false);
}
void BM_RijndaelCtsEncodePortable(benchmark::State& s)
{
    RijndaelCts(s, false, false);
}
void BM_RijndaelCtsDecodePortable(benchmark::State& s)
{
    RijndaelCts(s, true, false);
}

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

void BM_OpenSslAes128CbcEncrypt(benchmark::State& s)
{
    OpenSslCbc(s, false);
}
void BM_OpenSslAes128CbcDecrypt(benchmark::State& s)
{
    OpenSslCbc(s, true);
}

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

// FileDigest as the duplicate finder calls it.
void FileDigestBench(benchmark::State& state)
{
    const int code = static_cast<int>(state.range(0));
    const std::string& path = File().path();
    for (auto _ : state)
        benchmark::DoNotOptimize(FileDigest(code, path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

// The same with the read-ahead thread copying out of the page cache while the
// calling thread digests.
void FileDigestReadAheadBench(benchmark::State& state)
{
    const int code = static_cast<int>(state.range(0));
    const std::string& path = File().path();
    for (auto _ : state)
        benchmark::DoNotOptimize(FileDigestWithReadAhead(code, path, true));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

struct EvpMdFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// The raw digest speed, 256 MiB per iteration either way: fed from one
// cache-resident 1 MiB buffer (Cached: the pure digest, the strict bar), or
// from one 256 MiB buffer in memory (InMemory: the bytes come from RAM, as
// they do from the page cache for a warm file).
void RawDigest(benchmark::State& state, std::size_t bufferSize)
{
    const int code = static_cast<int>(state.range(0));
    const auto data = MakeData(bufferSize);
    const EVP_MD* md = code == kDigestMd5 ? EVP_md5() : code == kDigestSha1 ? EVP_sha1() : EVP_sha256();
    std::unique_ptr<EVP_MD_CTX, EvpMdFree> ctx(EVP_MD_CTX_new());
    for (auto _ : state) {
        if (code == kDigestCrc32) {
            DigestCrc32 crc;
            for (std::size_t done = 0; done < kFileSize; done += data.size())
                crc.Update(data.data(), data.size());
            benchmark::DoNotOptimize(crc.Value());
        } else {
            unsigned char out[EVP_MAX_MD_SIZE];
            unsigned int len = 0;
            EVP_DigestInit_ex(ctx.get(), md, nullptr);
            for (std::size_t done = 0; done < kFileSize; done += data.size())
                EVP_DigestUpdate(ctx.get(), data.data(), data.size());
            EVP_DigestFinal_ex(ctx.get(), out, &len);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

void RawDigestCached(benchmark::State& state)
{
    RawDigest(state, kBufferSize);
}
void RawDigestInMemory(benchmark::State& state)
{
    RawDigest(state, kFileSize);
}

// On a shared machine the fastest repetition is the one least disturbed by
// other work; compare sides by it (and by the median).
double Fastest(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

// Every digest method, in milliseconds, with the fastest repetition beside
// the mean and median.
void EveryDigest(benchmark::internal::Benchmark* bench)
{
    bench->ArgName("code")
        ->Arg(kDigestCrc32)
        ->Arg(kDigestMd5)
        ->Arg(kDigestSha1)
        ->Arg(kDigestSha256)
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", Fastest);
}

// The same by wall-clock time, with the CPU time of every thread of the process.
void EveryDigestByWallClock(benchmark::internal::Benchmark* bench)
{
    EveryDigest(bench);
    bench->UseRealTime()->MeasureProcessCPUTime();
}

BENCHMARK(FileDigestBench)->Apply(EveryDigestByWallClock);
BENCHMARK(FileDigestReadAheadBench)->Apply(EveryDigestByWallClock);
// The read-ahead variant with the CPU time of the calling thread only: the
// digest's share, what would remain if the copy ran undisturbed on a core of
// its own.
BENCHMARK(FileDigestReadAheadBench)->Name("FileDigestReadAheadCallerCpu")->Apply(EveryDigest);
BENCHMARK(RawDigestCached)->Apply(EveryDigestByWallClock);
BENCHMARK(RawDigestInMemory)->Apply(EveryDigestByWallClock);

} // namespace
