// Reading XML-RPC replies: every value form a conforming server sends (the
// documents of Python's xmlrpc.server as it writes them, and the liberties
// XML allows: entities, CDATA, white space, comments, other encodings), and
// clean failures for malformed, too deep or unreadable replies.
#include <gtest/gtest.h>
#include <xmlrpcpp/XmlRpcValue.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "gateway/GatewayTestSupport.h"
#include "gateway/XmlRpcResponse.h"

namespace missivant {
namespace {

using XmlRpc::XmlRpcValue;

// The status text of a failed parse has to start with this sentence; what went wrong and the
// position in the reply come after it.
constexpr char kUnreadable[] = "The service's XML-RPC reply could not be read: ";

// A compact picture of a value: i:1 b:1 d:1.5 s"text" t:2025-01-02 03:04:05
// x:00ff (base64 as hex) nil [a,b] {name=value,...}.
std::string Show(const XmlRpcValue& v) {
    char buffer[64];
    switch (v.getType()) {
        // A nil element decodes to a value without a type, so in this picture a decoded nil and a
        // value that was never filled look the same.
        case XmlRpcValue::TypeInvalid:
            return "nil";
        case XmlRpcValue::TypeBoolean:
            // The value is const, so the casts here and below ask for const references. Each one
            // is made only in the branch where getType has already named that type.
            return static_cast<const bool&>(v) ? "b:1" : "b:0";
        case XmlRpcValue::TypeInt:
            return "i:" + std::to_string(static_cast<const int&>(v));
        case XmlRpcValue::TypeDouble:
            std::snprintf(buffer, sizeof buffer, "d:%g", static_cast<const double&>(v));
            return buffer;
        case XmlRpcValue::TypeString:
            // Quotes inside the text are not escaped, so a string holding "foo" shows inner quotes
            // like the outer ones. That is enough for comparing with an expected picture, but the
            // picture cannot be parsed back.
            return "s\"" + static_cast<const std::string&>(v) + "\"";
        case XmlRpcValue::TypeDateTime: {
            // Year and month are printed as stored, without the usual 1900 and 1 of a struct tm.
            // The reader must therefore keep the full year and a month from 1 to 12:
            // 20250102T03:04:05 has tm_year 2025 and tm_mon 1, and shows as 2025-01-02 03:04:05.
            const std::tm& t = v;
            std::snprintf(buffer, sizeof buffer, "t:%04d-%02d-%02d %02d:%02d:%02d", t.tm_year, t.tm_mon,
                          t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
            return buffer;
        }
        case XmlRpcValue::TypeBase64: {
            std::string out = "x:";
            for (const char c : static_cast<const XmlRpcValue::BinaryData&>(v)) {
                // The cast keeps bytes from 80 up at two digits. Where char is signed, FF would
                // otherwise be widened to a negative int and print as ffffffff. The Base64 text
                // AAEC/w== is the bytes 00 01 02 FF and shows as 000102ff.
                std::snprintf(buffer, sizeof buffer, "%02x", static_cast<unsigned char>(c));
                out += buffer;
            }
            return out;
        }
        case XmlRpcValue::TypeArray: {
            std::string out = "[";
            for (int i = 0; i < v.size(); ++i) {
                if (i) out += ',';
                out += Show(v[i]);
            }
            out += ']';
            return out;
        }
        case XmlRpcValue::TypeStruct: {
            std::string out = "{";
            bool first = true;
            // Members come out in the order of their names, not in the order they were sent, so
            // expected pictures must be written sorted: a reply that sends statusCode, statusMsg
            // and result shows result first.
            for (const auto& [name, member] : v) {
                if (!first) out += ',';
                out += name;
                out += '=';
                out += Show(member);
                first = false;
            }
            out += '}';
            return out;
        }
    }
    // Reached only for a type the switch does not list; no expected picture in these tests is a
    // lone question mark, so such a value fails its comparison.
    return "?";
}

// Wraps the text in a complete reply without checking it, so a case can also pass broken markup,
// or close the param and open a second one. The line breaks around the text mean that white space
// between elements must be skipped in each case built this way.
std::string Param(const std::string& value) {
    return "<?xml version='1.0'?>\n<methodResponse>\n<params>\n<param>\n" + value +
           "\n</param>\n</params>\n</methodResponse>\n";
}

TEST(XmlRpcReply, DecodesEveryValueFormConformingServersSend) {
    struct Case {
        const char* name;
        std::string reply;
        const char* value;
    };
    // Some rows rest on finer XML rules. The text "]]>" cannot stand inside one CDATA section, so
    // it is split over two whose contents join again. An empty value element counts as an empty
    // string and keeps its place in the list. In the repeated member the second value replaces the
    // first even though its type differs, and its name may follow its value.
    const Case cases[] = {
        // The documents below are exactly as Python's xmlrpc.server writes them.
        {"python: status struct with an empty string and escapes",
         "<?xml version='1.0'?>\n<methodResponse>\n<params>\n<param>\n<value><struct>\n<member>\n<name>"
         "statusCode</name>\n<value><int>0</int></value>\n</member>\n<member>\n<name>statusMsg</name>\n"
         "<value><string>OK</string></value>\n</member>\n<member>\n<name>result</name>\n<value><array><data>"
         "\n<value><string>ACME</string></value>\n<value><string></string></value>\n<value><string>B&amp;Q "
         "&lt;x&gt; ]]&gt;</string></value>\n<value><string>caf\xC3\xA9 \xE2\x82\xAC</string></value>\n"
         "</data></array></value>\n</member>\n</struct></value>\n</param>\n</params>\n</methodResponse>\n",
         "{result=[s\"ACME\",s\"\",s\"B&Q <x> ]]>\",s\"caf\xC3\xA9 \xE2\x82\xAC\"],statusCode=i:0,"
         "statusMsg=s\"OK\"}"},
        {"python: every type, nil allowed",
         "<?xml version='1.0'?>\n<methodResponse>\n<params>\n<param>\n<value><array><data>\n<value><int>1"
         "</int></value>\n<value><int>-2</int></value>\n<value><boolean>1</boolean></value>\n<value><boolean>"
         "0</boolean></value>\n<value><double>1.5</double></value>\n<value><string></string></value>\n<value>"
         "<dateTime.iso8601>20250102T03:04:05</dateTime.iso8601></value>\n<value><base64>\nAAEC/w==\n"
         "</base64></value>\n<value><nil/></value><value><struct>\n</struct></value>\n<value><array><data>\n"
         "</data></array></value>\n</data></array></value>\n</param>\n</params>\n</methodResponse>\n",
         "[i:1,i:-2,b:1,b:0,d:1.5,s\"\",t:2025-01-02 03:04:05,x:000102ff,nil,{},[]]"},
        {"python: a fault",
         "<?xml version='1.0'?>\n<methodResponse>\n<fault>\n<value><struct>\n<member>\n<name>faultCode</name>"
         "\n<value><int>-32601</int></value>\n</member>\n<member>\n<name>faultString</name>\n<value><string>"
         "method \"foo\" is not supported</string></value>\n</member>\n</struct></value>\n</fault>\n"
         "</methodResponse>\n",
         "{faultCode=i:-32601,faultString=s\"method \"foo\" is not supported\"}"},
        {"python: nested empty containers",
         "<?xml version='1.0'?>\n<methodResponse>\n<params>\n<param>\n<value><struct>\n<member>\n<name>a"
         "</name>\n<value><array><data>\n<value><array><data>\n<value><array><data>\n</data></array></"
         "value>\n"
         "</data></array></value>\n</data></array></value>\n</member>\n<member>\n<name>b</name>\n<value>"
         "<struct>\n<member>\n<name>c</name>\n<value><struct>\n</struct></value>\n</member>\n</struct></"
         "value>"
         "\n</member>\n</struct></value>\n</param>\n</params>\n</methodResponse>\n",
         "{a=[[[]]],b={c={}}}"},
        {"python: markup characters, a line break and quotes",
         "<?xml version='1.0'?>\n<methodResponse>\n<params>\n<param>\n<value><string>&lt;&amp;&gt;\r\n\"'"
         "</string></value>\n</param>\n</params>\n</methodResponse>\n",
         "s\"<&>\n\"'\""},  // XML reads a CR LF as LF
        {"python: white space kept",
         "<?xml version='1.0'?>\n<methodResponse>\n<params>\n<param>\n<value><string>  spaced  \n</string>"
         "</value>\n</param>\n</params>\n</methodResponse>\n",
         "s\"  spaced  \n\""},
        {"python: large double", Param("<value><double>1e+100</double></value>"), "d:1e+100"},
        {"python: ISO-8859-1 document",
         "<?xml version='1.0' encoding='iso-8859-1'?>\n<methodResponse>\n<params>\n<param>\n<value><string>"
         "caf\xE9</string></value>\n</param>\n</params>\n</methodResponse>\n",
         "s\"caf\xC3\xA9\""},
        {"Windows-1252 document",
         "<?xml version='1.0' encoding='windows-1252'?><methodResponse><params><param><value><string>"
         "\x80 \x93q\x94</string></value></param></params></methodResponse>",
         "s\"\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D\""},
        // What XML and XML-RPC allow beyond that.
        {"empty string elements do not cut a list",
         Param("<value><array><data><value><string/></value><value><string>after</string></value>"
               "<value/><value>last</value></data></array></value>"),
         "[s\"\",s\"after\",s\"\",s\"last\"]"},
        {"empty data", Param("<value><array><data/></array></value>"), "[]"},
        {"CDATA", Param("<value><string><![CDATA[a<b & ]]]]><![CDATA[>c]]></string></value>"),
         "s\"a<b & ]]>c\""},
        {"untyped text is a string with its white space", Param("<value>  two words </value>"),
         "s\"  two words \""},
        {"pretty-printed",
         Param("<value>\n  <array>\n    <data>\n      <value>\n        <i4>7</i4>\n      "
               "</value>\n    </data>\n  </array>\n</value>"),
         "[i:7]"},
        {"character references", Param("<value><string>&#233;&#x20AC;&quot;&apos;</string></value>"),
         "s\"\xC3\xA9\xE2\x82\xAC\"'\""},
        {"integer forms",
         Param("<value><array><data><value><i4>-2147483648</i4></value><value><i8>2147483647</i8></value>"
               "<value><int> +5 </int></value></data></array></value>"),
         "[i:-2147483648,i:2147483647,i:5]"},
        {"dashed date", Param("<value><dateTime.iso8601>2024-12-31T23:59:58</dateTime.iso8601></value>"),
         "t:2024-12-31 23:59:58"},
        {"empty base64", Param("<value><base64></base64></value>"), "x:"},
        {"a repeated member: the last counts",
         Param("<value><struct><member><name>k</name><value><array><data><value>1</value></data></array>"
               "</value></member><member><value>2</value><name>k</name></member></struct></value>"),
         "{k=s\"2\"}"},
        {"prefixed nil, comments and instructions",
         Param("<!-- note --><value><array><data><?pi x?><value><ex:nil/></value></data></array></value>"),
         "[nil]"},
        {"no declaration, one line",
         "<methodResponse><params><param><value><boolean>1</boolean></value></param></params>"
         "</methodResponse>",
         "b:1"},
    };
    for (const auto& c : cases) {
        // The capture is made anew for each row and before the parse, so the errors it holds
        // belong to this reply alone.
        test::XmlRpcErrorCapture capture;
        CXmlRpcResponse response;
        XmlRpcValue value;
        // A failed parse ends the test here, since the picture of its value would say nothing
        // more.
        ASSERT_TRUE(response.ParseValue(c.reply, value)) << c.name;
        EXPECT_EQ(Show(value), c.value) << c.name;
        // Decoding is not enough: a reply the reader accepts must not send an error message to the
        // library's error hook either.
        EXPECT_TRUE(capture.errors.empty()) << c.name;
    }
}

TEST(XmlRpcReply, MalformedRepliesFailWithAStatusText) {
    // The three hook texts tell how far the reading came. This one stands for a reply whose
    // methodResponse root was not reached, be it empty, plain text, another root element or an
    // encoding that cannot be read.
    constexpr char kNoMethodResponse[] =
        "Error in XmlRpcClient::parseResponse: Invalid response - no methodResponse. Response:\n";
    // The root was found, but neither a param nor a fault inside it.
    constexpr char kNoParam[] =
        "Error in XmlRpcClient::parseResponse: Invalid response - no param or fault tag. Response:\n";
    // Used once a param has been reached, even when the trouble is in the XML itself: the
    // truncated reply is not well-formed, yet it reports a bad value because its param had already
    // been opened.
    constexpr char kBadValue[] = "Error in XmlRpcClient::parseResponse: Invalid response value. Response:\n";
    struct Case {
        const char* name;
        std::string reply;
        const char* hook;
        // Only a fragment is compared, so the rest of the wording can change without breaking the
        // test.
        const char* detail;  // found in the status text
    };
    // Several rows sit just past a limit that the test above touches from inside: 2147483647 is
    // read there as an i8, and 2147483648 is refused here because the value type holds 32 bits. A
    // document type is refused outright, even in front of an otherwise complete reply, so a reply
    // cannot define entities of its own. The document type of the HTML page is likewise reported
    // before its root element.
    const Case cases[] = {
        {"empty", "", kNoMethodResponse, "not well-formed XML"},
        {"not XML", "Service unavailable", kNoMethodResponse, "not well-formed XML"},
        {"HTML page", "<!DOCTYPE html><html><body>busy</body></html>", kNoMethodResponse, "document type"},
        {"another root", "<methodCall/>", kNoMethodResponse, "<methodCall>"},
        {"no params", "<methodResponse></methodResponse>", kNoParam, "no <params>"},
        {"empty params", "<methodResponse><params></params></methodResponse>", kNoParam, "no <param>"},
        {"value without param", "<methodResponse><value><int>1</int></value></methodResponse>", kNoParam,
         "<value>"},
        {"truncated", "<methodResponse><params><param><value><array><data><value><string>a</string></value>",
         kBadValue, "not well-formed XML"},
        {"mismatched tags", Param("<value><string>a</int></value>"), kBadValue, "mismatched tag"},
        {"undefined entity", Param("<value><string>&nbsp;</string></value>"), kBadValue, "undefined entity"},
        {"junk after the document", Param("<value>1</value>") + "<x/>", kBadValue, "junk after"},
        {"a document type",
         "<?xml version='1.0'?><!DOCTYPE methodResponse [<!ENTITY a \"aaaa\">]><methodResponse><params>"
         "<param><value>&a;</value></param></params></methodResponse>",
         kBadValue, "document type"},
        {"no value in param", "<methodResponse><params><param></param></params></methodResponse>", kBadValue,
         "no <value>"},
        {"unknown element", "<methodResponse><params><param><nothing/></param></params></methodResponse>",
         kBadValue, "<nothing>"},
        {"unknown type", Param("<value><foo>1</foo></value>"), kBadValue, "<foo>"},
        {"two params", Param("<value>1</value></param><param><value>2</value>"), kBadValue, "more than one"},
        {"two types", Param("<value><int>1</int><int>2</int></value>"), kBadValue, "<int>"},
        {"text beside a type", Param("<value>x<int>1</int></value>"), kBadValue, "text beside"},
        {"text in an array", Param("<value><array>x<data/></array></value>"), kBadValue, "unexpected text"},
        {"an element in a string", Param("<value><string>a<b/></string></value>"), kBadValue, "<b>"},
        {"member without a name", Param("<value><struct><member><value>1</value></member></struct></value>"),
         kBadValue, "without a name"},
        {"not a number", Param("<value><int>12x</int></value>"), kBadValue, "integer"},
        {"beyond 32 bits", Param("<value><i8>2147483648</i8></value>"), kBadValue, "32 bits"},
        {"empty int", Param("<value><int/></value>"), kBadValue, "integer"},
        {"bad boolean", Param("<value><boolean>true</boolean></value>"), kBadValue, "0 or 1"},
        {"bad double", Param("<value><double>1.5.2</double></value>"), kBadValue, "<double>"},
        {"bad date", Param("<value><dateTime.iso8601>yesterday</dateTime.iso8601></value>"), kBadValue,
         "date and time"},
        {"bad month", Param("<value><dateTime.iso8601>20241301T00:00:00</dateTime.iso8601></value>"),
         kBadValue, "date and time"},
        {"bad base64", Param("<value><base64>AB*C</base64></value>"), kBadValue, "Base64"},
        {"unknown encoding", "<?xml version='1.0' encoding='x-klingon'?><methodResponse/>", kNoMethodResponse,
         "encoding"},
    };
    for (const auto& c : cases) {
        test::XmlRpcErrorCapture capture;
        // This test goes through the list class, not CXmlRpcResponse directly, so it also shows
        // that a parse failure reaches the list's status code and text. A new list for each row
        // keeps an earlier failure from passing for this one.
        CXmlRpcResponseList list;
        EXPECT_FALSE(list.Parse(c.reply)) << c.name;
        EXPECT_EQ(list.GetStatusCode(), -1) << c.name;
        const std::string& text = list.GetStatusMessage();
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for the prefix.
        EXPECT_EQ(text.rfind(kUnreadable, 0), 0u) << c.name << ": " << text;
        EXPECT_NE(text.find(c.detail), std::string::npos) << c.name << ": " << text;
        // The position is required for every row, including the empty reply.
        EXPECT_NE(text.find("(line "), std::string::npos) << c.name << ": " << text;
        // Exactly one report is expected, and the check has to stop the test when there is none,
        // because the next line reads the first entry.
        ASSERT_EQ(capture.errors.size(), 1u) << c.name;
        // The hook receives the fixed text followed by the whole reply, unshortened.
        EXPECT_EQ(capture.errors[0], c.hook + c.reply) << c.name;
        // A failed parse must leave no entries behind, even where a string had been read before
        // the error, as in the truncated row.
        EXPECT_EQ(list.GetCount(), 0) << c.name;
    }
}

// Arrays nested `depth` deep around one string.
std::string NestedArrays(int depth) {
    // Both halves grow by one level in each round, so the closing tags match the opening ones.
    // Only the arrays count towards the depth: a depth of 2 gives an array in an array with the
    // string x inside, which makes three value elements.
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<value><array><data>";
        close += "</data></array></value>";
    }
    return Param(open + "<value>x</value>" + close);
}

TEST(XmlRpcReply, DeepRepliesFailCleanlyAtTheNestingLimit) {
    CXmlRpcResponse response;
    XmlRpcValue value;
    // Exactly 100 levels must still be read; the cases below start at 101, so the two together fix
    // the limit from both sides.
    ASSERT_TRUE(response.ParseValue(NestedArrays(100), value));
    // Walking down by pointer avoids copying the remaining nest at each level. Type and size are
    // asserted before each step, because the element at index 0 must exist before its address is
    // taken.
    const XmlRpcValue* inner = &value;
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(inner->getType(), XmlRpcValue::TypeArray);
        ASSERT_EQ(inner->size(), 1);
        inner = &(*inner)[0];
    }
    EXPECT_EQ(Show(*inner), "s\"x\"");

