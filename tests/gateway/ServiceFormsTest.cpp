/*
 * Pins the exact text of the form bodies sent to the message service: field order,
 * percent-encoding and the fields that depend on the sender, the schedule or the encoding. Most
 * tests fill a fields struct from a shared base, change a few members and compare the whole body,
 * so a moved field fails as surely as a wrong value. Batch bodies are built in two steps, with
 * recipient lines encoded as they are appended and the finished data then placed last in the body.
 * The link tests connect the configured or replaced service address with the one-letter marker
 * that a batch adds to its source id.
 */
#include <gtest/gtest.h>

#include "gateway/ServiceContext.h"
#include "gateway/ServiceForms.h"
#include "support/ServiceAddress.h"

namespace missivant {
namespace {

// Already a complete name=value pair, so the builders place it as it is. A batch's link marker
// goes straight onto its end, which is why nothing may follow the last digit here.
constexpr char kSource[] = "source_id=QVRLN.QVRX.07.05.03";

// Has no sender, no schedule and plain seven-bit text. Several tests rely on these values staying
// in the body, such as stop_dup_id=1700000001, so a change here alters their expected strings too.
SendSmsFields BasicSend() {
    SendSmsFields f;
    f.userName = "alice";
    f.password = "pw";
    f.numbers = {"27821234567", "447700900123", "4915112345678"};
    f.text = "Hi there";
    f.allowConcatenation = true;
    f.maxParts = 3;
    f.messageClass = 2;
    f.duplicateStop = 1700000001;
    return f;
}

// An empty sender gives strict_sender_validation=0 and repliable=1, and leaves the sender field
// out altogether. The commas between recipients stay plain.
TEST(BuildSendSmsBody, SevenBitWithoutSender) {
    std::string body;
    ASSERT_TRUE(BuildSendSmsBody(BasicSend(), kSource, body));
    EXPECT_EQ(body,
              "strict_sender_validation=0&allow_concat_text_sms=1&concat_text_sms_max_parts=3&"
              "source_id=QVRLN.QVRX.07.05.03&repliable=1&want_report=1&msg_class=2&stop_dup_id=1700000001&"
              "username=alice&password=pw&message=Hi%20there&msisdn=27821234567,447700900123,4915112345678");
}

// Setting a sender flips both flags, to strict_sender_validation=1 and repliable=0, and its outer
// blanks are trimmed. The send time keeps its plain space and colons, while a colon in the message
// becomes %3a.
TEST(BuildSendSmsBody, SenderScheduleAndGsmCharacters) {
    SendSmsFields f = BasicSend();
    f.sender = "  ACME  ";
    f.scheduled = true;
    f.scheduledTime = 1700000000;                       // 2023-11-14 22:13:20 in the tests' UTC
    // The euro sign, ^ and { each need two encoded bytes, %BB and a second code, so the euro sign
    // becomes %BB%65. The two letters take one byte each: %e9 and %d0.
    f.text = "Prix: 5\xE2\x82\xAC \xC3\xA9^{\xCE\x94";  // "Prix: 5€ é^{Δ"
    f.numbers = {"27821234567"};
    std::string body;
    ASSERT_TRUE(BuildSendSmsBody(f, kSource, body));
    EXPECT_EQ(
        body,
        "strict_sender_validation=1&allow_concat_text_sms=1&concat_text_sms_max_parts=3&"
        "source_id=QVRLN.QVRX.07.05.03&repliable=0&sender=ACME&want_report=1&send_time=2023-11-14 22:13:20&"
        "msg_class=2&stop_dup_id=1700000001&username=alice&password=pw&"
        "message=Prix%3a%205%BB%65%20%e9%BB%14%BB%28%d0&msisdn=27821234567");
}

// With hasUtf16Text set, utf16Text is encoded and text is not looked at. The characters must come
// out as they do from the UTF-8 path, and the double quotes stay plain because this message is not
// inside a quoted batch column.
TEST(BuildSendSmsBody, SevenBitWithUtf16TextUsesTheWideEncoder) {
    SendSmsFields f = BasicSend();
    f.text = "ignored";
    f.utf16Text = u"5\u20AC \u00E9^{\u0394 \"q\"";
    f.hasUtf16Text = true;
    f.numbers = {};
    std::string body;
    ASSERT_TRUE(BuildSendSmsBody(f, kSource, body));
    EXPECT_NE(body.find("&message=5%BB%65%20%e9%BB%14%BB%28%d0%20\"q\"&msisdn="), std::string::npos) << body;
    EXPECT_EQ(body.substr(body.size() - 7), "msisdn=");  // no recipients: nothing after it
}

// A Unicode message adds dca=16bit and forces both concatenation fields to 0, although the base
// asks for concatenation in 3 parts. The text becomes four hex digits per UTF-16 unit, so U+041F
// is written 041f.
TEST(BuildSendSmsBody, UnicodeMessage) {
    SendSmsFields f = BasicSend();
    f.unicode = true;
    f.hasUtf16Text = true;
    // The carriage return leaves no trace: the pair ends up as the single unit 000a.
    f.utf16Text = u"\u041F\u0440\u0438\r\n";
    f.numbers = {"79161234567"};
    std::string body;
    ASSERT_TRUE(BuildSendSmsBody(f, kSource, body));
    EXPECT_EQ(body,
              "strict_sender_validation=0&dca=16bit&allow_concat_text_sms=0&concat_text_sms_max_parts=0&"
              "source_id=QVRLN.QVRX.07.05.03&repliable=1&want_report=1&msg_class=2&stop_dup_id=1700000001&"
              "username=alice&password=pw&message=041f04400438000a&msisdn=79161234567");
}

// Failure is told by the return value alone, and the caller's string keeps its old content. A
// caller that ignores the result would go on with whatever the string held before.
TEST(BuildSendSmsBody, EmptyMessageCannotBeEncoded) {
    SendSmsFields f = BasicSend();
    f.text.clear();
    std::string body = "untouched";
    EXPECT_FALSE(BuildSendSmsBody(f, kSource, body));
    EXPECT_EQ(body, "untouched");
}

// An unencoded & would end a value and start a new field, so "1&username=bob" would add a second
// user name. Recipients are encoded one by one and then joined, which keeps the separating comma
// plain. Sender and recipients use upper-case hex (%3D), user name and password lower-case (%3d).
TEST(BuildSendSmsBody, OutsideValuesCannotAddFormFields) {
    SendSmsFields f = BasicSend();
    f.sender = "X&msg_class=0";
    f.numbers = {"+27 82", "1&username=bob"};
    f.userName = "al&ice";
    f.password = "p=w";
    std::string body;
    ASSERT_TRUE(BuildSendSmsBody(f, kSource, body));
    EXPECT_NE(body.find("&repliable=0&sender=X%26msg%5Fclass%3D0&"), std::string::npos) << body;
    EXPECT_NE(body.find("&username=al%26ice&password=p%3dw&"), std::string::npos) << body;
    EXPECT_NE(body.find("&msisdn=%2B27%2082,1%26username%3Dbob"), std::string::npos) << body;
}

// The texts are moved in as strings, not assigned from literals: at -O3 GCC 12
// takes the literal's copy into an empty string for a read of uninitialised
// bytes (-Wmaybe-uninitialized).
SendBatchFields BasicBatch() {
    SendBatchFields f;
    f.userName = std::string("alice");
    f.password = std::string("pw");
    // The column header must be in place before the first AppendBatchLine, since lines are added
    // at the end and the body takes the data as it stands.
    f.batchData = std::string(kBatchDataHeader);
    return f;
}

// Quotes inside a text get a backslash, because each column is itself quoted. Unlike the single
// send, strict_sender_validation comes after the password here, and dca is written for seven-bit
// text too.
TEST(BuildSendBatchBody, BodyWithBatchData) {
    SendBatchFields f = BasicBatch();
    AppendBatchLine(f.batchData, u"27821234567", u"Hi \"Bob\" 5\u20AC", false);
    AppendBatchLine(f.batchData, u"447700900123", u"\u00C9t\u00E9 {\u03A9}", false);
    f.messageClass = 2;
    f.duplicateStop = 42;
    f.sender = "ACME";
    const LinkPrefixes prefixes{"http://lc.example/", "http://s.example/"};
    EXPECT_EQ(
        BuildSendBatchBody(f, kSource, prefixes),
        "source_id=QVRLN.QVRX.07.05.03&repliable=0&sender=ACME&want_report=1&dca=7bit&msg_class=2&"
        "stop_dup_id=42&username=alice&password=pw&strict_sender_validation=1&batch_data=msisdn,message\n"
        "\"27821234567\",\"Hi%20\\\"Bob\\\"%205%BB%65\"\n"
        "\"447700900123\",\"%c9t%e9%20%BB%28%db%BB%29\"\n");
}

TEST(BuildSendBatchBody, UnicodeScheduledWithoutSender) {
    SendBatchFields f = BasicBatch();
    // The last argument picks the encoding of this line, while f.unicode only picks the dca field.
    // The two must agree, or the service would be told the wrong encoding.
    AppendBatchLine(f.batchData, u"79161234567", u"\u041F\u0440\u0438", true);
    f.unicode = true;
    f.scheduled = true;
    f.scheduledTime = 1700000000;
    f.duplicateStop = 7;
    EXPECT_EQ(
        BuildSendBatchBody(f, kSource, LinkPrefixes{"http://lc.example/", "http://s.example/"}),
        "source_id=QVRLN.QVRX.07.05.03&repliable=1&want_report=1&dca=16bit&send_time=2023-11-14 22:13:20&"
        "msg_class=2&stop_dup_id=7&username=alice&password=pw&strict_sender_validation=0&"
        "batch_data=msisdn,message\n\"79161234567\",\"041f04400438\"\n");
}

// The third case has the short link first and still gives "r", so the rich prefix is searched
// through all the data before the short one is tried. A host without a scheme in front does not
// count as a link.
TEST(BatchLinkMarker, RichLinksBeforeShortLinksEncodedOrPlain) {
    const LinkPrefixes p{"http://lc.example/", "http://s.example/"};
    struct Case {
        std::string data;
        const char* marker;
    };
    const Case cases[] = {
        {"\"1\",\"see%20http%3a%2f%2flc%2eexample%2fAB12\"\n", "r"},
        {"\"1\",\"see http://lc.example/AB12\"\n", "r"},
        {"\"1\",\"http%3a%2f%2fs%2eexample%2fx http%3a%2f%2flc%2eexample%2fy\"\n", "r"},
        {"\"1\",\"see%20http%3a%2f%2fs%2eexample%2fx\"\n", "c"},
        {"\"1\",\"http://s.example/x\"\n", "c"},
        {"\"1\",\"no link\"\n", ""},
        // Links written under the other scheme than the prefix's.
        {"\"1\",\"see https://lc.example/AB12\"\n", "r"},
        {"\"1\",\"see%20https%3a%2f%2flc%2eexample%2fAB12\"\n", "r"},
        {"\"1\",\"https://s.example/x\"\n", "c"},
        {"\"1\",\"https%3a%2f%2fs%2eexample%2fx\"\n", "c"},
        {"\"1\",\"https://other.example/x lc.example/y\"\n", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(BatchLinkMarker(c.data, p), c.marker) << c.data;
    // Prefixes that say "https://" find links written "http://".
    const LinkPrefixes secure{"https://lc.example/", "https://s.example/"};
    // These pick cases by position: 1 is a plain http rich link, 3 an encoded http short link, 6 a
    // plain https rich link. A case inserted before them shifts the indexes.
    EXPECT_EQ(BatchLinkMarker(cases[1].data, secure), "r");
    EXPECT_EQ(BatchLinkMarker(cases[3].data, secure), "c");
    EXPECT_EQ(BatchLinkMarker(cases[6].data, secure), "r");
    SendBatchFields f;
    f.batchData = cases[0].data;
    // The marker joins the source id with no separator, so 03 becomes 03r. Searching from position
    // 0 and expecting 0 checks that the body starts with it.
    EXPECT_EQ(BuildSendBatchBody(f, kSource, p).rfind("source_id=QVRLN.QVRX.07.05.03r&", 0), 0u);
}

// False reports the empty text, but the line is appended all the same, so a caller that must not
// send it has to act on the result.
TEST(AppendBatchLine, NumbersAreEncodedAndEmptyTextsReported) {
    std::string data;
    EXPECT_FALSE(AppendBatchLine(data, u"+27 82", u"", false));
    EXPECT_EQ(data, "\"%2B27%2082\",\"\"\n");
}

// Empty credentials still write both field names. The password goes through the seven-bit encoding
// as message text does, hence %BB%65 for the euro sign. The batch id 4294967295 is the largest
// 32-bit unsigned value and would print as -1 if handled as signed.
TEST(SmallBodies, FieldsInTheServiceOrder) {
    EXPECT_EQ(BuildCredentialsBody("alice", "pw"), "username=alice&password=pw");
    EXPECT_EQ(BuildCredentialsBody("", ""), "username=&password=");
    EXPECT_EQ(BuildCredentialsBody("al ice", "p\xE2\x82\xAC"), "username=al%20ice&password=p%BB%65");
    EXPECT_EQ(BuildStatusReportBody("alice", "pw", 4294967295u),
              "username=alice&password=pw&batch_id=4294967295");
    EXPECT_EQ(BuildInboxBody("alice", "pw", 45637656),
              "username=alice&password=pw&last_retrieved_id=45637656");
    EXPECT_EQ(BuildClaimCreditsBody("alice", "pw", "ABC123"),
              "username=alice&password=pw&registration_code=ABC123");
    EXPECT_EQ(BuildClaimCreditsBody("alice", "pw", "A&b=1"),
              "username=alice&password=pw&registration_code=A%26b%3D1");
    EXPECT_EQ(BuildClaimVoucherBody("alice", "pw", "V-1"), "username=alice&password=pw&voucher_id=V%2D1");
    EXPECT_EQ(BuildLoginSessionBody(kSource, "alice", "pw"),
              "source_id=QVRLN.QVRX.07.05.03&login_username=alice&login_password=pw");
}

}  // namespace
}  // namespace missivant

namespace missivant {
namespace {

// The prefixes say http while built links say https. Batches with such links are still marked,
// because BatchLinkMarker accepts either scheme.
TEST(GetLinkPrefixes, ComeFromTheStringTable) {
    const LinkPrefixes p = GetLinkPrefixes();
    EXPECT_EQ(p.richClickLink, "http://lc.example.com/");
    EXPECT_EQ(p.shortLink, "http://s.example.com/");
    EXPECT_EQ(ServiceLinkAddress("lc.example.com", "/Ab1"), "https://lc.example.com/Ab1");
    EXPECT_EQ(ServiceLinkAddress("api.example.com", "/home"), "https://api.example.com/home");
}

TEST(GetLinkPrefixes, FollowTheServiceAddressThatReplacesTheConfiguredOne) {
    test::ServiceAddress address;
    // The context reads the address through this pointer, which is why changing address.url in the
    // loop takes effect without another SetSource.
    GetServiceContext().SetSource(&address);
    struct Case {
        const char* url;
        const char* prefix;
    };
    // A missing final slash is added and an existing one is not doubled. Scheme, port and IPv6
    // brackets are kept.
    const Case cases[] = {
        {"http://127.0.0.1:18133", "http://127.0.0.1:18133/"},
        {"https://sim.test/", "https://sim.test/"},
        {"http://[::1]:8080", "http://[::1]:8080/"},
    };
    for (const Case& c : cases) {
        address.url = c.url;
        const LinkPrefixes p = GetLinkPrefixes();
        EXPECT_EQ(p.richClickLink, c.prefix) << c.url;
        // Both prefixes are now equal, so the rich-before-short order alone decides the marker
        // checked below.
        EXPECT_EQ(p.shortLink, c.prefix) << c.url;
        // Every link the program builds to the service is on that address, whichever
        // host names it (a card link's host, the API host, the reply-link host).
        for (const char* host : {"127.0.0.1:18133", "127.0.0.1", "api.example.com"})
            EXPECT_EQ(ServiceLinkAddress(host, "/Ab1"), std::string(c.prefix) + "Ab1") << c.url << " " << host;
        // A batch carrying such a link is marked as a rich-message batch.
        EXPECT_EQ(BatchLinkMarker(std::string("\"1\",\"See ") + c.prefix + "Ab1\"", p), "r") << c.url;
    }
    // The source is a local object and the context outlives this test, so it must be detached
    // before the function ends. The checks above are EXPECTs, which do not return early and skip
    // this.
    GetServiceContext().SetSource(nullptr);
    EXPECT_EQ(GetLinkPrefixes().richClickLink, "http://lc.example.com/");
}

}  // namespace
}  // namespace missivant
