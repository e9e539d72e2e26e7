/*
 * Implements the eight chaining modes of TCipher on top of a subclass's KeySetup, EncryptBlock and
 * DecryptBlock. A key is set up either from raw bytes (Init, then KeySetup, then EndKeySetup) or
 * from a password hashed by the HashClass object (InitKey). Encoding or decoding before that
 * throws errNotInitialized. FFeedback starts as FVector and runs on across
 * EncodeBuffer/DecodeBuffer calls, so one message may be coded in pieces; Done() returns it to
 * FVector for the next message. Protect() wipes all work buffers, and the TProtection overrides
 * let a cipher take part in a chain of actions.
 */
#include "crypto/cipher/Cipher.h"

#include "crypto/cipher/SecureWipe.h"

#include <algorithm>
#include <cstring>

namespace dorvane {

namespace {

// XOR of byte runs, eight bytes at a time where the length allows.
inline void XorInto(std::uint8_t* dest, const std::uint8_t* a, const std::uint8_t* b, std::size_t size)
{
    // The 8-byte words go through memcpy, so any alignment is fine. Each word is read before it is
    // written, so dest may be the same buffer as a, as with the FFeedback calls below.
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        x ^= y;
        std::memcpy(dest + i, &x, 8);
    }
    for (; i < size; ++i)
        dest[i] = a[i] ^ b[i];
}

// Largest block any cipher class of the framework has; scratch blocks live on
// the stack so that coding allocates nothing.
constexpr int kMaxBlock = 64;

} // namespace

std::shared_ptr<THash> NewRipeMD128()
{
    // Factory matching THashClass and the default HashClass.
    return std::make_shared<THash_RipeMD128>();
}
std::shared_ptr<THash> NewMD4()
{
    return std::make_shared<THash_MD4>();
}

// FBuffer, FVector and FFeedback are one block long and FUser has the class's work-area size.
// Protect() then leaves the new cipher unkeyed until Init or InitKey is called.
TCipher::TCipher(const TCipherGeometry& geometry, std::shared_ptr<TProtection> protection)
    : FKeySize(geometry.keySize), FBufSize(geometry.bufSize), FUserSize(geometry.userSize),
      FBuffer(static_cast<std::size_t>(geometry.bufSize)), FVector(static_cast<std::size_t>(geometry.bufSize)),
      FFeedback(static_cast<std::size_t>(geometry.bufSize)), FUser(static_cast<std::size_t>(geometry.userSize))
{
    SetProtection(std::move(protection));
    Protect();
}

TCipher::~TCipher()
{
    Protect();
    // The hash object zero-fills its digest when its last holder lets go.
}

void TCipher::SetMode(TCipherMode mode)
{
    // The check relies on the modes being the contiguous values cmCTS (0) to cmCFBMAC (7).
    if (mode < cmCTS || mode > cmCFBMAC)
        throw std::invalid_argument("Unknown cipher mode " + std::to_string(static_cast<int>(mode)) + ".");
    FMode = mode;
}

const std::shared_ptr<THash>& TCipher::Hash()
{
    // Created lazily, so a HashClass change takes effect at the next InitKey.
    if (!FHash)
        FHash = FHashClass();
    return FHash;
}

void TCipher::SetHashClass(THashClass hashClass)
{
    // Setting none restores the default and always drops the current object.
    if (hashClass == nullptr || hashClass != FHashClass)
        FHash.reset();
    FHashClass = hashClass ? hashClass : &NewRipeMD128;
}

void TCipher::SetStateFlag(int bit, bool value)
{
    // bit is a bit index (0..31), not a mask like kInitialized.
    if (value)
        FFlags |= 1u << bit;
    else
        FFlags &= ~(1u << bit);
}

void TCipher::Protect()
{
    // Clears both flags first, so a wiped cipher reports itself as unkeyed and CheckInitialized
    // rejects coding.
    FFlags &= ~(kHasHashKey | kInitialized);
    // Overwrites every buffer twice with alternating patterns before setting the final values
    // below.
    for (std::uint8_t pattern : {std::uint8_t(0xAA), std::uint8_t(0x55)}) {
        WipeFill(FVector.data(), pattern, FVector.size());
        WipeFill(FFeedback.data(), pattern, FFeedback.size());
        WipeFill(FBuffer.data(), pattern, FBuffer.size());
        WipeFill(FUser.data(), pattern, FUser.size());
    }
    // The 0xFF left in the vector is what EndKeySetup encrypts into the initial vector.
    WipeFill(FVector.data(), 0xFF, FVector.size());
    // Final state: vector and feedback all 0xFF, buffer and work area zero.
    WipeFill(FFeedback.data(), 0xFF, FFeedback.size());
    WipeZero(FBuffer.data(), FBuffer.size());
    WipeZero(FUser.data(), FUser.size());
}

