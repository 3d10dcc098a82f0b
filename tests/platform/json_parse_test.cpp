/*
 * Checks the JSON parser from both sides: what it returns for valid text and where it points when
 * text is rejected. Valid results are compared as dumped strings, so member order counts as well
 * as values, and nlohmann's ordered parser serves as the reference. Rejected text goes through a
 * helper that turns the exception into its message, which is matched by its opening part.
 */
#include "platform/json_parse.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// Puts inner inside depth pairs of brackets, so Nested(2) gives "[[1]]".
std::string Nested(int depth, const std::string& inner = "1") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

std::string ErrorOf(const std::string& text) {
    try {
        ParseJson(text, "f.json");
    } catch (const JsonParseError& e) {
        return e.what();
    }
    // This text cannot match an expected "f.json" prefix, so input that parses when it should fail
    // still fails the test.
    return "(no error)";
}

TEST(JsonParseTest, KeepsMemberOrderAndReadsNestingUpToTheLimit) {
    auto j = ParseJson(R"({"b": 1, "a": [2, {"c": "[[{"}]})", "f.json");
    EXPECT_EQ(j.dump(), R"({"b":1,"a":[2,{"c":"[[{"}]})");
    EXPECT_EQ(ParseJson(Nested(kMaxJsonDepth), "f.json").dump(), Nested(kMaxJsonDepth));
    // Brackets inside strings, escaped quotes included, are text, not nesting.
    const std::string inString = "\"\\\"" + std::string(200, '[') + "\"";
    // The escaped quote decodes to one character, which with the 200 brackets makes 201.
    EXPECT_EQ(ParseJson("[" + inString + "]", "f.json")[0].get<std::string>().size(), 201u);
}

TEST(JsonParseTest, GivesWhatTheLibrarysOwnParserGivesRepeatedKeysIncluded) {
    // Objects small and large (a large one is indexed), keys repeated near and far.
    std::string large = "{";
    // With i % 300 the keys k0 to k199 come round again 300 members later, so 500 members hold 300
    // distinct keys.
    for (int i = 0; i < 500; ++i) large += "\"k" + std::to_string(i % 300) + "\":" + std::to_string(i) + ",";
    // This is the third k7, after i = 7 and i = 307, and its value repeats "a" inside a small
    // object as well.
    large += "\"k7\":{\"a\":1,\"a\":[true,null,\"x\",-1.5e3,18446744073709551615]}}";
    const std::string texts[] = {
        R"({"b":1,"a":2,"b":3})",
        R"([{"x":{"y":[1,2,{"z":"\u00e9"}]}}, 3, "s", false, null])",
        "\"just a string\"",
        "[[], {}, [{}], -0, 1e-300]",
        large,
    };
    for (const std::string& text : texts) {
        auto ours = ParseJson(text, "f.json");
        EXPECT_EQ(ours.dump(), nlohmann::ordered_json::parse(text).dump()) << text.substr(0, 60);
    }
    EXPECT_EQ(ParseJson(large, "f.json").size(), 300u);
}

TEST(JsonParseTest, ErrorsNameTheSourceLineAndColumn) {
    // Columns count from 1 and point at the first bracket past the limit. With bare arrays that is
    // the 65th bracket, column 65. After {"x": the object has used one level and five columns, so
    // the 64th bracket is at 5 + 64 = 69.
    struct Case {
        std::string text;
        std::string expected;  // the start of the message
    } cases[] = {
        {Nested(kMaxJsonDepth + 1), "f.json:1:65: JSON nested more than 64 levels deep"},
        // A small save file that once crashed every start: deep arrays before another member.
        {"{\"x\":" + Nested(87500) + ",\"v\":1}", "f.json:1:69: JSON nested more than 64 levels deep"},
        {"{\"comment\":\n" + Nested(100000) + ",\"objects\":[]}", "f.json:2:64: JSON nested"},
        {"{\"a\": 1,\n \"b\": }", "f.json:2:7: malformed JSON: parse error"},
        {"", "f.json:1:1: malformed JSON"},
        {"[1e999]", "f.json"},
    };
    for (const Case& c : cases) {
        std::string error = ErrorOf(c.text);
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "got: " << error;
    }
}

}  // namespace
}  // namespace engine
