// The conversation view's bubbles without a window: geometry (both sides, one
// side, the overlap when the side changes, long texts), the last 50 items, the
// status texts and icons, the band text, the click; and the loading of a
// contact's conversation from Sent Items, recipient files and the Inbox.
#include <gtest/gtest.h>

#include <filesystem>

#include "gateway/InboxManager.h"
#include "gateway/InboxRow.h"
#include "gateway/SentboxManager.h"
#include "gateway/SentboxRow.h"
#include "platform/Dispatcher.h"
#include "kit/ConversationLayout.h"
#include "kit/ConversationLoader.h"
#include "storage/FileUtils.h"
#include "storage/InboxFile.h"
#include "storage/RecipientFile.h"
#include "storage/SentboxFile.h"
#include "storage/SettingsFile.h"
#include "support/ProfileSettings.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// The time text is fixed so that band texts can be compared with literals. The default status 8 is
// the one shown as "Delivered to mobile".
ConversationEntry Out(const std::string& text, int status = 8) {
    return ConversationEntry::Make(kConversationOutgoing, text, "Thr 2026/12/17 10:20:30", 1, status);
}
// A received entry carries a status as well, but its band text shows just the time.
ConversationEntry In(const std::string& text) {
    return ConversationEntry::Make(kConversationIncoming, text, "Thr 2026/12/17 10:21:00", 1, 8);
}

TEST(ConversationLayoutTest, BothSidesInA600PixelWindow) {
    CConversationLayout layout;
    layout.SetItems({Out("Hello"), In("Hi there")});
    CFixedTextMeasurer measurer(7, 16);
    layout.Layout(600, measurer);
    ASSERT_EQ(layout.Shown().size(), 2u);
    // m = 600 / 2 - 35 = 265: a short sent bubble spans 10..285, a received one 300..575.
    EXPECT_EQ(layout.Shown()[0].rect, (ConvRect{10, 10, 285, 65}));
    // The side changes: the second bubble moves up 25 (top 65 + 13 - 25).
    EXPECT_EQ(layout.Shown()[1].rect, (ConvRect{300, 53, 575, 108}));
    // The scroll width is the right edge of the received bubble. The height adds the usual gap of
    // 13 and another 40 below the last bubble, 161 in all.
    EXPECT_EQ(layout.ScrollWidth(), 575);
    EXPECT_EQ(layout.ScrollHeight(), 108 + 13 + 40);
}

// A bubble is m + 10 wide, and with both sides shown the received column starts at m + 35. In the
// 100-pixel window 100 / 2 - 35 = 15 is raised to 50, giving 10..70 and 85..145. The texts of 37
// letters take 259 of the 265 pixels available, so the next word has to wrap. The 50-letter word
// needs 350, which gives 10 + 350 + 10 = 370 as the right edge.
TEST(ConversationLayoutTest, GeometryTable) {
    struct Row {
        int width;
        int filter;
        std::vector<ConversationEntry> items;
        std::vector<ConvRect> rects;
    } rows[] = {
        // Incoming only: every bubble at the left margin, m = W - 60.
        {600,
         CConversationLayout::kIncomingOnly,
         {Out("a"), In("b"), In("c")},
         {{10, 10, 560, 65}, {10, 78, 560, 133}}},
        // Outgoing only.
        {600,
         CConversationLayout::kOutgoingOnly,
         {Out("a"), In("b"), Out("c")},
         {{10, 10, 560, 65}, {10, 78, 560, 133}}},
        // A narrow window: m is at least 50.
        {100, CConversationLayout::kBoth, {Out("a"), In("b")}, {{10, 10, 70, 65}, {85, 53, 145, 108}}},
        // A text of three lines (48 pixels): 5 above it and the 18-pixel band below it
        // with 2 to spare, so that the band covers no line: bottom = top + 48 + 25.
        {600,
         CConversationLayout::kBoth,
         {Out(std::string(37, 'x') + " " + std::string(37, 'y') + " z")},
         {{10, 10, 285, 83}}},
        // Two lines (32 pixels) need 57, a little more than a short bubble's 55.
        {600, CConversationLayout::kBoth, {Out(std::string(37, 'x') + " z")}, {{10, 10, 285, 67}}},
        // One word wider than m makes the bubble wider.
        {600, CConversationLayout::kBoth, {Out(std::string(50, 'w'))}, {{10, 10, 370, 65}}},
    };
    for (auto& row : rows) {
        CConversationLayout layout;
        layout.SetItems(row.items);
        // The filter is set before Layout, which builds the shown list from the items that pass
        // it.
        layout.SetFilter(row.filter);
        CFixedTextMeasurer measurer(7, 16);
        layout.Layout(row.width, measurer);
        // Asserted because the loop below indexes both lists with the same counter.
        ASSERT_EQ(layout.Shown().size(), row.rects.size());
        for (std::size_t i = 0; i < row.rects.size(); ++i)
            EXPECT_EQ(layout.Shown()[i].rect, row.rects[i]) << i;
    }
}

