// The service simulator as the tests and the demo use it: each endpoint's
// answers over its in-memory account, the request record, scripted faults,
// several listeners and refused ports. Spoken to with an independent HTTP client.
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "support/TestSupport.h"
#include "tools/service-sim/RawReplyServer.h"
#include "tools/service-sim/ServiceSimulator.h"
#include "tools/service-sim/SimForm.h"
#include "tools/service-sim/SimRichMessages.h"
#include "gateway/ServiceForms.h"
#include "richpages/LinkCode.h"

namespace missivant::sim {
namespace {

constexpr const char* kSendSms = "/eapi/submission/send_sms/2/2.0";
constexpr const char* kSendBatch = "/eapi/submission/send_batch/1/1.0";
constexpr const char* kCredits = "/eapi/user/get_credits/1/1.1";
constexpr const char* kReport = "/eapi/status_reports/get_report/2/2.0";
constexpr const char* kInbox = "/eapi/reception/get_inbox/1/1.1";
constexpr const char* kForm = "application/x-www-form-urlencoded";

// Every test gets its own simulator and account, so the first accepted send is batch 10000001 and
// the balance starts at 100. The expected ids and credits below count from there.
class ServiceSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        SimOptions options;
        options.user = "sim-user";
        options.password = "pass&word";  // encoded as the client encodes it: pass%26word
        // Small enough that three messages already need a second inbox request.
        options.inboxPageSize = 2;
        // These tests speak to each handler with short bodies; the grammar check has tests of its own.
        options.checkGrammar = false;
        sim_ = std::make_unique<ServiceSimulator>(options);
        // A fatal failure here keeps the test body from running without a server. The client comes
        // after it because the port is known only once the simulator has started.
        ASSERT_TRUE(sim_->Start());
        client_ = std::make_unique<httplib::Client>("127.0.0.1", sim_->HttpPort());
    }

    // Gives back the reply body after checking the status. Without any reply it records a failure
    // and returns an empty string, so the caller's comparison fails too but the test goes on.
    std::string Post(const std::string& path, const std::string& body, int expectStatus = 200) {
        auto res = client_->Post(path.c_str(), body, kForm);
        EXPECT_TRUE(res) << path;
        if (!res) return {};
        EXPECT_EQ(res->status, expectStatus) << path;
        return res->body;
    }
    // The "&" of the password has to be escaped, or the form would split there and the log-in
    // would fail.
    static std::string Auth() { return "username=sim%2duser&password=pass%26word"; }

    std::unique_ptr<ServiceSimulator> sim_;
    std::unique_ptr<httplib::Client> client_;
};

// The message mixes plain letters, escapes for single characters and pairs starting with %BB for
// extension characters: %BB%3C is "[" and %BB%65 the euro sign, while %d0 and %ca are Greek
// capitals.
TEST_F(ServiceSimTest, SendSmsReadsTheGsmTextAndChargesEachRecipient) {
    const std::string body =
        "strict_sender_validation=0&allow_concat_text_sms=0&concat_text_sms_max_parts=0&source_id=QVRLN.QVRX."
        "07."
        "05.03&repliable=1&want_report=1&msg_class=2&stop_dup_id=149510&" +
        Auth() + "&message=a%BB%3Cb%BB%65%20%e9%0a%d0%ca&msisdn=27821234567,447700900123";
    EXPECT_EQ(Post(kSendSms, body), "0|IN_PROGRESS|10000001\n");
    const auto batch = sim_->Account().Batch(10000001);
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->text, "a[b\u20AC \u00E9\n\u0394\u03A3");
    EXPECT_FALSE(batch->unicode);
    ASSERT_EQ(batch->recipients.size(), 2u);
    EXPECT_EQ(batch->recipients[1].number, "447700900123");
    // Two recipients at one credit each: 100 - 2 = 98.
    EXPECT_DOUBLE_EQ(sim_->Account().Credits(), 98);
}

