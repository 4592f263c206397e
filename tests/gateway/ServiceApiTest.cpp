// The calls of the service's message interface against the simulator: the
// exact bytes of every body the simulator records (written out field by field
// as the service defines them), the default ports, the replies read back, and
// the error texts of failed requests.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gateway/InternetErrors.h"
#include "gateway/SendReply.h"
#include "gateway/ServerStatus.h"
#include "gateway/ServiceApi.h"
#include "gateway/ServiceReplies.h"
#include "gateway/SessionId.h"
#include "gateway/SimFixture.h"
#include "platform/OnlineCheck.h"
#include "platform/UiServices.h"
#include "storage/RecipientFile.h"

namespace missivant {
namespace {

using sim::ServiceSimulator;
using sim::SimFault;

// The expected bodies embed this field verbatim, so the source id format is pinned byte by byte.
// In a message send it follows the concatenation fields; in a batch, a login or a registration it
// opens the body.
constexpr char kSource[] = "source_id=QVRLN.QVRX.07.05.03";
// The three numbers must reach the body in this order, joined by bare commas with no percent
// encoding and no trailing comma.
const std::vector<std::string> kThreeNumbers = {"27821234567", "447700900123", "4915112345678"};

// "Prix: 5€ é^{Δ ok": the euro sign and the circumflex and brace of the GSM
// extension table, a Latin-1 letter and a Greek capital.
constexpr char kGsmText[] = "Prix: 5\xE2\x82\xAC \xC3\xA9^{\xCE\x94 ok";
// The same characters as kGsmText in UTF-16, so that the narrow and the wide input path can be
// held to one expected encoding.
constexpr char16_t kGsmTextWide[] = u"Prix: 5\u20AC \u00E9^{\u0394 ok";
// Letters and digits stay as they are, and other characters become percent codes. Characters of
// the extension table take two codes, an uppercase BB first: the euro sign is %BB%65, the
// circumflex %BB%14 and the brace %BB%28. The accented e is the single code %e9 and the Greek
// capital is %d0.
constexpr char kGsmEncoded[] = "Prix%3a%205%BB%65%20%e9%BB%14%BB%28%d0%20ok";

// Starts a new simulator for each test, so recorded requests, accounts and faults do not carry
// over from one test to the next. The tests call the interface with Settings() and then compare
// the recorded request with an expected body built from the same credentials.
class ServiceApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::SimOptions options;
        // The expected bodies insert user and password unescaped, so the tokens may contain only
        // characters that the encoders leave unchanged.
        options.user = test::RandomToken("user");
        options.password = test::RandomToken("pw");
        options.credits = 1000;
        // One listener per service port, to see which port each call goes to.
        options.listeners = {{80, false, 0}, {5567, false, 0}, {7512, false, 0}};
        sim_ = std::make_unique<ServiceSimulator>(options);
        std::string error;
        // A fatal assertion in SetUp keeps the test body from running against a simulator that did
        // not start.
        ASSERT_TRUE(sim_->Start(&error)) << error;
    }

    // The application's settings: no port chosen, so each call takes its default.
    CInternetSettings Settings() const {
        // SettingsFor points the settings at the simulator over plain HTTP. The port is then set
        // to -1, because an explicit port would hide the default that each call picks.
        CInternetSettings s = test::SettingsFor(*sim_, false);
        s.port = -1;
        return s;
    }
    const std::string& User() const { return sim_->Options().user; }
    const std::string& Password() const { return sim_->Options().password; }
    // Gives the pair in the order and with the field names that most calls use. The login call has
    // its own field names, so its test writes them out.
    std::string Credentials() const { return "username=" + User() + "&password=" + Password(); }

    // The one request recorded at `path`.
    sim::RecordedRequest Only(const std::string& path) const {
        // A wrong count is reported without ending the test. The empty record returned for no
        // request keeps front() off an empty vector, and the caller's comparison of the body then
        // fails too.
        const auto requests = sim_->RequestsTo(path);
        EXPECT_EQ(requests.size(), 1u) << path;
        return requests.empty() ? sim::RecordedRequest{} : requests.front();
    }

