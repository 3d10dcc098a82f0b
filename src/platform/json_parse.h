// The one way the program reads JSON text (scene files, prefabs, save records, and any other
// data file): nlohmann's parser behind a nesting limit and one kind of error.
//
// The limit is checked on the raw text before the parser runs: the library builds nested
// values recursively (an ordered object copies its members as it grows), so a few hundred
// kilobytes of "[[[[..." would otherwise exhaust the stack. Our formats never nest deeper than
// a dozen levels.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// Arrays and objects inside one another, counting the outermost.
inline constexpr int kMaxJsonDepth = 64;

// Text that is not JSON, or nests too deeply. The message starts "WHERE:LINE:COLUMN: ".
class JsonParseError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Parses `text`; `where` names its source (a file path) in messages. Object members keep their
// order. Throws JsonParseError.
nlohmann::ordered_json ParseJson(std::string_view text, const std::string& where);

}  // namespace engine
