/*
 * Checks the cipher by round trips, by fixed ciphertexts and by pairs of key and IV strings that
 * must act alike. Three kinds of failure are kept apart: std::invalid_argument for a string that
 * cannot be used, DataFormatError for data that does not decrypt, and std::logic_error for a
 * one-argument call while a static string is unset. Those static strings are shared by the whole
 * process; the other calls take both strings as arguments.
 */
#include "save/data_cryptor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "save/save_common.h"
#include "save_test_support.h"

namespace pourpaw {
namespace {

using test::kSceneIv;
using test::kSceneKey;
using test::ToBytes;
using test::ToText;

// 32 bytes long, exactly two blocks, so its ciphertext is 48 bytes and the last block holds
// nothing but padding.
const Bytes kPlain = ToBytes("{\"version\":1,\"firstLogin\":false}");

TEST(DataCryptorTest, RoundTripsAndPadsToWholeBlocks) {
    // The lengths sit on both sides of the block boundaries: 15 gives 16 bytes, 16 and 17 both
    // give 32, and 1000 gives 1008.
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 1000u}) {
        Bytes plain(n, 0);
        for (std::size_t i = 0; i < n; ++i) plain[i] = static_cast<std::uint8_t>(i * 7 + 3);
        Bytes cipher = DataCryptor::Encrypt(plain, kSceneKey, kSceneIv);
        // PKCS#7 always adds 1 to 16 bytes: a whole extra block when n is a multiple of 16.
        EXPECT_EQ(cipher.size(), (n / 16 + 1) * 16) << n;
        EXPECT_EQ(DataCryptor::Decrypt(cipher, kSceneKey, kSceneIv), plain) << n;
    }
}

// The same bytes from every build (OpenSSL on the desktop, mbed TLS in the browser), so a
// save moves between them: ciphertexts made with the openssl command-line tool.
TEST(DataCryptorTest, CiphertextIsTheStandardOneInEveryBuild) {
    // The rows for 16 and 33 bytes begin with the same 32 hex digits, because their first
    // plaintext block, key and IV are the same.
    const struct {
        std::size_t length;
        const char* hex;
    } cases[] = {
        {0, "a28476ba615304181bec3bddfe923d52"},
        {15, "4a0c7e2fc439c0f42565c15dc09ddc04"},
        {16, "f03f08ec78f8ff8f38f2b0f9fe8383d508f0c092e2bd6c7acaf0b618f81a9609"},
        {33, "f03f08ec78f8ff8f38f2b0f9fe8383d528f8cb8716f7e8d72636e168bcc0793882a4caae3e621c7b24423d1f2e4ba476"},
    };
    for (const auto& c : cases) {
        Bytes plain(c.length);
        for (std::size_t i = 0; i < c.length; ++i) plain[i] = static_cast<std::uint8_t>(i * 7 + 3);
        const Bytes cipher = DataCryptor::Encrypt(plain, kSceneKey, kSceneIv);
        std::string hex;
        // High nibble first, then low; the comma makes both appends one statement, so both belong
        // to the loop.
        for (std::uint8_t b : cipher) hex += "0123456789abcdef"[b >> 4], hex += "0123456789abcdef"[b & 15];
        EXPECT_EQ(hex, c.hex) << c.length;
        EXPECT_EQ(DataCryptor::Decrypt(cipher, kSceneKey, kSceneIv), plain) << c.length;
    }
}

