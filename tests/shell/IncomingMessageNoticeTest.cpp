// The incoming-message notice: the receive schedule starts over for every new
// row; the row, read again at its record position, reaches the conversation
// windows as an incoming item, also when no Inbox list was ever filled; a
// record that no longer carries the message id adds nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gateway/InboxManager.h"
#include "gateway/InboxRow.h"
#include "platform/Dispatcher.h"
#include "shell/IncomingMessageNotice.h"
#include "storage/SettingsFile.h"
#include "support/ProfileSettings.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

class FakeConversations final : public IConversationWindows {
public:
    int GetWindowCount() override { return windows; }
    void AddItem(const CConversationItem& item) override { items.push_back(item); }
    void UpdateItemStatus(std::int32_t, int) override {}
    int windows = 1;
    std::vector<CConversationItem> items;
};

class IncomingMessageNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui.AdoptCurrentThread();
        inbox.SetFolder(profile.string());
        ASSERT_TRUE(inbox.Open(CInboxFile::kFileName));
        notice.SetScheduleReset([this] { ++resets; });
        notice.SetRowReader([this](std::int32_t position, std::int32_t id, CInboxRow& row) {
            return ReloadInboxRow(inbox, position, id, row);
        });
        notice.SetConversationWindows(&windows);
    }
    void TearDown() override {
        inbox.Close();
    }
    CInboxRow Received(std::int32_t id, const std::string& text) {
        CInboxRow row;
        row.messageId = id;
        row.messageText = text;
        row.senderNumber = "+44 7700 900123";
        row.timeStamp = 1'700'000'000;  // 2023-11-14 22:13:20 UTC
        row.encoding = 7;
        EXPECT_TRUE(inbox.AddIncomingRow(row));  // no views: the Inbox list takes no row
        return row;
    }

    QueueDispatcher ui;
    ScopedUiDispatcher scope{&ui};
    test::TempDir dir;
    std::filesystem::path profile = dir / "anna";
    test::ScopedProfileSettings settings{profile};
    CInboxManager inbox;
    CIncomingMessageNotice notice;
    FakeConversations windows;
    int resets = 0;
};

TEST_F(IncomingMessageNoticeTest, TheRowReachesTheConversationWindowsByItsPosition) {
    Received(1, "first");
    const CInboxRow row = Received(2, "hello there");
    EXPECT_TRUE(notice.OnIncomingMessage(row.GetRecordPosition(), 2));
    EXPECT_EQ(resets, 1);
    ASSERT_EQ(windows.items.size(), 1u);
    CConversationItem expected;
    expected.text = "hello there";
    expected.timeLabel = "Tue 2023/11/14 22:13:20";
    expected.messageId = 2;
    expected.contactId = 1'700'900'123u;
    expected.SetIncoming();
    EXPECT_EQ(windows.items[0], expected);
    EXPECT_EQ(windows.items[0].direction, CConversationItem::kIncoming);
}

TEST_F(IncomingMessageNoticeTest, EdgeCasesStillResetTheSchedule) {
    const CInboxRow row = Received(7, "x");
    struct Case {
        std::int32_t position;
        std::int32_t id;
        int windowCount;
    };
    const Case cases[] = {
        {row.GetRecordPosition(), 8, 1},         // the record carries another id
        {-1, 7, 1},                              // position unknown
        {row.GetRecordPosition() + 1368, 7, 1},  // past the end
        {row.GetRecordPosition(), 7, 0},         // no conversation window open
    };
    int expectedResets = 0;
    for (const auto& c : cases) {
        windows.windows = c.windowCount;
        EXPECT_FALSE(notice.OnIncomingMessage(c.position, c.id));
        EXPECT_EQ(resets, ++expectedResets);
    }
    EXPECT_TRUE(windows.items.empty());
    // Without windows installed the null windows take nothing.
    notice.SetConversationWindows(nullptr);
    EXPECT_EQ(notice.GetConversationWindows().GetWindowCount(), 0);
}

}  // namespace
}  // namespace missivant
