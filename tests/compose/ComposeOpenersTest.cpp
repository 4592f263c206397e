/*
 * Checks which compose request each opener hands to the window factory and how it changes the
 * frame's count of open windows. A recording factory stands in for real windows, so the tests read
 * mode, title, recipients and row from the stored requests. The count outlives a single test, so
 * the fixture measures it against a starting value, and tests that raise it lower it again at the
 * end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "compose/ComposeOpeners.h"
#include "gateway/OutboxManager.h"
#include "storage/SettingsFile.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

class RecordingFactory : public IComposeWindowFactory {
public:
    // The answer Open gives; set to false to act as a window that could not be made.
    bool opens = true;
    std::vector<ComposeRequest> opened;
    bool Open(const ComposeRequest& request) override {
        // Stored before the answer is given, so a refused window is recorded too.
        opened.push_back(request);
        return opens;
    }
};

class ComposeOpenersTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetComposeWindowFactory(&factory);
        // The count may not be zero here, so Opened() reports only the difference made since this
        // point.
        start = ComposeFrame().GetOpenComposeCount();
    }
    // The factory is a member of the fixture, so its pointer must be withdrawn before the fixture
    // is destroyed.
    void TearDown() override { SetComposeWindowFactory(nullptr); }
    int Opened() const { return ComposeFrame().GetOpenComposeCount() - start; }
    RecordingFactory factory;
    int start = 0;
};

TEST_F(ComposeOpenersTest, NewMessageCountsAndNumbersItsWindow) {
    ASSERT_TRUE(OpenNewMessage(ComposeWindowKind::Extended));
    ASSERT_TRUE(OpenNewMessage(ComposeWindowKind::Extended, "Anna; "));
    ASSERT_EQ(factory.opened.size(), 2u);
    EXPECT_EQ(factory.opened[0].mode, kComposeNew);
    EXPECT_EQ(factory.opened[1].toText, "Anna; ");
    EXPECT_NE(factory.opened[0].title, factory.opened[1].title);
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
    // number open.
    EXPECT_EQ(factory.opened[0].title.rfind("Message ", 0), 0u);
    EXPECT_EQ(Opened(), 2);

    factory.opens = false;  // a window that cannot be made leaves the count alone
    EXPECT_FALSE(OpenNewMessage(ComposeWindowKind::Extended));
    EXPECT_EQ(Opened(), 2);
    // No real window exists to close and lower the count, so the test takes back its two.
    ComposeFrame().AddOpenCompose(-2);
}

TEST_F(ComposeOpenersTest, WithoutAFactoryNothingOpens) {
    SetComposeWindowFactory(nullptr);
    EXPECT_FALSE(OpenNewMessage(ComposeWindowKind::Personalised));
    EXPECT_EQ(Opened(), 0);
}

TEST_F(ComposeOpenersTest, OutboxRowsOpenInTheirModeAndVanishedRowsOpenNothing) {
    test::TempDir dir;
    COutboxManager outbox;
    outbox.SetFolder(dir.path().string());
    ASSERT_TRUE(outbox.Open(COutboxFile::kFileName));
    COutboxRow queued;
    queued.messageId = 4711;
    queued.messageText = "queued";
    ASSERT_TRUE(outbox.AddRow(queued));
    COutboxRow draft;
    draft.messageId = 4712;
    // This flag is what makes the second row open as kComposeEditDraft, while the first opens as
    // kComposeEditOutbox.
    draft.draftFlag = 1;
    draft.messageText = "draft";
    ASSERT_TRUE(outbox.AddRow(draft));

    ASSERT_TRUE(OpenOutboxMessage(outbox, queued, ComposeWindowKind::Extended));
    ASSERT_TRUE(OpenOutboxMessage(outbox, draft, ComposeWindowKind::Personalised));
    ASSERT_EQ(factory.opened.size(), 2u);
    EXPECT_EQ(factory.opened[0].mode, kComposeEditOutbox);
    EXPECT_EQ(factory.opened[0].title, "Message 4711");
    EXPECT_EQ(factory.opened[0].row.messageText, "queued");
    EXPECT_EQ(factory.opened[1].mode, kComposeEditDraft);
    EXPECT_EQ(Opened(), 2);

    COutboxRow vanished = queued;
    vanished.messageId = 9999;  // the record at that position is another message
    EXPECT_FALSE(OpenOutboxMessage(outbox, vanished, ComposeWindowKind::Extended));
    // Still 2: the row is rejected before the factory is asked, unlike a refused window, which
    // would have been recorded.
    EXPECT_EQ(factory.opened.size(), 2u);
    EXPECT_EQ(Opened(), 2);
    ComposeFrame().AddOpenCompose(-2);
    outbox.Close();
}

TEST_F(ComposeOpenersTest, TemplatesFillTheRowAndDoNotCount) {
    CTemplateEntry templ;
    templ.SetName("Weekly");
    templ.SetText("Hello all");
    templ.SetRecipients("Anna; ");
    templ.SetSenderID("Acme");
    templ.SetScheduled(true);
    templ.SetScheduledTime(1'750'000'000);
    templ.SetUnicode(true);
    templ.SetUnicodeText(u"Hello \u0434");
    ASSERT_TRUE(OpenTemplate(kComposeEditTemplate, templ, ComposeWindowKind::Extended));
    ASSERT_TRUE(OpenTemplate(kComposeNewTemplate, CTemplateEntry(), ComposeWindowKind::Personalised));
    ASSERT_EQ(factory.opened.size(), 2u);
    const ComposeRequest& edit = factory.opened[0];
    EXPECT_EQ(edit.title, "Edit Message Template: Weekly");
    EXPECT_EQ(edit.row.messageText, "Hello all");
    EXPECT_EQ(edit.row.recipientsText, "Anna; ");
    EXPECT_EQ(edit.row.senderId, "Acme");
    EXPECT_EQ(edit.row.scheduledFlag, 1);
    EXPECT_EQ(edit.row.unicodeFlag, 1);
    // The held text comes back as a pointer, so null must stop the test before the next line
    // dereferences it.
    ASSERT_NE(edit.row.HeldUnicodeText(), nullptr);
    EXPECT_EQ(*edit.row.HeldUnicodeText(), u"Hello \u0434");
    EXPECT_EQ(edit.row.messageId, 0);
    // The empty entry has no name, so the title ends right after the colon and its blank.
    EXPECT_EQ(factory.opened[1].title, "Edit Message Template: ");
    EXPECT_EQ(factory.opened[1].row.batchFlag, 1);
    // Template windows leave the count alone, so there is nothing to take back here.
    EXPECT_EQ(Opened(), 0);
}

TEST_F(ComposeOpenersTest, ForwardKeepsThePrefixOnlyWhenItFits) {
    struct Case {
        int length;
        int maxChars;
        bool prefixed;
        int bodyLength;
    };
    // The prefix is 8 characters, line break included. 910 + 8 = 918 just fits, while 915 + 8 =
    // 923 does not, so that text goes in without the prefix. 1000 is too long even alone and is
    // cut to 918. The same edge shows at 160: 152 + 8 fits, 153 + 8 does not.
    const Case cases[] = {{910, 918, true, 918},
                          {915, 918, false, 915},
                          {1000, 918, false, 918},
                          {152, 160, true, 160},
                          {153, 160, false, 153}};
    for (const auto& c : cases) {
        // Emptied for each case so that at(0) is the request of this case.
        factory.opened.clear();
        ASSERT_TRUE(
            ReplyOrForwardMessage(kComposeForward, std::nullopt, std::u16string(c.length, u'a'), c.maxChars));
        const ComposeRequest& r = factory.opened.at(0);
        EXPECT_EQ(r.body.rfind(u"Fwd>>:\r\n", 0) == 0, c.prefixed) << c.length;
        EXPECT_EQ(static_cast<int>(r.body.size()), c.bodyLength) << c.length;
        EXPECT_EQ(r.title, "Forward message...");
        EXPECT_TRUE(r.toText.empty());
    }
    factory.opened.clear();
    ASSERT_TRUE(ReplyOrForwardMessage(kComposeReply, std::string("447700900001"), u"Hi", 160));
    EXPECT_EQ(factory.opened[0].title, "Reply to message received from 447700900001");
    EXPECT_EQ(factory.opened[0].toText, "447700900001");
    // With neither sender nor text the reply window still opens, only with an empty title and no
    // recipient.
    ASSERT_TRUE(ReplyOrForwardMessage(kComposeReply, std::nullopt, std::nullopt, 160));
    EXPECT_TRUE(factory.opened[1].title.empty());
    EXPECT_TRUE(factory.opened[1].toText.empty());
    // Five forwards from the table and two replies were counted, which makes seven.
    ComposeFrame().AddOpenCompose(-7);
    EXPECT_EQ(Opened(), 0);
}

}  // namespace
}  // namespace missivant
