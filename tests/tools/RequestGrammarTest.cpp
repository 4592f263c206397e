// The simulator's check of what clients send: the bodies our own calls compose
// pass, and every kind of deviation from the service's grammar is refused.
#include <gtest/gtest.h>

#include <string>

#include "account/Registration.h"
#include "gateway/ServiceForms.h"
#include "gateway/XmlRpcCall.h"
#include "tools/service-sim/RequestGrammar.h"

namespace missivant::sim {
namespace {

// Holds the whole parameter, name and value, because the body builders take it in that form.
constexpr char kSource[] = "source_id=QVRLN.QVRX.07.05.03";

// The deviation cases cut into this body by its encoded pieces, so its values must keep producing
// them: the "^" gives %BB%14, the e-acute gives %e9, and "Prix: 5" gives Prix%3a%205. Changing a
// value here means changing the matching cases.
std::string GoodSendSms() {
    SendSmsFields f;
    f.userName = "ann";
    f.password = "p\xE2\x82\xAC^w";
    f.numbers = {"27821234567", "447700900123"};
    f.text = "Prix: 5\xE2\x82\xAC \xC3\xA9^{\xCE\x94 \"ok\"";
    f.allowConcatenation = true;
    f.maxParts = 3;
    f.sender = "ACME";
    f.scheduled = true;
    // In UTC this is 2023-11-14 22:13:20, the text that the malformed send time case looks for.
    f.scheduledTime = 1700000000;
    std::string body;
    EXPECT_TRUE(BuildSendSmsBody(f, kSource, body));
    return body;
}

// Two recipients with different texts, the first with quotes to escape and the second with letters
// outside ASCII. The same lines serve the 7-bit and the 16-bit form, chosen by `unicode`.
std::string GoodBatch(bool unicode) {
    // Strings moved in rather than literals assigned: GCC 12 at -O3 takes the copy of a
    // literal into an empty string for a read of uninitialised bytes.
    SendBatchFields f;
    f.userName = std::string("ann");
    f.password = std::string("pw");
    f.batchData = std::string(kBatchDataHeader);
    AppendBatchLine(f.batchData, u"27821234567", u"Hi \"Bob\" 5\u20AC", unicode);
    AppendBatchLine(f.batchData, u"447700900123", u"\u0394\u00E9", unicode);
    // Must agree with the encoding used for the lines above, since the dca field has to match the
    // data.
    f.unicode = unicode;
    return BuildSendBatchBody(f, kSource, LinkPrefixes{"http://lc.example/", "http://s.example/"});
}

// Changes the first occurrence only. When `what` is absent the expectation names it and the text
// comes back unchanged, so a case whose search text no longer occurs in the body is reported by
// that text.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
    const auto at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

// An empty result means the body was accepted; otherwise the result is the reason for refusing it.
TEST(CheckFormGrammar, BodiesComposedByTheClientPass) {
    EXPECT_EQ(CheckFormGrammar(kSendSmsPath, GoodSendSms()), "");
    SendSmsFields u;
    u.userName = "ann";
    // An empty password still has its field in the body and must not count as a missing one.
    u.password = "";
    u.unicode = true;
    u.utf16Text = u"\u041F\u0440";
    std::string unicode;
    ASSERT_TRUE(BuildSendSmsBody(u, kSource, unicode));
    EXPECT_EQ(CheckFormGrammar(kSendSmsPath, unicode), "");
    EXPECT_EQ(CheckFormGrammar(kSendBatchPath, GoodBatch(false)), "");
    EXPECT_EQ(CheckFormGrammar(kSendBatchPath, GoodBatch(true)), "");
    EXPECT_EQ(CheckFormGrammar(kGetCreditsPath, BuildCredentialsBody("ann", "pw")), "");
    EXPECT_EQ(CheckFormGrammar(kGetStatusReportPath, BuildStatusReportBody("ann", "pw", 123)), "");
    EXPECT_EQ(CheckFormGrammar(kGetInboxPath, BuildInboxBody("ann", "pw", 45637656)), "");
    EXPECT_EQ(CheckFormGrammar(kClaimCreditsPath, BuildClaimCreditsBody("ann", "pw", "A&B")), "");
    EXPECT_EQ(CheckFormGrammar(kClaimVoucherPath, BuildClaimVoucherBody("ann", "pw", "V-1")), "");
    EXPECT_EQ(CheckFormGrammar(kLoginSessionPath, BuildLoginSessionBody(kSource, "ann", "pw")), "");
    // What form encoding leaves unescaped reads as itself: a plain client's body passes.
    EXPECT_EQ(CheckFormGrammar(kGetCreditsPath, "username=demo&password=demo-password"), "");
    EXPECT_EQ(CheckFormGrammar(kGetCreditsPath, "username=a.b_c&password=x~y*z"), "");
    EXPECT_EQ(CheckFormGrammar(kClaimVoucherPath, "username=ann&password=pw&voucher_id=V-1.2"), "");
    // The registration form the setup wizard composes passes; any other body does not.
    CRegistrationDetails registration;
    registration.sourceIdParameter = kSource;
    registration.userName = "ann";
    registration.password = "pw";
    registration.formattedMobile = " 27821234567";
    registration.email = "ann@example.com";
    registration.countryText = "South Africa (ZA)";
    EXPECT_EQ(CheckFormGrammar(kRegisterPath, BuildRegistrationForm(registration)), "");
    EXPECT_NE(CheckFormGrammar(kRegisterPath, "anything at all"), "");
}

// Each case starts from a form that passes and departs from it, so the refusal can be traced to
// that departure.
TEST(CheckFormGrammar, DeviationsAreRefused) {
    // Built once and copied into the cases: Replace takes its text by value, so no case sees
    // another's change.
    const std::string sms = GoodSendSms();
    const std::string batch = GoodBatch(false);
    struct Case {
        const char* name;
        const char* path;
        std::string body;
    };
    // The name is printed when a case is wrongly accepted. The search texts are in encoded form,
    // as the builders write them; for the missing field the "&" goes with it, so that no empty
    // field is left behind.
    const Case cases[] = {
        {"field missing", kSendSmsPath, Replace(sms, "&want_report=1", "")},
        {"fields out of order", kGetCreditsPath, "password=pw&username=ann"},
        {"field added", kGetCreditsPath, "username=ann&password=pw&msg_class=0"},
        {"raw '&' in the sender", kSendSmsPath, Replace(sms, "sender=ACME", "sender=AC&ME")},
        {"raw blank in the message", kSendSmsPath, Replace(sms, "Prix%3a%205", "Prix%3a 5")},
        {"upper-case escape in a GSM text", kSendSmsPath, Replace(sms, "%e9", "%E9")},
        {"unknown extension code", kSendSmsPath, Replace(sms, "%BB%14", "%BB%99")},
        {"UTF-8 bytes for a Latin-1 letter", kSendSmsPath, Replace(sms, "%e9", "%c3%a9%zz")},
        {"'+' in a number", kSendSmsPath, Replace(sms, "msisdn=27821234567", "msisdn=+27821234567")},
        {"empty number", kSendSmsPath, Replace(sms, "27821234567,", "27821234567,,")},
        {"sender flag without sender", kSendSmsPath,
         Replace(Replace(sms, "repliable=0&sender=ACME", "repliable=1"), "strict_sender_validation=1",
                 "strict_sender_validation=1")},
        {"malformed send time", kSendSmsPath, Replace(sms, "2023-11-14 22:13:20", "2023-11-14T22:13:20")},
        {"source id of another product", kSendSmsPath, Replace(sms, "QVRLN.", "OTHER.")},
        {"link marker on a single send", kSendSmsPath, Replace(sms, "07.05.03&", "07.05.03r&")},
        {"batch header missing", kSendBatchPath,
         Replace(batch, "batch_data=msisdn,message\n", "batch_data=")},
        {"batch number unquoted", kSendBatchPath, Replace(batch, "\"447700900123\"", "447700900123")},
        {"batch quote not escaped", kSendBatchPath, Replace(batch, "\\\"Bob\\\"", "\"Bob\"")},
        {"batch line without line end", kSendBatchPath, batch.substr(0, batch.size() - 1)},
        {"batch dca mismatch", kSendBatchPath, Replace(batch, "dca=7bit", "dca=16bit")},
        {"raw '=' in a value", kGetInboxPath, "username=ann&password=p=w&last_retrieved_id=1"},
        {"empty body", kGetCreditsPath, ""},
        {"lower-case escape in a voucher", kClaimVoucherPath, "username=ann&password=pw&voucher_id=V%2d1"},
        {"trailing '&'", kGetStatusReportPath, "username=ann&password=pw&batch_id=5&"},
    };
    // Only the fact of a refusal is checked, not its wording, so the reasons can be reworded
    // freely.
    for (const auto& c : cases) EXPECT_NE(CheckFormGrammar(c.path, c.body), "") << c.name;

    // A Unicode message that allows concatenation.
    SendSmsFields u;
    u.unicode = true;
    // One character, U+041F, becomes message=041f, which the last case below shortens.
    u.utf16Text = u"\u041F";
    std::string unicode;
    ASSERT_TRUE(BuildSendSmsBody(u, kSource, unicode));
    EXPECT_NE(CheckFormGrammar(kSendSmsPath,
                               Replace(unicode, "allow_concat_text_sms=0", "allow_concat_text_sms=1")),
              "");
    // A UTF-16 unit takes four hexadecimal digits, so three cannot be a whole one.
    EXPECT_NE(CheckFormGrammar(kSendSmsPath, Replace(unicode, "message=041f", "message=041")), "");
}

TEST(CheckXmlRpcCall, OnlyTheExactOneLineForm) {
    // The second parameter needs escaping: p&w< travels as p&amp;w&lt;, and putting the raw
    // characters back is the first deviation below.
    const std::string good =
        ComposeXmlRpcCall("userApi.listSenderIds", {XmlRpcStringParam("ann"), XmlRpcStringParam("p&w<")});
    EXPECT_EQ(CheckXmlRpcCall(good), "");
    EXPECT_NE(CheckXmlRpcCall(Replace(good, "p&amp;w&lt;", "p&w<")), "");
    // Both quote styles are valid XML, yet only the single quotes that the client writes are
    // accepted. The same strictness refuses a line end after the closing tag and a parameter that
    // is not a string.
    EXPECT_NE(CheckXmlRpcCall(Replace(good, "<?xml version='1.0'?>", "<?xml version=\"1.0\"?>")), "");
    EXPECT_NE(CheckXmlRpcCall(Replace(good, "</methodCall>", "</methodCall>\n")), "");
    EXPECT_NE(CheckXmlRpcCall(Replace(good, "<string>ann</string>", "<int>1</int>")), "");
    EXPECT_NE(CheckXmlRpcCall(""), "");
}

// The code 24 and the text are common to all three, but the ending follows the call: a send has an
// empty last field where the batch id would stand, the inbox has a record count of 0, and credits
// has nothing more.
TEST(GrammarRefusal, InTheReplyFormOfEachCall) {
    EXPECT_EQ(GrammarRefusal(kSendSmsPath, "x"), "24|Data validation failed: x|\n");
    EXPECT_EQ(GrammarRefusal(kGetInboxPath, "x"), "24|Data validation failed: x|0\n");
    EXPECT_EQ(GrammarRefusal(kGetCreditsPath, "x"), "24|Data validation failed: x\n");
}

}  // namespace
}  // namespace missivant::sim
