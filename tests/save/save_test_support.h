// Shared by the save and start-up tests: a scratch folder, a store made in code, the
// independent command-line tools, and a decoder for save files.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "save/data_compressor.h"
#include "save/data_cryptor.h"
#include "save/data_reader_writer.h"
#include "support/process_tag.h"

namespace pourpaw::test {

// The key and IV the splash scene gives the store.
inline const std::string kSceneKey = "rXq7Lm2Wv9Tz4Kp8Nd3Hs6Gb1Yc5Fj0E";
inline const std::string kSceneIv = "wP5nR8tY2mQ6vB9k";

// A fresh folder, removed with everything in it at the end of the test.
class ScratchDir {
  public:
    ScratchDir() {
        static std::atomic<int> counter{0};
        _path = std::filesystem::temp_directory_path() /
                ("pourpaw_save_" + ::pourpaw::test::ProcessTag() + "_" + std::to_string(counter++));
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return _path; }

  private:
    std::filesystem::path _path;
};

// Adds a store to a new object of a running engine, with its settings set before it is created.
inline DataReaderWriter* AddStore(engine::Engine& e, const std::string& key = kSceneKey,
                                  const std::string& iv = kSceneIv, const std::string& name = "Store") {
    auto store = std::make_unique<DataReaderWriter>();
    store->encryptionKey = key;
    store->encryptionIV = iv;
    return static_cast<DataReaderWriter*>(e.CreateObject(name)->AddComponent(std::move(store)));
}

inline std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
inline std::string ToText(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// The JSON text inside a save file, decoded by our own layers.
inline std::string DecodeSaveFile(const std::filesystem::path& p, const std::string& key = kSceneKey,
                                  const std::string& iv = kSceneIv) {
    return ToText(DataCompressor::Decompress(DataCryptor::Decrypt(ToBytes(ReadText(p)), key, iv)));
}

// A save file made by our own layers around any text.
inline std::string EncodeSaveText(const std::string& json, const std::string& key = kSceneKey,
                                  const std::string& iv = kSceneIv) {
    return ToText(DataCryptor::Encrypt(DataCompressor::Compress(ToBytes(json)), key, iv));
}

// The hex form of a key or IV string (ASCII, already fitted to its length).
inline std::string Hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Runs work(ready) in a child process: work calls ready() once its first save has finished and
// goes on saving until the child is killed, `delay` after that signal. Every kill so lands in
// the middle of later saves however slow the machine is. Returns once the child is gone;
// false when the child could not be started or never signalled.
template <class Work>
bool KillChildWhileItSaves(Work work, std::chrono::microseconds delay) {
    int ready[2];
    if (::pipe(ready) != 0) return false;
    pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::close(ready[0]);
        work([&] {
            char one = 1;
            if (::write(ready[1], &one, 1) != 1) ::_exit(1);
            ::close(ready[1]);
        });
        ::_exit(0);
    }
    ::close(ready[1]);
    char got = 0;
    const bool signalled = ::read(ready[0], &got, 1) == 1;
    ::close(ready[0]);
    if (signalled) std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return signalled;
}

struct ToolResult {
    int exitCode = -1;
    std::string output;
};
// Runs a shell command line made only of the test's own fixed text and scratch paths.
inline ToolResult RunTool(const std::string& command) {
    ToolResult r;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int status = ::pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace pourpaw::test