    // Fills in a complete seven-bit message with a sender and up to three parts. Each test changes
    // just the fields it is about, so a difference in the expected body can be traced to that
    // change.
    SendSmsFields Send() const {
        SendSmsFields f;
        f.userName = User();
        f.password = Password();
        f.numbers = kThreeNumbers;
        f.text = kGsmText;
        f.allowConcatenation = true;
        f.maxParts = 3;
        f.messageClass = 2;
        f.duplicateStop = 1700000123;
        f.sender = "ACME";
        return f;
    }

    std::unique_ptr<ServiceSimulator> sim_;
};

TEST_F(ServiceApiTest, SendSmsSevenBitNarrowText) {
    std::string reply;
    // The return value is the HTTP status, while the service's own result code is in the reply
    // text. A send has succeeded only when the first is 200 and the code parsed from the reply is
    // 0.
    ASSERT_EQ(ApiSendSms(Settings(), Send(), reply), 200);
    const auto request = Only(kSendSmsPath);
    EXPECT_EQ(request.servicePort, 5567);
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    // Field order is part of the check, because the comparison covers the whole string. The sender
    // ACME sets strict_sender_validation=1 and repliable=0, and its own field comes right after
    // repliable.
    EXPECT_EQ(request.body,
              std::string("strict_sender_validation=1&allow_concat_text_sms=1&concat_text_sms_max_parts=3&") +
                  kSource + "&repliable=0&sender=ACME&want_report=1&msg_class=2&stop_dup_id=1700000123&" +
                  Credentials() + "&message=" + kGsmEncoded +
                  "&msisdn=27821234567,447700900123,4915112345678");
    // The batch id parsed from the reply is the key into the simulator's account, so the lookup
    // below also proves that the id was read correctly.
    const CSendReply sent(reply);
    EXPECT_EQ(sent.GetCode(), 0);
    EXPECT_EQ(sent.GetText(), "IN_PROGRESS");
    const auto batch = sim_->Account().Batch(sent.GetBatchId());
    ASSERT_TRUE(batch.has_value());
    EXPECT_EQ(batch->text, kGsmText);  // the service reads back every character
    EXPECT_EQ(batch->recipients.size(), 3u);
}

TEST_F(ServiceApiTest, SendSmsSevenBitWithUtf16TextScheduledWithoutSender) {
    SendSmsFields f = Send();
    // The narrow text differs on purpose: if it were sent in place of the UTF-16 text, both the
    // body and the text read back would fail to match.
    f.text = "narrow copy, not sent";
    f.utf16Text = kGsmTextWide;
    f.hasUtf16Text = true;
    // A sender made of spaces counts as none: the body has no sender field,
    // strict_sender_validation is 0 and repliable is 1.
    f.sender = "   ";
    // Scheduling adds send_time between want_report and msg_class. The time is written with a
    // plain space and plain colons, not percent encoded.
    f.scheduled = true;
    f.scheduledTime = 1700000000;  // 2023-11-14 22:13:20 in the tests' UTC
    f.allowConcatenation = false;
    // The number of parts goes out as given even with concatenation off, so the body has
    // allow_concat_text_sms=0 together with concat_text_sms_max_parts=1.
    f.maxParts = 1;
    f.messageClass = 0;
    f.numbers = {"27821234567"};
    std::string reply;
    ASSERT_EQ(ApiSendSms(Settings(), f, reply), 200);
    EXPECT_EQ(
        Only(kSendSmsPath).body,
        std::string("strict_sender_validation=0&allow_concat_text_sms=0&concat_text_sms_max_parts=1&") +
            kSource +
            "&repliable=1&want_report=1&send_time=2023-11-14 22:13:20&msg_class=0&stop_dup_id=1700000123&" +
            Credentials() + "&message=" + kGsmEncoded + "&msisdn=27821234567");
    const CSendReply sent(reply);
    ASSERT_EQ(sent.GetCode(), 0);
    EXPECT_EQ(sim_->Account().Batch(sent.GetBatchId())->sendTime, "2023-11-14 22:13:20");
    EXPECT_EQ(sim_->Account().Batch(sent.GetBatchId())->text, kGsmText);
}