// Of m0 to m59 the ten oldest are dropped and the order is kept. SetItems does this itself, with
// no Layout needed.
TEST(ConversationLayoutTest, KeepsTheLast50) {
    std::vector<ConversationEntry> items;
    for (int i = 0; i < 60; ++i) items.push_back(Out("m" + std::to_string(i)));
    CConversationLayout layout;
    layout.SetItems(items);
    ASSERT_EQ(layout.Items().size(), 50u);
    EXPECT_EQ(layout.Items().front().text, "m10");
    EXPECT_EQ(layout.Items().back().text, "m59");
}

// Icon 1 belongs to status 8 alone, and icon 2 to the failures: 3 to 7, 9 and 18. The other
// statuses listed have icon 0, including 13 and -2, whose text is empty.
TEST(ConversationLayoutTest, StatusTextsAndIcons) {
    struct Row {
        int status;
        const char* text;
        int icon;
    } rows[] = {
        {0, "Waiting for delivery report", 0},
        {1, "Waiting for delivery report", 0},
        {2, "In progress", 0},
        {3, "Invalid data", 2},
        {4, "HTTP Error", 2},
        {5, "API Error", 2},
        {6, "File Error", 2},
        {7, "Insufficient Data", 2},
        {8, "Delivered to mobile", 1},
        {9, "Failed", 2},
        {10, "Status Unkown", 0},
        {11, "No report", 0},
        {12, "Upstream", 0},
        {13, "", 0},
        {18, "Undefined result", 2},
        {19, "Scheduled message", 0},
        {-1, "Status undefind", 0},
        {-2, "", 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ConversationStatusText(row.status), row.text) << row.status;
        EXPECT_EQ(ConversationStatusIcon(row.status), row.icon) << row.status;
    }
}

TEST(ConversationLayoutTest, BandTextIsCutInNarrowBubbles) {
    ConversationEntry item = Out("x", 8);
    // The rectangle is set by hand because the band text depends on the bubble's width; no layout
    // is needed. At 290 wide the time and the status both fit.
    item.rect = {10, 10, 300, 65};
    EXPECT_EQ(CConversationLayout::BandText(item), "Thr 2026/12/17 10:20:30 - Delivered to mobile");
    item.rect = {10, 10, 264, 65};  // 254 wide
    // The weekday, the date and the hour and minute remain.
    EXPECT_EQ(CConversationLayout::BandText(item), "Thr 2026/12/17 10:20");
    // Wide enough for a status, yet a received message shows the time alone.
    ConversationEntry in = In("y");
    in.rect = {0, 0, 400, 55};
    EXPECT_EQ(CConversationLayout::BandText(in), "Thr 2026/12/17 10:21:00");
}

