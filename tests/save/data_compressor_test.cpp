/*
 * Checks that compressing and decompressing give back the same bytes, that the output has GZip
 * framing, and that joined members decode as one stream. The refusal test starts from one good
 * stream and spoils copies of it in different places, expecting DataFormatError. The last test
 * pins the decompressed size to its exact limit.
 */
#include "save/data_compressor.h"

#include <gtest/gtest.h>

#include <string>

#include "save_test_support.h"

namespace pourpaw {
namespace {

using test::ToBytes;

TEST(DataCompressorTest, RoundTripsAndWritesOneGzipMember) {
    Bytes big(300000);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    for (const Bytes& raw : {Bytes{}, ToBytes("{\"version\":1,\"firstLogin\":false}"), big}) {
        Bytes gz = DataCompressor::Compress(raw);
        // A GZip member has a 10-byte header and an 8-byte trailer, so even empty input gives at
        // least 18 bytes. ASSERT stops here, which keeps the indexing below in range.
        ASSERT_GE(gz.size(), 18u);
        EXPECT_EQ(gz[0], 0x1f);
        EXPECT_EQ(gz[1], 0x8b);
        EXPECT_EQ(gz[2], 8) << "deflate";
        // The trailer's last four bytes are the length, little-endian.
        std::uint32_t isize = gz[gz.size() - 4] | gz[gz.size() - 3] << 8 | gz[gz.size() - 2] << 16 |
                              static_cast<std::uint32_t>(gz[gz.size() - 1]) << 24;
        EXPECT_EQ(isize, raw.size());
        EXPECT_EQ(DataCompressor::Decompress(gz), raw);
    }
}

TEST(DataCompressorTest, JoinsSeveralMembers) {
    Bytes a = DataCompressor::Compress(ToBytes("{\"version\":"));
    Bytes b = DataCompressor::Compress(ToBytes("7}"));
    a.insert(a.end(), b.begin(), b.end());
    EXPECT_EQ(DataCompressor::Decompress(a), ToBytes("{\"version\":7}"));
}

TEST(DataCompressorTest, RefusesWhatIsNotOneIntactStream) {
    const Bytes good = DataCompressor::Compress(ToBytes("{\"version\":1,\"firstLogin\":false}"));
    auto with = [&](auto change) {
        Bytes b = good;
        change(b);
        return b;
    };
    // The offsets follow the GZip layout: the CRC-32 starts 8 bytes from the end, the length 4
    // bytes from the end, and index 12 lies just past the 10-byte header, in the deflate data.
    struct Case {
        const char* what;
        Bytes data;
    } cases[] = {
        {"empty", {}},
        {"not GZip at all", ToBytes("{\"version\":1}")},
        {"cut short", Bytes(good.begin(), good.end() - 5)},
        {"header only", Bytes(good.begin(), good.begin() + 10)},
        {"CRC-32 wrong", with([](Bytes& b) { b[b.size() - 8] ^= 1; })},
        {"length wrong", with([](Bytes& b) { b[b.size() - 4] ^= 1; })},
        {"deflate data damaged", with([](Bytes& b) { b[12] ^= 0xff; })},
        {"bytes after the stream", with([](Bytes& b) { b.push_back(0); })},
    };
    for (const Case& c : cases) EXPECT_THROW(DataCompressor::Decompress(c.data), DataFormatError) << c.what;
}

TEST(DataCompressorTest, RefusesAStreamThatExpandsBeyondTheLimit) {
    // Members of 1 MiB of zeros each, joined: a small file that decompresses to many MiB.
    const Bytes member = DataCompressor::Compress(Bytes(1u << 20, 0));
    auto joined = [&member](std::size_t count) {
        Bytes out;
        for (std::size_t i = 0; i < count; ++i) out.insert(out.end(), member.begin(), member.end());
        return out;
    };
    // Shifting by 20 divides by 1 MiB. The exact size below can match only while the limit is a
    // whole number of MiB.
    const std::size_t atLimit = DataCompressor::MAX_DECOMPRESSED_SIZE >> 20;
    EXPECT_EQ(DataCompressor::Decompress(joined(atLimit)).size(), DataCompressor::MAX_DECOMPRESSED_SIZE);
    EXPECT_THROW(DataCompressor::Decompress(joined(atLimit + 1)), DataFormatError);
}

}  // namespace
}  // namespace pourpaw
