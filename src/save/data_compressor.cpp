/*
 * Packs bytes into a single GZip member and unpacks one or several joined members into one buffer.
 * Compress sizes its output up front, while Decompress grows its own as it goes, up to a fixed
 * limit. Damaged input raises DataFormatError; zlib failing to start or reset raises
 * std::runtime_error.
 */
#include "save/data_compressor.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>

namespace pourpaw {

namespace {

constexpr int kGzipWindowBits = 15 + 16;  // 32 K window, GZip wrapper only
constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

Bytes DataCompressor::Compress(std::span<const std::uint8_t> rawData) {
    // zlib counts its input in a 32-bit uInt, so a longer buffer would be cut by the cast below.
    if (rawData.size() > UINT_MAX) throw std::invalid_argument("data too large to compress");
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib: cannot start compressing");
    Bytes out(deflateBound(&zs, static_cast<uLong>(rawData.size())));
    zs.next_in = const_cast<Bytef*>(rawData.data());
    zs.avail_in = static_cast<uInt>(rawData.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&zs, Z_FINISH);  // the bound makes one call enough
    // Read before deflateEnd releases the stream; the result code is judged only after that, so a
    // failure leaks nothing.
    std::size_t produced = zs.total_out;
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw std::runtime_error("zlib: compressing failed");
    out.resize(produced);
    return out;
}

Bytes DataCompressor::Decompress(std::span<const std::uint8_t> compressedData) {
    if (compressedData.empty()) throw DataFormatError("the data is not a GZip stream: it is empty");
    if (compressedData.size() > UINT_MAX) throw DataFormatError("the data is too large to be a GZip stream");
    z_stream zs{};
    if (inflateInit2(&zs, kGzipWindowBits) != Z_OK)
        throw std::runtime_error("zlib: cannot start decompressing");
    // Releases the inflate state on every way out, including the exceptions thrown in the loop.
    struct End {
        z_stream* zs;
        ~End() { inflateEnd(zs); }
    } end{&zs};

    Bytes out;
    zs.next_in = const_cast<Bytef*>(compressedData.data());
    zs.avail_in = static_cast<uInt>(compressedData.size());
    for (;;) {
        if (out.size() - zs.total_out < kChunk) {
            if (out.size() >= MAX_DECOMPRESSED_SIZE)
                throw DataFormatError("the GZip stream holds more than " +
                                      std::to_string(MAX_DECOMPRESSED_SIZE >> 20) + " MB");
            // Grows by one chunk plus about a quarter of the current size: an empty buffer gets 64
            // KB, and one of 1 MB (16 chunks) gets 1 + 4 = 5 chunks more, unless the limit comes
            // first.
            out.resize(std::min(out.size() + kChunk * (1 + out.size() / kChunk / 4), MAX_DECOMPRESSED_SIZE));
        }
        std::size_t before = zs.total_out;
        // Set again on each pass, since the resize may have moved the buffer.
        zs.next_out = out.data() + before;
        zs.avail_out = static_cast<uInt>(out.size() - before);
        int rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            if (zs.avail_in == 0) break;
            // Another member may follow; anything else is damage.
            std::size_t total = zs.total_out;
            if (inflateReset(&zs) != Z_OK) throw std::runtime_error("zlib: cannot continue decompressing");
            // inflateReset sets total_out to zero, but here it is also the write position in out.
            // Without restoring it, the next member would overwrite the one before.
            zs.total_out = total;
            // A further member must open with the GZip magic bytes 1f 8b; even a single stray byte
            // is refused.
            if (zs.avail_in < 2 || zs.next_in[0] != 0x1f || zs.next_in[1] != 0x8b)
                throw DataFormatError("the data has bytes after the end of its GZip stream");
            continue;
        }
        if (rc == Z_OK) continue;
        // With no input left and no end seen, no further pass could make progress, so this also
        // ends the loop.
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) throw DataFormatError("the GZip stream is cut short");
        if (rc == Z_BUF_ERROR && zs.avail_out == 0) continue;  // more room is made above
        const char* msg = zs.msg ? zs.msg : "unknown error";
        throw DataFormatError(std::string("the data is not a valid GZip stream: ") + msg);
    }
    out.resize(zs.total_out);
    return out;
}

}  // namespace pourpaw
