/*
 * Runs message searches over a fixed set of Sentbox, Inbox and Outbox rows and checks which rows
 * come back and how they are shown. The search tests call SetUpBoxes first, then Run with a
 * filter, and read the outcome through Ids, Rows or the model. The row IDs tell the box: 1 to 4
 * are sent, 11 to 13 received, and 21 to 24 are in the Outbox. Two rows contain the searched word
 * but are expected in no result: 3, which is purged, and 23, which is accepted and marked sent.
 */
#include <gtest/gtest.h>

#include "contacts/SearchFixture.h"
#include "gateway/StatusTexts.h"

namespace missivant::test {
namespace {

using namespace search;

class MessageSearchTest : public SearchFixture {
protected:
    void SetUpBoxes() {
        // The spaces around the name matter: the result cell shows it trimmed as "Ann;", while the
        // joined list text is searched with the trailing space still in it.
        CSentboxRow s1 = Sent(1, "  Ann; ", "Hello there", kDay);
        s1.groupsText = "Team";
        AddSent(s1);
        // The last second of the day, 23:59:59. Row 4, one second later, belongs to the next day,
        // so the two rows mark the upper edge of the date range.
        CSentboxRow s2 = Sent(2, "Bob", "deleted hello", kDay + 86399);
        s2.deletedFlag = 1;
        AddSent(s2);
        CSentboxRow s3 = Sent(3, "Cy", "purged hello", kDay);
        s3.purgedFlag = 1;
        AddSent(s3);
        AddSent(Sent(4, "Dee", "late hello", kDay + 86400));

        CInboxRow i1 = Inbox(11, "447700900111", "Hello back", kDay + 10);
        i1.readFlag = 1;
        AddInbox(i1);
        // A sender without digits has no number to look up, so the result shows the text as it
        // stands.
        AddInbox(Inbox(12, "+abc", "Hello from a name", kDay));
        CInboxRow i3 = Inbox(13, "447700900999", "deleted hello in", kDay);
        i3.deletedFlag = 1;
        AddInbox(i3);

        AddOutbox(Outbox(21, " Eve ", "Hello queued", kDay));
        COutboxRow draft = Outbox(22, "Fay", "Hello draft", kDay);
        draft.draftFlag = 1;
        AddOutbox(draft);
        COutboxRow accepted = Outbox(23, "Gus", "Hello accepted", kDay);
        accepted.serverMessageId = 900;
        accepted.lastHttpStatus = 200;
        accepted.sentFlag = 1;
        AddOutbox(accepted);
        COutboxRow failed = Outbox(24, "Hal", "Hello failed", kDay);
        failed.lastHttpStatus = 503;
        failed.deletedFlag = 1;
        AddOutbox(failed);
        OpenBoxes();
    }
    CSearchFilterParameters Dates(int criterion, std::int64_t start, std::int64_t end, int scope) {
        CSearchFilterParameters f = Filter(kTypeMessages, criterion, kOpBetween, "", scope);
        f.startTime = start;
        f.endTime = end;
        return f;
    }
};

TEST_F(MessageSearchTest, RowsCellByCellForEachBox) {
    // With this contact present, the sender of row 11 is shown as "Ann (447700900111)".
    Add("447700900111", "Ann");
    SetUpBoxes();
    Run(Filter(kTypeMessages, kCritMessageText, kOpContains, "hello", kScopeEverything));
    const std::string sentStatus = GetSentStatusSummaryText(sentRows[0]);
    const auto rows = Rows();
    // Results come box by box: Sentbox, Inbox, Outbox. The list is asserted because the checks
    // below go by position; rows[3] is message 11 and rows[8] is message 24.
    ASSERT_EQ(Ids(), (std::vector<std::uint32_t>{1, 2, 4, 11, 12, 13, 21, 22, 24}));
    EXPECT_EQ(rows[0], "|Sentbox|Ann;|Team|2025/06/16 00:00:00|Hello there|" + sentStatus + "|0|0||");
    EXPECT_EQ(rows[1], "|Sentbox|Bob||2025/06/16 23:59:59|deleted hello|" + sentStatus + "|1|1968||");
    EXPECT_EQ(rows[3], "|Inbox|Ann (447700900111)||2025/06/16 00:00:10|Hello back|Read|0|0||");
    EXPECT_EQ(rows[4], "|Inbox|+abc||2025/06/16 00:00:00|Hello from a name|Unread|0|1368||");
    EXPECT_EQ(rows[6], "|Outbox|Eve||2025/06/16 00:00:00|Hello queued|Unsent|0|0||");
    EXPECT_EQ(rows[7].substr(0, 7), "|Draft|");
    EXPECT_EQ(rows[8], "|Outbox|Hal||2025/06/16 00:00:00|Hello failed|HTTP/Extended Error 503|1|5928||");
    // The image follows the box, 7 for sent, 5 for received and 6 for the Outbox with its draft,
    // but deleted rows 2, 13 and 24 get 3 whichever box they are in.
    const int images[] = {7, 3, 7, 5, 5, 3, 6, 6, 3};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(model.GetRow(i).image, images[i]) << i;
}

TEST_F(MessageSearchTest, ScopesLeaveOutBoxesAndDeletedRows) {
    SetUpBoxes();
    struct Case {
        int scope;
        std::vector<std::uint32_t> ids;
    } cases[] = {
        {kScopeInboxAndSentbox, {1, 4, 11, 12}},
        {kScopeInbox, {11, 12}},
        {kScopeSentbox, {1, 4}},
        {kScopeEverything, {1, 2, 4, 11, 12, 13, 21, 22, 24}},
    };
    for (const Case& c : cases) {
        // The capitals match "Hello" and "hello" alike. The narrower scopes drop deleted rows 2
        // and 13, which only kScopeEverything brings back along with the Outbox.
        Run(Filter(kTypeMessages, kCritMessageText, kOpContains, "HELLO", c.scope));
        EXPECT_EQ(Ids(), c.ids) << c.scope;
    }
    CSearchFilterParameters exact =
        Filter(kTypeMessages, kCritMessageText, kOpContains, "HELLO", kScopeEverything);
    exact.caseSensitive = true;
    Run(exact);
    EXPECT_EQ(model.GetRowCount(), 0);
}

TEST_F(MessageSearchTest, DatesAreInclusiveAndDraftsAreNeverSent) {
    SetUpBoxes();
    Run(Dates(kCritDateSent, kDay, kDay + 86399, kScopeEverything));
    EXPECT_EQ(Ids(), (std::vector<std::uint32_t>{1, 2, 21, 24}));  // not 4 (next day), not draft 22
    // Start and end are the same second, so row 11 is found only if both ends count as inside the
    // range.
    Run(Dates(kCritDateReceived, kDay + 10, kDay + 10, kScopeEverything));
    EXPECT_EQ(Ids(), std::vector<std::uint32_t>{11});
}

TEST_F(MessageSearchTest, ListTextsAreJoinedWithoutSeparator) {
    SetUpBoxes();
    // Row 1 is searched as "  Ann; " directly followed by "Team", that is "  Ann; Team". Three
    // spaces don't occur in it, but "; team" does, thanks to the space stored after the semicolon.
    Run(Filter(kTypeMessages, kCritToGroupText, kOpContains, "ann;   team", kScopeEverything));
    EXPECT_EQ(model.GetRowCount(), 0);
    Run(Filter(kTypeMessages, kCritToGroupText, kOpContains, "; team", kScopeEverything));
    EXPECT_EQ(Ids(), std::vector<std::uint32_t>{1});
}

TEST_F(MessageSearchTest, NumbersMatchRecipientFilesAndSendersExactly) {
    SetUpBoxes();
    WriteRecipients(1, {{1700900111, "447700900111", 0}});
    WriteRecipients(21, {{1700900111, "447700900111", -1}});
    // The contact ID equals that of the matching entries, so the comparison must rest on the
    // number's text and not on the ID.
    WriteRecipients(4, {{1700900111, "07700900111", 0}});  // another form: no match
    Run(Filter(kTypeMessages, kCritSentOrReceived, kOpExactly, "447700900111", kScopeEverything));
    EXPECT_EQ(Ids(), (std::vector<std::uint32_t>{1, 11, 21}));
    Run(Filter(kTypeMessages, kCritSentTo, kOpExactly, "447700900111", kScopeEverything));
    EXPECT_EQ(Ids(), (std::vector<std::uint32_t>{1, 21}));
    Run(Filter(kTypeMessages, kCritReceivedFrom, kOpExactly, "447700900111", kScopeEverything));
    EXPECT_EQ(Ids(), std::vector<std::uint32_t>{11});
    // Messages without a recipient file do not match and get none.
    EXPECT_FALSE(HasFile("Messages/msg_2.rlst"));
    EXPECT_FALSE(HasFile("Messages/msg_22.rlst"));
    EXPECT_FALSE(IsMessageRecipient(folder(), 99, "447700900111"));
}

TEST_F(MessageSearchTest, SenderContactIdsUseDigitsOnly) {
    // The plus sign and spaces are skipped. The result is the ID used in the recipient entries
    // above, and a text without digits gives 0.
    EXPECT_EQ(SenderContactId("+44 7700 900111"), 1700900111u);
    EXPECT_EQ(SenderContactId("+abc"), 0u);
    EXPECT_EQ(SenderContactId(""), 0u);
}

// An Outbox row the service answered without a batch id, a reply code or the sent
// flag was not sent.
TEST(MessageSearchStatusTest, AnAnswerThatSentNothingIsUnsent) {
    COutboxRow row;
    row.lastHttpStatus = 200;
    EXPECT_EQ(OutboxStatusText(row), "Unsent");
    // The reply code alone changes the text; the HTTP status is still 200 and the sent flag is
    // still not set.
    row.serviceReplyCode = 11;
    EXPECT_EQ(OutboxStatusText(row), "Delivered to mobile");
}

}  // namespace
}  // namespace missivant::test
