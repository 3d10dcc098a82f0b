// GZip (RFC 1952) compression of byte buffers with zlib: deflate at the default level, one member.
#pragma once

#include <cstddef>
#include <span>

#include "save/save_common.h"

namespace pourpaw {

class DataCompressor {
  public:
    // Decompressed data beyond this is refused, so a crafted file cannot exhaust memory.
    static constexpr std::size_t MAX_DECOMPRESSED_SIZE = 64u << 20;

    static Bytes Compress(std::span<const std::uint8_t> rawData);
    // Accepts any valid GZip stream (header fields are not read back; several members are
    // joined). Throws DataFormatError for data that is not GZip, is cut short, has bytes after
    // the stream, fails the CRC-32 or length check, or holds more than MAX_DECOMPRESSED_SIZE.
    static Bytes Decompress(std::span<const std::uint8_t> compressedData);
};

}  // namespace pourpaw
