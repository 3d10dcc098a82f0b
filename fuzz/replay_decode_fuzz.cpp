// Feeds arbitrary bytes to the replay decoder. The first byte picks whether they are taken as
// the file (GZip) or as its text, so the line parser is reached directly too. Each call must
// either decode or raise ReplayError; a decoded replay must encode and decode again to the same
// text. Anything else (a crash, another exception, an out-of-bounds read) is a bug.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "replay/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool asText = data[0] & 1;
    try {
        pourpaw::ReplayFile r = asText ? pourpaw::ReplayFile::DecodeText(std::string(data + 1, data + size))
                                       : pourpaw::ReplayFile::Decode(pourpaw::Bytes(data + 1, data + size));
        const std::string text = r.EncodeText();
        if (pourpaw::ReplayFile::DecodeText(text).EncodeText() != text) std::abort();
    } catch (const pourpaw::ReplayError&) {
    }
    return 0;
}
