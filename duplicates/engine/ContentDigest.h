#pragma once
// A digest fed block by block that can be copied midway. Files compared side
// by side share one digest for as long as their bytes agree; when a group
// splits, each part goes on with a copy. So the digest text of a group costs
// one pass over one member's bytes, however many members the group has.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace dorvane {

class TContentDigest {
public:
    virtual ~TContentDigest() = default;
    virtual void Update(const unsigned char* data, std::size_t size) = 0;
    // The digest text of everything fed so far (the digest itself is not ended).
    virtual std::string Text() const = 0;
    virtual std::unique_ptr<TContentDigest> Clone() const = 0;
};

// Makes a fresh digest for a method code; null for an unknown code.
using TDigestFactory = std::function<std::unique_ptr<TContentDigest>(int method)>;

// The four digests of the duplicate finder (CRC-32, MD5, SHA-1, SHA-256),
// giving the same texts as FileDigest.
std::unique_ptr<TContentDigest> MakeContentDigest(int method);

} // namespace dorvane
