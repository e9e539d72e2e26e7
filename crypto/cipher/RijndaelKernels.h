#pragma once
// Block-level Rijndael (128-bit block) for TCipher_Rijndael: the key schedule,
// a portable table-driven path and an AES-NI path chosen at run time.
//
// Round keys are kept as bytes, 16 per round, in the order the AES
// instructions expect: the encryption schedule, and the decryption schedule
// of the equivalent inverse cipher (reverse order, InvMixColumns applied to
// the inner round keys). Both paths read the same schedules.

#include <cstddef>
#include <cstdint>

namespace dorvane::rijndael {

// key holds 4 * keyWords bytes; fills rounds + 1 round keys into each schedule.
void ExpandKey(const std::uint8_t* key, int keyWords, int rounds, std::uint8_t* enc, std::uint8_t* dec);

void EncryptPortable(const std::uint8_t* enc, int rounds, std::uint8_t* block);
void DecryptPortable(const std::uint8_t* dec, int rounds, std::uint8_t* block);

bool CpuHasAesNi();
// VAES with 512-bit registers: four blocks per instruction.
bool CpuHasVaes512();
void EncryptAesNi(const std::uint8_t* enc, int rounds, std::uint8_t* block);
void DecryptAesNi(const std::uint8_t* dec, int rounds, std::uint8_t* block);
// cmCTS over whole blocks with the feedback register F (16 bytes, updated).
void EncodeCtsAesNi(const std::uint8_t* enc, int rounds, const std::uint8_t* source, std::uint8_t* dest,
                    std::size_t blocks, std::uint8_t* feedback);
void DecodeCtsAesNi(const std::uint8_t* dec, int rounds, const std::uint8_t* source, std::uint8_t* dest,
                    std::size_t blocks, std::uint8_t* feedback);
// The same with VAES on 512-bit registers; needs CpuHasVaes512().
void DecodeCtsVaes512(const std::uint8_t* dec, int rounds, const std::uint8_t* source, std::uint8_t* dest,
                      std::size_t blocks, std::uint8_t* feedback);

} // namespace dorvane::rijndael