TEST(DataCryptorTest, KeyAndIvStringsAreFittedWithFullStopsOrCut) {
    const Bytes reference = DataCryptor::Encrypt(kPlain, kSceneKey, kSceneIv);
    struct Case {
        const char* what;
        std::string keyA, keyB, ivA, ivB;
    } cases[] = {
        {"short key == key padded with full stops", "abc", "abc" + std::string(29, '.'), kSceneIv, kSceneIv},
        {"long key == its first 32 characters", kSceneKey + "EXTRA", kSceneKey, kSceneIv, kSceneIv},
        {"empty key == 32 full stops", "", std::string(32, '.'), kSceneIv, kSceneIv},
        {"short IV == IV padded", kSceneKey, kSceneKey, "iv", "iv" + std::string(14, '.')},
        {"long IV == its first 16 characters", kSceneKey, kSceneKey, kSceneIv + "0123", kSceneIv},
        {"empty IV == 16 full stops", kSceneKey, kSceneKey, "", std::string(16, '.')},
        // Cut at 32 characters, a non-ASCII character after the cut does not matter.
        {"non-ASCII beyond the cut", kSceneKey + "\xc3\xa9", kSceneKey, kSceneIv, kSceneIv},
    };
    // The same plaintext, key and IV give the same ciphertext, so equal output shows that both
    // strings of a pair were fitted to the same 32-character key or 16-character IV.
    for (const Case& c : cases) {
        EXPECT_EQ(DataCryptor::Encrypt(kPlain, c.keyA, c.ivA), DataCryptor::Encrypt(kPlain, c.keyB, c.ivB))
            << c.what;
    }
    // And the fitting does change the cipher: a different key or IV gives different bytes.
    EXPECT_NE(DataCryptor::Encrypt(kPlain, "abc", kSceneIv), reference);
    EXPECT_NE(DataCryptor::Encrypt(kPlain, kSceneKey, "iv"), reference);
}

TEST(DataCryptorTest, NonAsciiKeyOrIvIsRefusedOnEveryCall) {
    const Bytes cipher = DataCryptor::Encrypt(kPlain, kSceneKey, kSceneIv);
    const std::string accented = "caf\xc3\xa9";  // "café": 4 characters, 5 bytes
    // The string is shorter than both the key and the IV, so its accented character falls in the
    // part that is used, unlike the case beyond the cut. It is the argument that is refused, hence
    // not a DataFormatError.
    EXPECT_THROW(DataCryptor::Encrypt(kPlain, accented, kSceneIv), std::invalid_argument);
    EXPECT_THROW(DataCryptor::Decrypt(cipher, accented, kSceneIv), std::invalid_argument);
    EXPECT_THROW(DataCryptor::Encrypt(kPlain, kSceneKey, accented), std::invalid_argument);
    EXPECT_THROW(DataCryptor::Decrypt(cipher, kSceneKey, accented), std::invalid_argument);
}

TEST(DataCryptorTest, DamagedOrWronglyKeyedDataIsAFormatError) {
    const Bytes cipher = DataCryptor::Encrypt(kPlain, kSceneKey, kSceneIv);
    // What remains decrypts to the 32 plaintext bytes, which end in '}' (125). That is no valid
    // padding length, as PKCS#7 allows 1 to 16.
    Bytes cut(cipher.begin(), cipher.end() - 16);  // a whole block shorter: padding is gone
    // 45 bytes are left, which is not a multiple of 16.
    Bytes odd(cipher.begin(), cipher.end() - 3);
    Bytes lastByteFlipped = cipher;
    lastByteFlipped.back() ^= 0x5a;
    for (const Bytes* bad : {&cut, &odd, &lastByteFlipped}) {
        EXPECT_THROW(DataCryptor::Decrypt(*bad, kSceneKey, kSceneIv), DataFormatError);
    }
    EXPECT_THROW(DataCryptor::Decrypt(Bytes{}, kSceneKey, kSceneIv), DataFormatError);
    // This key is 32 characters long, so it is used as it stands. All inputs are fixed, so the
    // scrambled result is the same on each run.
    EXPECT_THROW(DataCryptor::Decrypt(cipher, "another key entirely, 32 chars!!", kSceneIv), DataFormatError);
}

TEST(DataCryptorTest, OneArgumentCallsUseTheStaticStringsAndNeedThem) {
    // The static strings outlive a single test, so both are put back to unset before the failures
    // are checked.
    DataCryptor::SetEncryptionKey(std::nullopt);
    DataCryptor::SetEncryptionIv(std::nullopt);
    EXPECT_THROW(DataCryptor::Encrypt(kPlain), std::logic_error);
    EXPECT_THROW(DataCryptor::Decrypt(kPlain), std::logic_error);

    DataCryptor::SetEncryptionKey(kSceneKey);
    EXPECT_THROW(DataCryptor::Encrypt(kPlain), std::logic_error) << "the IV is still unset";
    DataCryptor::SetEncryptionIv(kSceneIv);
    Bytes cipher = DataCryptor::Encrypt(kPlain);
    EXPECT_EQ(cipher, DataCryptor::Encrypt(kPlain, kSceneKey, kSceneIv));
    EXPECT_EQ(DataCryptor::Decrypt(cipher), kPlain);
}

}  // namespace
}  // namespace pourpaw
