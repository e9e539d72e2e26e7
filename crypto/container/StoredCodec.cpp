#include "crypto/container/PayloadCodecs.h"

namespace dorvane::codecs {

namespace {

bool StoreBlock(const std::uint8_t* data, std::size_t size, const TMethodParameters&, Bytes& out, TPpmModel*)
{
    out.insert(out.end(), data, data + size);
    return true;
}

// The payload is the block; it may not claim more than announced. (The
// record decoder hands a stored payload back as a view and does not call
// this; it serves callers that want the block in a buffer of their own.)
bool CopyBlock(const std::uint8_t* payload, std::size_t size, std::size_t announced, const TMethodParameters&,
               Bytes& out, TPpmModel*)
{
    if (size > announced)
        return false;
    out.assign(payload, payload + size);
    return true;
}

} // namespace

const TPayloadCoder kStoredCoder = {StoreBlock, CopyBlock};

} // namespace dorvane::codecs
