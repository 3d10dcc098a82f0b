// The browser cipher: mbed TLS's AES block cipher in CBC mode, PKCS#7 padding done here
// (mbed TLS's cipher layer would pull in far more code than the one mode needs).
#ifdef POURPAW_AES_MBEDTLS
#include <mbedtls/aes.h>

#include <algorithm>

#include <stdexcept>
#include <string>

#include "save/aes_256_cbc.h"

namespace pourpaw {

namespace {

struct AesContext {
    mbedtls_aes_context ctx;
    AesContext() { mbedtls_aes_init(&ctx); }
    ~AesContext() { mbedtls_aes_free(&ctx); }
};

}  // namespace

Bytes Aes256Cbc(std::span<const std::uint8_t, 32> key, std::span<const std::uint8_t, 16> iv,
                std::span<const std::uint8_t> in, bool encrypt) {
    if (!encrypt && (in.empty() || in.size() % 16 != 0)) throw BadCipherLength(in.size());
    AesContext aes;
    const int keyed = encrypt ? mbedtls_aes_setkey_enc(&aes.ctx, key.data(), 256)
                              : mbedtls_aes_setkey_dec(&aes.ctx, key.data(), 256);
    if (keyed != 0) throw std::runtime_error("setting up AES-256-CBC: mbed TLS error " + std::to_string(keyed));
    unsigned char chain[16];
    std::copy(iv.begin(), iv.end(), chain);
    Bytes out;
    if (encrypt) {
        const std::size_t pad = 16 - in.size() % 16;
        out.assign(in.begin(), in.end());
        out.insert(out.end(), pad, static_cast<std::uint8_t>(pad));
    } else {
        out.resize(in.size());
    }
    const int done = mbedtls_aes_crypt_cbc(&aes.ctx, encrypt ? MBEDTLS_AES_ENCRYPT : MBEDTLS_AES_DECRYPT, out.size(),
                                           chain, encrypt ? out.data() : in.data(), out.data());
    if (done != 0) throw std::runtime_error("AES-256-CBC: mbed TLS error " + std::to_string(done));
    if (!encrypt) {
        // PKCS#7: the last byte n (1..16) and n bytes of value n.
        const std::uint8_t pad = out.back();
        bool ok = pad >= 1 && pad <= 16;
        for (std::size_t i = 0; ok && i < pad; ++i) ok = out[out.size() - 1 - i] == pad;
        if (!ok) throw BadCipherPadding();
        out.resize(out.size() - pad);
    }
    return out;
}

}  // namespace pourpaw
#endif
