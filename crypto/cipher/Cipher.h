#pragma once
// Block ciphers of the framework. The containers use exactly one setup:
//
//     TCipher_Rijndael cipher(passwordBytes);  // key = RIPEMD-128(password), mode cmCTS
//     cipher.EncodeBuffer(buf, buf, size);     // or DecodeBuffer; any size, in place
//
// The key is the 16-byte RIPEMD-128 digest of the password bytes (AES-128),
// the initial vector is E_K(16 bytes of 0xFF), and cmCTS keeps the length of
// the data. The feedback register runs on across calls until Done().

#include "crypto/cipher/Hash.h"
#include "crypto/cipher/Protection.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

enum TCipherMode : int {
    cmCTS = 0,    // C = E(P xor F); F = F xor C
    cmCBC = 1,    // C = E(P xor F); F = C
    cmCFB = 2,    // 8-bit cipher feedback
    cmOFB = 3,    // 8-bit output feedback
    cmECB = 4,    // C = E(P)
    cmCTSMAC = 5, // data unchanged, F advances as in cmCTS
    cmCBCMAC = 6, // data unchanged, F = E(P xor F)
    cmCFBMAC = 7, // data unchanged, F advances as in cmCFB
};

class ECipherException : public std::runtime_error {
public:
    ECipherException(int errorCode, const std::string& message) : std::runtime_error(message), ErrorCode(errorCode) {}
    const int ErrorCode;
};

inline constexpr int errKeySize = 2;        // key longer than KeySize with the strict switch on
inline constexpr int errNotInitialized = 3; // coding before a key was set up

// Block size, maximum key size and work-area size of a cipher class.
struct TCipherGeometry {
    int bufSize;
    int keySize;
    int userSize;
};

// Creates a hash object of one class; the cipher's HashClass.
using THashClass = std::shared_ptr<THash> (*)();
std::shared_ptr<THash> NewRipeMD128();
std::shared_ptr<THash> NewMD4();

class TCipher : public TProtection {
public:
    ~TCipher() override;

    TCipherMode Mode() const { return FMode; }
    // Raises std::invalid_argument for a value outside the eight modes.
    void SetMode(TCipherMode mode);
    // The hash object for password keys, created on first use from HashClass.
    const std::shared_ptr<THash>& Hash();
    THashClass HashClass() const { return FHashClass; }
    // nullptr restores the default (RIPEMD-128); a change drops the current hash object.
    void SetHashClass(THashClass hashClass);
    int KeySize() const { return FKeySize; }
    int BufSize() const { return FBufSize; }
    bool Initialized() const { return (FFlags & kInitialized) != 0; }
    bool HasHashKey() const { return (FFlags & kHasHashKey) != 0; }
    const std::uint8_t* Vector() const { return FVector.data(); }
    const std::uint8_t* Feedback() const { return FFeedback.data(); }

    // Key from a password: the hash of its bytes, cut to KeySize.
    void InitKey(std::string_view key, const void* ivector = nullptr);
    // Key from raw bytes (size < 0 counts as 0; longer than KeySize is cut);
    // ivector, when given, is BufSize bytes, else the vector is E_K(FF..FF).
    void Init(const void* key, int size, const void* ivector = nullptr);
    // Code dataSize bytes; source and dest are the same buffer or do not overlap.
    void EncodeBuffer(const void* source, void* dest, std::size_t dataSize);
    void DecodeBuffer(const void* source, void* dest, std::size_t dataSize);
    // Ends a message: the next call starts again from the initial vector.
    void Done();
    // Wipes key material and buffers; the object must be keyed again.
    void Protect();

protected:
    TCipher(const TCipherGeometry& geometry, std::shared_ptr<TProtection> protection);

    void SetStateFlag(int bit, bool value);
    // Fills the work area from a key of size bytes (0..KeySize).
    virtual void KeySetup(const std::uint8_t* key, int size) = 0;
    virtual void EncryptBlock(std::uint8_t* data) = 0;
    virtual void DecryptBlock(std::uint8_t* data) = 0;
    // Full blocks of cmCTS; ciphers with a faster bulk path override them.
    virtual void EncodeCTSBlocks(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks);
    virtual void DecodeCTSBlocks(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks);

    void StartAction(TPAction action) override;
    void FinishAction(TPAction action) override;
    void ProcessChunk(std::uint8_t* buffer, std::size_t size, TPAction action) override;

    std::uint8_t* User() { return FUser.data(); }
    std::uint8_t* FeedbackRegister() { return FFeedback.data(); }

private:
    static constexpr std::uint32_t kHasHashKey = 1u << 0;
    static constexpr std::uint32_t kInitialized = 1u << 1;

    void CheckInitialized() const;
    void EndKeySetup(const void* ivector);
    void ResetOrWipeFeedback(TPAction action);
    // The 1..BufSize-1 bytes after the last full block: out = in xor E(F), F ^= E(F).
    void CodeTail(const std::uint8_t* source, std::uint8_t* dest, std::size_t size);
    void MacTail();
    void EncodeBytewise(const std::uint8_t* source, std::uint8_t* dest, std::size_t size, bool decode);

    TCipherMode FMode = cmCTS;
    std::shared_ptr<THash> FHash;
    THashClass FHashClass = &NewRipeMD128;
    int FKeySize;
    int FBufSize;
    int FUserSize;
    std::vector<std::uint8_t> FBuffer;
    std::vector<std::uint8_t> FVector;
    std::vector<std::uint8_t> FFeedback;
    std::vector<std::uint8_t> FUser;
    std::uint32_t FFlags = 0;
};

// Rijndael with a 128-bit block (AES): keys up to 32 bytes, 10, 12 or 14
// rounds. Uses the processor's AES instructions when it has them (and
// VAES on 512-bit registers for cmCTS decoding), else portable tables.
class TCipher_Rijndael final : public TCipher {
public:
    // Keyed from password at once unless it is empty.
    explicit TCipher_Rijndael(std::string_view password = {}, std::shared_ptr<TProtection> protection = {});

    std::string_view ClassName() const override { return "TCipher_Rijndael"; }
    static TCipherGeometry Geometry() { return {16, 32, 480}; }
    static int MaxKeySize() { return 32; }
    // The encoding of ReferenceInput under the self-test key.
    static const std::uint8_t* ReferenceOutput();
    static bool SelfTest();

    int Rounds() const { return FRounds; }
    // The hardware path is on where the processor supports it; tests turn
    // it off to check the portable path.
    bool HardwareAes() const { return m_hardware; }
    void SetHardwareAes(bool on);
    // Decoding with VAES on 512-bit registers, where available (on by default).
    bool WideAes() const { return m_wide; }
    void SetWideAes(bool on);

protected:
    void KeySetup(const std::uint8_t* key, int size) override;
    void EncryptBlock(std::uint8_t* data) override;
    void DecryptBlock(std::uint8_t* data) override;
    void EncodeCTSBlocks(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks) override;
    void DecodeCTSBlocks(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks) override;

private:
    int FRounds = 10;
    bool m_hardware;
    bool m_wide;
};

// The registry of cipher classes: TCipher_Rijndael alone.
struct TCipherClassEntry {
    std::string_view name;
    std::unique_ptr<TCipher> (*create)();
};
const std::vector<TCipherClassEntry>& CipherClasses();

} // namespace dorvane