// Four hexadecimal digits make one UTF-16 unit, so 0048 0069 263a is three characters.
TEST_F(ServiceSimTest, SendSmsReadsUnicodeAsHexUtf16AndCountsParts) {
    const std::string hex = "00480069263a";  // "Hi☺"
    EXPECT_EQ(Post(kSendSms, "strict_sender_validation=1&dca=16bit&repliable=0&sender=Shop&" + Auth() +
                                 "&message=" + hex + "&msisdn=27821234567"),
              "0|IN_PROGRESS|10000001\n");
    const auto batch = sim_->Account().Batch(10000001);
    ASSERT_TRUE(batch);
    EXPECT_TRUE(batch->unicode);
    EXPECT_EQ(batch->text, "Hi\u263A");
    EXPECT_EQ(batch->sender, "Shop");

    std::string longHex;
    // A single Unicode message holds 70 characters, so one more forces a second part.
    for (int i = 0; i < 71; ++i) longHex += "0041";  // 71 characters: two Unicode parts
    Post(kSendSms, "dca=16bit&" + Auth() + "&message=" + longHex + "&msisdn=27821234567");
    EXPECT_EQ(sim_->Account().Batch(10000002)->parts, 2);
    // The first send cost 1 and this one 2, one credit for each part: 100 - 3 = 97.
    EXPECT_DOUBLE_EQ(sim_->Account().Credits(), 97);
}

// Refusals keep the reply's field count: the place of the batch id is there but empty, hence the
// closing "|".
TEST_F(ServiceSimTest, SendSmsRefusals) {
    EXPECT_EQ(Post(kSendSms, "username=sim%2duser&password=wrong&message=x&msisdn=27821234567"),
              "23|Authentication failure|\n");
    EXPECT_EQ(Post(kSendSms, Auth() + "&message=x&msisdn="), "24|invalid msisdn|\n");
    EXPECT_EQ(Post(kSendSms, Auth() + "&message=x&msisdn=+27821234567"), "24|invalid msisdn|\n")
        << "a raw '+' reads as a space";
    EXPECT_EQ(Post(kSendSms, Auth() + "&message=&msisdn=27821234567"), "24|invalid message|\n");
    // One credit for two recipients: the send is refused as a whole, not delivered to the first
    // number only, and the balance and the batch list stay untouched.
    sim_->Account().SetCredits(1);
    EXPECT_EQ(Post(kSendSms, Auth() + "&message=x&msisdn=27821234567,27821234568"),
              "25|insufficient credits|\n");
    EXPECT_DOUBLE_EQ(sim_->Account().Credits(), 1);
    EXPECT_TRUE(sim_->Account().Batches().empty());
}

// The service's duplicate stop: a send repeating the stop_dup_id of an accepted
// send gets the first reply and is neither charged nor stored again; a refused
// send is not kept, so its repeat is judged afresh; another number is a new send.
struct DuplicateCase {
    // The same steps run for both send calls, which take their recipients in different forms.
    const char* path;
    const char* body;  // after the credentials; "%ID%" takes the number
    // Credits taken by one accepted send, here one for each recipient.
    double cost;
};

class DuplicateStopTest : public ServiceSimTest, public ::testing::WithParamInterface<DuplicateCase> {
protected:
    // The placeholder must occur in the body, because replacing at a position that was not found
    // throws. The rest of the form is the same for every send, so only the number tells a repeat
    // from a new send.
    std::string Send(const std::string& id) {
        std::string body = GetParam().body;
        body.replace(body.find("%ID%"), 4, id);
        return Post(GetParam().path, "source_id=QVRLN.QVRX.07.05.03&msg_class=2&" + Auth() + "&" + body);
    }
};

