/*
 * Requires the Rijndael, RipeMD128 and MD4 self tests to pass.
 */
#include "crypto/cipher/Cipher.h"
#include <gtest/gtest.h>
TEST(Cipher, Build) { EXPECT_TRUE(dorvane::TCipher_Rijndael::SelfTest()); EXPECT_TRUE(dorvane::THash_RipeMD128::SelfTest()); EXPECT_TRUE(dorvane::THash_MD4::SelfTest()); }