TEST_F(ServiceApiTest, SendSmsUnicode) {
    SendSmsFields f = Send();
    // Unicode adds dca=16bit and sends 0 for both concatenation fields, although Send() asks for
    // three parts.
    f.unicode = true;
    f.hasUtf16Text = true;
    // Each UTF-16 unit becomes four lowercase hex digits, high byte first: U+041F gives 041f and
    // the euro sign gives 20ac. The carriage return and line feed pair shrinks to one 000a, so the
    // ten characters that remain take 40 digits.
    f.utf16Text = u"\u041F\u0440\u0438\u0432\u0435\u0442 \u20AC\r\n!";
    f.sender.clear();
    f.numbers = {"79161234567"};
    std::string reply;
    ASSERT_EQ(ApiSendSms(Settings(), f, reply), 200);
    EXPECT_EQ(
        Only(kSendSmsPath).body,
        std::string(
            "strict_sender_validation=0&dca=16bit&allow_concat_text_sms=0&concat_text_sms_max_parts=0&") +
            kSource + "&repliable=1&want_report=1&msg_class=2&stop_dup_id=1700000123&" + Credentials() +
            "&message=041f04400438043204350442002020ac000a0021&msisdn=79161234567");
    const CSendReply sent(reply);
    ASSERT_EQ(sent.GetCode(), 0);
    EXPECT_TRUE(sim_->Account().Batch(sent.GetBatchId())->unicode);
    // The simulator decodes the hex back to UTF-8. The single line feed before the exclamation
    // mark confirms that the carriage return was dropped before sending.
    EXPECT_EQ(sim_->Account().Batch(sent.GetBatchId())->text,
              "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x82\xAC\n!");
}

TEST_F(ServiceApiTest, SendSmsWithoutTextMakesNoRequest) {
    SendSmsFields f = Send();
    // Neither a narrow nor a UTF-16 text is left. The call then returns 1208, which is not an HTTP
    // status, and puts the message for the user in the reply.
    f.text.clear();
    std::string reply;
    EXPECT_EQ(ApiSendSms(Settings(), f, reply), 1208);
    EXPECT_EQ(reply, "Unable to URL Encode the message. Please report to support.");
    // Looks at requests to any path, so a request sent elsewhere by mistake would show up as well.
    EXPECT_TRUE(sim_->Requests().empty());
}

TEST_F(ServiceApiTest, SendSmsCredentialsAreGsmEncoded) {
    // The account gets the same password as the request; otherwise the simulator would refuse the
    // login and the code check at the end would fail.
    sim_->Account().SetCredentials(User(), Password() + "\xE2\x82\xAC^&");
    SendSmsFields f = Send();
    f.password = Password() + "\xE2\x82\xAC^&";
    std::string reply;
    ASSERT_EQ(ApiSendSms(Settings(), f, reply), 200);
    // The ampersand becomes %26, so it cannot end the password field early. The search string
    // closes with a plain ampersand to show that the field ends exactly after the encoded
    // characters.
    EXPECT_NE(Only(kSendSmsPath).body.find("&password=" + Password() + "%BB%65%BB%14%26&"),
              std::string::npos);
    EXPECT_EQ(CSendReply(reply).GetCode(), 0);
}