TEST_P(DuplicateStopTest, ARepeatOfAnAcceptedSendIsAnsweredAsTheFirstAndChargedNothing) {
    const double cost = GetParam().cost;
    // One credit short, so the first attempt with 41 is refused; for a cost of 2 the balance is 1.
    sim_->Account().SetCredits(cost - 1);
    EXPECT_EQ(Send("41"), "25|insufficient credits|\n");
    sim_->Account().SetCredits(10 * cost);
    EXPECT_EQ(Send("41"), "0|IN_PROGRESS|10000001\n");  // the refusal was not kept
    EXPECT_EQ(Send("41"), "0|IN_PROGRESS|10000001\n");
    EXPECT_EQ(Send("41"), "0|IN_PROGRESS|10000001\n");
    // Three sends were answered but only one was paid: with a cost of 2 the balance goes from 20
    // to 18, and the new number 42 below takes it to 16.
    EXPECT_DOUBLE_EQ(sim_->Account().Credits(), 9 * cost);
    EXPECT_EQ(sim_->Account().Batches().size(), 1u);
    EXPECT_EQ(sim_->Account().DuplicatesDropped(), 2);
    EXPECT_EQ(Send("42"), "0|IN_PROGRESS|10000002\n");
    EXPECT_DOUBLE_EQ(sim_->Account().Credits(), 8 * cost);
    // Only 41 and 42 are remembered, once each; neither the refusal nor the repeats add an entry.
    EXPECT_EQ(sim_->Account().DuplicateStopsKept(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Sends, DuplicateStopTest,
    ::testing::Values(DuplicateCase{kSendSms, "stop_dup_id=%ID%&message=Hi&msisdn=27821234567,27821234568", 2},
                      DuplicateCase{kSendBatch,
                                    "stop_dup_id=%ID%&batch_data=msisdn,message\n\"27821234567\",\"Hi\"\n"
                                    "\"27821234568\",\"Yo\"\n\"27821234569\",\"Ok\"\n",
                                    3}));

// `stop` is the send's duplicate-stop number: each new send needs its own.
std::string BatchBody(const std::string& auth, const std::string& dca, const std::string& lines, int stop = 7) {
    // The caller passes `lines` with their fields already encoded and a raw line break after each.
    // They go last in the body, directly after the header line that the batch data must start
    // with.
    return "source_id=QVRLN.QVRX.07.05.03&repliable=1&want_report=1&dca=" + dca +
           "&msg_class=2&stop_dup_id=" + std::to_string(stop) + "&" + auth + "&strict_sender_validation=0&batch_data=msisdn,message\n" +
           lines;
}

TEST_F(ServiceSimTest, SendBatchReadsOneLinePerRecipient) {
    // Raw line breaks end the lines; each field is decoded after the split, so the
    // encoded line breaks, comma and escaped quotes of a text stay in it.
    EXPECT_EQ(Post(kSendBatch, BatchBody(Auth(), "7bit",
                                         "\"27821234567\",\"Hello%0a%0ahttp%3a%2f%2flc.test%2fAb1\"\n"
                                         "\"447700900123\",\"\\\"Bye%2c%20now\\\"\"\n")),
              "0|IN_PROGRESS|10000001\n");
    const auto batch = sim_->Account().Batch(10000001);
    ASSERT_TRUE(batch);
    ASSERT_EQ(batch->recipients.size(), 2u);
    EXPECT_EQ(batch->recipients[0].number, "27821234567");
    EXPECT_EQ(batch->recipients[0].text, "Hello\n\nhttp://lc.test/Ab1");
    EXPECT_EQ(batch->recipients[1].number, "447700900123");
    EXPECT_EQ(batch->recipients[1].text, "\"Bye, now\"");
    // The batch's own text is that of its first recipient.
    EXPECT_EQ(batch->text, "Hello\n\nhttp://lc.test/Ab1");
    EXPECT_DOUBLE_EQ(sim_->Account().Credits(), 98);

    // A Unicode batch: each text is hexadecimal UTF-16, a line break inside it too.
    EXPECT_EQ(Post(kSendBatch, BatchBody(Auth(), "16bit", "\"27821234567\",\"0048000a263a\"\n", 8)),
              "0|IN_PROGRESS|10000002\n");
    ASSERT_TRUE(sim_->Account().Batch(10000002));
    EXPECT_EQ(sim_->Account().Batch(10000002)->recipients[0].text, "H\n\u263A");

    struct Refused {
        const char* lines;
        const char* reply;
    };
    // The first number contains a letter; the second line has neither quotes nor a message column.
    const Refused refused[] = {
        {"\"2782x\",\"Hi\"\n", "24|invalid msisdn|\n"},
        {"27821234567\n", "24|invalid msisdn|\n"},
    };
    // These bodies carry stop number 7 again, which the first accepted batch used, and still
    // expect a refusal: bad lines have to be found before a repeat is answered with the earlier
    // reply.
    for (const auto& r : refused) EXPECT_EQ(Post(kSendBatch, BatchBody(Auth(), "7bit", r.lines)), r.reply) << r.lines;
    // Three digits are not a whole UTF-16 unit, so here the message is at fault and not the
    // number.
    EXPECT_EQ(Post(kSendBatch, BatchBody(Auth(), "16bit", "\"27821234567\",\"004\"\n")), "24|invalid message|\n");
    EXPECT_EQ(Post(kSendBatch, Auth() + "&batch_data=number,text\n1,x\n"), "24|invalid batch_data header|\n");
}

TEST_F(ServiceSimTest, FormBodiesUpToTheRichMessageLimitAreRead) {
    // A picture of 12 KB in Base64, percent-encoded as the client sends it: well above the
    // 8 KiB that the HTTP library reads of a form by default.
    const std::string picture(16 * 1024, 'A');
    // The picture comes last so that the second half of the test can cut it off and put a longer
    // one in its place.
    const std::string body = "sUsername=sim%2duser&sPassword=pass%26word&sRichMessageID=5&sTokenName=p&"
                             "sImageDataBase64=" + picture;
    EXPECT_NE(Post("/plovenda_api.asmx/SaveImageData", body).find("1,OK"), std::string::npos);
    const auto stored = sim_->RichMessages().Image(5, "p");
    ASSERT_TRUE(stored);
    // Base64 turns 4 characters into 3 bytes, so 16 KB of text is stored as 12 KB.
    EXPECT_EQ(stored->size(), 12u * 1024);

    // Above the limit the service gives, the body is refused as too large.
    sim_->RichMessages().SetLimits(500, 4);
    // Sized so that the fields before the picture plus this text come to exactly one byte more
    // than the limit.
    const std::string tooLarge(sim_->MaxBodyBytes() + 1 - body.size() + picture.size(), 'A');
    Post("/plovenda_api.asmx/SaveImageData", body.substr(0, body.size() - picture.size()) + tooLarge, 413);
    // Only the first upload is in the record; the refused one never got that far.
    EXPECT_EQ(sim_->RequestsTo("/plovenda_api.asmx/SaveImageData").size(), 1u);
}

// The reader's page of a full-screen PDF Lumi-card is the PDF itself; a page of pictures
// keeps its answer box.
TEST_F(ServiceSimTest, AFullScreenPdfPageIsServedAsTheDocument) {
    // The document type sits inside a comment of the page, and the pdf_token tag refers to the
    // object stored below under the same message and the token "1". Both are needed for the PDF to
    // be served.
    sim_->RichMessages().StoreHtml(
        41, "<rmm><rmmdoctype><!--rmmdoctype=fullscreenpdf--></rmmdoctype><rmmcontent><pdf_token:1>"
            "</rmmcontent></rmm>");
    sim_->RichMessages().StoreObject(41, "1", {"%PDF-1.4 three pages", "pdf", ""});
    sim_->RichMessages().StoreHtml(42, "<rmm><rmmcontent><p>Menu</p></rmmcontent></rmm>");
    // The link code carries the message id, which is how the simulator finds the page to serve for
    // a bare "/code" path.
    const std::string pdfCode = EncodeLinkCode(41, "447700900555", 1);
    auto pdf = client_->Get(("/" + pdfCode).c_str());
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->status, 200);
    EXPECT_EQ(pdf->get_header_value("Content-Type"), "application/pdf");
    EXPECT_EQ(pdf->body, "%PDF-1.4 three pages");
    auto page = client_->Get(("/" + EncodeLinkCode(42, "447700900555", 1)).c_str());
    ASSERT_TRUE(page);
    // Message 42 names no document type, so it is served as HTML, with its own content and the
    // answer box added.
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page->body.find("<p>Menu</p>"), std::string::npos);
    EXPECT_NE(page->body.find("<button>Answer</button>"), std::string::npos);
}