    struct Case {
        const char* name;
        std::string reply;
    };
    // Structs must count towards the same limit as arrays, so this nest has 101 structs and no
    // array. Its closing tags are added in a second loop, after the innermost value.
    std::string structs;
    for (int i = 0; i < 101; ++i) structs += "<value><struct><member><name>m</name>";
    structs += "<value>x</value>";
    for (int i = 0; i < 101; ++i) structs += "</member></struct></value>";
    // These arrays are never closed, so the document is also not well-formed. The expected message
    // is still the one about nesting, which means the limit has to act while the reply is being
    // read and not after its end.
    std::string opened;
    for (int i = 0; i < 45000; ++i) opened += "<value><array><data>";
    const Case cases[] = {
        {"one level too deep", NestedArrays(101)},
        {"structs", Param(structs)},
        {"45,000 levels (2 MB), never closed", Param(opened)},
        {"45,000 levels (2 MB)", NestedArrays(45000)},
    };
    // The very deep rows guard against a reader that recurses once per level without a limit and
    // could exhaust the stack.
    for (const auto& c : cases) {
        test::XmlRpcErrorCapture capture;
        CXmlRpcResponse deep;
        XmlRpcValue v;
        EXPECT_FALSE(deep.ParseValue(c.reply, v)) << c.name;
        // The value must stay without a type: the levels read before the limit are not handed out
        // as a partial result.
        EXPECT_FALSE(v.valid()) << c.name;
        EXPECT_EQ(deep.GetStatusCode(), -1) << c.name;
        EXPECT_NE(deep.GetStatusMessage().find("nested deeper than 100 levels"), std::string::npos)
            << c.name << ": " << deep.GetStatusMessage();
        // The failure is reported once, not once for each level beyond the limit.
        EXPECT_EQ(capture.errors.size(), 1u) << c.name;
    }
}

TEST(XmlRpcReply, LargeWideRepliesDecodeInFull) {
    // 200,000 sender ids in a status struct (about 8 MB), and a wide struct.
    constexpr int kCount = 200000;
    // The reply is built in three pieces, with the array left open here, so that the loop can add
    // its entries before the tail closes array, struct and document.
    std::string reply =
        "<?xml version='1.0'?>\n<methodResponse>\n<params>\n<param>\n<value><struct>\n<member>\n<name>"
        "statusCode</name>\n<value><int>0</int></value>\n</member>\n<member>\n<name>statusMsg</name>\n"
        "<value><string>OK</string></value>\n</member>\n<member>\n<name>result</"
        "name>\n<value><array><data>\n";
    for (int i = 0; i < kCount; ++i)
        reply += "<value><string>SENDER" + std::to_string(i) + "</string></value>\n";
    reply +=
        "</data></array></value>\n</member>\n</struct></value>\n</param>\n</params>\n</methodResponse>\n";
    CXmlRpcResponseList list;
    ASSERT_TRUE(list.Parse(reply));
    // The count must stop the test when it is wrong, since the lines below read the first entry,
    // number 12345 and the last. These three samples show that the order is kept and that nothing
    // was cut off at the end.
    ASSERT_EQ(list.GetCount(), kCount);
    EXPECT_EQ(list.GetStrings().front(), "SENDER0");
    EXPECT_EQ(list.GetStrings()[12345], "SENDER12345");
    EXPECT_EQ(list.GetStrings().back(), "SENDER" + std::to_string(kCount - 1));

    // The second half makes the struct wide instead of the array: 50,000 members, each holding an
    // array with its own number, so both the member count and the link between name and value can
    // be checked.
    std::string members;
    for (int i = 0; i < 50000; ++i)
        members += "<member><name>k" + std::to_string(i) + "</name><value><array><data><value><i4>" +
                   std::to_string(i) + "</i4></value></data></array></value></member>";
    CXmlRpcResponse response;
    XmlRpcValue value;
    ASSERT_TRUE(response.ParseValue(Param("<value><struct>" + members + "</struct></value>"), value));
    // The size is checked before the lookup because asking a struct that can be changed for an
    // absent name may add that member.
    ASSERT_EQ(value.size(), 50000);
    // The last member sent is k49999 and its array holds 49999, so a struct cut short or a value
    // stored under the wrong name would show here.
    EXPECT_EQ(static_cast<int>(value["k49999"][0]), 49999);
}

}  // namespace
}  // namespace missivant