TEST_F(ServiceApiTest, SendBatchSevenBit) {
    SendBatchFields f;
    f.userName = User();
    f.password = Password();
    // The batch data starts with the column line msisdn,message, and AppendBatchLine then adds one
    // line for each recipient, so the header has to be set first.
    f.batchData = kBatchDataHeader;
    // Inside a quoted field a quote is written as a backslash and a quote, not as a percent code,
    // while the comma becomes %2c. The last argument false selects this seven-bit encoding; with
    // true the text becomes UTF-16 hex.
    AppendBatchLine(f.batchData, u"27821234567", u"Hi \"Bob\", 5\u20AC \u00E9^{\u0394", false);
    AppendBatchLine(f.batchData, u"447700900123", u"Hello Ann", false);
    f.messageClass = 2;
    f.duplicateStop = 77;
    f.sender = "ACME";
    std::string reply;
    ASSERT_EQ(ApiSendBatch(Settings(), f, reply), 200);
    const auto request = Only(kSendBatchPath);
    EXPECT_EQ(request.servicePort, 5567);
    // A batch orders its fields differently from a single send: the source id comes first,
    // dca=7bit is stated, and strict_sender_validation moves behind the credentials, just before
    // the batch data that ends the body.
    EXPECT_EQ(request.body, std::string(kSource) +
                                "&repliable=0&sender=ACME&want_report=1&dca=7bit&msg_class=2&" +
                                "stop_dup_id=77&" + Credentials() +
                                "&strict_sender_validation=1&batch_data=msisdn,message\n"
                                "\"27821234567\",\"Hi%20\\\"Bob\\\"%2c%205%BB%65%20%e9%BB%14%BB%28%d0\"\n"
                                "\"447700900123\",\"Hello%20Ann\"\n");
    const CSendReply sent(reply);
    ASSERT_EQ(sent.GetCode(), 0);
    EXPECT_EQ(sim_->Account().Batch(sent.GetBatchId())->recipients.size(), 2u);
}

TEST_F(ServiceApiTest, SendBatchUnicodeScheduledWithARichLink) {
    SendBatchFields f;
    f.userName = User();
    f.password = Password();
    f.batchData = kBatchDataHeader;
    const std::u16string link = u"http://lc.example.com/AB12";
    // The Cyrillic letter has no seven-bit form and is sent as a question mark, %3f. The dots,
    // colon and slashes of the link are encoded too, so the link has to be recognised in its
    // encoded form.
    AppendBatchLine(f.batchData, u"27821234567", u"\u041F " + link, false);
    f.unicode = false;
    f.scheduled = true;
    f.scheduledTime = 1700000000;
    // The message class is left at its default, which both bodies below show to be 2.
    f.duplicateStop = 78;
    std::string reply;
    ASSERT_EQ(ApiSendBatch(Settings(), f, reply), 200);
    // The link, encoded as the batch carries it, marks the source id with "r".
    EXPECT_EQ(Only(kSendBatchPath).body,
              std::string(kSource) +
                  "r&repliable=1&want_report=1&dca=7bit&send_time=2023-11-14 22:13:20&msg_class=2&" +
                  "stop_dup_id=78&" + Credentials() +
                  "&strict_sender_validation=0&batch_data=msisdn,message\n"
                  "\"27821234567\",\"%3f%20http%3a%2f%2flc%2eexample%2ecom%2fAB12\"\n");
    EXPECT_EQ(CSendReply(reply).GetCode(), 0);

    // Only() expects exactly one request at the path, so the first batch is cleared away before
    // the second is sent.
    sim_->ClearRequests();
    SendBatchFields u = f;
    // The copy of f still holds the line with the link. Starting again from the header removes it,
    // and without a link the source id has no r behind it.
    u.batchData = kBatchDataHeader;
    AppendBatchLine(u.batchData, u"79161234567", u"\u041F\u0440\u0438", true);
    // This flag sets dca=16bit in the body, while the last argument of AppendBatchLine encodes the
    // text. The two have to agree for the service to read the line properly.
    u.unicode = true;
    u.scheduled = false;
    ASSERT_EQ(ApiSendBatch(Settings(), u, reply), 200);
    EXPECT_EQ(
        Only(kSendBatchPath).body,
        std::string(kSource) + "&repliable=1&want_report=1&dca=16bit&msg_class=2&stop_dup_id=78&" +
            Credentials() +
            "&strict_sender_validation=0&batch_data=msisdn,message\n\"79161234567\",\"041f04400438\"\n");
    EXPECT_EQ(CSendReply(reply).GetCode(), 0);
}

