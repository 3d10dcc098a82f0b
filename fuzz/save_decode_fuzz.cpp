// Feeds arbitrary bytes to the save file decoder: decrypt, gunzip, parse into a record. Each
// step must either succeed or raise DataFormatError; anything else (a crash, another
// exception, a leak, an out-of-bounds read) is a bug. The first byte picks where the bytes
// enter, so that the later steps are reached directly too and not only through a lucky
// decryption.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "save/data_compressor.h"
#include "save/data_cryptor.h"
#include "save/record_json.h"

namespace {

struct FuzzRecord {
    std::int32_t version = 0;
    bool firstLogin = false;
    std::string name;
    std::uint8_t small = 0;
    std::int64_t big = 0;
    static void DescribeRecord(pourpaw::RecordFields<FuzzRecord>& f) {
        f.Field("version", &FuzzRecord::version)
            .Field("firstLogin", &FuzzRecord::firstLogin)
            .Field("name", &FuzzRecord::name)
            .Field("small", &FuzzRecord::small)
            .Field("big", &FuzzRecord::big);
    }
};

const std::string kKey = "fuzzing key for the save decoder";
const std::string kIv = "fuzzing iv 16 ch";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pourpaw;
    if (size == 0) return 0;
    const int entry = data[0] % 3;
    std::span<const std::uint8_t> bytes(data + 1, size - 1);
    try {
        Bytes plain(bytes.begin(), bytes.end());
        if (entry == 0) plain = DataCryptor::Decrypt(plain, kKey, kIv);
        if (entry <= 1) plain = DataCompressor::Decompress(plain);
        const auto& fields = RecordFields<FuzzRecord>::Get();
        FuzzRecord record = fields.Read(std::string(plain.begin(), plain.end()));
        // What reads must write back and read again to the same record.
        FuzzRecord again = fields.Read(fields.Write(record));
        if (again.version != record.version || again.firstLogin != record.firstLogin ||
            again.name != record.name || again.small != record.small || again.big != record.big)
            __builtin_trap();
    } catch (const DataFormatError&) {
    }
    return 0;
}
