/*
 * Keeps the list of registered type descriptions and supplies the helpers that field reading
 * relies on: JSON locations for error messages, value types in words, event bindings and colours.
 * Descriptions are added once and then found by name or C++ type with a linear scan, null meaning
 * not registered. Failures in content go through the LoadContext or a false return, while a name
 * registered twice ends the program.
 */
#include "platform/type_registry.h"

#include <algorithm>
#include <cstdio>

namespace engine {

// '/' separates the steps of a JSON pointer and '~' starts an escape, so both are escaped inside a
// key: "a/b~c" becomes "a~1b~0c".
static std::string EscapePointerToken(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

JsonLocation JsonLocation::operator/(std::string_view key) const {
    return {file, pointer + "/" + EscapePointerToken(key)};
}

JsonLocation JsonLocation::operator/(size_t index) const { return {file, pointer + "/" + std::to_string(index)}; }

std::string JsonLocation::ToString() const { return file + ": " + (pointer.empty() ? "/" : pointer); }

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
    for (const auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

TypeRegistry& TypeRegistry::Instance() {
    // Built on the first call, because registrations run from static initialisers in several
    // source files, whose order is not fixed.
    static TypeRegistry registry;
    return registry;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    for (const auto& t : _types)
        if (t->name == name) return t.get();
    return nullptr;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    for (const auto& t : _types)
        if (t->type == type) return t.get();
    return nullptr;
}

TypeInfo& TypeRegistry::Add(TypeInfo info) {
    if (Find(info.name)) {
        std::fprintf(stderr, "type %s registered twice\n", info.name.c_str());
        std::abort();
    }
    // Each description has its own heap block, so the returned reference stays valid while _types
    // grows; registration goes on filling in fields through it.
    _types.push_back(std::make_unique<TypeInfo>(std::move(info)));
    return *_types.back();
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> out;
    for (const auto& t : _types) out.push_back(t->name);
    // Sorted so that the result does not depend on the order of registration.
    std::sort(out.begin(), out.end());
    return out;
}

std::string JsonTypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        default: return "an unsupported value";
    }
}

void ReadBinding(Event& out, const Json& j, LoadContext& ctx, const JsonLocation& at) {
    if (!j.is_array()) ctx.Fail(at, "expected an array of bindings, got " + JsonTypeName(j));
    out.bound().clear();
    // Sized in full before the loop, because DeferBinding receives a reference to each slot and a
    // later resize could move them.
    out.bound().resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) ctx.DeferBinding(at / i, j[i], out.bound()[i]);
}

// Takes "#rrggbb" or "#rrggbbaa" in either case, with alpha 255 when left out: "#ffcc00" gives 1,
// 0.8, 0, 1. On failure out is left as it was.
bool ParseColor(const std::string& text, Color& out) {
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        unsigned byte = 0;
        for (size_t k = 0; k < 2; ++k) {
            char c = text[1 + i * 2 + k];
            byte <<= 4;
            if (c >= '0' && c <= '9') byte |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') byte |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') byte |= static_cast<unsigned>(c - 'A' + 10);
            else return false;
        }
        v[i] = byte;
    }
    out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    return true;
}

}  // namespace engine