TEST_F(ServiceApiTest, GetCredits) {
    // A starting value that no account would return shows that the call really writes the balance.
    float balance = -1;
    CServerStatus status = ApiGetCredits(Settings(), User(), Password(), balance);
    EXPECT_EQ(status.GetCode(), 0);
    EXPECT_EQ(status.GetText(), "1000");
    EXPECT_FLOAT_EQ(balance, 1000.0f);
    EXPECT_EQ(Only(kGetCreditsPath).body, Credentials());
    EXPECT_EQ(Only(kGetCreditsPath).servicePort, 5567);

    // 12.5 has an exact float representation, so the check shows that the fraction is parsed and
    // not cut to 12.
    sim_->Account().SetCredits(12.5);
    status = ApiGetCredits(Settings(), User(), Password(), balance);
    EXPECT_EQ(status.GetCode(), 0);
    EXPECT_FLOAT_EQ(balance, 12.5f);

    balance = 7;
    // A refused login still arrives as a normal service reply, and its code 23 reaches the caller.
    // The balance is written only on success, so 7 must survive.
    status = ApiGetCredits(Settings(), User(), "wrong", balance);
    EXPECT_EQ(status.GetCode(), 23);
    EXPECT_FLOAT_EQ(balance, 7.0f);  // untouched

    // With an HTTP failure there is no service code to report. The status becomes -1 with a fixed
    // text, and the body "oops" is not passed on.
    sim_->AddFault(SimFault::StatusCode(500, "oops", kGetCreditsPath));
    status = ApiGetCredits(Settings(), User(), Password(), balance);
    EXPECT_EQ(status.GetCode(), -1);
    EXPECT_EQ(status.GetText(), "get_credits failed");
    EXPECT_FLOAT_EQ(balance, 7.0f);
}

TEST_F(ServiceApiTest, StatusReportOfASentMessageOverItsRecipientFile) {
    std::string reply;
    SendSmsFields f = Send();
    f.numbers = {"27821234567", "447700900123"};
    ASSERT_EQ(ApiSendSms(Settings(), f, reply), 200);
    const std::uint32_t batchId = CSendReply(reply).GetBatchId();
    // Batch 0 means no batch to the report call, so going on with a zero id would test nothing.
    ASSERT_NE(batchId, 0u);
    // The two recipients get different outcomes, so the result cannot come from reading just one
    // line of the report.
    sim_->Account().SetDeliveryStatus(batchId, "27821234567", 11);
    sim_->Account().SetDeliveryStatus(batchId, "447700900123", 51);

    EXPECT_EQ(ApiGetStatusReport(Settings(), User(), Password(), 0, reply), 0);  // no request for batch 0
    EXPECT_TRUE(sim_->RequestsTo(kGetStatusReportPath).empty());

    ASSERT_EQ(ApiGetStatusReport(Settings(), User(), Password(), batchId, reply), 200);
    EXPECT_EQ(Only(kGetStatusReportPath).body, Credentials() + "&batch_id=" + std::to_string(batchId));

    // The report applied to the message's recipient file: one delivered, one failed.
    test::TempDir dir;
    // ParseStatusReport is given the parent folder, and the recipient file is in Messages below
    // it. The name msg_42.rlst has to match the message id 42 set in the row.
    const std::string messages = (dir.path() / "Messages").string();
    std::filesystem::create_directories(messages);
    CSentboxRow row;
    row.messageId = 42;
    row.recipientCount = 2;
    {
        // The inner block ends the life of this file object before the report is applied to the
        // same file.
        CRecipientFile file;
        ASSERT_TRUE(file.Open(messages, "msg_42.rlst"));
        for (const auto& number : f.numbers) {
            CRecipientRecord r;
            r.number = number;
            ASSERT_TRUE(file.AddRecipient(r));
        }
    }
    // Starting at -1 makes it visible that the parser stores the code of the reply's first line,
    // here 0. The return value 13 is a separate result, for the message as a whole.
    int firstLineCode = -1;
    EXPECT_EQ(ParseStatusReport(reply, row, dir.path().string(), firstLineCode), 13);
    EXPECT_EQ(firstLineCode, 0);
}