void TCipher::InitKey(std::string_view key, const void* ivector)
{
    // A local copy of the shared pointer keeps the hash object alive for the whole call.
    const std::shared_ptr<THash> hash = Hash();
    hash->Init();
    hash->Calc(key.data(), key.size());
    hash->Done();
    // The key is the digest cut to KeySize. With RIPEMD-128 (16 bytes) and Rijndael (KeySize 32),
    // n is 16, which gives AES-128.
    const int n = std::min(hash->DigestKeySize(), FKeySize);
    Init(hash->DigestKey(), n, ivector);
    // The plain digest must not stay in memory: it is replaced by its own encryption.
    EncodeBuffer(hash->DigestKey(), hash->DigestKey(), static_cast<std::size_t>(hash->DigestKeySize()));
    Done();
    // Set after Init, because Init's Protect() clears this flag.
    FFlags |= kHasHashKey;
}

void TCipher::Init(const void* key, int size, const void* ivector)
{
    FFlags &= ~kInitialized;
    // Wipes the previous key and buffers, which also leaves the 0xFF vector that EndKeySetup may
    // encrypt.
    Protect();
    // A null key or negative size becomes a zero-length key, not an error.
    if (size < 0 || key == nullptr)
        size = 0;
    // A key longer than KeySize throws in strict mode and is otherwise cut. For example, 40 bytes
    // given to Rijndael keeps the first 32.
    if (size > FKeySize) {
        if (ProtectionSettings().strictKeySize)
            throw ECipherException(errKeySize, "Length from Encryptionkey is invalid.\r\nKeysize for " +
                                                   std::string(ClassName()) + " must be to 0-" +
                                                   std::to_string(FKeySize) + " bytes");
        size = FKeySize;
    }
    KeySetup(static_cast<const std::uint8_t*>(key), size);
    EndKeySetup(ivector);
}

void TCipher::EndKeySetup(const void* ivector)
{
    // A supplied vector must be at least BufSize bytes. Without one, the 0xFF block from Protect()
    // is encrypted in place to become the vector.
    if (ivector != nullptr)
        std::memcpy(FVector.data(), ivector, FVector.size());
    else
        EncryptBlock(FVector.data());
    std::memcpy(FFeedback.data(), FVector.data(), FFeedback.size());
    FFlags |= kInitialized;
}

void TCipher::Done()
{
    // Only acts if the register has moved. The last feedback is kept in FBuffer, and the register
    // returns to the initial vector.
    if (FFeedback != FVector) {
        std::memcpy(FBuffer.data(), FFeedback.data(), FBuffer.size());
        std::memcpy(FFeedback.data(), FVector.data(), FFeedback.size());
    }
}

void TCipher::CheckInitialized() const
{
    if (!Initialized())
        throw ECipherException(errNotInitialized,
                               std::string(ClassName()) + " is not initialized call Init() or InitKey() before.");
}

void TCipher::EncodeCTSBlocks(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks)
{
    const auto b = static_cast<std::size_t>(FBufSize);
    std::uint8_t block[kMaxBlock];
    for (std::size_t i = 0; i < blocks; ++i, source += b, dest += b) {
        // cmCTS: C = E(P xor F), then F = F xor C.
        XorInto(block, source, FFeedback.data(), b);
        EncryptBlock(block);
        XorInto(FFeedback.data(), FFeedback.data(), block, b);
        std::memcpy(dest, block, b);
    }
    WipeZero(block, sizeof block);
}

void TCipher::DecodeCTSBlocks(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks)
{
    const auto b = static_cast<std::size_t>(FBufSize);
    std::uint8_t block[kMaxBlock];
    std::uint8_t cipher[kMaxBlock];
    for (std::size_t i = 0; i < blocks; ++i, source += b, dest += b) {
        // The cipher block is saved first, so in-place decoding (source == dest) still has it for
        // the feedback update after dest is written.
        std::memcpy(cipher, source, b);
        std::memcpy(block, source, b);
        DecryptBlock(block);
        XorInto(dest, block, FFeedback.data(), b);
        XorInto(FFeedback.data(), FFeedback.data(), cipher, b);
    }
    WipeZero(block, sizeof block);
}