TEST(ConversationLayoutTest, ClickSelectsAndBetweenBubblesClears) {
    CConversationLayout layout;
    layout.SetItems({Out("Hello"), In("Hi there")});
    CFixedTextMeasurer measurer(7, 16);
    layout.Layout(600, measurer);
    // At y 60 both bubbles are hit vertically, the first reaching down to 65 and the second
    // starting at 53, so x 320 decides for the second. The index returned counts from 0, while the
    // text below counts from 1.
    EXPECT_EQ(layout.Click(320, 60), 1);
    EXPECT_EQ(layout.ClickText(), "Conversation item 2 of 2 : Hi there");
    EXPECT_TRUE(layout.IsFramed(1));
    EXPECT_FALSE(layout.IsFramed(0));
    // x 295 lies in the gap between 285 and 300. A click that hits no bubble returns -1 and also
    // takes away the earlier selection, its text and its frame.
    EXPECT_EQ(layout.Click(295, 20), -1);  // between the two columns
    EXPECT_EQ(layout.ClickText(), "");
    EXPECT_FALSE(layout.IsFramed(0));
    EXPECT_FALSE(layout.IsFramed(1));
}

// The update finds its item by message id. It comes after Layout and has to show in both the full
// list and the shown list without laying out again.
TEST(ConversationLayoutTest, StatusUpdatesReachShownItems) {
    CConversationLayout layout;
    auto a = Out("a", 0);
    a.messageId = 7;
    layout.SetItems({a, In("b")});
    CFixedTextMeasurer measurer(7, 16);
    layout.Layout(600, measurer);
    layout.UpdateStatus(7, 9);
    EXPECT_EQ(layout.Items()[0].status, 9);
    EXPECT_EQ(layout.Shown()[0].status, 9);
}

// Gives each test an empty profile folder. Tests write rows with the helpers first and open the
// two managers afterwards, so the managers read finished files.
class ConversationLoaderTest : public testing::Test {
protected:
    void SetUp() override {
        // Makes the test's own thread the one the dispatcher serves, before either manager is
        // used.
        ui.AdoptCurrentThread();
        messages = GetMessagesFolder(dir.path().string());
        std::filesystem::create_directories(messages);
        sent.SetFolder(dir.path().string());
        inbox.SetFolder(dir.path().string());
    }
    void TearDown() override {
        sent.Close();
        inbox.Close();
    }
    // Adds one sent row and its recipient file. An ASSERT that fails in here leaves the helper but
    // not the calling test.
    void AddSent(std::int32_t id, std::uint32_t batch, const std::string& text,
                 std::vector<std::tuple<std::int32_t, std::string, int>> recipients, bool deleted = false) {
        CSentboxFile file;
        ASSERT_TRUE(file.Open(dir.path().string(), CSentboxFile::kFileName));
        CSentboxRow row;
        row.messageId = id;
        row.serverMessageId = batch;
        row.messageText = text;
        // The time grows with the id, so the sent rows have the same order by time as by id.
        row.timeStamp = 1'700'000'000 + id;
        row.deletedFlag = deleted ? 1 : 0;
        ASSERT_TRUE(file.AddRow(row));
        CRecipientFile rlst;
        // The name is taken from the row itself, which keeps the recipient file tied to the
        // message it belongs to.
        ASSERT_TRUE(rlst.Open(messages, MakeRecipientFileName(row.SideFileBaseName())));
        for (const auto& [key, number, status] : recipients) {
            CRecipientRecord record;
            record.key = key;
            record.number = number;
            record.status = status;
            ASSERT_TRUE(rlst.AddRecipient(record));
        }
    }
    // The batch number links an answer to the sent row with the same server message id. No time is
    // set, so the order of answers in these tests does not come from time stamps.
    void AddInbox(std::int32_t id, std::uint32_t batch, const std::string& sender, const std::string& text,
                  bool deleted = false) {
        CInboxFile file;
        ASSERT_TRUE(file.Open(dir.path().string(), CInboxFile::kFileName));
        CInboxRow row;
        row.messageId = id;
        row.serverMessageId = batch;
        row.senderNumber = sender;
        row.messageText = text;
        row.deletedFlag = deleted ? 1 : 0;
        ASSERT_TRUE(file.AddRow(row));
    }

