/*
 * Checks the reply-link options file, the automatic PINs, the escaping of value pairs and the
 * resubmitting of a reply-link message to the service. The resubmit tests write the message's
 * files into a temporary folder, fill a block with account and connection data, and call
 * ResubmitReplyLink against a simulator running on local HTTPS. They then compare both ends: the
 * raw request body as sent, and the fields the simulator decoded from it. The options file must
 * exist before the call, together with a recipient file for send mode 0 or a batch file for send
 * mode 2. The service address is set in a global context, so it is installed before each resubmit
 * test and cleared after it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "gateway/ServiceContext.h"
#include "gateway/ServiceContextSource.h"
#include "gateway/SimFixture.h"
#include "richpages/ReplyLink.h"
#include "storage/BatchFile.h"
#include "storage/FileUtils.h"
#include "storage/RecipientFile.h"
#include "support/ServiceAddress.h"
#include "tools/service-sim/SimRichMessages.h"

namespace missivant {
namespace {

using test::ServiceAddress;

namespace fs = std::filesystem;
using sim::SimFault;
using test::Pki;

// Builds the string value by value because the expected file is full of zero bytes, at which a
// plain string literal would end.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

TEST(ReplyLinkOptionsTest, DefaultFileBytesAndRoundTrip) {
    test::TempDir dir;
    CVantiroOptions options;
    ASSERT_TRUE(options.SaveToFile(dir / "msg_1.vto5149"));
    // Pins the file layout byte for byte. E7 03 00 00 is 999 with the low byte first (3 * 256 +
    // 231), the default security type, and the later 1 is the default reply level. Reordering or
    // resizing a field breaks this check even if saving and loading still agree with each other.
    EXPECT_EQ(test::ReadFile(dir / "msg_1.vto5149"),
              Bytes({0, 0, 0, 0xE7, 3, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                     0, 0, 0, 0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    CVantiroOptions back;
    ASSERT_TRUE(back.Load(dir / "msg_1.vto5149"));
    EXPECT_EQ(back.securityType, 999);
    EXPECT_EQ(back.replyLevel, 1);
    EXPECT_EQ(back.filePath, (dir / "msg_1.vto5149").string());
    CVantiroOptions cut;
    // Cut to 20 bytes, the file ends in the middle of the fields, and loading must report that as
    // a failure.
    EXPECT_FALSE(cut.LoadFromFile(dir.Write("cut", test::ReadFile(dir / "msg_1.vto5149").substr(0, 20))));
    // No path is passed, as Load has noted it in the options. The second call finds no file and
    // returns false.
    EXPECT_TRUE(back.DeleteFile());
    EXPECT_FALSE(back.DeleteFile());
}

// A PIN lies between 1000 and 10999, which is 10,000 possible values, so it can have four or five
// digits.
TEST(ReplyLinkOptionsTest, AutomaticPinsComeFromTheSecureSource) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string pin = MakeAutomaticReplyLinkPin();
        const int value = std::stoi(pin);
        EXPECT_GE(value, 1000);
        EXPECT_LE(value, 10999);
        seen.insert(pin);
    }
    // 200 draws from 10,000 values repeat about twice on average. A limit of 150 therefore leaves
    // ample room for chance, yet catches a source that keeps returning the same few values.
    EXPECT_GT(seen.size(), 150u);
}

// A pipe separates the values, so a pipe inside a value becomes \| and a backslash becomes \\.
// Without this "a|b" would split in two and each later number would be taken for a text. Splitting
// must give the four original values back.
TEST(ReplyLinkOptionsTest, PairsCannotShift) {
    EXPECT_EQ(JoinReplyLinkPairs({{"27821", "a|b"}, {"44770", "c\\d"}}), "27821|a\\|b|44770|c\\\\d");
    EXPECT_EQ(sim::SplitReplyLinkValues("27821|a\\|b|44770|c\\\\d"),
              (std::vector<std::string>{"27821", "a|b", "44770", "c\\d"}));
}

// Runs a simulator for each test and offers helpers that write the files of message msg_42. The
// file names must match the block's base name, since that is how the resubmit finds them.
class ResubmitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Pki().ok);
        sim_ = std::make_unique<sim::ServiceSimulator>(test::SimOptionsWith(Pki().good));
        ASSERT_TRUE(sim_->Start());
        // The port is known once the simulator runs, so the address is built after Start.
        address_.url = "https://127.0.0.1:" + std::to_string(sim_->HttpsPort());
        GetServiceContext().SetSource(&address_);
        messages_ = (dir_.path() / "Messages").string();
        fs::create_directories(messages_);
    }
    // The context outlives the test and holds a pointer to address_, so the pointer is cleared
    // before that member is destroyed.
    void TearDown() override { GetServiceContext().SetSource(nullptr); }

    // A block that would succeed once the files exist; tests change single fields to provoke a
    // particular outcome.
    ResubmitBlock Block() {
        ResubmitBlock b;
        b.messagesFolder = messages_;
        b.fileBaseName = "msg_42";
        b.smsText = "Sale & more: 50% off";
        b.messageID = 42;
        b.serverMessageID = 9001;
        b.userName = sim_->Options().user;
        b.password = sim_->Options().password;
        b.siteNumber = 2;
        b.connection = test::SettingsFor(*sim_, false);
        return b;
    }
    // Can be called again within a test to switch the mode, as it saves to the same file name.
    void Options(int sendMode, int useSmsWording) {
        CVantiroOptions o;
        o.senderID = "Shop";
        o.onlineMessage = "Online | text & more";
        o.pinValue = "1234";
        o.securityType = 1;
        o.sendMode = sendMode;
        o.useSmsWording = useSmsWording;
        o.sequenceID = 3;
        o.linkID = 8;
        ASSERT_TRUE(o.SaveToFile(messages_ + "/msg_42.vto5149"));
    }
    // With an empty list the file is opened but gets no record, which is the empty-list case
    // further down.
    void Recipients(const std::vector<std::string>& numbers) {
        CRecipientFile file;
        ASSERT_TRUE(file.Open(messages_, MakeRecipientFileName("msg_42")));
        for (const std::string& n : numbers) {
            CRecipientRecord r;
            r.number = n;
            ASSERT_TRUE(file.AddRecipient(r));
        }
    }
    void Batch(const std::vector<std::pair<std::u16string, std::u16string>>& entries) {
        CBatchFile file;
        ASSERT_TRUE(file.Open(messages_, MakeBatchFileName("msg_42")));
        for (const auto& [n, t] : entries) {
            CBatchEntryW e;
            e.number = n;
            e.text = t;
            ASSERT_TRUE(file.AddEntryW(e));
        }
    }

    test::TempDir dir_;
    ServiceAddress address_;
    std::unique_ptr<sim::ServiceSimulator> sim_;
    std::string messages_;
};

// Send mode 0 goes to the item path, with one text for the whole recipient list. The wording flag
// is 1, so messageText is the block's SMS text and not the online message.
TEST_F(ResubmitTest, ItemPostsTheExactBody) {
    Options(0, 1);
    Recipients({"27821234567", "447700900001"});
    ResubmitBlock b = Block();
    ASSERT_EQ(ResubmitReplyLink(b), 1) << b.errorText;
    EXPECT_EQ(b.errorText, "OK");
    const auto requests = sim_->RequestsTo(kReplyLinkItemPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].secure);
    // The whole body is compared, so field order and escaping count: a space is %20, a percent
    // sign %25, and the pipe between the numbers %7C.
    EXPECT_EQ(requests[0].body,
              "siteID=2&username=" + sim_->Options().user + "&password=" + sim_->Options().password +
                  "&senderID=Shop&messageText=Sale%20%26%20more%3A%2050%25%20off&messageStatus=0"
                  "&messageID=42&serverMessageID=9001&securityType=1&pinType=0&pinValue=1234"
                  "&replyLevel=1&sequenceID=3&linkID=8"
                  "&pipeDelimitedMobileNumbers=27821234567%7C447700900001");
    const auto posts = sim_->RichMessages().ReplyLinkPosts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].fields.at("messageText"), "Sale & more: 50% off");
    EXPECT_EQ(posts[0].values, (std::vector<std::string>{"27821234567", "447700900001"}));
}

// Send mode 2 goes to the batch path and sends number and text in turn, taken from the batch file.
TEST_F(ResubmitTest, BatchPostsPairsThatCannotShift) {
    Options(2, 1);
    Batch({{u"27821", u"Hi | Ann"}, {u"27822", u"Hi Bob"}, {u"27823", u"Hé"}});
    ResubmitBlock b = Block();
    b.siteNumber = 3;
    ASSERT_EQ(ResubmitReplyLink(b), 1) << b.errorText;
    const auto requests = sim_->RequestsTo(kReplyLinkBatchPath);
    ASSERT_EQ(requests.size(), 1u);
    // Site number 3 in the block goes out as siteID=1, while the item test above sends 2
    // unchanged. A find result of 0 means that the body starts with this text.
    EXPECT_EQ(requests[0].body.rfind("siteID=1&", 0), 0u);
    // Escaping happens twice: the pipe in "Hi | Ann" first becomes \| and then %5C%7C, while a
    // separator is a bare %7C. The é travels as the single byte E9, not as its two UTF-8 bytes,
    // and the simulator still reads it back as é.
    EXPECT_NE(requests[0].body.find("&linkID=8&pipeDelimitedMobileNumberMessagePairs="
                                    "27821%7CHi%20%5C%7C%20Ann%7C27822%7CHi%20Bob%7C27823%7CH%E9"),
              std::string::npos)
        << requests[0].body;
    const auto posts = sim_->RichMessages().ReplyLinkPosts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].values,
              (std::vector<std::string>{"27821", "Hi | Ann", "27822", "Hi Bob", "27823", "Hé"}));

    // Without the SMS wording every pair carries the online message.
    Options(2, 0);
    ResubmitBlock online = Block();
    ASSERT_EQ(ResubmitReplyLink(online), 1);
    // Index 1 is the second post, as the first is still recorded; its second value is the text of
    // the first pair.
    EXPECT_EQ(sim_->RichMessages().ReplyLinkPosts()[1].values[1], "Online | text & more");
}

TEST_F(ResubmitTest, FailuresAreReported) {
    // The folder is still empty, so there is no options file to read.
    ResubmitBlock noOptions = Block();
    EXPECT_EQ(ResubmitReplyLink(noOptions), 0);

    Options(0, 0);
    ResubmitBlock noRecipients = Block();
    EXPECT_EQ(ResubmitReplyLink(noRecipients), 0) << "a missing list is a failure";
    Recipients({});
    ResubmitBlock emptyList = Block();
    EXPECT_EQ(ResubmitReplyLink(emptyList), 0) << "an empty list is a failure";
    // Mode 2 needs the batch file; the recipient file written above does not replace it.
    Options(2, 0);
    ResubmitBlock noBatch = Block();
    EXPECT_EQ(ResubmitReplyLink(noBatch), 0);
    // The failures so far are found locally, before a connection is made.
    EXPECT_TRUE(sim_->Requests().empty());

    Options(0, 0);
    Recipients({"27821234567"});
    ResubmitBlock wrong = Block();
    wrong.password = "wrong";
    EXPECT_EQ(ResubmitReplyLink(wrong), 0);
    // The service's refusal text is handed on to the caller.
    EXPECT_EQ(wrong.errorText, "Authentication failed");

    // The fault applies to the item path only. The check covers just the start of the text, up to
    // the opening bracket.
    sim_->AddFault(SimFault::StatusCode(502, "gw", kReplyLinkItemPath));
    ResubmitBlock down = Block();
    EXPECT_EQ(ResubmitReplyLink(down), 0);
    EXPECT_EQ(down.errorText.rfind("Communication error 502 (", 0), 0u) << down.errorText;

    // The 502 fault has to go first, or it could answer in place of the next one.
    sim_->ClearFaults();
    sim_->AddFault(SimFault::RawReply("<string xmlns=\"x\">1</string>", kReplyLinkItemPath));
    ResubmitBlock single = Block();
    EXPECT_EQ(ResubmitReplyLink(single), 0) << "a digit without its text";
}

}  // namespace
}  // namespace missivant
