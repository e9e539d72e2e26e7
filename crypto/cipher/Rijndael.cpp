/*
 * Implements the Rijndael cipher by handing key expansion and block work to rijndael kernel
 * functions, choosing between a portable path and processor-specific ones. The constructor records
 * which instruction sets the processor offers; the setters can turn them off but cannot turn on
 * one that is absent. KeySetup fills the work area at User() with the encryption schedule followed
 * by the decryption schedule, and each encrypt or decrypt routine reads its own half. SelfTest
 * checks a fixed encryption and its round trip, and CipherClasses registers the class by name.
 */
#include "crypto/cipher/Cipher.h"

#include "crypto/cipher/RijndaelKernels.h"
#include "crypto/cipher/SecureWipe.h"

#include <cstring>

namespace dorvane {

namespace {

// The work area holds the encryption schedule first, then the decryption one.
constexpr std::size_t kScheduleBytes = 240;

// The processor is queried once per process, and the static keeps the answer.
bool ProcessorHasAesNi()
{
    static const bool has = rijndael::CpuHasAesNi();
    return has;
}

bool ProcessorHasVaes512()
{
    static const bool has = rijndael::CpuHasVaes512();
    return has;
}

} // namespace

TCipher_Rijndael::TCipher_Rijndael(std::string_view password, std::shared_ptr<TProtection> protection)
    : TCipher(Geometry(), std::move(protection)), m_hardware(ProcessorHasAesNi()), m_wide(ProcessorHasVaes512())
{
    if (!password.empty())
        InitKey(password);
}

void TCipher_Rijndael::SetHardwareAes(bool on)
{
    m_hardware = on && ProcessorHasAesNi();
}

void TCipher_Rijndael::SetWideAes(bool on)
{
    m_wide = on && ProcessorHasVaes512();
}

void TCipher_Rijndael::KeySetup(const std::uint8_t* key, int size)
{
    // The number of rounds follows the key length. For example, a 20-byte key gets 12 rounds and
    // is padded to 24 bytes, which is 6 words.
    FRounds = size <= 16 ? 10 : size <= 24 ? 12 : 14;
    const int keyWords = FRounds == 10 ? 4 : FRounds == 12 ? 6 : 8;
    // A short key is padded with zero bytes to the length its rounds need.
    std::uint8_t padded[32] = {};
    if (size > 0)
        std::memcpy(padded, key, static_cast<std::size_t>(size));
    rijndael::ExpandKey(padded, keyWords, FRounds, User(), User() + kScheduleBytes);
    // The padded copy holds key bytes, so it is wiped before the function returns.
    WipeZero(padded, sizeof padded);
}

void TCipher_Rijndael::EncryptBlock(std::uint8_t* data)
{
    if (m_hardware)
        rijndael::EncryptAesNi(User(), FRounds, data);
    else
        rijndael::EncryptPortable(User(), FRounds, data);
}

void TCipher_Rijndael::DecryptBlock(std::uint8_t* data)
{
    if (m_hardware)
        rijndael::DecryptAesNi(User() + kScheduleBytes, FRounds, data);
    else
        rijndael::DecryptPortable(User() + kScheduleBytes, FRounds, data);
}

// Encryption has only an AES-NI kernel; without it, the base class's CTS loop is used.
void TCipher_Rijndael::EncodeCTSBlocks(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks)
{
    if (m_hardware)
        rijndael::EncodeCtsAesNi(User(), FRounds, source, dest, blocks, FeedbackRegister());
    else
        TCipher::EncodeCTSBlocks(source, dest, blocks);
}

void TCipher_Rijndael::DecodeCTSBlocks(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks)
{
    // The wide kernel runs only when both flags are set, so m_wide alone changes nothing.
    if (m_hardware && m_wide)
        rijndael::DecodeCtsVaes512(User() + kScheduleBytes, FRounds, source, dest, blocks, FeedbackRegister());
    else if (m_hardware)
        rijndael::DecodeCtsAesNi(User() + kScheduleBytes, FRounds, source, dest, blocks, FeedbackRegister());
    else
        TCipher::DecodeCTSBlocks(source, dest, blocks);
}

const std::uint8_t* TCipher_Rijndael::ReferenceOutput()
{
    static constexpr std::uint8_t kOutput[32] = {0x94, 0x6d, 0x2b, 0x5e, 0xe0, 0xad, 0x1b, 0x5c, 0xa5, 0x23, 0xa5,
                                                 0x13, 0x95, 0x8b, 0x3d, 0x2d, 0x93, 0x87, 0xf3, 0x37, 0x45, 0x51,
                                                 0xf6, 0x58, 0x9b, 0xe7, 0x90, 0x1b, 0x36, 0x87, 0xf9, 0xa9};
    return kOutput;
}

bool TCipher_Rijndael::SelfTest()
{
    // Keyed with the 16 bytes of the class name, no initial vector, cmCTS.
    TCipher_Rijndael cipher;
    const std::string_view key = "TCipher_Rijndael";
    cipher.Init(key.data(), static_cast<int>(key.size()));
    std::uint8_t data[32];
    cipher.EncodeBuffer(ReferenceInput.data(), data, sizeof data);
    // When selfTestCompares is off, only the round trip back to ReferenceInput is checked.
    const bool encodedRight =
        !ProtectionSettings().selfTestCompares || std::memcmp(data, ReferenceOutput(), sizeof data) == 0;
    cipher.Done();
    cipher.DecodeBuffer(data, data, sizeof data);
    return encodedRight && std::memcmp(data, ReferenceInput.data(), sizeof data) == 0;
}

const std::vector<TCipherClassEntry>& CipherClasses()
{
    // A static registry of name and factory pairs, built on first use.
    static const std::vector<TCipherClassEntry> classes = {
        {"TCipher_Rijndael", []() -> std::unique_ptr<TCipher> { return std::make_unique<TCipher_Rijndael>(); }},
    };
    return classes;
}

} // namespace dorvane