TEST_F(ServiceApiTest, InboxPageIsReadIntoRows) {
    sim::InboxMessage m;
    m.sender = "27821234567";
    // The text holds a vertical bar, a line break and a character outside Latin-1, so that a
    // reader splitting on bars or lines too eagerly would damage the row.
    m.text = "Yes | no\nmaybe \xE2\x82\xAC";
    m.time = "2024-03-05 13:14:15";
    m.receiver = "27831000000";
    m.referringBatchId = 555;
    sim_->Account().AddInboxMessage(m);
    m.text = "second";
    m.referringBatchId = 0;
    sim_->Account().AddInboxMessage(m);

    std::string reply;
    // This first call checks just how a large id is written. Its reply is replaced by that of the
    // next call, which asks from id 0 and supplies the rows parsed below.
    ASSERT_EQ(ApiGetInbox(Settings(), User(), Password(), 45637656, reply), 200);
    EXPECT_EQ(Only(kGetInboxPath).body, Credentials() + "&last_retrieved_id=45637656");
    sim_->ClearRequests();
    ASSERT_EQ(ApiGetInbox(Settings(), User(), Password(), 0, reply), 200);
    EXPECT_EQ(Only(kGetInboxPath).body, Credentials() + "&last_retrieved_id=0");

    std::vector<CInboxRow> rows;
    CInboxReplyHeader header;
    int stored = 0;
    // The callback receives the rows one at a time and accepts each by returning true. Both are
    // accepted, so the stored count matches the message count of the header.
    ASSERT_TRUE(ParseInboxReply(
        reply, header,
        [&](CInboxRow& row) {
            rows.push_back(row);
            return true;
        },
        stored));
    EXPECT_EQ(header.messageCount, 2);
    // Fatal, because the checks below index rows 0 and 1.
    ASSERT_EQ(stored, 2);
    EXPECT_EQ(rows[0].messageText, "Yes | no\\nmaybe \xE2\x82\xAC");  // line breaks come as backslash and n
    EXPECT_EQ(rows[0].receivingNumber, "27831000000");
    EXPECT_EQ(rows[0].serverMessageId, 555u);
    EXPECT_EQ(rows[0].encoding, 16);
    EXPECT_EQ(rows[1].messageText, "second");
    EXPECT_EQ(rows[1].serverMessageId, 0u);

    // The refusal comes with HTTP status 200 and in the form of a plain status, so a caller has to
    // look at the code before it parses rows.
    ASSERT_EQ(ApiGetInbox(Settings(), User(), "wrong", 0, reply), 200);
    EXPECT_EQ(CServerStatus(reply).GetCode(), 23);
}

TEST_F(ServiceApiTest, RegistrationCallsGoToTheirOwnPort) {
    // The simulator knows only the codes added here, which is why the made-up voucher further down
    // is refused.
    sim_->Account().AddRegistrationCode("ABC123", 10);
    sim_->Account().AddVoucher("V-77", 5);
    std::string reply;
    ASSERT_EQ(ApiClaimCredits(Settings(), User(), Password(), "ABC123", reply), 200);
    EXPECT_EQ(CServerStatus(reply).GetCode(), 0);
    EXPECT_EQ(Only(kClaimCreditsPath).body, Credentials() + "&registration_code=ABC123");
    EXPECT_EQ(Only(kClaimCreditsPath).servicePort, 7512);

    ASSERT_EQ(ApiClaimVoucher(Settings(), User(), Password(), "V-77", reply), 200);
    EXPECT_EQ(CServerStatus(reply).GetCode(), 0);
    // The hyphen is encoded as %2D. This encoding writes uppercase hex digits, unlike the
    // lowercase ones in message texts, so the two encoders cannot be swapped.
    EXPECT_EQ(Only(kClaimVoucherPath).body, Credentials() + "&voucher_id=V%2D77");
    EXPECT_EQ(Only(kClaimVoucherPath).servicePort, 7512);

    // A value that would add a field arrives as one value.
    ASSERT_EQ(ApiClaimVoucher(Settings(), User(), Password(), "x&username=other", reply), 200);
    EXPECT_EQ(sim_->RequestsTo(kClaimVoucherPath).back().body,
              Credentials() + "&voucher_id=x%26username%3Dother");
    EXPECT_EQ(CServerStatus(reply).GetCode(), 24);  // no such voucher

    // A registration body is posted as the caller composed it.
    const std::string registration =
        std::string(kSource) +
        "&username=Ann&password=pw1&msisdn=447700900123&email=ann%40example%2ecom&country=GB&postal_country="
        "&time_zone=&givenname=Ann&surname=Lee&telephone=11111111&fax=11111111&company=na&street1=na&street2=na"
        "&city=na&hear_from_us=na&postal_address1=na&postal_address2=na&postal_address3=na&postal_city=na"
        "&postal_code=11111111";
    // The empty fields postal_country and time_zone have to stay in the body, and
    // ann%40example%2ecom must not be encoded a second time.
    ASSERT_EQ(ApiRegister(Settings(), registration, reply), 200);
    EXPECT_EQ(Only(kRegisterPath).body, registration);
    EXPECT_EQ(Only(kRegisterPath).servicePort, 7512);
    EXPECT_EQ(CServerStatus(reply).GetCode(), 0);
}

