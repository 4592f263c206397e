#include <gtest/gtest.h>

#include <map>
#include <string>

#include "gateway/ContactLookup.h"
#include "gateway/InboxRow.h"
#include "gateway/OutboxRow.h"
#include "gateway/SentboxRow.h"
#include "platform/Clock.h"
#include "platform/TextCodec.h"
#include "kit/MessageListRows.h"

namespace missivant {
namespace {

constexpr std::int64_t kThursday = 1749686400;  // 2025-06-12 00:00:00 UTC
constexpr std::int64_t kNow = 1750000000;       // 2025-06-15 15:06:40 UTC, a Sunday

class MapLookup : public IContactLookup {
public:
    std::map<std::uint32_t, CContactEntry> contacts;
    std::vector<std::uint32_t> asked;
    bool FindContact(std::uint32_t id, CContactEntry& entry) override {
        asked.push_back(id);
        auto it = contacts.find(id);
        if (it == contacts.end()) return false;
        entry = it->second;
        return true;
    }
};

class MessageListRowsTest : public testing::Test {
protected:
    void SetUp() override { SetClock(&clock_); }
    void TearDown() override { SetClock(nullptr); }
    FixedClock clock_{kNow};
};

TEST_F(MessageListRowsTest, DayDateTimeUsesTheProgramsWeekdayNames) {
    EXPECT_EQ(FormatDayDateTime(kThursday), "Thr 2025/06/12 00:00:00");
    EXPECT_EQ(FormatDayDateTime(kNow), "Sun 2025/06/15 15:06:40");
    EXPECT_EQ(FormatDayDateTime(kNow - 86400 * 3), "Thr 2025/06/12 15:06:40");
    EXPECT_EQ(FormatSortKey(kNow), "20250615150640");
}

TEST_F(MessageListRowsTest, OutboxStatusAndImage) {
    struct Case {
        std::int64_t age;
        int http, reply, sent;
        std::uint32_t batch;
        bool inserted;
        const char* status;
        int image;
    } cases[] = {
        // Queued over a minute ago: automatic sends leave it; nothing expired.
        {61, 200, 0, 0, 0, true, kHeldBackText, 9},
        {61, 500, 0, 0, 0, true, kHeldBackText, 2},
        {10, 500, 0, 0, 0, true, "HTTP/Extended Error 500", 2},
        // Network failures in words, never a system error number.
        {10, 12029, 0, 0, 0, true,
         "Not sent: the service could not be reached (connection refused). It will be sent again.", 2},
        {10, 12152, 0, 0, 0, false,
         "Sent, reply not readable: it will be sent again and the service drops repeats.", 2},
        {10, 12045, 0, 0, 0, true, "Not sent: the service's certificate is not trusted.", 2},
        {10, 500, 0, 0, 0, false, "HTTP Error 500", 2},
        {10, 0, 0, 0, 0, true, "Unsent", 9},
        {60, 0, 0, 0, 0, true, "Unsent", 9},
        // Answered, yet no batch id, no reply code and no sent flag: nothing was sent.
        {10, 200, 0, 0, 0, true, "Unsent", 9},
        {10, 200, 0, 0, 7, true, "In progress", 9},
        {10, 200, 0, 1, 0, true, "In progress", 9},
    };
    for (const auto& c : cases) {
        COutboxRow row;
        row.timeStamp = kNow - c.age;
        row.lastHttpStatus = c.http;
        row.serviceReplyCode = c.reply;
        row.sentFlag = c.sent;
        row.serverMessageId = c.batch;
        EXPECT_EQ(OutboxStatusText(row, c.inserted), c.status) << c.http << " " << c.age;
        EXPECT_EQ(GetOutboxRowImage(c.http, c.reply), c.image);
    }
    COutboxRow ok;
    ok.timeStamp = kNow;
    ok.lastHttpStatus = 200;  // answered with a reply code: its text, not "Unsent"
    ok.serviceReplyCode = 11;
    EXPECT_EQ(OutboxStatusText(ok, true), "Delivered to mobile");
    EXPECT_EQ(GetOutboxRowImage(200, 5), 2);
}

TEST_F(MessageListRowsTest, SentAndInboxImages) {
    const int expected[] = {11, 6, 5, 7, 7, 7, 7, 7, 3, 2, 9, 9, 9, 4, 9, 4, 8, 2, 7, 7};
    for (int code = 0; code < 20; ++code) EXPECT_EQ(GetSentRowImage(code), expected[code]) << code;
    CInboxRow in;
    in.messageId = 5;
    EXPECT_EQ(GetInboxRowImage(in), 1);
    in.readFlag = 1;
    EXPECT_EQ(GetInboxRowImage(in), 0);
    in.messageId = 0;
    EXPECT_EQ(GetInboxRowImage(in), 13);
    in.readFlag = 0;
    EXPECT_EQ(GetInboxRowImage(in), 12);
}

TEST_F(MessageListRowsTest, InboxRowColumnsAndDisplayName) {
    MapLookup lookup;
    CContactEntry ann;
    ann.SetDisplayName("Ann");
    ann.SetFormattedNumber("+44 7700 900123");
    lookup.contacts[1700900123] = ann;
    CInboxRow row;
    row.senderNumber = "447700900123";
    row.messageId = 42;
    row.recordPosition = 1368;
    row.messageText = "hello";
    row.timeStamp = kThursday;
    const FolderListRow r = MakeInboxListRow(row, lookup);
    EXPECT_EQ(r.position, 1368);
    EXPECT_EQ(r.messageId, 42u);
    EXPECT_EQ(r.image, 1);
    EXPECT_EQ(r.Cell(inboxcol::kFrom), "447700900123");
    EXPECT_EQ(r.Cell(inboxcol::kDisplayName), "Ann (+44 7700 900123)");
    EXPECT_EQ(r.Cell(inboxcol::kMessage), "hello");
    EXPECT_EQ(r.Cell(inboxcol::kReceived), "Thr 2025/06/12 00:00:00");
    EXPECT_EQ(r.Cell(inboxcol::kMessageId), "42");
    EXPECT_EQ(r.Cell(inboxcol::kSortN), "20250612000000");

    row.senderNumber = "900123";  // short numbers are used whole after the 1
    EXPECT_EQ(MakeInboxListRow(row, lookup).Cell(inboxcol::kDisplayName), "");
    EXPECT_EQ(lookup.asked.back(), 1900123u);
    lookup.asked.clear();
    row.senderNumber = "ACME";  // no digits: no lookup at all
    EXPECT_EQ(MakeInboxListRow(row, lookup).Cell(inboxcol::kDisplayName), "");
    EXPECT_TRUE(lookup.asked.empty());
}

TEST_F(MessageListRowsTest, LongNarrowTextsAreCutAndUnicodeTextsAreNot) {
    std::string longText(2000, 'x');
    CInboxRow row;
    row.messageId = 1;
    row.messageText = longText;
    CNullContactLookup none;
    EXPECT_EQ(MakeInboxListRow(row, none).Cell(inboxcol::kMessage).size(), 1022u);
    row.encoding = 16;
    EXPECT_EQ(MakeInboxListRow(row, none).Cell(inboxcol::kMessage).size(), 2000u);
    std::string euros;
    for (int i = 0; i < 1100; ++i) euros += "\xE2\x82\xAC";
    EXPECT_EQ(CutListText(euros).size(), 1022u * 3);
}

TEST_F(MessageListRowsTest, OutboxAndSentColumns) {
    COutboxRow o;
    o.messageId = 7;
    o.recordPosition = 1976;
    o.recipientsText = " 447700900123 ";
    o.groupsText = "Team ";
    o.messageText = "queued";
    o.timeStamp = kNow;
    o.serverMessageId = 4000000000u;
    o.lastHttpStatus = 500;
    FolderListRow r = MakeOutboxListRow(o, true, "");
    EXPECT_EQ(r.Cell(outboxcol::kTo), "447700900123; Team");
    EXPECT_EQ(r.Cell(outboxcol::kCreated), "Sun 2025/06/15 15:06:40");
    EXPECT_EQ(r.Cell(outboxcol::kStatus), "HTTP/Extended Error 500");
    EXPECT_EQ(r.Cell(outboxcol::kMessageId), "7");
    EXPECT_EQ(r.Cell(outboxcol::kServerId), "4000000000");
    EXPECT_EQ(r.image, 2);

    CFolderListModel list(OutboxListTable());
    EXPECT_FALSE(UpdateOutboxListRow(list, o, ""));
    InsertOutboxListRow(list, o, "");
    EXPECT_TRUE(UpdateOutboxListRow(list, o, ""));
    EXPECT_EQ(list.GetCell(0, outboxcol::kStatus), "HTTP Error 500");
    COutboxRow zero = o;
    zero.messageId = 0;
    EXPECT_FALSE(DeleteOutboxListRow(list, zero));
    EXPECT_TRUE(DeleteOutboxListRow(list, o));
    EXPECT_EQ(list.GetCount(), 0);

    CSentboxRow s;
    s.messageId = 9;
    s.serverMessageId = 123;
    s.statusSummaryCode = 16;
    s.recipientsText = "447700900123";
    s.messageText = "sent";
    s.timeStamp = kThursday;
    r = MakeSentListRow(s, "");
    EXPECT_EQ(r.image, 8);
    EXPECT_EQ(r.Cell(sentcol::kTo), "447700900123");
    EXPECT_EQ(r.Cell(sentcol::kSent), "Thr 2025/06/12 00:00:00");
    EXPECT_EQ(r.Cell(sentcol::kServerId), "123");
    EXPECT_EQ(r.Cell(sentcol::kMessageId), "9");
}

// The lists come as the compose window keeps them; the cell has no blank or
// separator at either end.
TEST_F(MessageListRowsTest, TheToCellJoinsTheEntriesOfBothLists) {
    const struct {
        const char* recipients;
        const char* groups;
        const char* cell;
    } cases[] = {
        {"Ann Lee; ", "", "Ann Lee"},
        {"", "Customers; ", "Customers"},
        {"Ann Lee; 447700900123; ", "Customers; Staff; ", "Ann Lee; 447700900123; Customers; Staff"},
        {" 447700900123 ", "Team ", "447700900123; Team"},
        {";  ; ", " ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToColumnText(c.recipients, c.groups), c.cell) << c.recipients << "|" << c.groups;
}

TEST_F(MessageListRowsTest, InboxUpdateKeepsNameAndKey) {
    MapLookup lookup;
    CContactEntry ann;
    ann.SetDisplayName("Ann");
    lookup.contacts[1700900123] = ann;
    CInboxRow row;
    row.senderNumber = "447700900123";
    row.messageId = 3;
    row.recordPosition = 0;
    row.timeStamp = kNow;
    CFolderListModel list(InboxListTable());
    InsertInboxListRow(list, row, lookup);
    row.readFlag = 1;
    row.timeStamp = kThursday;
    lookup.contacts.clear();
    EXPECT_TRUE(UpdateInboxListRow(list, row));
    EXPECT_EQ(list.GetRow(0).image, 0);
    EXPECT_EQ(list.GetCell(0, inboxcol::kReceived), "Thr 2025/06/12 00:00:00");
    EXPECT_EQ(list.GetCell(0, inboxcol::kSortN), "20250615150640");
    EXPECT_NE(list.GetCell(0, inboxcol::kDisplayName), "");
    row.recordPosition = 99;
    EXPECT_FALSE(UpdateInboxListRow(list, row));
    EXPECT_FALSE(DeleteInboxListRow(list, row));
}

TEST_F(MessageListRowsTest, ForwardTextAndCopyLineAndSendPhases) {
    EXPECT_EQ(ForwardText(std::string(152, 'a')), "Fwd>>:\r\n" + std::string(152, 'a'));
    EXPECT_EQ(ForwardText(std::string(152, 'a')).size(), 160u);
    EXPECT_EQ(ForwardText(std::string(153, 'a')), std::string(153, 'a'));

    CFolderListModel list(InboxListTable());
    CInboxRow row;
    row.senderNumber = "447700900123";
    row.messageId = 3;
    row.messageText = "hi there";
    row.timeStamp = kThursday;
    CNullContactLookup none;
    InsertInboxListRow(list, row, none);
    EXPECT_EQ(InboxCopyLine(list, 0), "2025/06/12 00:00:00\t447700900123\t\thi there\r\n");

    EXPECT_EQ(SendPhaseDisplay(1).status, "Building message for sending...");
    EXPECT_EQ(SendPhaseDisplay(1).image, 10);
    EXPECT_EQ(SendPhaseDisplay(2).status, "Sending message...");
    EXPECT_EQ(SendPhaseDisplay(2).image, 5);
    EXPECT_EQ(SendPhaseDisplay(3).status, "");
    EXPECT_EQ(SendPhaseDisplay(3).image, 9);
    EXPECT_EQ(SendPhaseDisplay(4).image, 2);
    EXPECT_EQ(SendPhaseDisplay(99).image, 9);
}

}  // namespace
}  // namespace missivant