// The batch the client composes for a Lumi-card in its default layout (the link after
// two line breaks), with the grammar check on, and the plain log-in a client such as
// curl sends, with its '-' unescaped.
TEST(ServiceSimGrammar, ClientBatchWithLineBreaksAndPlainFormValuesAreAccepted) {
    // Default options on purpose: unlike the fixture they leave the grammar check on and use the
    // demo account, whose log-in is sent below.
    ServiceSimulator sim{SimOptions{}};
    ASSERT_TRUE(sim.Start());
    httplib::Client client("127.0.0.1", sim.HttpPort());
    SendBatchFields f;
    f.userName = std::string(kDemoUser);
    f.password = std::string(kDemoPassword);
    f.batchData = std::string(kBatchDataHeader);
    // The two texts differ only in their link, which shows that each recipient keeps a text of its
    // own.
    ASSERT_TRUE(AppendBatchLine(f.batchData, u"27821234567", u"See \"this\"\n\nhttp://lc.test/Ab1", false));
    ASSERT_TRUE(AppendBatchLine(f.batchData, u"447700900123", u"See \"this\"\n\nhttp://lc.test/Cd2", false));
    const auto res = client.Post(kSendBatch, BuildSendBatchBody(f, "source_id=QVRLN.QVRX.07.05.03", {}), kForm);
    ASSERT_TRUE(res);
    // Stops here with the reply as the message, since a refusal by the grammar check says what was
    // wrong.
    ASSERT_EQ(res->body.substr(0, 2), "0|") << res->body;
    const auto batches = sim.Account().Batches();
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].recipients.size(), 2u);
    // The quotes and both line breaks must survive the client's escaping and the simulator's
    // decoding unchanged.
    EXPECT_EQ(batches[0].recipients[0].text, "See \"this\"\n\nhttp://lc.test/Ab1");
    EXPECT_EQ(batches[0].recipients[1].text, "See \"this\"\n\nhttp://lc.test/Cd2");

    const auto credits = client.Post(kCredits, "username=demo&password=demo-password", kForm);
    ASSERT_TRUE(credits);
    EXPECT_EQ(credits->body.substr(0, 2), "0|") << credits->body;
}