TEST_F(ServiceApiTest, LoginSessionGoesToTheSchemesPort) {
    std::string reply;
    // Login uses its own field names and puts the source id first. With plain HTTP it goes to port
    // 80, not to 5567 as the message calls do.
    ASSERT_EQ(ApiLoginSession(Settings(), User(), Password(), reply), 200);
    const auto request = Only(kLoginSessionPath);
    EXPECT_EQ(request.servicePort, 80);
    EXPECT_EQ(request.body,
              std::string(kSource) + "&login_username=" + User() + "&login_password=" + Password());
    const CServerStatus status(reply);
    // A successful login answers with code 1, not 0, and its text must not be empty. Code that
    // tests for 0 alone would take this reply for a failure.
    EXPECT_EQ(status.GetCode(), 1);
    EXPECT_FALSE(status.GetText().empty());
}

// Answers the on-line question and records the boxes, for GetSessionId.
class Online final : public IOnlineCheck {
public:
    bool IsOnline() override { return online; }
    // Public, so the test can go off line halfway through without installing another object.
    bool online = true;
};

// Keeps each box in three parallel lists, where one index gives the text, icon and caption of the
// same box. Questions are answered No or Cancel without being recorded, so the size of shown
// counts plain messages only.
class Boxes final : public IMessageBoxes {
public:
    void Show(const std::string& text, BoxIcon icon, const std::string& caption) override {
        shown.push_back(text);
        icons.push_back(icon);
        captions.push_back(caption);
    }
    BoxAnswer AskYesNo(const std::string&, bool, const std::string&) override { return BoxAnswer::No; }
    BoxAnswer AskYesNoCancel(const std::string&, const std::string&) override { return BoxAnswer::Cancel; }
    std::vector<std::string> shown;
    std::vector<BoxIcon> icons;
    std::vector<std::string> captions;
};

TEST_F(ServiceApiTest, GetSessionId) {
    Online online;
    Boxes boxes;
    SetOnlineCheck(&online);
    SetMessageBoxes(&boxes);

    std::string id;
    // On success the id is a single line and no box appears, so the box counts below start from
    // zero.
    EXPECT_TRUE(GetSessionId(Settings(), User(), Password(), id));
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(id.find('\n'), std::string::npos);
    EXPECT_TRUE(boxes.shown.empty());

    std::string none;
    // The service's whole status line, code, bar and text, is placed after "Reason:", and that
    // tells the user why the login failed.
    EXPECT_FALSE(GetSessionId(Settings(), User(), "wrong", none));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(
        boxes.shown[0],
        "Missivant was not able to get a session ID, possibly because you are connecting to the incorrect "
        "server, your username and/or password is incorrect or there may have been a communication "
        "problem.\n\nSee the reason below (if any) and contact support if necessary.\n\nReason: 23|Invalid "
        "username or password");
    EXPECT_EQ(boxes.icons[0], BoxIcon::Information);
    EXPECT_EQ(boxes.captions[0], "Missivant");

    // An HTTP failure shows only the connection text with the status in it, 1610:503, without the
    // longer explanation used when the service itself refuses.
    sim_->AddFault(SimFault::StatusCode(503, "busy", kLoginSessionPath));
    EXPECT_FALSE(GetSessionId(Settings(), User(), Password(), none));
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1], "(1610:503): Please ensure you are connected to the Internet.");

    online.online = false;
    const auto before = sim_->Requests().size();
    EXPECT_FALSE(GetSessionId(Settings(), User(), Password(), none));
    EXPECT_EQ(sim_->Requests().size(), before);  // the user did not connect: no request

    // Both hooks point at objects local to this test, so they have to be withdrawn before those
    // objects are destroyed.
    SetMessageBoxes(nullptr);
    SetOnlineCheck(nullptr);
}

