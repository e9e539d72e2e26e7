/*
 * Encrypts or decrypts a buffer in place, with the same pointer as input and output; each call
 * keys its own Rijndael object from the password.
 */
#include "crypto/container/PayloadCipher.h"

#include "crypto/cipher/Cipher.h"

namespace dorvane {

void EncodeWithPassword(std::string_view password, std::uint8_t* data, std::size_t size)
{
    TCipher_Rijndael cipher(password);
    cipher.EncodeBuffer(data, data, size);
}

void DecodeWithPassword(std::string_view password, std::uint8_t* data, std::size_t size)
{
    TCipher_Rijndael cipher(password);
    cipher.DecodeBuffer(data, data, size);
}

} // namespace dorvane
