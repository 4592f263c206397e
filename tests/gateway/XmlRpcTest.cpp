/*
 * Checks how XML-RPC calls are written, how replies are read into a status and a list of strings,
 * and where the library's error and log messages go. Small builders put reply texts together, and
 * the tests pass these to Parse and then read code, message and count back from the same list
 * object. An error capture is made before each Parse, so that whatever the library reports
 * meanwhile can be compared or shown to be absent. A reply can fail in two ways: it is read but
 * gives no usable list, or it cannot be read as a reply and leaves a status of its own.
 */
#include <gtest/gtest.h>
#include <xmlrpcpp/XmlRpcUtil.h>

#include <vector>

#include "gateway/GatewayTestSupport.h"
#include "gateway/XmlRpcCall.h"
#include "gateway/XmlRpcHooks.h"
#include "gateway/XmlRpcResponse.h"
#include "tools/service-sim/SimForm.h"

namespace missivant {
namespace {

// Code and message go in as they are, so the caller passes whole typed elements such as
// "<int>0</int>". That lets a test send a wrong type, for example "<string>0</string>" as the
// code. The result is a complete member, or an empty string for a reply without one.
std::string StatusResponse(const std::string& code, const std::string& message, const std::string& result) {
    return "<?xml version=\"1.0\"?>\n<methodResponse>\n<params>\n<param>\n<value><struct>"
           "<member><name>statusCode</name><value>" +
           code +
           "</value></member>"
           "<member><name>statusMsg</name><value>" +
           message + "</value></member>" + result +
           "</struct></value>\n</param>\n</params>\n</methodResponse>\n";
}

// Each value brings its own type tag or has none: "plain" becomes <value>plain</value>, which
// XML-RPC takes as a string. No values give an array whose data element is empty, which is not the
// same as a missing member.
std::string ResultArray(const std::string& name, const std::vector<std::string>& values) {
    std::string out = "<member><name>" + name + "</name><value><array><data>";
    for (const auto& v : values) out += "<value>" + v + "</value>";
    return out + "</data></array></value></member>";
}

// The extra text lands inside the fault struct, after faultString, so it has to be a complete
// member. This is how a fault that also carries a result array is made.
std::string Fault(int code, const std::string& text, const std::string& extra = {}) {
    return "<?xml version=\"1.0\"?><methodResponse><fault><value><struct>"
           "<member><name>faultCode</name><value><int>" +
           std::to_string(code) +
           "</int></value></member>"
           "<member><name>faultString</name><value><string>" +
           text + "</string></value></member>" + extra + "</struct></value></fault></methodResponse>";
}

TEST(ComposeXmlRpcCall, OneLineWithEscapedStringParameters) {
    const std::string doc = ComposeXmlRpcCall("userApi.listSenderIds",
                                              {XmlRpcStringParam("alice"), XmlRpcStringParam("p&ss<wo>rd")});
    // The ampersand has to be escaped before the angle brackets, or in one pass with them:
    // otherwise the "&lt;" made from "<" would turn into "&amp;lt;".
    EXPECT_EQ(doc,
              "<?xml version='1.0'?><methodCall><methodName>userApi.listSenderIds</methodName><params>"
              "<param><value><string>alice</string></value></param>"
              "<param><value><string>p&amp;ss&lt;wo&gt;rd</string></value></param>"
              "</params></methodCall>");
}

TEST(ComposeXmlRpcCall, AnyTextMakesAWellFormedDocument) {
    // XML does not allow "]]>" in character data, hence the texts that start with it, end with it
    // or have more brackets in front of it. The last one mixes UTF-8 characters and both kinds of
    // quotes.
    const char* texts[] = {"p]]>w", "]]>", "a<b>&c;", "x]]]]>y", "caf\xC3\xA9 \xE2\x82\xAC \"'"};
    for (const char* text : texts) {
        const std::string doc = ComposeXmlRpcCall("m", {XmlRpcStringParam(text)});
        EXPECT_TRUE(sim::IsWellFormedXml(doc)) << doc;
        // A well-formed document could still hold a changed text, so the parameter is also read
        // back and compared with what went in.
        EXPECT_EQ(sim::XmlRpcStringParams(doc), std::vector<std::string>{text});
    }
    // Text without markup characters is written as it stands.
    EXPECT_EQ(XmlRpcStringParam("caf\xC3\xA9 \"q\" 'x' ]]"),
              "<param><value><string>caf\xC3\xA9 \"q\" 'x' ]]</string></value></param>");
}

TEST(CXmlRpcResponseList, ReadsTheResultArray) {
    test::XmlRpcErrorCapture capture;
    CXmlRpcResponseList list;
    // The four values cover a normal text, an empty one, one with an entity to decode and one
    // without a type tag. Empty texts count as entries, so the count is 4.
    ASSERT_TRUE(list.Parse(StatusResponse("<int>0</int>", "<string>OK</string>",
                                          ResultArray("result", {"<string>ACME</string>", "<string></string>",
                                                                 "<string>B&amp;Q</string>", "plain"}))));
    EXPECT_EQ(list.GetStatusCode(), 0);
    EXPECT_EQ(list.GetStatusMessage(), "OK");
    EXPECT_EQ(list.GetCount(), 4);
    std::string text;
    std::vector<std::string> seen;
    // The loop has to go by the returned bool, not by the text: the second entry is "" and would
    // end it too early.
    for (bool ok = list.GetFirst(text); ok; ok = list.GetNext(text)) seen.push_back(text);
    EXPECT_EQ(seen, (std::vector<std::string>{"ACME", "", "B&Q", "plain"}));
    EXPECT_FALSE(list.GetNext(text));
    ASSERT_TRUE(list.GetFirst(text));  // the cursor starts again
    EXPECT_EQ(text, "ACME");
    EXPECT_TRUE(capture.errors.empty());
}

TEST(CXmlRpcResponseList, OutcomesOfEveryResponseForm) {
    struct Case {
        const char* name;
        std::string response;
        bool parsed;
        int code;
        const char* message;
        int count;
    };
    // Parse succeeds just for a code of 0 together with a readable array of strings. Code and
    // message are kept where they could be read, even if Parse fails, so a code of 0 alone does
    // not mean success: "no result" gives 0 and "OK" but false. Failed rows report no entries:
    // "refused" drops its X, and "element not a string" drops the A read before the 7. The array
    // is called "result" in a normal reply, but "results" in a fault with code 0.
    const Case cases[] = {
        {"empty list", StatusResponse("<int>0</int>", "<string>OK</string>", ResultArray("result", {})), true,
         0, "OK", 0},
        {"refused",
         StatusResponse("<int>23</int>", "<string>Authentication failed</string>",
                        ResultArray("result", {"<string>X</string>"})),
         false, 23, "Authentication failed", 0},
        {"no result", StatusResponse("<int>0</int>", "<string>OK</string>", ""), false, 0, "OK", 0},
        {"code not an int",
         StatusResponse("<string>0</string>", "<string>OK</string>", ResultArray("result", {})), false, 0,
         "OK", 0},
        {"message not a string", StatusResponse("<int>0</int>", "<int>5</int>", ResultArray("result", {})),
         false, 0, "", 0},
        {"element not a string",
         StatusResponse("<int>0</int>", "<string>OK</string>",
                        ResultArray("result", {"<string>A</string>", "<int>7</int>"})),
         false, 0, "OK", 0},
        {"result not an array",
         StatusResponse("<int>0</int>", "<string>OK</string>",
                        "<member><name>result</name><value><string>A</string></value></member>"),
         false, 0, "OK", 0},
        {"fault", Fault(4, "Unknown method"), false, 4, "Unknown method", 0},
        {"fault 0 with results", Fault(0, "ok", ResultArray("results", {"<string>S1</string>"})), true, 0,
         "ok", 1},
        {"fault 0 without results", Fault(0, "ok"), false, 0, "ok", 0},
        {"not a struct",
         "<methodResponse><params><param><value><string>x</string></value></param></params></methodResponse>",
         false, 0, "", 0},
    };
    for (const auto& c : cases) {
        // A new capture and a new list for each row keep errors and entries of one row out of the
        // next.
        test::XmlRpcErrorCapture capture;
        CXmlRpcResponseList list;
        EXPECT_EQ(list.Parse(c.response), c.parsed) << c.name;
        EXPECT_EQ(list.GetStatusCode(), c.code) << c.name;
        EXPECT_EQ(list.GetStatusMessage(), c.message) << c.name;
        EXPECT_EQ(list.GetCount(), c.count) << c.name;
        // These replies are valid XML-RPC in form, so even the refused ones raise no library
        // error.
        EXPECT_TRUE(capture.errors.empty()) << c.name;
    }
}

TEST(CXmlRpcResponse, MalformedResponsesGoToTheErrorHook) {
    struct Case {
        std::string response;
        const char* error;
    };
    // Each expected error ends with the reply as it was received, after "Response:" and a line
    // break.
    const Case cases[] = {
        {"<html>Bad gateway</html>",
         "Error in XmlRpcClient::parseResponse: Invalid response - no methodResponse. Response:\n<html>Bad "
         "gateway</html>"},
        {"<methodResponse><value><int>1</int></value></methodResponse>",
         "Error in XmlRpcClient::parseResponse: Invalid response - no param or fault tag. "
         "Response:\n<methodResponse><value><int>1</int></value></methodResponse>"},
        {"<methodResponse><params><param><nothing/></param></params></methodResponse>",
         "Error in XmlRpcClient::parseResponse: Invalid response value. "
         "Response:\n<methodResponse><params><param><nothing/></param></params></methodResponse>"},
    };
    for (const auto& c : cases) {
        test::XmlRpcErrorCapture capture;
        CXmlRpcResponseList list;
        EXPECT_FALSE(list.Parse(c.response));
        // Never read as an empty success: the status says that the reply could not be read.
        EXPECT_EQ(list.GetStatusCode(), kUnreadableResponseCode);
        // Searching backwards from position 0 can match just at the start, so this tests for a
        // prefix and leaves room for further text behind it.
        EXPECT_EQ(list.GetStatusMessage().rfind(kUnreadableResponseText, 0), 0u) << list.GetStatusMessage();
        // Stops the test here if nothing was captured, because the next line reads the first
        // entry.
        ASSERT_EQ(capture.errors.size(), 1u) << c.response;
        EXPECT_EQ(capture.errors[0], c.error);
    }
}

TEST(XmlRpcHooks, LogSinkReceivesLibraryLogMessages) {
    std::vector<std::string> logged;
    // The setter hands back the sink that was in place. The new one refers to the local vector, so
    // it must be taken out again before the test returns.
    const auto previous = SetXmlRpcLogSink([&](int, const std::string& text) { logged.push_back(text); });
    XmlRpc::XmlRpcUtil::log(0, "hello %d", 5);
    // Done before the checks: a failing ASSERT leaves the test at once and would skip it.
    SetXmlRpcLogSink(previous);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "hello 5");
}

}  // namespace
}  // namespace missivant