    // Declared before the settings and managers that use the folder, so it is destroyed after
    // them.
    test::TempDir dir;
    test::ScopedProfileSettings settings{dir.path(), ""};
    QueueDispatcher ui;
    // Holds a pointer to the dispatcher declared above, which therefore has to outlive it.
    ScopedUiDispatcher scope{&ui};
    CSentboxManager sent;
    CInboxManager inbox;
    std::string messages;
};

TEST_F(ConversationLoaderTest, SentRowsOfTheContactWithTheirAnswers) {
    // Two recipients with different statuses: the loaded item must take 8 from contact 7 and not 9
    // from the other one.
    AddSent(1, 500, "first", {{7, "447700900001", 8}, {9, "447700900009", 9}});
    AddSent(2, 600, "not to the contact", {{9, "447700900009", 8}});
    AddSent(3, 700, "deleted", {{7, "447700900001", 8}}, true);
    AddSent(4, 800, "second", {{7, "447700900001", 2}});
    AddInbox(100, 500, "447700900001", "answer one");
    AddInbox(101, 500, "+447700900001", "other prefix form");  // differs in a character: not shown
    AddInbox(102, 800, "447700900001", "answer two");
    AddInbox(103, 500, "447700900009", "from someone else");
    AddInbox(104, 800, "447700900001", "deleted answer", true);
    AddInbox(105, 500, "447700900001", "answer three");
    ASSERT_TRUE(sent.Open(CSentboxFile::kFileName));
    ASSERT_TRUE(inbox.Open(CInboxFile::kFileName));

    // Contact 7 gets messages 1 and 4: message 2 has another recipient and message 3 is deleted.
    // Each is followed by its answers in inbox order. Row 101 is left out for its plus sign, 103
    // for its sender and 104 because it is deleted.
    const ConversationLoadResult result = LoadConversationItems(sent, inbox, messages, 7);
    std::vector<std::string> texts;
    for (const auto& item : result.items) texts.push_back(item.text);
    EXPECT_EQ(texts,
              (std::vector<std::string>{"first", "answer one", "answer three", "second", "answer two"}));
    EXPECT_EQ(result.items[0].direction, kConversationOutgoing);
    EXPECT_EQ(result.items[0].status, 8);
    EXPECT_EQ(result.items[1].direction, kConversationIncoming);
    // An answer carries the id of the sent message it replies to, here 1, and not its own inbox id
    // 100.
    EXPECT_EQ(result.items[1].messageId, 1);
    EXPECT_EQ(result.items[3].status, 2);
    // This is the inbox id of the answer that stands last in the list, "answer two", even though
    // 105 is a higher id.
    EXPECT_EQ(result.lastInboxId, 102);
}

TEST_F(ConversationLoaderTest, ReplyLinkTextIsAppended) {
    // The number "1" is enough because the contact is matched by key 7; with no answers in this
    // test, no sender is compared.
    AddSent(1, 500, "see", {{7, "1", 8}});
    ASSERT_TRUE(sent.Open(CSentboxFile::kFileName));
    // No inbox row was written, yet opening must succeed, and the conversation then consists of
    // the sent message alone.
    ASSERT_TRUE(inbox.Open(CInboxFile::kFileName));
    // The callback's text is joined on exactly as returned, so it has to bring its own leading
    // space.
    const auto result = LoadConversationItems(sent, inbox, messages, 7,
                                              [](const CSentboxRow&) { return std::string(" :// online"); });
    ASSERT_EQ(result.items.size(), 1u);
    EXPECT_EQ(result.items[0].text, "see :// online");
}

}  // namespace
}  // namespace missivant