void TCipher::CodeTail(const std::uint8_t* source, std::uint8_t* dest, std::size_t size)
{
    std::uint8_t block[kMaxBlock];
    // The tail is coded as a stream, out = in xor E(F), which is its own inverse, so EncodeBuffer
    // and DecodeBuffer share it. F then absorbs the whole E(F) block, not just the tail bytes.
    std::memcpy(block, FFeedback.data(), FFeedback.size());
    EncryptBlock(block);
    XorInto(dest, source, block, size);
    XorInto(FFeedback.data(), FFeedback.data(), block, FFeedback.size());
    WipeZero(block, sizeof block);
}

void TCipher::MacTail()
{
    std::uint8_t block[kMaxBlock];
    // The same register step as CodeTail, without touching any data.
    std::memcpy(block, FFeedback.data(), FFeedback.size());
    EncryptBlock(block);
    XorInto(FFeedback.data(), FFeedback.data(), block, FFeedback.size());
    WipeZero(block, sizeof block);
}

// 8-bit feedback modes: one block encryption per byte. CFB shifts in the
// cipher byte, OFB the key-stream byte; the MAC variant leaves the data alone.
void TCipher::EncodeBytewise(const std::uint8_t* source, std::uint8_t* dest, std::size_t size, bool decode)
{
    const auto b = static_cast<std::size_t>(FBufSize);
    std::uint8_t block[kMaxBlock];
    for (std::size_t i = 0; i < size; ++i) {
        // Each byte costs one block encryption. The key-stream byte is the first byte of E(F).
        std::memcpy(block, FFeedback.data(), b);
        EncryptBlock(block);
        const std::uint8_t in = source[i];
        const std::uint8_t out = in ^ block[0];
        std::uint8_t shiftIn = 0;
        switch (FMode) {
        case cmOFB:
            shiftIn = block[0];
            break;
        case cmCFBMAC:
            // The MAC variant always shifts in the byte an encoding would produce, so
            // DecodeBuffer, which calls EncodeBuffer for it, moves the register the same way.
            shiftIn = out;
            break;
        default: // cmCFB: the cipher byte, which is the input when decoding
            shiftIn = decode ? in : out;
            break;
        }
        // Shifts the register left by one byte and puts the new byte at the end. With BufSize 16,
        // bytes 1..15 move to 0..14 and byte 15 takes shiftIn.
        std::memmove(FFeedback.data(), FFeedback.data() + 1, b - 1);
        FFeedback[b - 1] = shiftIn;
        if (FMode != cmCFBMAC)
            dest[i] = out;
    }
    WipeZero(block, sizeof block);
}

void TCipher::EncodeBuffer(const void* source, void* dest, std::size_t dataSize)
{
    CheckInitialized();
    // Zero bytes leave the feedback register untouched.
    if (dataSize == 0)
        return;
    const auto* in = static_cast<const std::uint8_t*>(source);
    auto* out = static_cast<std::uint8_t*>(dest);
    const auto b = static_cast<std::size_t>(FBufSize);
    // For example, with 37 bytes and a 16-byte block there are 2 full blocks and a 5-byte tail at
    // offset 32.
    const std::size_t blocks = dataSize / b;
    const std::size_t tail = dataSize % b;
    const std::uint8_t* inTail = in + blocks * b;
    std::uint8_t* outTail = out + blocks * b;
    std::uint8_t block[kMaxBlock];

    switch (FMode) {
    case cmCTS:
        EncodeCTSBlocks(in, out, blocks);
        if (tail)
            CodeTail(inTail, outTail, tail);
        break;
    case cmCBC:
        for (std::size_t i = 0; i < blocks; ++i) {
            // cmCBC: C = E(P xor F), then F = C.
            XorInto(block, in + i * b, FFeedback.data(), b);
            EncryptBlock(block);
            std::memcpy(FFeedback.data(), block, b);
            std::memcpy(out + i * b, block, b);
        }
        if (tail)
            CodeTail(inTail, outTail, tail);
        break;
    case cmCFB:
    case cmOFB:
    case cmCFBMAC:
        // EncodeBytewise never writes dest in cmCFBMAC, so the copy makes dest equal to the source
        // when they differ.
        if (FMode == cmCFBMAC && in != out)
            std::memcpy(out, in, dataSize);
        EncodeBytewise(in, out, dataSize, false);
        break;
    case cmECB:
        for (std::size_t i = 0; i < blocks; ++i) {
            std::memcpy(block, in + i * b, b);
            EncryptBlock(block);
            std::memcpy(out + i * b, block, b);
        }
        if (tail) {
            // Through FBuffer, whose other bytes are whatever it held: this
            // tail cannot be decoded, a known property of the mode here.
            std::memcpy(FBuffer.data(), inTail, tail);
            EncryptBlock(FBuffer.data());
            std::memcpy(outTail, FBuffer.data(), tail);
        }
        break;
    case cmCTSMAC:
    case cmCBCMAC:
        // The MAC modes leave the data as it is: dest gets a copy and only the register changes.
        if (in != out)
            std::memcpy(out, in, dataSize);
        for (std::size_t i = 0; i < blocks; ++i) {
            XorInto(block, in + i * b, FFeedback.data(), b);
            EncryptBlock(block);
            // cmCTSMAC folds each encrypted block into F, as cmCTS does. cmCBCMAC replaces F with
            // it, as cmCBC does.
            if (FMode == cmCTSMAC)
                XorInto(FFeedback.data(), FFeedback.data(), block, b);
            else
                std::memcpy(FFeedback.data(), block, b);
        }
        if (tail)
            MacTail();
        break;
    }
    WipeZero(block, sizeof block);
}

