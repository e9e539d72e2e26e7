#pragma once
// Digests of the cipher framework: THash is the abstract digest (usable as a
// protection in a chain), THash_MD4 the MD4 digest and THash_RipeMD128 the
// RIPEMD-128 digest that turns a password into a cipher key.

#include "crypto/cipher/Protection.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace dorvane {

// The 32 bytes every self-test digests or encrypts.
extern const std::array<std::uint8_t, 32> ReferenceInput;

class THash : public TProtection {
public:
    virtual void Init() = 0;
    virtual void Calc(const void* data, std::size_t size) = 0;
    virtual void Done() = 0;
    // The digest bytes after Done; writable so that a cipher can overwrite
    // the digest it took its key from.
    virtual std::uint8_t* DigestKey() = 0;
    virtual int DigestKeySize() const = 0;
    // The digest of ReferenceInput this class must give.
    virtual std::span<const std::uint8_t> ReferenceDigest() const = 0;
    // A copy of the running state, chain and actions not included.
    virtual std::unique_ptr<THash> Clone() const = 0;

    // The digest bytes through a string codec.
    std::string DigestStr(int format = kDefaultStringFormat);
    // True when this class reproduces ReferenceDigest.
    bool TestReference();

    ~THash() override;

protected:
    THash() = default;
    THash(const THash&) = default;
    void StartAction(TPAction action) override;
    void FinishAction(TPAction action) override;
    void ProcessChunk(std::uint8_t* buffer, std::size_t size, TPAction action) override;

private:
    void ApplyOwnAction(std::uint8_t* buffer, std::size_t size, TPAction action);
    void XorKeyStream(std::uint8_t* buffer, std::size_t size);
    void ReplaceWithDigests(std::uint8_t* buffer, std::size_t size);

    // Key stream state of paEncode/paDecode: the current block of successive
    // digests and how much of it has been used.
    std::array<std::uint8_t, 64> m_stream{};
    std::size_t m_streamUsed = 0;
    bool m_streamStarted = false;
};

// Class operations of a concrete digest: digest of a buffer, stream, string
// or file in one call, returned through a string codec; protection, when
// given, is chained in front (the bytes pass through it before hashing).
template <class Self>
class THashClassOps {
public:
    static std::string CalcBuffer(const void* buffer, std::int64_t size, std::shared_ptr<TProtection> protection = {},
                                  int format = kDefaultStringFormat);
    static std::string CalcStream(TStream& stream, std::int64_t size, std::shared_ptr<TProtection> protection = {},
                                  int format = kDefaultStringFormat);
    static std::string CalcString(std::string_view data, std::shared_ptr<TProtection> protection = {},
                                  int format = kDefaultStringFormat);
    // Raises EProtection when the file cannot be read.
    static std::string CalcFile(const std::string& fileName, std::shared_ptr<TProtection> protection = {},
                                int format = kDefaultStringFormat);
    static bool SelfTest() { return Self().TestReference(); }
};

class THash_MD4 : public THash, public THashClassOps<THash_MD4> {
public:
    THash_MD4() { Init(); }
    THash_MD4(const THash_MD4& other);
    ~THash_MD4() override;

    std::string_view ClassName() const override { return "THash_MD4"; }
    void Init() override;
    void Calc(const void* data, std::size_t size) override;
    void Done() override;
    std::uint8_t* DigestKey() override;
    int DigestKeySize() const override { return 16; }
    std::span<const std::uint8_t> ReferenceDigest() const override;
    std::unique_ptr<THash> Clone() const override { return std::make_unique<THash_MD4>(*this); }

protected:
    virtual void CompressBlock(const std::uint8_t* block);

    // Bytes hashed so far. 64 bits wide, so inputs beyond 4 GiB still get
    // the standard length field.
    std::uint64_t FCount = 0;
    std::array<std::uint8_t, 64> FBuffer{};
    std::array<std::uint32_t, 4> FDigest{};
};

class THash_RipeMD128 final : public THash_MD4, public THashClassOps<THash_RipeMD128> {
public:
    using THashClassOps<THash_RipeMD128>::CalcBuffer;
    using THashClassOps<THash_RipeMD128>::CalcStream;
    using THashClassOps<THash_RipeMD128>::CalcString;
    using THashClassOps<THash_RipeMD128>::CalcFile;
    using THashClassOps<THash_RipeMD128>::SelfTest;

    THash_RipeMD128() = default;
    THash_RipeMD128(const THash_RipeMD128&) = default;

    std::string_view ClassName() const override { return "THash_RipeMD128"; }
    std::span<const std::uint8_t> ReferenceDigest() const override;
    std::unique_ptr<THash> Clone() const override { return std::make_unique<THash_RipeMD128>(*this); }

protected:
    void CompressBlock(const std::uint8_t* block) override;
};

// ---- class operations ----

template <class Self>
std::string THashClassOps<Self>::CalcBuffer(const void* buffer, std::int64_t size,
                                            std::shared_ptr<TProtection> protection, int format)
{
    Self hash;
    hash.SetProtection(std::move(protection));
    // A chained coder changes the bytes it sees; the caller's buffer stays as it is.
    std::string copy;
    if (buffer != nullptr && size > 0)
        copy.assign(static_cast<const char*>(buffer), static_cast<std::size_t>(size));
    hash.CodeBuffer(copy.data(), static_cast<std::int64_t>(copy.size()), paCalc);
    return hash.DigestStr(format);
}

template <class Self>
std::string THashClassOps<Self>::CalcStream(TStream& stream, std::int64_t size, std::shared_ptr<TProtection> protection,
                                            int format)
{
    Self hash;
    hash.SetProtection(std::move(protection));
    hash.CodeStream(stream, stream, size, paCalc);
    return hash.DigestStr(format);
}

template <class Self>
std::string THashClassOps<Self>::CalcString(std::string_view data, std::shared_ptr<TProtection> protection, int format)
{
    return CalcBuffer(data.data(), static_cast<std::int64_t>(data.size()), std::move(protection), format);
}

template <class Self>
std::string THashClassOps<Self>::CalcFile(const std::string& fileName, std::shared_ptr<TProtection> protection,
                                          int format)
{
    TFileStream file(fileName, TFileStream::OpenMode::Read);
    if (!file.IsOpen())
        throw EProtection("Cannot open file \"" + fileName + "\".");
    return CalcStream(file, -1, std::move(protection), format);
}

} // namespace dorvane
