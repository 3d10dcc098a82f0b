/*
 * Turns key and IV strings into AES parameters and runs AES-256-CBC over a whole buffer, in either
 * direction. The calls without a key and IV take them from static strings shared by the program,
 * so the setters must have run first. From there each call goes the same way: SetAesParams fits
 * both strings with PaddingString, checks their byte lengths and fills AesParams, and Aes256Cbc
 * does the work. Nothing is cached between calls, so newly set strings count from the next call
 * on.
 */
#include "save/data_cryptor.h"

#include <cstring>
#include <stdexcept>

#include "save/aes_256_cbc.h"

namespace pourpaw {

struct DataCryptor::AesParams {
    std::uint8_t key[KEY_SIZE / 8];
    std::uint8_t iv[16];
};

DataFormatError BadCipherLength(std::size_t size) {
    return DataFormatError("the data does not decrypt: it is " + std::to_string(size) +
                           " bytes long, not a positive multiple of 16 (a damaged or shortened file)");
}

DataFormatError BadCipherPadding() {
    return DataFormatError(
        "the data does not decrypt: its padding does not check out (wrong key or IV, or a damaged file)");
}

const std::string& DataCryptor::RequireKey() {
    if (!s_encryptionKey) throw std::logic_error("no encryption key is set: no save store has been created");
    return *s_encryptionKey;
}

const std::string& DataCryptor::RequireIv() {
    if (!s_encryptionIv) throw std::logic_error("no encryption IV is set: no save store has been created");
    return *s_encryptionIv;
}

Bytes DataCryptor::Encrypt(std::span<const std::uint8_t> rawData) {
    return Encrypt(rawData, RequireKey(), RequireIv());
}

Bytes DataCryptor::Decrypt(std::span<const std::uint8_t> encryptedData) {
    return Decrypt(encryptedData, RequireKey(), RequireIv());
}

Bytes DataCryptor::Encrypt(std::span<const std::uint8_t> rawData, const std::string& key,
                           const std::string& iv) {
    AesParams aes;
    SetAesParams(aes, key, iv);
    return Aes256Cbc(aes.key, aes.iv, rawData, true);
}

Bytes DataCryptor::Decrypt(std::span<const std::uint8_t> encryptedData, const std::string& key,
                           const std::string& iv) {
    AesParams aes;
    SetAesParams(aes, key, iv);
    return Aes256Cbc(aes.key, aes.iv, encryptedData, false);
}

void DataCryptor::SetAesParams(AesParams& aes, const std::string& key, const std::string& iv) {
    const std::string k = CreateKeyFromString(key);
    const std::string v = CreateIVFromString(iv);
    // A non-ASCII character makes the UTF-8 form longer than the cipher takes.
    if (k.size() != sizeof aes.key) throw std::invalid_argument("the encryption key must be ASCII text");
    if (v.size() != static_cast<std::size_t>(BLOCK_SIZE / 8))
        throw std::invalid_argument("the encryption IV must be ASCII text");
    // The length checks must come first: memcpy takes 32 and 16 bytes whatever the strings hold.
    std::memcpy(aes.key, k.data(), sizeof aes.key);
    std::memcpy(aes.iv, v.data(), sizeof aes.iv);
}

std::string DataCryptor::CreateKeyFromString(const std::string& str) {
    return PaddingString(str, KEY_SIZE / 8);
}

std::string DataCryptor::CreateIVFromString(const std::string& str) {
    return PaddingString(str, BLOCK_SIZE / 8);
}

// Characters are counted as text strings count them (UTF-16 units: a character beyond the
// basic plane counts two), not as bytes.
std::string DataCryptor::PaddingString(const std::string& str, int len) {
    const std::size_t limit = len < 0 ? 0 : static_cast<std::size_t>(len);
    std::size_t units = 0;
    std::size_t bytes = 0;
    while (bytes < str.size()) {
        auto lead = static_cast<unsigned char>(str[bytes]);
        // The lead byte tells the length of the UTF-8 sequence, and a 4-byte one counts two units.
        // With a limit of 32, 31 ASCII letters and one such character would make 33 units, so the
        // loop stops at 31 bytes, a length SetAesParams then refuses.
        std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        std::size_t u = n == 4 ? 2 : 1;
        if (units + u > limit) break;
        units += u;
        bytes += n;
    }
    // Cut text gets no full stops: 40 ASCII characters with a limit of 32 return the first 32.
    if (bytes < str.size()) return str.substr(0, bytes);
    // units never exceeds limit, so the subtraction cannot wrap. "abc" with a limit of 16 gets 13
    // full stops, and a string of exactly 16 gets none.
    return str + std::string(limit - units, '.');
}

}  // namespace pourpaw