TEST_F(ServiceSimTest, StatusReportListsEveryRecipientPerPart) {
    Post(kSendSms, Auth() + "&message=hi&msisdn=27821234567,447700900123");
    // Gives one recipient a status of its own; the other keeps the default of 11, so the two rows
    // can be told apart.
    ASSERT_TRUE(sim_->Account().SetDeliveryStatus(10000001, "447700900123", 51));
    EXPECT_EQ(Post(kReport, Auth() + "&batch_id=10000001"),
              "0|Returns as many rows as recipients\n27821234567|11\n447700900123|51\n");
    EXPECT_EQ(Post(kReport, Auth() + "&batch_id=42"), "24|unknown batch_id\n");

    // Changed before the next send, whose rows are then expected to show 0.
    sim_->Account().SetDefaultDeliveryStatus(0);
    // A single GSM message holds 160 characters and a joined part 153, so 200 characters take two
    // parts and the one recipient gets two rows.
    std::string text(200, 'a');  // two parts
    Post(kSendSms, Auth() + "&allow_concat_text_sms=1&message=" + text + "&msisdn=27821234567");
    EXPECT_EQ(Post(kReport, Auth() + "&batch_id=10000002"),
              "0|Returns as many rows as recipients\n27821234567|0\n27821234567|0\n");
}

TEST_F(ServiceSimTest, InboxIsPagedFromTheLastRetrievedId) {
    // One object is changed and added three times; the account gives the copies the ids 1, 2 and
    // 3.
    InboxMessage m;
    m.sender = "27821234567";
    m.time = "2024-03-05 13:45:10";
    m.receiver = "27820000000";
    m.text = "line one\nline two";
    sim_->Account().AddInboxMessage(m);
    m.text = "Caf\u00E9";
    m.referringBatchId = 10000001;
    m.encoding = "16bit";
    sim_->Account().AddInboxMessage(m);
    m.text = "third";
    m.referringBatchId = 0;
    m.encoding = "7bit";
    sim_->Account().AddInboxMessage(m);

    // The number in the first line counts the rows of this page, 2, and not the 3 messages
    // waiting. A line break inside a text is written as a backslash and an n, so a record stays on
    // one line, and a message that answers no batch has an empty field instead of 0.
    EXPECT_EQ(Post(kInbox, Auth() + "&last_retrieved_id=0"),
              "0|records to follow|2\n"
              "1|27821234567|line one\\nline two|2024-03-05 13:45:10|27820000000||7bit\n"
              "2|27821234567|Caf\u00E9|2024-03-05 13:45:10|27820000000|10000001|16bit\n");
    // The id given is the last one already fetched, so the page starts after it.
    EXPECT_EQ(Post(kInbox, Auth() + "&last_retrieved_id=2"),
              "0|records to follow|1\n3|27821234567|third|2024-03-05 13:45:10|27820000000||7bit\n");
    // Having nothing new is a success with a count of 0, not an error.
    EXPECT_EQ(Post(kInbox, Auth() + "&last_retrieved_id=3"), "0|records to follow|0\n");
}

TEST_F(ServiceSimTest, CreditsClaimsAndSession) {
    sim_->Account().SetCredits(12.5);
    EXPECT_EQ(Post(kCredits, Auth()), "0|12.5\n");
    EXPECT_EQ(Post(kCredits, "username=sim%2duser&password=x"), "23|Authentication failure\n");

    sim_->Account().AddRegistrationCode("REG1", 10);
    sim_->Account().AddVoucher("V-9", 5);
    // A registration code works once: the first claim adds its 10 credits, and the repeat below is
    // refused like an unknown code.
    EXPECT_EQ(Post("/eapi/registration/claim_credits/1/1.0/", Auth() + "&registration_code=REG1"), "0|10\n");
    EXPECT_EQ(Post("/eapi/registration/claim_credits/1/1.0/", Auth() + "&registration_code=REG1"),
              "24|invalid registration code\n");
    EXPECT_EQ(Post("/eapi/voucher/claim/1/1.0/", Auth() + "&voucher_id=V-9"), "0|5\n");
    // 12.5 from the start, 10 from the code and 5 from the voucher.
    EXPECT_DOUBLE_EQ(sim_->Account().Credits(), 27.5);

    const std::string session =
        Post("/login_session.mc",
             "source_id=QVRLN.QVRX.07.05.03&login_username=sim%2duser&login_password=pass%26word");
    // This call reports success with 1, where the others use 0.
    EXPECT_EQ(session.substr(0, 2), "1|");
    // The "1|", a session id of 20 characters and the line end.
    EXPECT_EQ(session.size(), 2u + 20u + 1u);
    EXPECT_EQ(Post("/login_session.mc", "source_id=x&login_username=sim%2duser&login_password=no"),
              "23|Invalid username or password\n");
}

