// Save records as compact JSON: a record type is a plain data class that lists its public
// fields, in declaration order, in a static DescribeRecord:
//
//   struct MainData {
//       int version = 0;
//       bool firstLogin = false;
//       static void DescribeRecord(RecordFields<MainData>& f) {
//           f.Field("version", &MainData::version).Field("firstLogin", &MainData::firstLogin);
//       }
//   };
//
// Writing gives one object with the members in that order and no whitespace
// ({"version":1,"firstLogin":false}). Reading starts from a newly made record: a member that
// is missing keeps the field's default, a member with no matching field is ignored, and a
// member of the wrong kind (or an integer out of the field's range) is a DataFormatError.
// Fields are bool, integers, std::string, or std::vector<std::int32_t> (a JSON list).
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/json_parse.h"
#include "save/save_common.h"

namespace pourpaw {

template <class T>
class RecordFields;

template <class T>
concept SaveRecordType = std::default_initializable<T> && requires(RecordFields<T>& f) {
    T::DescribeRecord(f);
};

template <class T>
class RecordFields {
  public:
    using Json = nlohmann::ordered_json;

    template <class F>
    RecordFields& Field(const char* name, F T::*member) {
        static_assert(std::is_same_v<F, bool> || std::is_same_v<F, std::string> ||
                          std::is_same_v<F, std::vector<std::int32_t>> ||
                          (std::is_integral_v<F> && !std::is_same_v<F, char>),
                      "save record fields are bool, integers, std::string or lists of 32-bit integers");
        _fields.push_back({name, [member](const T& r, Json& out) { out = r.*member; },
                           [member, name](const Json& in, T& r) { ReadMember(in, r.*member, name); }});
        return *this;
    }

    // The description of T, built once.
    static const RecordFields& Get() {
        static const RecordFields fields = [] {
            RecordFields f;
            T::DescribeRecord(f);
            return f;
        }();
        return fields;
    }

    std::string Write(const T& record) const {
        Json j = Json::object();
        for (const auto& f : _fields) f.write(record, j[f.name]);
        try {
            return j.dump();
        } catch (const Json::exception& e) {  // a string field that is not UTF-8
            throw DataFormatError(std::string("the record cannot be written as JSON: ") + e.what());
        }
    }

    T Read(std::string_view text) const {
        Json j;
        try {
            j = engine::ParseJson(text, "the record");
        } catch (const engine::JsonParseError& e) {
            throw DataFormatError(std::string("the record is not valid JSON: ") + e.what());
        }
        if (!j.is_object()) throw DataFormatError("the record is not a JSON object");
        T record{};
        for (const auto& f : _fields)
            if (auto it = j.find(f.name); it != j.end()) f.read(*it, record);
        return record;
    }

  private:
    struct Entry {
        std::string name;
        std::function<void(const T&, Json&)> write;
        std::function<void(const Json&, T&)> read;
    };

    template <class F>
    static void ReadMember(const Json& in, F& out, const char* name) {
        auto fail = [name](const char* expected) {
            throw DataFormatError(std::string("member '") + name + "' of the record is not " + expected);
        };
        if constexpr (std::is_same_v<F, bool>) {
            if (!in.is_boolean()) fail("true or false");
            out = in.get<bool>();
        } else if constexpr (std::is_same_v<F, std::string>) {
            if (!in.is_string()) fail("a string");
            out = in.get<std::string>();
        } else if constexpr (std::is_same_v<F, std::vector<std::int32_t>>) {
            if (!in.is_array()) fail("a list of integers");
            out.clear();
            out.reserve(in.size());
            for (const Json& element : in) {
                std::int32_t v = 0;
                ReadMember(element, v, name);
                out.push_back(v);
            }
        } else {
            bool fits = false;
            if (in.is_number_unsigned()) {
                fits = in.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<F>::max());
            } else if (in.is_number_integer()) {
                auto v = in.get<std::int64_t>();
                fits = std::cmp_greater_equal(v, std::numeric_limits<F>::min()) &&
                       std::cmp_less_equal(v, std::numeric_limits<F>::max());
            } else {
                fail("an integer");
            }
            if (!fits) fail("an integer in the field's range");
            out = in.get<F>();
        }
    }

    std::vector<Entry> _fields;
};

}  // namespace pourpaw
