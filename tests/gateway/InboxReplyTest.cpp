/*
 * Checks how the text of an inbox reply becomes CInboxRow records. ParseInboxLine handles one line
 * with fields split by pipes, ParseInboxReply hands rows to a sink one at a time, and
 * ParseInboxPage hands over all rows of a page in one call. A reply opens with a header line of
 * status, description and message count, and a line without its closing line feed is not stored. A
 * storage failure is reported apart from the return value, which stays true when the reply itself
 * was readable. The sinks here keep rows or ids in memory, so no inbox file is involved.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gateway/GatewayTestSupport.h"
#include "gateway/ServiceReplies.h"
#include "platform/Clock.h"

namespace missivant {
namespace {

using test::LocalSeconds;

TEST(ParseInboxLine, FillsANewRow) {
    CInboxRow row;
    ASSERT_TRUE(
        ParseInboxLine("45637657|27821234567|Hi|there|2024-03-05 13:14:15|27831000000|12345|8bit", row));
    EXPECT_EQ(row.messageId, 45637657);
    EXPECT_EQ(row.senderNumber, "27821234567");
    // The message text may itself contain pipes. This line splits into eight pieces for seven
    // fields, so the id and sender have to be taken from the left and the last four fields from
    // the right, with the rest forming the text.
    EXPECT_EQ(row.messageText, "Hi|there");
    EXPECT_EQ(row.timeStamp, LocalSeconds(2024, 3, 5, 13, 14, 15));
    EXPECT_EQ(row.receivingNumber, "27831000000");
    EXPECT_EQ(row.serverMessageId, 12345u);
    EXPECT_EQ(row.encoding, 8);

    CInboxRow unset;
    // A date that cannot be read and an empty server id do not reject the line; both become 0. The
    // next line has only six fields, one too few, and is refused.
    ASSERT_TRUE(ParseInboxLine("1|2|x|yesterday|3||7bit", unset));
    EXPECT_EQ(unset.timeStamp, 0);
    EXPECT_EQ(unset.serverMessageId, 0u);
    CInboxRow bad;
    EXPECT_FALSE(ParseInboxLine("1|2|x|2024-03-05 13:14:15|3|4", bad));
}

struct Store {
    std::vector<CInboxRow> rows;
    int failAt = -1;  // the index of the first row that cannot be stored
    // The sink compares failAt with the number of rows already kept. With failAt at 1 the first
    // row goes in and the second is refused, as is any later one, because the count no longer
    // grows. The sink points back to its Store, which must outlive it.
    IncomingRowSink Sink() {
        return [this](CInboxRow& row) {
            if (failAt >= 0 && static_cast<int>(rows.size()) == failAt) return false;
            rows.push_back(row);
            return true;
        };
    }
};

TEST(ParseInboxReply, PagesWithoutMessagesOrHeader) {
    struct Case {
        const char* reply;
        bool ok;
        int count;
    };
    // A header needs a line feed and all three fields. Its message count is taken as it stands:
    // the last case announces 1 message, brings none, and is still accepted.
    const Case cases[] = {
        {"", false, 0},
        {"0|ok|2", false, 0},  // no line feed
        {"\n1|2|x|2024-03-05 13:14:15|3|4|7bit\n", false, 0},
        {"0|ok\n", false, 0},
        {"0|ok|0\n1|2|x|2024-03-05 13:14:15|3|4|7bit\n", true, 0},  // count 0: no line is read
        {"0|ok|1\n", true, 1},
    };
    for (const auto& c : cases) {
        Store store;
        CInboxReplyHeader header;
        // Starts at a value the parser would not report, so finding 0 shows that it is set even
        // for a refused reply.
        int stored = -1;
        EXPECT_EQ(ParseInboxReply(c.reply, header, store.Sink(), stored), c.ok) << c.reply;
        EXPECT_EQ(stored, 0) << c.reply;
        EXPECT_TRUE(store.rows.empty()) << c.reply;
        if (c.ok) {
            EXPECT_EQ(header.messageCount, c.count);
        }
    }
}

TEST(ParseInboxReply, StoresEveryCompleteLineAsUnicode) {
    const std::string reply =
        "0|2 messages|3\n"
        "101|27821234567|Caf\xC3\xA9 \xE2\x82\xAC|2024-03-05 13:14:15|27831000000|0|7bit\n"
        "\n"
        "garbage line\n"
        "102|447700900123|a|b|2024-03-05 13:14:16|27831000000|555|16bit\n"
        "103|447700900123||2024-03-05 13:14:17|27831000000||8bit\n"
        "104|447700900123|no line feed|2024-03-05 13:14:18|27831000000||7bit";
    Store store;
    CInboxReplyHeader header;
    int stored = 0;
    // Starts as true so that the check below proves the parser clears it on success.
    bool appendFailed = true;
    ASSERT_TRUE(ParseInboxReply(reply, header, store.Sink(), stored, &appendFailed));
    EXPECT_FALSE(appendFailed);
    EXPECT_EQ(header.status, 0);
    EXPECT_EQ(header.description, "2 messages");
    EXPECT_EQ(header.messageCount, 3);
    ASSERT_EQ(stored, 3);
    ASSERT_EQ(store.rows.size(), 3u);

    const CInboxRow& first = store.rows[0];
    EXPECT_EQ(first.messageId, 101);
    EXPECT_EQ(first.messageText, "Caf\xC3\xA9 \xE2\x82\xAC");
    ASSERT_NE(first.HeldUnicodeText(), nullptr);
    // Both forms must hold the same text: nine bytes in UTF-8 and six units in UTF-16, as the
    // accented letter and the euro sign take one unit each.
    EXPECT_EQ(*first.HeldUnicodeText(), u"Caf\u00E9 \u20AC");
    EXPECT_EQ(first.encoding, 16);  // whatever the line said
    EXPECT_EQ(first.unicodeFlag, 1);
    EXPECT_EQ(first.sideFileFlag, 1);

    EXPECT_EQ(store.rows[1].messageText, "a|b");
    EXPECT_EQ(store.rows[1].serverMessageId, 555u);

    const CInboxRow& empty = store.rows[2];  // an empty text gets no UTF-16 text
    EXPECT_EQ(empty.messageText, "");
    EXPECT_EQ(empty.HeldUnicodeText(), nullptr);
    EXPECT_EQ(empty.encoding, 8);
    EXPECT_EQ(empty.unicodeFlag, 0);
}

TEST(ParseInboxReply, StopsAtTheFirstRowThatCannotBeStored) {
    const std::string reply =
        "0|ok|3\n"
        "201|1|a|2024-03-05 13:14:15|9||7bit\n"
        "202|1|b|2024-03-05 13:14:15|9||7bit\n"
        "203|1|c|2024-03-05 13:14:15|9||7bit\n";
    Store store;
    store.failAt = 1;
    CInboxReplyHeader header;
    int stored = 0;
    bool appendFailed = false;
    // The reply was well formed, so the result is true. The lost row shows up only in appendFailed
    // and in the stored count, and callers have to look at these as well.
    EXPECT_TRUE(ParseInboxReply(reply, header, store.Sink(), stored, &appendFailed));
    EXPECT_TRUE(appendFailed);
    EXPECT_EQ(stored, 1);
    ASSERT_EQ(store.rows.size(), 1u);
    EXPECT_EQ(store.rows[0].messageId, 201);  // 203 was not stored past the lost 202
}

TEST(ParseInboxPage, HandsThePageOverAtOnceAndCountsOnlyWhatWasStored) {
    const std::string reply =
        "0|ok|3\n"
        "201|1|a|2024-03-05 13:14:15|9||7bit\n"
        "202|1|b|2024-03-05 13:59:59|9||7bit\n"
        "203|1|c|2024-03-05 14:00:00|9||7bit\n"
        "204|1|no line feed|2024-03-05 14:00:00|9||7bit";
    std::vector<std::vector<std::int32_t>> calls;
    std::size_t accept = 3;
    // The sink returns how many rows from the front of the page it took. It captures accept by
    // reference, so changing that variable later changes the answer in the second run.
    const IncomingPageSink sink = [&](std::vector<CInboxRow>& rows) {
        std::vector<std::int32_t> ids;
        for (const auto& row : rows) ids.push_back(row.messageId);
        calls.push_back(ids);
        // The second and third rows lie one second apart on either side of a full hour. Times read
        // as part of a page must equal those parsed singly, even where the hour changes.
        EXPECT_EQ(rows[1].timeStamp, ParseLocalDateTime("2024-03-05 13:59:59"));
        EXPECT_EQ(rows[2].timeStamp, ParseLocalDateTime("2024-03-05 14:00:00"));
        return accept;
    };
    CInboxReplyHeader header;
    int stored = 0;
    bool appendFailed = true;
    EXPECT_TRUE(ParseInboxPage(reply, header, sink, stored, &appendFailed));
    // One call with three ids shows that the page was not split up. This has to be checked before
    // the second run, which adds another entry.
    EXPECT_EQ(calls, (std::vector<std::vector<std::int32_t>>{{201, 202, 203}}));
    EXPECT_EQ(stored, 3);
    EXPECT_FALSE(appendFailed);

    // The file took the first row only: the others do not count and the page failed.
    accept = 1;
    EXPECT_TRUE(ParseInboxPage(reply, header, sink, stored, &appendFailed));
    EXPECT_EQ(stored, 1);
    EXPECT_TRUE(appendFailed);
}

}  // namespace
}  // namespace missivant
