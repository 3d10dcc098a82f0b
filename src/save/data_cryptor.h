// AES-256-CBC with PKCS#7 padding over byte buffers, keyed by text strings.
//
// A key string is fitted to 32 characters and an IV string to 16 (PaddingString: full stops
// appended, or the string cut), and their UTF-8 bytes are the AES key and IV. The strings must
// be ASCII so that those are exactly 32 and 16 bytes; anything else is refused on every call.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "save/save_common.h"

namespace pourpaw {

class DataCryptor {
  public:
    static constexpr int KEY_SIZE = 256;       // bits
    static inline const int BLOCK_SIZE = 128;  // bits; the IV is BLOCK_SIZE / 8 characters

    // The key and IV strings of the one-argument calls; unset until a save store is created.
    static void SetEncryptionKey(std::optional<std::string> key) { s_encryptionKey = std::move(key); }
    static void SetEncryptionIv(std::optional<std::string> iv) { s_encryptionIv = std::move(iv); }

    // Throw std::logic_error when the key or IV strings are unset, std::invalid_argument when
    // they are not ASCII.
    static Bytes Encrypt(std::span<const std::uint8_t> rawData);
    static Bytes Encrypt(std::span<const std::uint8_t> rawData, const std::string& key,
                         const std::string& iv);
    // Also throws DataFormatError when the data does not decrypt (wrong key or IV, damaged or
    // shortened data: the length is not a positive multiple of 16 or the padding does not check out).
    static Bytes Decrypt(std::span<const std::uint8_t> encryptedData);
    static Bytes Decrypt(std::span<const std::uint8_t> encryptedData, const std::string& key,
                         const std::string& iv);

  private:
    struct AesParams;
    static void SetAesParams(AesParams& aes, const std::string& key, const std::string& iv);
    static std::string CreateKeyFromString(const std::string& str);
    static std::string CreateIVFromString(const std::string& str);
    static std::string PaddingString(const std::string& str, int len);
    static const std::string& RequireKey();
    static const std::string& RequireIv();

    static inline std::optional<std::string> s_encryptionKey;
    static inline std::optional<std::string> s_encryptionIv;
};

}  // namespace pourpaw
