/*
 * Checks the conversion between a described record and JSON text in both directions. A small
 * sample type lists its fields once, and the shared field table uses that list to write members in
 * order and to match them by name when reading. Text that does not fit the record has to raise
 * DataFormatError, not be rounded or cut to size.
 */
#include "save/record_json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace pourpaw {
namespace {

struct Sample {
    std::int32_t version = 0;
    bool firstLogin = false;
    std::string name = "cat";
    // A narrow type whose range check differs from that of a 32-bit field: 255 is its largest
    // value, so 256 and -1 must be refused.
    std::uint8_t small = 9;
    static void DescribeRecord(RecordFields<Sample>& f) {
        f.Field("version", &Sample::version)
            .Field("firstLogin", &Sample::firstLogin)
            .Field("name", &Sample::name)
            .Field("small", &Sample::small);
    }
};

const RecordFields<Sample>& Fields() {
    return RecordFields<Sample>::Get();
}

TEST(RecordJsonTest, WritesCompactMembersInDeclarationOrder) {
    Sample s;
    s.version = -12;
    s.firstLogin = true;
    // Quotes must be escaped, while UTF-8 text is written as it is.
    s.name = "Neko \"ねこ\"";
    EXPECT_EQ(Fields().Write(s),
              "{\"version\":-12,\"firstLogin\":true,\"name\":\"Neko \\\"ねこ\\\"\",\"small\":9}");
    Sample back = Fields().Read(Fields().Write(s));
    EXPECT_EQ(back.version, -12);
    EXPECT_TRUE(back.firstLogin);
    EXPECT_EQ(back.name, s.name);
}

TEST(RecordJsonTest, MissingMembersKeepDefaultsAndUnknownOnesAreIgnored) {
    Sample s = Fields().Read(R"({"extra":[1,2,{"x":null}],"version":5,"more":"y"})");
    EXPECT_EQ(s.version, 5);
    EXPECT_FALSE(s.firstLogin);
    EXPECT_EQ(s.name, "cat");
    EXPECT_EQ(s.small, 9);
    // Whitespace and member order in the text do not matter when reading.
    Sample t = Fields().Read(" {\n \"firstLogin\" : true ,\"version\":2 } ");
    EXPECT_EQ(t.version, 2);
    EXPECT_TRUE(t.firstLogin);
}

TEST(RecordJsonTest, TextThatIsNotARecordIsAFormatError) {
    const char* bad[] = {
        "",
        "{\"version\":1",
        "[1,2]",
        "\"text\"",
        "null",
        "{\"version\":\"1\"}",
        "{\"version\":1.5}",
        "{\"version\":2147483648}",
        "{\"version\":-2147483649}",
        "{\"firstLogin\":1}",
        "{\"name\":5}",
        "{\"small\":256}",
        "{\"small\":-1}",
        "{\"name\":\"\xff\xfe\"}",  // not UTF-8
    };
    for (const char* text : bad) EXPECT_THROW(Fields().Read(text), DataFormatError) << text;
    // The ends of the range still fit.
    EXPECT_EQ(Fields().Read("{\"version\":-2147483648}").version, INT32_MIN);
    // One more, 2147483648, is among the refused texts above.
    EXPECT_EQ(Fields().Read("{\"version\":2147483647}").version, INT32_MAX);
}

TEST(RecordJsonTest, AStringFieldThatIsNotUtf8CannotBeWritten) {
    Sample s;
    // The first byte of a two-byte UTF-8 character with the second one missing.
    s.name = "\xc3";
    EXPECT_THROW(Fields().Write(s), DataFormatError);
}

}  // namespace
}  // namespace pourpaw
