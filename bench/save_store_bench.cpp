// The save store's costs: one Save plus one Load of the player record (a record of the same
// two fields as MainData, which is private to its owner), and encoding and decoding a 1 MB
// record through the whole file format.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "save/data_compressor.h"
#include "save/data_cryptor.h"
#include "save/data_reader_writer.h"

namespace {

using namespace pourpaw;

// Measures the save path at two sizes. The small case goes through the store component with a
// two-field record; the large one calls the stages directly: record to JSON, compress, encrypt,
// and the same in reverse. Both use this key and initialisation vector, which must match between
// writing and reading.
const std::string kKey = "rXq7Lm2Wv9Tz4Kp8Nd3Hs6Gb1Yc5Fj0E";
const std::string kIv = "wP5nR8tY2mQ6vB9k";

struct PlayerShape {
    std::int32_t version = 1;
    bool firstLogin = false;
    static void DescribeRecord(RecordFields<PlayerShape>& f) {
        f.Field("version", &PlayerShape::version).Field("firstLogin", &PlayerShape::firstLogin);
    }
};

struct BigRecord {
    std::int32_t version = 1;
    std::string payload;
    static void DescribeRecord(RecordFields<BigRecord>& f) {
        f.Field("version", &BigRecord::version).Field("payload", &BigRecord::payload);
    }
};

void BM_SaveThenLoadMainData(benchmark::State& state) {
    // The process id in the name keeps two runs at the same time out of each other's files.
    const auto dir =
        std::filesystem::temp_directory_path() / ("pourpaw_bench_save_" + std::to_string(::getpid()));
    {
        // The engine lives in an inner scope, so it and its store are gone before the directory is
        // removed.
        engine::Engine e;
        e.dataDir = dir;
        // The store is built and given its keys first, so they are already set when it joins the
        // object.
        auto store = std::make_unique<DataReaderWriter>();
        store->encryptionKey = kKey;
        store->encryptionIV = kIv;
        auto* s = static_cast<DataReaderWriter*>(e.CreateObject("Store")->AddComponent(std::move(store)));
        auto record = std::make_shared<PlayerShape>();
        s->Store("MainData", record);
        for (auto _ : state) {
            // Flipping the flag makes each save differ from the one before it.
            record->firstLogin = !record->firstLogin;
            s->Save("MainData");
            benchmark::DoNotOptimize(s->Load<PlayerShape>("MainData"));
            // Fetched again after the load, so the next pass changes the record the store holds
            // now, not a pointer kept from before.
            record = s->Get<PlayerShape>("MainData");
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveThenLoadMainData)->Unit(benchmark::kMicrosecond);

// A record of about 1 MB of JSON: mixed text that compresses the way real text does.
BigRecord MakeBigRecord() {
    BigRecord r;
    // The fixed seed gives the same payload in every run, so timings and file sizes stay
    // comparable.
    std::mt19937 rng(7);
    const char* words[] = {"neko ", "pan ", "bagel ", "bacon ", "tomato ", "floor ", "tilt ", "star "};
    // Each pass adds at most 8 characters ("tomato " and a letter), so the payload ends between
    // 1,048,576 and 1,048,583 bytes.
    while (r.payload.size() < (1u << 20)) {
        r.payload += words[rng() % 8];
        r.payload += static_cast<char>('a' + rng() % 26);
    }
    return r;
}

void BM_DecodeRecord1MB(benchmark::State& state) {
    const BigRecord big = MakeBigRecord();
    const std::string json = RecordFields<BigRecord>::Get().Write(big);
    // Compression has to come before encryption, since encrypted bytes hardly compress; the timed
    // loop undoes the two in the opposite order.
    const Bytes file = DataCryptor::Encrypt(
        DataCompressor::Compress({reinterpret_cast<const std::uint8_t*>(json.data()), json.size()}), kKey,
        kIv);
    for (auto _ : state) {
        Bytes plain = DataCompressor::Decompress(DataCryptor::Decrypt(file, kKey, kIv));
        BigRecord r = RecordFields<BigRecord>::Get().Read(std::string(plain.begin(), plain.end()));
        benchmark::DoNotOptimize(r.payload.data());
    }
    // Throughput counts the JSON bytes that come out, not the smaller file that goes in;
    // file_bytes reports that size separately.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
    state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_DecodeRecord1MB)->Unit(benchmark::kMillisecond);

void BM_EncodeRecord1MB(benchmark::State& state) {
    const BigRecord big = MakeBigRecord();
    for (auto _ : state) {
        // Writing the JSON is inside the loop, so its cost counts as part of encoding, while
        // building the record does not.
        const std::string json = RecordFields<BigRecord>::Get().Write(big);
        Bytes file = DataCryptor::Encrypt(
            DataCompressor::Compress({reinterpret_cast<const std::uint8_t*>(json.data()), json.size()}), kKey,
            kIv);
        benchmark::DoNotOptimize(file.data());
    }
}
BENCHMARK(BM_EncodeRecord1MB)->Unit(benchmark::kMillisecond);

}  // namespace