TEST_F(ServiceSimTest, RestLogInCheckAndCountryList) {
    auto res = client_->Get("/v1/messages");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401);
    // Missing credentials and wrong ones share the status 401 and differ only in the text.
    EXPECT_EQ(res->body, R"({"detail":"Authentication credentials were not provided."})");
    client_->set_basic_auth("sim-user", "wrong");
    res = client_->Get("/v1/messages");
    EXPECT_EQ(res->status, 401);
    EXPECT_EQ(res->body, R"({"detail":"Invalid username/password."})");
    // Given unescaped, because basic authentication does not use form encoding.
    client_->set_basic_auth("sim-user", "pass&word");
    res = client_->Get("/v1/messages");
    EXPECT_EQ(res->status, 200);

    res = client_->Get("/integration-gateway/api/v1/country/countries");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // reply begins with this text.
    EXPECT_EQ(res->body.rfind(R"({"status_code":"200","result":[{"iso_code":"ZA",)", 0), 0u);
    EXPECT_NE(res->body.find(R"({"iso_code":"GB","dial_code":"44","name":"United Kingdom"})"),
              std::string::npos);
}

TEST_F(ServiceSimTest, XmlRpcListsSenderIds) {
    // The empty entry must come back in its place between the others, and the "&" must be escaped
    // in the reply.
    sim_->Account().SetSenderIds({"Shop & Co", "", "Alerts"});
    const std::string call =
        "<?xml version='1.0'?><methodCall><methodName>userApi.listSenderIds</methodName><params>"
        "<param><value><string>sim-user</string></value></param>"
        "<param><value><string>pass&amp;word</string></value></param></params></methodCall>";
    const std::string reply = Post("/xmlrpc/1.0", call);
    EXPECT_NE(reply.find("<member><name>statusCode</name><value><int>0</int></value></member>"),
              std::string::npos);
    EXPECT_NE(reply.find("<value><string>Shop &amp; Co</string></value><value><string></string></value>"
                         "<value><string>Alerts</string></value>"),
              std::string::npos)
        << reply;

    std::string wrong = call;
    // 13 is the length of the escaped password in the call, and 21 below that of the method name.
    wrong.replace(wrong.find("pass&amp;word"), 13, "nope");
    // A failed log-in is an ordinary reply with status code 23; only an unknown method gives an
    // XML-RPC fault.
    EXPECT_NE(Post("/xmlrpc/1.0", wrong).find("<int>23</int>"), std::string::npos);
    std::string unknown = call;
    unknown.replace(unknown.find("userApi.listSenderIds"), 21, "userApi.other");
    const std::string fault = Post("/xmlrpc/1.0", unknown);
    EXPECT_NE(fault.find("<fault>"), std::string::npos);
    EXPECT_NE(fault.find("faultCode"), std::string::npos);
}

TEST_F(ServiceSimTest, EveryRequestIsRecorded) {
    Post(kCredits, Auth());
    auto res = client_->Get("/no/such/path?x=1");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    const auto requests = sim_->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, kCredits);
    // The body is kept as it was sent, with its percent escapes.
    EXPECT_EQ(requests[0].body, Auth());
    EXPECT_EQ(requests[0].Header("content-type"), kForm);
    // The service port is the one the listener stands for; the port below is the one it really
    // listens on.
    EXPECT_EQ(requests[0].servicePort, 80);
    EXPECT_EQ(requests[0].port, sim_->HttpPort());
    // The query is recorded apart from the path, and a request that ends in 404 is recorded like
    // any other.
    EXPECT_EQ(requests[1].path, "/no/such/path");
    EXPECT_EQ(requests[1].query, "x=1");
    EXPECT_EQ(sim_->RequestsTo(kCredits).size(), 1u);
    sim_->ClearRequests();
    EXPECT_TRUE(sim_->Requests().empty());
}

