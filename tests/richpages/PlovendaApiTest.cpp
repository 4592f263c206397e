/*
 * Runs the web service client against a simulated HTTPS service on the local machine and checks
 * both what reaches the service and how its replies are understood. The fixture starts a new
 * simulator for each of its tests, points the shared service context at the simulator's port and
 * builds clients from matching account data. A test then makes calls and inspects the recorded
 * requests or stored data, or first plants a fault so that the next call gets a chosen reply. The
 * closing tests need no simulator: they check the request grammar and the XML text helpers
 * directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gateway/ServiceContext.h"
#include "gateway/ServiceContextSource.h"
#include "gateway/SimFixture.h"
#include "gateway/TransferEnvironment.h"
#include "gateway/XmlText.h"
#include "richpages/LinkCode.h"
#include "richpages/Lumicard.h"
#include "richpages/PlovendaApi.h"
#include "storage/ContactEntry.h"
#include "support/ServiceAddress.h"
#include "tools/service-sim/LocalProxy.h"
#include "tools/service-sim/RequestGrammar.h"
#include "tools/service-sim/SimRichMessages.h"

namespace missivant {
namespace {

using test::ServiceAddress;

using sim::ServiceSimulator;
using sim::SimFault;
using test::Pki;

constexpr char kNextId[] = "/plovenda_api.asmx/GetNextRichMessageID";
constexpr char kBatch[] = "/plovenda_api.asmx/SaveBatchData";

// The text goes in as it is, so a reply that contains markup has to be escaped by the caller.
std::string StringReply(const std::string& escaped) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<string xmlns=\"http://tempuri.org/\">" + escaped +
           "</string>";
}

// Each test has its own simulator, so ids, answers and batches left by one test never appear in
// another.
class PlovendaApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Pki().ok);
        sim_ = std::make_unique<ServiceSimulator>(test::SimOptionsWith(Pki().good));
        std::string error;
        ASSERT_TRUE(sim_->Start(&error)) << error;
        // The port is known only once the simulator has started, so the address cannot be set any
        // earlier.
        address_.url = "https://127.0.0.1:" + std::to_string(sim_->HttpsPort());
        GetServiceContext().SetSource(&address_);
    }
    // The shared context points at a member of this fixture and has to let go of it before the
    // fixture is destroyed.
    void TearDown() override { GetServiceContext().SetSource(nullptr); }

    CInternetSettings Connection() const {
        CInternetSettings s = test::SettingsFor(*sim_, false);  // the client itself asks for HTTPS
        // Host and port deliberately lead nowhere useful. A call reaches the simulator only if the
        // client takes the address from the service context instead of from these settings.
        s.host = "elsewhere.example";
        s.port = 80;
        return s;
    }
    // An empty password stands for the valid one, so this helper cannot be used to try logging in
    // without a password. The 3 is the domain id that appears as sDomainID in the requests.
    RichMessageAccount Account(const std::string& password = {}) const {
        return {sim_->Options().user, password.empty() ? sim_->Options().password : password, 3};
    }
    CPlovendaApi Client() const { return CPlovendaApi(Account(), Connection()); }
    sim::SimRichMessages& Rich() { return sim_->RichMessages(); }

    ServiceAddress address_;
    std::unique_ptr<ServiceSimulator> sim_;
};

TEST_F(PlovendaApiTest, CallsGoOverHttpsWithEveryValueEncoded) {
    CPlovendaApi api(RichMessageAccount{sim_->Options().user, sim_->Options().password, 3}, Connection());
    std::int32_t id = 0;
    ASSERT_TRUE(api.GetNextRichMessageID(id)) << api.LastError();
    // The first id is 1000 only because the simulator is new; each further call takes the next
    // one.
    EXPECT_EQ(id, 1000);
    ASSERT_TRUE(api.GetNextRichMessageID(id));
    EXPECT_EQ(id, 1001);
    const auto requests = sim_->RequestsTo(kNextId);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].secure);
    // The whole body is compared, so the order of the fields counts as well as their values.
    EXPECT_EQ(requests[0].body, "sUsername=" + sim_->Options().user +
                                    "&sPassword=" + sim_->Options().password + "&sDomainID=3");
}

TEST_F(PlovendaApiTest, NextIdRepliesTable) {
    struct Case {
        const char* reply;
        bool ok;
        std::int32_t id;
    };
    // Success needs a leading 1 and an id other than zero in brackets. 1[12345] gives 12345, while
    // 1[0] fails despite its leading 1, and a bare 1 fails for want of an id.
    const Case cases[] = {
        {"1[12345]", true, 12345}, {"1[0]", false, 0}, {"0[12345]", false, 0},
        {"1", false, 0},           {"", false, 0},
    };
    for (const Case& c : cases) {
        // Removes whatever the previous row planted, so each row is judged by its own reply.
        sim_->ClearFaults();
        sim_->AddFault(SimFault::RawReply(StringReply(c.reply), kNextId));
        CPlovendaApi api = Client();
        std::int32_t id = 0;
        EXPECT_EQ(api.GetNextRichMessageID(id), c.ok) << c.reply;
        if (c.ok) {
            EXPECT_EQ(id, c.id);
        }
        // LastError holds the raw reply after a success too, so only the return value tells
        // whether the call worked.
        EXPECT_EQ(api.LastError(), c.reply);
    }
}

TEST_F(PlovendaApiTest, UploadsArriveByteIdentical) {
    test::TempDir dir;
    std::string image;
    // Because 7 is odd, any 256 rounds in a row produce every byte value once: 3, 10, 17 and so
    // on, wrapping from 255 to 6. The 3000 bytes therefore include zero bytes and every character
    // that has a meaning in form data.
    for (int i = 0; i < 3000; ++i) image += static_cast<char>((i * 7 + 3) & 0xFF);
    const std::string imagePath = dir.Write("Photo.JPG", image);
    // The length is given explicitly because the data contains a zero byte; without it the string
    // would end after 14 of its 16 bytes.
    const std::string pdfPath = dir.Write("Doc.pdf", std::string("%PDF-1.4\n+/=?&\x00\xff", 16));
    const std::string html = "<p>a+b=c & \"d\" / é ✓</p>\n";
    CPlovendaApi api = Client();
    ASSERT_TRUE(api.UploadHtml(1200, html)) << api.LastError();
    ASSERT_TRUE(api.UploadImageFile(1200, "image17_1", imagePath)) << api.LastError();
    // The description contains an equals sign and an ampersand, which would split the form field
    // in two if they were sent unencoded.
    ASSERT_TRUE(api.UploadObjectFile(1200, "file_2", pdfPath, "pdf", "name=Doc.pdf&x")) << api.LastError();
    EXPECT_EQ(Rich().Html(1200), html);
    EXPECT_EQ(Rich().Image(1200, "image17_1"), image);
    const auto object = Rich().Object(1200, "file_2");
    ASSERT_TRUE(object.has_value());
    EXPECT_EQ(object->bytes, std::string("%PDF-1.4\n+/=?&\x00\xff", 16));
    EXPECT_EQ(object->type, "pdf");
    EXPECT_EQ(object->meta, "name=Doc.pdf&x");

    // A file that cannot be read never reaches the service.
    sim_->ClearRequests();
    // An empty file and an empty path are turned down just like a missing file. The three good
    // uploads were cleared from the record above, so the final check sees only these attempts.
    EXPECT_FALSE(api.UploadImageFile(1200, "t", (dir / "missing.png").string()));
    EXPECT_FALSE(api.UploadImageFile(1200, "t", dir.Write("empty.png", "")));
    EXPECT_FALSE(api.UploadImageFile(1200, "t", ""));
    EXPECT_TRUE(sim_->Requests().empty());
}

TEST_F(PlovendaApiTest, PropertiesAndLimits) {
    Rich().SetLimits(250, 300);
    Rich().SetProperties(77, {3, "Expired & gone"});
    CPlovendaApi api = Client();
    int code = -1, group = 0, kb = 0;
    std::string text;
    // Message id 0 belongs to no message and still brings back the limits, 250 and 300, with code
    // 1.
    ASSERT_TRUE(api.GetRichMessageProperties(0, code, text, group, kb));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(group, 250);
    EXPECT_EQ(kb, 300);
    ASSERT_TRUE(api.GetRichMessageProperties(77, code, text, group, kb));
    EXPECT_EQ(code, 3);
    EXPECT_EQ(text, "Expired & gone");
    // No properties were set for 55, so the call fails and the code is overwritten with 0 instead
    // of keeping the 3 from the call before.
    EXPECT_FALSE(api.GetRichMessageProperties(55, code, text, group, kb));
    EXPECT_EQ(code, 0);
}

TEST_F(PlovendaApiTest, AnswersArriveUnescapedAtBothLevels) {
    // The typed text already contains a literal &amp;, which shows whether decoding is done
    // exactly twice, once for the reply and once for the record. One pass too many would turn it
    // into a plain ampersand.
    const std::string typed = "Fish & Chips <yes> \"ok\" 'n' &amp;";
    Rich().AddAnswer("27821234567", "2026-02-03 04:05:06", typed);
    Rich().AddAnswer("447700900001", "2026-02-03 04:05:07", "No");
    Rich().AddAnswer("447700900002", "2026-02-03 04:05:08", "Maybe");
    CPlovendaApi api = Client();
    std::vector<std::string> records;
    // The first argument is the last id already held and the second the most records wanted.
    // Starting from 0 with a limit of 2 brings ids 1 and 2; starting from 2 brings only the third
    // answer.
    ASSERT_TRUE(api.GetResponseRecords(0, 2, records)) << api.LastError();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(XmlGetTagInt(records[0], "id"), 1);
    EXPECT_EQ(XmlGetTagText(records[0], "msd"), "27821234567");
    EXPECT_EQ(XmlGetTagText(records[0], "msg"), typed);
    EXPECT_NE(XmlGetTagTime(records[0], "dt"), 0);
    records.clear();
    ASSERT_TRUE(api.GetResponseRecords(2, 24, records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(XmlGetTagText(records[0], "msg"), "Maybe");

    // Fewer records than announced: FALSE with what arrived.
    sim_->AddFault(SimFault::RawReply(
        StringReply(
            "&lt;Report&gt;&lt;ResponseCode&gt;1&lt;/ResponseCode&gt;&lt;RecordsToFollow&gt;3&lt;/"
            "RecordsToFollow&gt;&lt;Records&gt;&lt;Rec&gt;&lt;id&gt;5&lt;/id&gt;&lt;/Rec&gt;&lt;Rec&gt;&lt;"
            "id&gt;6&lt;/id&gt;&lt;/Rec&gt;&lt;/Records&gt;&lt;/Report&gt;"),
        "/plovenda_api.asmx/GetResponseRecords"));
    records.clear();
    // A false result does not mean an empty list: three records were announced, and the two that
    // came, 5 and 6, are still handed over.
    EXPECT_FALSE(api.GetResponseRecords(0, 24, records));
    EXPECT_EQ(records.size(), 2u);
}

TEST_F(PlovendaApiTest, BatchesAndReadReports) {
    CPlovendaApi api = Client();
    // The plus sign in front of the second number must be encoded, since form data reads a raw
    // plus as a space.
    ASSERT_TRUE(api.SaveBatchData(1300, 4711, 2, "27821234567,+447700900001")) << api.LastError();
    const auto batches = Rich().Batches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].batchText, "27821234567,+447700900001");
    EXPECT_EQ(batches[0].messageID, 4711);
    EXPECT_EQ(batches[0].sequenceNo, 2);

    // A link code ties a click to a message, a number and a sequence. Of the four valid clicks,
    // two come from the same number in sequence 2 and merge into one event with the later time,
    // and the one in sequence 3 is left out. That leaves two events.
    ASSERT_TRUE(Rich().Click(EncodeLinkCode(1300, "27821234567", 2), "2026-03-04 05:06:07"));
    ASSERT_TRUE(Rich().Click(EncodeLinkCode(1300, "447700900001", 2), "2026-03-04 05:06:08"));
    ASSERT_TRUE(Rich().Click(EncodeLinkCode(1300, "447700900001", 2), "2026-03-04 05:06:09"));
    ASSERT_TRUE(Rich().Click(EncodeLinkCode(1300, "447700900009", 3), "2026-03-04 05:06:09"));
    EXPECT_FALSE(Rich().Click("!!", "2026-03-04 05:06:09"));
    std::map<std::uint32_t, CRMEventItem> events;
    ASSERT_TRUE(api.GetBatchSummary(1300, 2, events)) << api.LastError();
    ASSERT_EQ(events.size(), 2u);
    // Events are keyed by an id calculated from the mobile number, not by the number itself.
    const CRMEventItem& later = events.at(CContactEntry::CalcContactID("447700900001"));
    EXPECT_EQ(later.mobileNumber, "447700900001");
    EXPECT_EQ(later.eventTime, ParseLocalDateTime("2026-03-04 05:06:09"));
    events.clear();
    // A sequence without clicks is a success with nothing in it, not a failure.
    ASSERT_TRUE(api.GetBatchSummary(1300, 9, events));
    EXPECT_TRUE(events.empty());

    // This reply is replaced by a fixed message, unlike the id replies above, which LastError
    // passes on word for word.
    sim_->AddFault(SimFault::RawReply(StringReply("0 timeout"), kBatch));
    EXPECT_FALSE(api.SaveBatchData(1300, 4712, 3, "27821234567"));
    EXPECT_EQ(api.LastError(), kBatchTimeoutText);
}

TEST_F(PlovendaApiTest, FailuresAreReported) {
    CPlovendaApi wrong(Account("not-the-password"), Connection());
    std::int32_t id = 0;
    EXPECT_FALSE(wrong.GetNextRichMessageID(id));
    EXPECT_EQ(wrong.LastError(), "0,Authentication failed");

    sim_->AddFault(SimFault::StatusCode(500, "boom", kNextId));
    CPlovendaApi api = Client();
    EXPECT_FALSE(api.GetNextRichMessageID(id));
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // beginning of the message and leaves the rest open.
    EXPECT_EQ(api.LastError().rfind("Error 500 (", 0), 0u) << api.LastError();

    // An authority the client does not trust: no call gets through.
    CInternetSettings untrusted = Connection();
    // Only the extra authority file is taken away; account and address stay valid, so the refusal
    // comes from the certificate check alone.
    untrusted.extraCaFile.clear();
    CPlovendaApi refused(Account(), untrusted);
    EXPECT_FALSE(refused.GetNextRichMessageID(id));
}

TEST_F(PlovendaApiTest, TheInstalledClientServesTheTransferThreads) {
    test::TempDir dir;
    CTransferEnvironment env;
    const CInternetSettings connection = Connection();
    env.connectionSettings = [connection] { return connection; };
    // Built without account or connection: the account comes with each call and the connection
    // from the environment, which is why the environment has to be installed before the first
    // call.
    CPlovendaApi installed;
    env.richMessages = &installed;
    ScopedTransferEnvironment scoped(env);

    CRichMessageBatch batch;
    batch.attached = 1;
    batch.richMessageID = 1400;
    batch.messageID = 31;
    batch.sequenceNo = 4;
    batch.batchText = "27821234567";
    const std::string path = (dir / MakeLumicardBatchFileName("msg_31")).string();
    ASSERT_TRUE(batch.SaveToFile(path));
    std::string error;
    // The batch is read back from the file at this path, so its ids and sequence number must match
    // what was saved above.
    EXPECT_EQ(installed.SaveBatchData(Account(), path, "batch_data=msisdn,message\n", error),
              RichBatchResult::kSaved);
    ASSERT_EQ(Rich().Batches().size(), 1u);
    EXPECT_EQ(Rich().Batches()[0].richMessageID, 1400);
    EXPECT_EQ(Rich().Batches()[0].sequenceNo, 4);
    // A missing batch file has a result of its own, so callers can tell it from a call that the
    // service turned down, as with the bad password below.
    EXPECT_EQ(installed.SaveBatchData(Account(), (dir / "none.rm5418").string(), "x", error),
              RichBatchResult::kNoBatchRecord);
    EXPECT_EQ(installed.SaveBatchData(Account("bad"), path, "", error), RichBatchResult::kFailed);
    EXPECT_FALSE(error.empty());

    Rich().AddAnswer("27821234567", "2026-02-03 04:05:06", "A & B");
    std::vector<std::string> records;
    ASSERT_TRUE(installed.GetResponseRecords(Account(), 0, 24, records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(XmlGetTagText(records[0], "msg"), "A & B");
}

TEST_F(PlovendaApiTest, ThroughTheUsersProxy) {
    // The proxy is a separate program that may not be present, so the test is skipped rather than
    // failed.
    if (sim::LocalProxy::ProgramPath().empty()) GTEST_SKIP() << "tinyproxy is not installed";
    test::TempDir dir;
    sim::LocalProxy proxy;
    std::string error;
    ASSERT_TRUE(proxy.Start(dir.path(), "pu", "pp", &error)) << error;
    CInternetSettings s = Connection();
    s.accessType = kAccessNamedProxy;
    s.proxyAddress = "127.0.0.1";
    s.proxyPort = proxy.Port();
    s.proxyUserName = "pu";
    s.proxyPassword = "pp";
    // The service address stays the same; only the proxy fields differ from the settings the other
    // tests use.
    CPlovendaApi api(Account(), s);
    ASSERT_TRUE(api.UploadHtml(1500, "<p>via proxy</p>")) << api.LastError();
    EXPECT_EQ(Rich().Html(1500), "<p>via proxy</p>");
}

TEST(PlovendaGrammarTest, UnencodedValuesAreRefused) {
    const std::string common = "sUsername=u&sPassword=p&sDomainID=3";
    const std::string html = "/plovenda_api.asmx/SaveHtmlData";
    // An empty result means the request is accepted; any text is a complaint. The refused forms
    // are raw base64 characters, fields in the wrong order, a missing field and an unknown call
    // name.
    EXPECT_EQ(sim::CheckRichMessageGrammar(html, common + "&sRichMessageID=5&sHtmlData=YW%2B%2FYQ%3D%3D"), "");
    EXPECT_NE(sim::CheckRichMessageGrammar(html, common + "&sRichMessageID=5&sHtmlData=YW+/YQ=="), "");
    EXPECT_NE(sim::CheckRichMessageGrammar(html, common + "&sHtmlData=YWJj&sRichMessageID=5"), "");
    EXPECT_NE(sim::CheckRichMessageGrammar(html, common + "&sRichMessageID=5"), "");
    EXPECT_NE(sim::CheckRichMessageGrammar("/plovenda_api.asmx/Nothing", common), "");
    // A path outside the checked services is let through without a look at its body, while the
    // call in the next check is examined and refused.
    EXPECT_EQ(sim::CheckRichMessageGrammar("/eapi/other", "x"), "");
    EXPECT_NE(sim::CheckRichMessageGrammar("/vantiro_api.asmx/add_sentbox_item", "siteID=1"), "");
}

TEST(PlovendaXmlTest, ElementAndEntities) {
    EXPECT_EQ(XmlGetElementText("<?xml version=\"1.0\"?><string xmlns=\"http://x/\">1[5]</string>", "string"),
              "1[5]");
    // The tag name has to match as a whole, so an element whose name merely begins with it is
    // passed over.
    EXPECT_EQ(XmlGetElementText("<strings>a</strings><string>b</string>", "string"), "b");
    EXPECT_EQ(XmlGetElementText("<string/>", "string"), "");
    // An unclosed element gives the same empty text as an empty one, so the result alone cannot
    // tell the two apart.
    EXPECT_EQ(XmlGetElementText("<string>open", "string"), "");
    // Decoding is a single pass: &amp;lt; becomes &lt; and stops there. Unknown names, a lone
    // ampersand and the number 0 stay as written, so no zero byte gets into the text.
    EXPECT_EQ(XmlDecodeEntities("a &amp;lt; &lt;&gt;&quot;&apos;&#233;&#x2713;&bogus; & &#0;"),
              "a &lt; <>\"'é✓&bogus; & &#0;");
}

}  // namespace
}  // namespace missivant
