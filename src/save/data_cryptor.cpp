#include "save/data_cryptor.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <climits>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace pourpaw {

struct DataCryptor::AesParams {
    unsigned char key[KEY_SIZE / 8];
    unsigned char iv[16];
};

namespace {

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

[[noreturn]] void FailOpenSsl(const char* what) {
    unsigned long code = ERR_get_error();
    char text[256] = "no detail";
    if (code) ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    throw std::runtime_error(std::string(what) + ": " + text);
}

Bytes RunCipher(const unsigned char* key, const unsigned char* iv, std::span<const std::uint8_t> in,
                bool encrypt) {
    if (!encrypt && (in.empty() || in.size() % 16 != 0))
        throw DataFormatError("the data does not decrypt: it is " + std::to_string(in.size()) +
                              " bytes long, not a positive multiple of 16 (a damaged or shortened file)");
    if (in.size() > static_cast<std::size_t>(INT_MAX - 32))
        throw std::invalid_argument("data too large to encrypt");
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx) FailOpenSsl("making a cipher");
    // EVP's default padding is PKCS#7.
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1)
        FailOpenSsl("setting up AES-256-CBC");
    Bytes out(in.size() + 16);
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, in.data(), static_cast<int>(in.size())) != 1)
        FailOpenSsl(encrypt ? "encrypting" : "decrypting");
    int last = 0;
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
        if (encrypt) FailOpenSsl("encrypting");
        ERR_clear_error();
        throw DataFormatError(
            "the data does not decrypt: its padding does not check out (wrong key or IV, or a damaged file)");
    }
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

}  // namespace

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
    return RunCipher(aes.key, aes.iv, rawData, true);
}

Bytes DataCryptor::Decrypt(std::span<const std::uint8_t> encryptedData, const std::string& key,
                           const std::string& iv) {
    AesParams aes;
    SetAesParams(aes, key, iv);
    return RunCipher(aes.key, aes.iv, encryptedData, false);
}

void DataCryptor::SetAesParams(AesParams& aes, const std::string& key, const std::string& iv) {
    const std::string k = CreateKeyFromString(key);
    const std::string v = CreateIVFromString(iv);
    // A non-ASCII character makes the UTF-8 form longer than the cipher takes.
    if (k.size() != sizeof aes.key) throw std::invalid_argument("the encryption key must be ASCII text");
    if (v.size() != static_cast<std::size_t>(BLOCK_SIZE / 8))
        throw std::invalid_argument("the encryption IV must be ASCII text");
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
        std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        std::size_t u = n == 4 ? 2 : 1;
        if (units + u > limit) break;
        units += u;
        bytes += n;
    }
    if (bytes < str.size()) return str.substr(0, bytes);
    return str + std::string(limit - units, '.');
}

}  // namespace pourpaw