TEST_F(ServiceSimTest, FaultsApplyToTheirPathForTheirCount) {
    auto fault = SimFault::StatusCode(503, "busy", kCredits);
    // Used up by two matching requests; the report call in between is on another path and does not
    // count.
    fault.times = 2;
    sim_->AddFault(fault);
    // The length is given because the reply contains a zero byte, which would otherwise end the
    // string after two characters. No count is set, so this fault stays until it is cleared.
    sim_->AddFault(SimFault::RawReply(std::string("0|\0x", 4), kInbox));
    EXPECT_EQ(Post(kCredits, Auth(), 503), "busy");
    EXPECT_EQ(Post(kReport, Auth() + "&batch_id=1"), "24|unknown batch_id\n") << "another path";
    EXPECT_EQ(Post(kCredits, Auth(), 503), "busy");
    EXPECT_EQ(Post(kCredits, Auth()), "0|100\n") << "the fault is used up";
    EXPECT_EQ(Post(kInbox, Auth()), std::string("0|\0x", 4));
    EXPECT_EQ(Post(kInbox, Auth()), std::string("0|\0x", 4)) << "until cleared";
    sim_->ClearFaults();
    EXPECT_EQ(Post(kInbox, Auth()), "0|records to follow|0\n");
    // One report, three credits and three inbox requests.
    EXPECT_EQ(sim_->Requests().size(), 7u) << "faulted requests are recorded too";
}

TEST_F(ServiceSimTest, OversizeAndTruncatedReplies) {
    sim_->AddFault(SimFault::OversizeReply(100000, kCredits));
    EXPECT_EQ(Post(kCredits, Auth()).size(), 100000u);
    sim_->ClearFaults();
    sim_->AddFault(SimFault::TruncatedReply(kCredits));
    auto res = client_->Post(kCredits, Auth(), kForm);
    // The client treats a body shorter than announced as a failed request and returns no response
    // at all.
    EXPECT_FALSE(res) << "the connection closes before the announced body";
}

TEST_F(ServiceSimTest, StopCutsASlowReplyShort) {
    sim_->AddFault(SimFault::SlowReply(600000, kCredits));
    // As long as the ten minutes of the slow reply, so that it is Stop and not an impatient client
    // that ends the call.
    client_->set_read_timeout(600, 0);
    httplib::Result res{nullptr, httplib::Error::Unknown};
    // The call blocks, so it runs on its own thread; `res` is written there and may be read only
    // after the join.
    std::thread caller([&] { res = client_->Post(kCredits, Auth(), kForm); });
    while (sim_->RequestsTo(kCredits).empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Called only once the request is recorded, so that the reply is surely under way when the
    // simulator stops.
    sim_->Stop();
    caller.join();
    ASSERT_TRUE(res);
    // The waiting client gets a proper answer instead of a dropped connection.
    EXPECT_EQ(res->status, 503);
}

TEST(ServiceSimListeners, EachServicePortCanHaveItsOwnListenerAndBeRefused) {
    SimOptions options;
    // Each entry gives the service port, whether it uses HTTPS, and the port to listen on, where 0
    // leaves the choice to the system. The real ports are therefore read from the map.
    options.listeners = {{80, false, 0}, {7512, false, 0}, {5567, false, 0}};
    ServiceSimulator sim(options);
    ASSERT_TRUE(sim.Start());
    const auto map = sim.PortMap();
    ASSERT_EQ(map.size(), 3u);
    EXPECT_NE(map.at(80), map.at(7512));
    EXPECT_NE(map.at(7512), map.at(5567));
    // 0 stands for a service port without a listener.
    EXPECT_EQ(sim.Port(443), 0);

    // Affects this one listener; the one for 7512 goes on answering.
    ASSERT_TRUE(sim.SetRefusing(5567, true));
    httplib::Client refused("127.0.0.1", map.at(5567));
    EXPECT_FALSE(refused.Post(kInbox, "", kForm));
    httplib::Client open("127.0.0.1", map.at(7512));
    EXPECT_TRUE(open.Post(kInbox, "", kForm));
    ASSERT_TRUE(sim.SetRefusing(5567, false));
    // The port number noted before the refusal is used again, so the listener has to come back on
    // the same one.
    httplib::Client again("127.0.0.1", map.at(5567));
    auto res = again.Post(kInbox, "", kForm);
    ASSERT_TRUE(res);
    EXPECT_EQ(sim.Requests().back().servicePort, 5567);
    EXPECT_FALSE(sim.SetRefusing(443, true)) << "no listener for that port";
}

TEST(ServiceSimListeners, OnePlainListenerServesEveryPlainServicePort) {
    ServiceSimulator sim;
    ASSERT_TRUE(sim.Start());
    const int port = sim.HttpPort();
    // Without listeners in the options, one real port stands for all three plain service ports.
    EXPECT_EQ(sim.PortMap(), (std::map<int, int>{{80, port}, {5567, port}, {7512, port}}));
    EXPECT_EQ(sim.HttpsPort(), 0);
}

TEST(ServiceSimListeners, AnHttpsListenerNeedsACertificate) {
    SimOptions options;
    // HTTPS is asked for but no certificate is set, so Start must fail and say why instead of
    // serving without encryption.
    options.listeners = {{443, true, 0}};
    ServiceSimulator sim(options);
    std::string error;
    EXPECT_FALSE(sim.Start(&error));
    EXPECT_FALSE(error.empty());
}

TEST(RawReplyServer, AnswersWithTheScriptedBytes) {
    RawReplyServer raw;
    ASSERT_TRUE(raw.Start("127.0.0.1", 0));
    // The whole reply is written out by hand; its Content-Length has to match the two bytes of
    // "ok".
    raw.SetReply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    httplib::Client client("127.0.0.1", raw.Port());
    auto res = client.Post("/x", "body", "text/plain");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "ok");
    ASSERT_EQ(raw.Requests().size(), 1u);
    EXPECT_EQ(raw.Requests()[0].substr(0, 10), "POST /x HT");
    // The record ends with the request's body, which shows that the server read past the headers.
    EXPECT_EQ(raw.Requests()[0].substr(raw.Requests()[0].size() - 4), "body");
}