TEST_F(ServiceApiTest, FailedRequestsGiveTheErrorTexts) {
    std::string reply;
    // The HTTP status is both the return value and part of the text. The closing sentence depends
    // on the call: the inbox asks the user to check the connection, while registration reports a
    // problem connecting. The server's own body is not shown.
    sim_->AddFault(SimFault::StatusCode(500, "server error", kGetInboxPath));
    EXPECT_EQ(ApiGetInbox(Settings(), User(), Password(), 1, reply), 500);
    EXPECT_EQ(reply, "(1610:500): Please ensure you are connected to the Internet.");

    sim_->AddFault(SimFault::StatusCode(404, "", kRegisterPath));
    EXPECT_EQ(ApiRegister(Settings(), "a=1", reply), 404);
    EXPECT_EQ(reply, "(1610:404): There was a problem connecting to the Internet.");

    // A failed transfer says what failed in words (libcurl's error and the server),
    // never a system error number.
    const auto saysWhatFailed = [](const std::string& text, int port, const std::string& tail) {
        // The text must name the server and the port and end with the given sentence. It has to be
        // longer than that sentence, which demands some words in front of it and also keeps the
        // subtraction of the two sizes from wrapping around.
        return text.find("127.0.0.1") != std::string::npos &&
               text.find(std::to_string(port)) != std::string::npos &&
               text.find("12029") == std::string::npos && text.size() > tail.size() &&
               text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    };
    // The service port selects the listener, while the error text names the port really used, so
    // the expectation takes it from Port(5567).
    ASSERT_TRUE(sim_->SetRefusing(5567, true));
    EXPECT_EQ(ApiGetInbox(Settings(), User(), Password(), 1, reply), kErrorInternetCannotConnect);
    EXPECT_TRUE(saysWhatFailed(reply, sim_->Port(5567), ". Please ensure you are connected to the Internet."))
        << reply;
    ASSERT_TRUE(sim_->SetRefusing(7512, true));
    EXPECT_EQ(ApiRegister(Settings(), "a=1", reply), kErrorInternetCannotConnect);
    EXPECT_TRUE(saysWhatFailed(reply, sim_->Port(7512), ". There was a problem connecting to the Internet."))
        << reply;
}

TEST_F(ServiceApiTest, TheServiceRefusesBodiesThatBreakItsGrammar) {
    // A batch id that is not a number: the service refuses the body with its validation code.
    CHttpResponse response;
    // ApiGetStatusReport accepts only a numeric id, so the malformed body is posted directly, one
    // layer below the service calls. The HTTP exchange itself succeeds, and the refusal is in the
    // body.
    ASSERT_TRUE(HttpPostForm(
        Settings(), {"username=" + User() + "&password=" + Password() + "&batch_id=x", kGetStatusReportPath},
        response));
    const CServerStatus status(response.body);
    EXPECT_EQ(status.GetCode(), 24);
    EXPECT_EQ(status.GetText(), "Data validation failed: field \"batch_id\" has a malformed value");
}

TEST_F(ServiceApiTest, SecureSettingsGoToPort443) {
    // A second simulator with a TLS certificate is needed, because the listeners of the fixture
    // speak plain HTTP only. It has its own credentials, hence options.user and options.password
    // below.
    sim::SimOptions options = test::SimOptionsWith(test::Pki().good);
    ServiceSimulator secure(options);
    std::string error;
    ASSERT_TRUE(secure.Start(&error)) << error;
    CInternetSettings s = test::SettingsFor(secure, true);
    // With no port chosen, the secure setting alone has to move this call from 5567 to 443.
    s.port = -1;
    float balance = 0;
    EXPECT_EQ(ApiGetCredits(s, options.user, options.password, balance).GetCode(), 0);
    const auto requests = secure.RequestsTo(kGetCreditsPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].secure);
    EXPECT_EQ(requests[0].servicePort, 443);
}

}  // namespace
}  // namespace missivant
