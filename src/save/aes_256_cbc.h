// AES-256-CBC with PKCS#7 padding over a byte buffer: the cipher under the save files. The
// desktop build runs it on OpenSSL, the browser build on mbed TLS; both give the same bytes
// and the same errors, so a save file moves between the two.
#pragma once

#include <cstdint>
#include <span>

#include "save/save_common.h"

namespace pourpaw {

// Throws DataFormatError when data to decrypt is not a positive multiple of 16 bytes long or
// its padding does not check out; std::runtime_error when the cipher library fails.
Bytes Aes256Cbc(std::span<const std::uint8_t, 32> key, std::span<const std::uint8_t, 16> iv,
                std::span<const std::uint8_t> in, bool encrypt);

// The error texts both back ends use.
DataFormatError BadCipherLength(std::size_t size);
DataFormatError BadCipherPadding();

}  // namespace pourpaw
