/*
 * Shows what a simple text scanner makes of JSON replies, and how text is turned into Base64. A
 * scanner works on one text: GetValue takes out a quoted member, and GetObjectArray cuts an array
 * into object texts, each of which is then read by a scanner of its own. A missing value comes
 * back as an empty string, whereas a missing array is reported by a false return.
 */
#include <gtest/gtest.h>

#include "gateway/JsonScanner.h"

namespace missivant {
namespace {

TEST(CJsonScanner, ReadsValuesOfTheReplyShapes) {
    CJsonScanner detail(R"({"detail": "Invalid username/password."})");
    EXPECT_EQ(detail.GetValue("detail"), "Invalid username/password.");
    EXPECT_EQ(detail.GetValue("missing"), "");

    CJsonScanner twoMembers(R"({"status_code": "200", "message": "ok"})");
    EXPECT_EQ(twoMembers.GetValue("status_code"), "200");
    EXPECT_EQ(twoMembers.GetValue("message"), "ok");  // the last member ends at '}'

    CJsonScanner number(R"({"status_code": 200, "result": [{"iso_code": "GB", "dial_code": "44"}]})");
    // The scanner expects quoted values, so callers can compare a status only when the reply sends
    // it as text.
    EXPECT_NE(number.GetValue("status_code"), "200");  // a number reads on to the next '",'

    // A name without a colon, or a value without an end, gives an empty string rather than a
    // partial one.
    CJsonScanner noColon(R"({"a"})");
    EXPECT_EQ(noColon.GetValue("a"), "");
    CJsonScanner noEnd(R"("a": 1)");
    EXPECT_EQ(noEnd.GetValue("a"), "");
}

TEST(CJsonScanner, SplitsTheObjectsOfAnArray) {
    CJsonScanner scanner(
        R"({"status_code": "200", "result": [{"iso_code": "GB", "dial_code": "44", "name": "United Kingdom"}, )"
        R"({"iso_code": "ZA", "dial_code": "27", "name": "South Africa"}]})");
    ASSERT_EQ(scanner.GetValue("status_code"), "200");
    std::vector<std::string> objects;
    ASSERT_TRUE(scanner.GetObjectArray("result", objects));
    // Stops before objects[0] and objects[1] are read if the split went wrong.
    ASSERT_EQ(objects.size(), 2u);
    CJsonScanner first(objects[0]);
    EXPECT_EQ(first.GetValue("iso_code"), "GB");
    EXPECT_EQ(first.GetValue("dial_code"), "44");
    EXPECT_EQ(first.GetValue("name"), "United Kingdom");
    CJsonScanner second(objects[1]);
    EXPECT_EQ(second.GetValue("name"), "South Africa");

    std::vector<std::string> none;
    CJsonScanner empty(R"({"result": []})");
    // An empty array counts as found and adds nothing; a member that is text, or is absent, does
    // not count as an array.
    EXPECT_TRUE(empty.GetObjectArray("result", none));
    EXPECT_TRUE(none.empty());
    CJsonScanner noArray(R"({"result": "x"})");
    EXPECT_FALSE(noArray.GetObjectArray("result", none));
    EXPECT_FALSE(noArray.GetObjectArray("other", none));
}

// Three bytes make four characters, and a shorter last group is filled with equals signs: one byte
// gives two of them, two bytes give one.
TEST(Base64EncodeText, PadsToWholeGroups) {
    struct Case {
        std::string in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"alice:s3cret", "YWxpY2U6czNjcmV0"},
        {"a:b:c", "YTpiOmM="},
        {"\xC3\xA9:\xFF", "w6k6/w=="},  // bytes as they are, no other encoding
    };
    for (const auto& c : cases) {
        // Old content must be replaced, even when the input is empty.
        std::string out = "stale";
        EXPECT_TRUE(Base64EncodeText(c.in, out));
        EXPECT_EQ(out, c.out) << c.in;
    }
}

}  // namespace
}  // namespace missivant
