/*
 * Runs one fuzz input through two checks. The first byte picks a codec format and the second a
 * cipher mode. The remaining bytes are first used as codec text, then split into a key and a
 * plaintext for Rijndael round trips under both key setups. A codec failure may surface only as
 * EStringFormat, and any other broken property aborts the process so the fuzzer keeps the input.
 */
#include "crypto/cipher/fuzz/CipherFuzzOne.h"

#include "crypto/cipher/Cipher.h"
#include "crypto/cipher/StringFormat.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace dorvane {

namespace {

// The six registered codec format numbers; data[0] % 6 indexes them, so every selector byte maps
// to one.
constexpr int kFormats[] = {1, 16, 1016, 4196, 21845, 22616};

// Aborts instead of throwing, so a failed property cannot be swallowed by the catch below or by a
// caller.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

void CipherFuzzOne(const std::uint8_t* data, std::size_t size)
{
    // Both selector bytes are required; shorter inputs do nothing.
    if (size < 2)
        return;
    const int format = kFormats[data[0] % 6];
    const auto mode = static_cast<TCipherMode>(data[1] % 8);
    const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);

    // Codec text: either a clean error or bytes that encode back to equivalent text.
    try {
        const std::string bytes = FormatToBytes(rest, format);
        // Bytes are compared rather than text, so whitespace, digit case and padding in the input
        // may differ from what the codec writes.
        Check(FormatToBytes(BytesToFormat(bytes, format), format) == bytes);
    } catch (const EStringFormat&) {
    }

    // A key of the first k bytes, the remainder as data.
    const std::size_t keyLength = rest.empty() ? 0 : static_cast<std::uint8_t>(rest[0]) % (rest.size() + 1);
    // keyLength is rest[0] % (size + 1), so it lies in 0..size; for example, 10 bytes with a first
    // byte of 25 give a 3-byte key and 7 bytes of data.
    const std::string_view key = rest.substr(0, keyLength);
    const std::string plain(rest.substr(keyLength));
    // Enc and dec get the same key and mode: raw passes the key bytes to Init, and otherwise
    // InitKey derives the key.
    for (bool raw : {false, true}) {
        TCipher_Rijndael enc;
        TCipher_Rijndael dec;
        for (TCipher_Rijndael* c : {&enc, &dec}) {
            if (raw)
                c->Init(key.data(), static_cast<int>(key.size()));
            else
                c->InitKey(key);
            c->SetMode(mode);
        }
        std::string coded = plain;
        enc.EncodeBuffer(coded.data(), coded.data(), coded.size());
        Check(coded.size() == plain.size());
        // For other cases only the length and the absence of a crash are checked.
        const bool invertible = mode <= cmOFB || (mode == cmECB && plain.size() % 16 == 0);
        std::string back(coded.size(), '\0');
        dec.DecodeBuffer(coded.data(), back.data(), back.size());
        if (invertible)
            Check(back == plain);
        // Modes from cmCTSMAC onward must leave the data unchanged.
        if (mode >= cmCTSMAC)
            Check(coded == plain);
    }
}

} // namespace dorvane
