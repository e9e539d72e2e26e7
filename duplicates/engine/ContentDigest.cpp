/*
 * Builds the cloneable, block-fed digests that MakeContentDigest hands out. CRC-32 wraps
 * DigestCrc32, and MD5, SHA-1 and SHA-256 each wrap one OpenSSL EVP context. Text finishes a copy
 * of the context, so feeding can go on after it. Clone duplicates the running state, so each part
 * of a split group continues from the bytes already shared. An OpenSSL failure gives null or an
 * empty text.
 */
#include "duplicates/engine/ContentDigest.h"

#include "crypto/digest/DigestCrc32.h"
#include "crypto/digest/FileDigest.h"

#include <openssl/evp.h>

namespace dorvane {

namespace {

class CrcContentDigest final : public TContentDigest {
public:
    void Update(const unsigned char* data, std::size_t size) override { m_crc.Update(data, size); }
    std::string Text() const override { return m_crc.Text(); }
    // The copy constructor carries the running CRC state into the clone.
    std::unique_ptr<TContentDigest> Clone() const override { return std::make_unique<CrcContentDigest>(*this); }

private:
    DigestCrc32 m_crc;
};

// Frees the context on every return path, including the failed initialisation in Make.
struct EvpContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using EvpContext = std::unique_ptr<EVP_MD_CTX, EvpContextFree>;

class EvpContentDigest final : public TContentDigest {
public:
    explicit EvpContentDigest(EvpContext context) : m_context(std::move(context)) {}

    static std::unique_ptr<TContentDigest> Make(const EVP_MD* md)
    {
        EvpContext context(EVP_MD_CTX_new());
        // A context that cannot be made or initialised yields null, the same result an unknown
        // method code gets.
        if (!context || EVP_DigestInit_ex(context.get(), md, nullptr) != 1)
            return nullptr;
        return std::make_unique<EvpContentDigest>(std::move(context));
    }

    void Update(const unsigned char* data, std::size_t size) override { EVP_DigestUpdate(m_context.get(), data, size); }

    std::string Text() const override
    {
        // Finishing ends a context, so a copy is finished.
        EvpContext copy(EVP_MD_CTX_new());
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!copy || EVP_MD_CTX_copy_ex(copy.get(), m_context.get()) != 1 ||
            EVP_DigestFinal_ex(copy.get(), md, &length) != 1)
            return {};
        static constexpr char kHex[] = "0123456789abcdef";
        std::string text;
        text.reserve(2 * length);
        // Each byte gives two lowercase hex digits, high nibble first: 0xA5 gives "a", then "5".
        for (unsigned int i = 0; i < length; ++i) {
            text += kHex[md[i] >> 4];
            text += kHex[md[i] & 0xF];
        }
        return text;
    }

    std::unique_ptr<TContentDigest> Clone() const override
    {
        EvpContext copy(EVP_MD_CTX_new());
        if (!copy || EVP_MD_CTX_copy_ex(copy.get(), m_context.get()) != 1)
            return nullptr;
        return std::make_unique<EvpContentDigest>(std::move(copy));
    }

private:
    EvpContext m_context;
};

} // namespace

// Any code other than the four listed falls to the default and yields null.
std::unique_ptr<TContentDigest> MakeContentDigest(int method)
{
    switch (method) {
    case kDigestCrc32:
        return std::make_unique<CrcContentDigest>();
    case kDigestMd5:
        return EvpContentDigest::Make(EVP_md5());
    case kDigestSha1:
        return EvpContentDigest::Make(EVP_sha1());
    case kDigestSha256:
        return EvpContentDigest::Make(EVP_sha256());
    default:
        return nullptr;
    }
}

} // namespace dorvane