void TCipher::DecodeBuffer(const void* source, void* dest, std::size_t dataSize)
{
    CheckInitialized();
    if (dataSize == 0)
        return;
    const auto* in = static_cast<const std::uint8_t*>(source);
    auto* out = static_cast<std::uint8_t*>(dest);
    const auto b = static_cast<std::size_t>(FBufSize);
    const std::size_t blocks = dataSize / b;
    const std::size_t tail = dataSize % b;
    const std::uint8_t* inTail = in + blocks * b;
    std::uint8_t* outTail = out + blocks * b;
    std::uint8_t block[kMaxBlock];
    std::uint8_t cipher[kMaxBlock];

    switch (FMode) {
    case cmCTS:
        // cmCTS decoding uses DecryptBlock for full blocks but the same stream tail as encoding.
        DecodeCTSBlocks(in, out, blocks);
        if (tail)
            CodeTail(inTail, outTail, tail);
        break;
    case cmCBC:
        for (std::size_t i = 0; i < blocks; ++i) {
            // Saves the cipher block before writing dest, so in-place decoding can still use it as
            // the next feedback.
            std::memcpy(cipher, in + i * b, b);
            std::memcpy(block, cipher, b);
            DecryptBlock(block);
            XorInto(out + i * b, block, FFeedback.data(), b);
            std::memcpy(FFeedback.data(), cipher, b);
        }
        if (tail)
            CodeTail(inTail, outTail, tail);
        break;
    case cmCFB:
    case cmOFB:
        // decode = true makes cmCFB shift in the input byte, which is the cipher byte when
        // decoding.
        EncodeBytewise(in, out, dataSize, true);
        break;
    case cmECB:
        for (std::size_t i = 0; i < blocks; ++i) {
            std::memcpy(block, in + i * b, b);
            DecryptBlock(block);
            std::memcpy(out + i * b, block, b);
        }
        if (tail) {
            std::memcpy(FBuffer.data(), inTail, tail);
            DecryptBlock(FBuffer.data());
            std::memcpy(outTail, FBuffer.data(), tail);
        }
        break;
    case cmCTSMAC:
    case cmCBCMAC:
    case cmCFBMAC:
        // The MAC modes only advance the register; decoding does the same.
        EncodeBuffer(source, dest, dataSize);
        break;
    }
    WipeZero(block, sizeof block);
    WipeZero(cipher, sizeof cipher);
}

void TCipher::ResetOrWipeFeedback(TPAction action)
{
    // paWipe fills the register with wipe bytes and paCalc leaves it alone. Every other action
    // starts from the initial vector through Done().
    if (action == paWipe)
        FillWipeBytes(FFeedback.data(), FFeedback.size());
    else if (action != paCalc)
        Done();
}

void TCipher::StartAction(TPAction action)
{
    // Checks the key before anything else, so an unkeyed cipher throws before the chained objects
    // start.
    CheckInitialized();
    ResetOrWipeFeedback(action);
    TProtection::StartAction(action);
}

void TCipher::FinishAction(TPAction action)
{
    // Mirrors StartAction: the chain finishes first, then the register is reset or wiped.
    TProtection::FinishAction(action);
    ResetOrWipeFeedback(action);
}

void TCipher::ProcessChunk(std::uint8_t* buffer, std::size_t size, TPAction action)
{
    // Decoding runs this cipher's step before the chain and every other action runs it after, so
    // decoding undoes a chained encoding in reverse order. The cipher only codes actions in its
    // Actions set; for any other action it still passes the chunk along the chain.
    const bool mine = Actions().Contains(action);
    if (action == paDecode) {
        if (mine)
            DecodeBuffer(buffer, buffer, size);
        ChainedProcessChunk(buffer, size, action);
    } else {
        ChainedProcessChunk(buffer, size, action);
        if (mine)
            EncodeBuffer(buffer, buffer, size);
    }
}

} // namespace dorvane
