#include "platform/json_parse.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

namespace {

// "WHERE:LINE:COLUMN" of the byte at `offset` (both counted from 1).
std::string Position(std::string_view text, std::size_t offset, const std::string& where) {
    offset = std::min(offset, text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return where + ":" + std::to_string(line) + ":" + std::to_string(column);
}

// The first bracket that opens a level beyond the limit, outside strings; npos when none does.
// Text that is not JSON may pass or fail here; the parser then has the last word on it.
std::size_t FindTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

// Builds the value from the parser's events, as the library's own builder does, except that a
// large object keeps an index of its keys: the ordered object searches its members one by one
// for every key it adds, so a file of a million members would take hours.
class OrderedBuilder {
  public:
    using Json = nlohmann::ordered_json;
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit OrderedBuilder(Json& root) : _root(root) {}

    bool null() { return Put(nullptr); }
    bool boolean(bool v) { return Put(v); }
    bool number_integer(number_integer_t v) { return Put(v); }
    bool number_unsigned(number_unsigned_t v) { return Put(v); }
    bool number_float(number_float_t v, const string_t&) { return Put(v); }
    bool string(string_t& v) { return Put(v); }
    bool binary(binary_t& v) { return Put(Json::binary(v)); }  // not in JSON text; kept for the interface
    bool start_object(std::size_t) { return Open(Json::object()); }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_array() { return Close(); }

    bool key(string_t& k) {
        Level& level = _levels.back();
        // As the vector it is: the ordered object's own operator[] takes keys only.
        Json::object_t::Container& members = level.value->get_ref<Json::object_t&>();
        std::size_t at = members.size();
        if (members.size() < kIndexFrom) {
            for (std::size_t i = 0; i < members.size(); ++i)
                if (members[i].first == k) at = i;
        } else {
            for (std::size_t i = level.index.size(); i < members.size(); ++i) level.index.emplace(members[i].first, i);
            if (auto it = level.index.find(k); it != level.index.end()) at = it->second;
        }
        if (at == members.size()) members.emplace_back(k, nullptr);
        _member = &members[at].second;  // a repeated key: the last value wins, in the first place
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t position, const std::string&, const Exception& e) {
        _errorAt = position;
        _error = e.what();
        return false;
    }

    std::size_t errorAt() const { return _errorAt; }
    const std::string& error() const { return _error; }

  private:
    static constexpr std::size_t kIndexFrom = 32;
    struct Level {
        Json* value;
        std::unordered_map<std::string, std::size_t> index;  // covers members [0, index.size())
    };

    // Places a value where the text puts it; returns where it went.
    Json* Place(Json&& v) {
        if (_levels.empty()) {
            _root = std::move(v);
            return &_root;
        }
        Json* top = _levels.back().value;
        if (top->is_array()) {
            auto& items = top->get_ref<Json::array_t&>();
            items.push_back(std::move(v));
            return &items.back();
        }
        *_member = std::move(v);
        return _member;
    }
    bool Put(Json v) {
        Place(std::move(v));
        return true;
    }
    // The container does not move while it is open: only the innermost open one grows.
    bool Open(Json container) {
        _levels.push_back({Place(std::move(container)), {}});
        return true;
    }
    bool Close() {
        _levels.pop_back();
        return true;
    }

    Json& _root;
    std::vector<Level> _levels;
    Json* _member = nullptr;
    std::size_t _errorAt = 0;
    std::string _error;
};

}  // namespace

nlohmann::ordered_json ParseJson(std::string_view text, const std::string& where) {
    using Json = nlohmann::ordered_json;
    if (std::size_t at = FindTooDeep(text); at != std::string_view::npos)
        throw JsonParseError(Position(text, at, where) + ": JSON nested more than " +
                             std::to_string(kMaxJsonDepth) + " levels deep");
    Json result;
    OrderedBuilder builder(result);
    try {
        if (Json::sax_parse(text.begin(), text.end(), &builder)) return result;
    } catch (const Json::exception& e) {  // reported through parse_error as a rule; this is the rest
        throw JsonParseError(where + ": malformed JSON: " + e.what());
    }
    // The position counts from 1 and points just past the offending character.
    std::string what = builder.error();
    if (auto p = what.find("parse error"); p != std::string::npos) what = what.substr(p);
    throw JsonParseError(Position(text, builder.errorAt() > 0 ? builder.errorAt() - 1 : 0, where) +
                         ": malformed JSON: " + what);
}

}  // namespace engine
