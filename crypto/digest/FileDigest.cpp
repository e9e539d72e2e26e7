#include "crypto/digest/FileDigest.h"

#include "crypto/digest/DigestCrc32.h"
#include "crypto/digest/FileChunkReader.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane {

namespace {

// The digest is fed in blocks of 8192 bytes; the file is read many blocks at
// a time so that the system-call cost stays small beside the hashing itself.
constexpr std::size_t kDigestBlock = 8192;
static_assert(FileChunkReader::kChunkSize % kDigestBlock == 0);

class FileHandle final {
public:
    explicit FileHandle(int fd) : m_fd(fd) {}
    ~FileHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// One of the four digests behind a common feed/finish interface.
class Digest {
public:
    virtual ~Digest() = default;
    virtual bool Update(const unsigned char* data, std::size_t size) = 0;
    virtual std::optional<std::string> Finish() = 0;
};

class CrcDigest final : public Digest {
public:
    bool Update(const unsigned char* data, std::size_t size) override
    {
        m_crc.Update(data, size);
        return true;
    }
    std::optional<std::string> Finish() override { return m_crc.Text(); }

private:
    DigestCrc32 m_crc;
};

struct EvpContextFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

class EvpDigest final : public Digest {
public:
    explicit EvpDigest(const EVP_MD* md) : m_ctx(EVP_MD_CTX_new())
    {
        m_ok = m_ctx && EVP_DigestInit_ex(m_ctx.get(), md, nullptr) == 1;
    }
    bool ok() const { return m_ok; }
    bool Update(const unsigned char* data, std::size_t size) override
    {
        return EVP_DigestUpdate(m_ctx.get(), data, size) == 1;
    }
    std::optional<std::string> Finish() override
    {
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        if (EVP_DigestFinal_ex(m_ctx.get(), md, &len) != 1)
            return std::nullopt;
        static constexpr char kHex[] = "0123456789abcdef";
        std::string text;
        text.reserve(2 * len);
        for (unsigned int i = 0; i < len; ++i) {
            text += kHex[md[i] >> 4];
            text += kHex[md[i] & 0xF];
        }
        return text;
    }

private:
    std::unique_ptr<EVP_MD_CTX, EvpContextFree> m_ctx;
    bool m_ok = false;
};

std::unique_ptr<Digest> MakeDigest(int code)
{
    const EVP_MD* md = nullptr;
    switch (code) {
    case kDigestCrc32:
        return std::make_unique<CrcDigest>();
    case kDigestMd5:
        md = EVP_md5();
        break;
    case kDigestSha1:
        md = EVP_sha1();
        break;
    case kDigestSha256:
        md = EVP_sha256();
        break;
    default:
        return nullptr;
    }
    auto digest = std::make_unique<EvpDigest>(md);
    if (!digest->ok())
        return nullptr;
    return digest;
}

} // namespace

std::optional<std::string> FileDigest(int code, const std::string& path)
{
    return FileDigestWithReadAhead(code, path, false);
}

std::optional<std::string> FileDigestWithReadAhead(int code, const std::string& path, bool readAhead)
{
    auto digest = MakeDigest(code);
    if (!digest)
        return std::nullopt;

    // O_NONBLOCK keeps a fifo from blocking the open; only regular files are digested.
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    if (OpenedForWritingElsewhere(file.get()))
        return std::nullopt;
    ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    // Feed exactly the size seen at the open: growth afterwards is not read,
    // an early end of file is a failure. Chunks are multiples of the 8192-byte
    // block, so every block covers the same file offsets as a plain block loop.
    // The reader is declared after the file so that its thread has ended
    // before the descriptor is closed.
    FileChunkReader reader(file.get(), st.st_size, readAhead && st.st_size > FileChunkReader::kReadAheadThreshold);
    for (;;) {
        const auto chunk = reader.Next();
        if (!chunk)
            return std::nullopt;
        if (chunk->empty())
            break;
        for (std::size_t at = 0; at < chunk->size(); at += kDigestBlock) {
            const std::size_t piece = std::min(kDigestBlock, chunk->size() - at);
            if (!digest->Update(chunk->data() + at, piece))
                return std::nullopt;
        }
    }
    return digest->Finish();
}

// Linux has no sharing modes. The closest match to "open for reading while
// allowing others only to read" is a read lease: the kernel refuses it with
// EAGAIN while any process has the file open for writing. The lease is
// dropped again at once; its break signal is set to SIGURG, which is ignored
// by default, so a writer racing with the test cannot terminate us. Where
// leases are not available (files of another owner, network file systems)
// the file is read without the test.
bool OpenedForWritingElsewhere(int fd)
{
    if (::fcntl(fd, F_SETSIG, SIGURG) != 0)
        return false;
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        return false;
    }
    return errno == EAGAIN;
}

} // namespace dorvane
