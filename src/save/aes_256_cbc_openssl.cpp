// The desktop cipher: OpenSSL's EVP interface (its default padding is PKCS#7).
#ifndef POURPAW_AES_MBEDTLS
#include <openssl/err.h>
#include <openssl/evp.h>

#include <climits>
#include <memory>
#include <stdexcept>
#include <string>

#include "save/aes_256_cbc.h"

namespace pourpaw {

namespace {

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// Reports the earliest queued OpenSSL error and drops the rest, so that a later failure does not
// pick up a stale one.
[[noreturn]] void FailOpenSsl(const char* what) {
    unsigned long code = ERR_get_error();
    char text[256] = "no detail";
    if (code) ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    throw std::runtime_error(std::string(what) + ": " + text);
}

}  // namespace

Bytes Aes256Cbc(std::span<const std::uint8_t, 32> key, std::span<const std::uint8_t, 16> iv,
                std::span<const std::uint8_t> in, bool encrypt) {
    if (!encrypt && (in.empty() || in.size() % 16 != 0)) throw BadCipherLength(in.size());
    // EVP takes lengths as int; the margin of 32 leaves room for the extra block.
    if (in.size() > static_cast<std::size_t>(INT_MAX - 32)) throw std::invalid_argument("data too large to encrypt");
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx) FailOpenSsl("making a cipher");
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
        FailOpenSsl("setting up AES-256-CBC");
    // Padding adds 1 to 16 bytes when encrypting: 20 bytes become 32, and 32 become 48.
    Bytes out(in.size() + 16);
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, in.data(), static_cast<int>(in.size())) != 1)
        FailOpenSsl(encrypt ? "encrypting" : "decrypting");
    // Decrypting holds the last block back until its padding is checked: of 48 bytes, the update
    // writes 32 and the final call adds 0 to 15.
    int last = 0;
    // The length was checked above, so a failure here while decrypting is reported as bad padding.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
        if (encrypt) FailOpenSsl("encrypting");
        ERR_clear_error();
        throw BadCipherPadding();
    }
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

}  // namespace pourpaw
#endif