TEST(SimForm, Decoders) {
    // After %BB the next code is looked up among the extension characters: %14 gives "^", %28 and
    // %29 the braces, %2F the backslash and %40 the bar.
    EXPECT_EQ(DecodeGsmText("a%BB%3Cb%BB%65%20%e9%0a%BB%14%BB%28%BB%29%BB%2F%BB%3D%BB%3E%BB%40"),
              "a[b\u20AC \u00E9\n^{}\\~]|");
    EXPECT_EQ(DecodeGsmText("%ac%d0%d4%c2%b1%ba%ca%de%dd%db"),
              "\u0393\u0394\u0398\u039B\u039E\u03A0\u03A3\u03A6\u03A8\u03A9");
    // A plus sign reads as a blank, %2B as a plus, and an escape without hexadecimal digits stays
    // as it is.
    EXPECT_EQ(PercentDecode("a+b%2B%zz"), "a b+%zz");
    // Two UTF-16 units, a surrogate pair, join into one character beyond U+FFFF.
    EXPECT_EQ(DecodeHexUtf16("d83dde00"), "\U0001F600");
    EXPECT_FALSE(DecodeHexUtf16("123"));
    EXPECT_FALSE(DecodeHexUtf16("zzzz"));
    EXPECT_EQ(DecodeBase64("dXNlcjpwYXNz"), "user:pass");
    EXPECT_EQ(DecodeBase64("YQ=="), "a");
    // Length and padding are strict: three characters are no whole group, and "=" may stand only
    // at the end.
    EXPECT_FALSE(DecodeBase64("YQ="));
    EXPECT_FALSE(DecodeBase64("Y=Q="));
    const auto form = ParseForm("a=1&b=&c&a=2");
    // Repeated names are all kept in order, and a lookup takes the first, so "a" gives 1 and not
    // 2.
    ASSERT_EQ(form.size(), 4u);
    EXPECT_EQ(FormValue(form, "a"), "1");
    EXPECT_EQ(FormValue(form, "b"), "");
    EXPECT_EQ(FormValue(form, "c"), "");
    // An absent field gives no value, which differs from "b" and "c", present but empty.
    EXPECT_FALSE(FormValue(form, "d"));
    // Entities are decoded, and an empty string still counts as a parameter, so later ones keep
    // their position.
    EXPECT_EQ(XmlRpcStringParams("<string>a&amp;b&lt;</string><string></string>"),
              (std::vector<std::string>{"a&b<", ""}));
    EXPECT_EQ(XmlEscape("a&b<c>"), "a&amp;b&lt;c&gt;");
}

}  // namespace
}  // namespace missivant::sim
