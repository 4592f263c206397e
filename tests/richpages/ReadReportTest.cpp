// The read report's rows, counts, chart texts, selections and handed-out contacts.
#include <gtest/gtest.h>

#include "platform/TextCodec.h"
#include "richpages/ReadReport.h"
#include "storage/BatchFile.h"
#include "storage/FileUtils.h"
#include "storage/TextUtils.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// Entries go into the file in the order of the list, and the test below relies on that when it
// compares the numbers read back. A failed ASSERT in here ends only this helper: the calling test
// records the failure and runs on.
void WriteBatch(const std::string& folder, const std::string& name, const std::vector<std::string>& numbers) {
    CBatchFile file;
    ASSERT_TRUE(file.Open(folder, name));
    for (const std::string& n : numbers) {
        CBatchEntryW e;
        e.number = Utf16FromUtf8(n);
        e.text = u"Hello";
        ASSERT_TRUE(file.AddEntryW(e));
    }
}

// An event with a time and the value 1, which ApplyReadEvents counts as a read.
CRMEventItem ReadAt(std::int64_t t) {
    CRMEventItem e;
    e.eventTime = t;
    e.eventValue = 1;
    return e;
}

// Follows four recipients through the whole chain: batch file, number list, rows, read events,
// counts and chart. Each stage takes the result of the one before, so a wrong order or a lost
// number early on shows up in the later checks too.
TEST(ReadReportTest, RowsCountsAndTimesFromTheBatchFile) {
    test::TempDir dir;
    const std::string folder = dir.path().string();
    const std::vector<std::string> numbers = {"61400000001", "61400000002", "61400000003", "61400000004"};
    WriteBatch(folder, MakeBatchFileName("msg_9"), numbers);
    const auto read = ReadBatchRecipients(folder, MakeBatchFileName("msg_9"));
    ASSERT_EQ(read, numbers);
    EXPECT_TRUE(ReadBatchRecipients(folder, "missing.btwc").empty());

    // The lookup stands in for the contact store: it gets a contact ID computed from the number
    // and returns false for an unknown one. Such a row still exists, with an empty display name,
    // so the report keeps four rows although just Ann is known.
    auto rows = BuildReadReportRows(read, [](std::uint32_t id, std::string& name) {
        if (id != CContactEntry::CalcContactID("61400000002")) return false;
        name = "Ann";
        return true;
    });
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].displayName, "");
    EXPECT_EQ(rows[1].displayName, "Ann");
    EXPECT_EQ(rows[1].contactId, CContactEntry::CalcContactID("61400000002"));
    // Before the read events are applied a row has no picture, shown by -1.
    EXPECT_EQ(rows[0].image, -1);

    // Events are keyed by contact ID, not by row. The third number is left out on purpose: rows 0,
    // 1 and 3 find an event and row 2 does not, which gives 3 read and 1 unread.
    std::map<std::uint32_t, CRMEventItem> events;
    for (const char* n : {"61400000001", "61400000002", "61400000004"})
        events[CContactEntry::CalcContactID(n)] = ReadAt(1700000000);
    const ReadReportCounts counts = ApplyReadEvents(rows, read, events);
    EXPECT_EQ(counts.read, 3);
    EXPECT_EQ(counts.unread, 1);
    EXPECT_EQ(rows[0].image, kReadImage);
    EXPECT_EQ(rows[0].timeText, FormatDateTime(1700000000));
    EXPECT_EQ(rows[2].image, kUnreadImage);
    EXPECT_EQ(rows[2].timeText, "");
    // 3 of 4 recipients gives 75.00% and 1 of 4 gives 25.00%; the raw counts go along unchanged as
    // the chart's values.
    const ReadReportChart chart = MakeReadReportChart(counts);
    EXPECT_EQ(chart.readValue, 3);
    EXPECT_EQ(chart.unreadValue, 1);
    EXPECT_EQ(chart.readText, "75.00% Read");
    EXPECT_EQ(chart.unreadText, "25.00% Unread");
}

TEST(ReadReportTest, ChartTexts) {
    struct Case {
        int read, unread;
        const char* readText;
        const char* unreadText;
    };
    // Shares are taken of read plus unread and rounded to two decimals: 1 of 3 becomes 33.33 and 2
    // of 3 becomes 66.67. With both counts zero there is nothing to divide by, so both texts must
    // read 0.00.
    const Case cases[] = {
        {0, 0, "0.00% Read", "0.00% Unread"},  // no recipient: never "nan"
        {1, 2, "33.33% Read", "66.67% Unread"},
        {0, 5, "0.00% Read", "100.00% Unread"},
        {7, 0, "100.00% Read", "0.00% Unread"},
    };
    for (const Case& c : cases) {
        const ReadReportChart chart = MakeReadReportChart({c.read, c.unread});
        EXPECT_EQ(chart.readText, c.readText);
        EXPECT_EQ(chart.unreadText, c.unreadText);
        EXPECT_EQ(chart.readValue, c.read);
    }
}

// Rows are counted, not distinct contacts. One event in the map serves rows 0 and 2, because both
// numbers lead to the same contact ID, so the counts are 2 read and 1 unread.
TEST(ReadReportTest, ARecipientListedTwiceCountsTwiceAndFillsBothRows) {
    const std::vector<std::string> numbers = {"0400111222", "0400333444", "0400111222"};
    // A null lookup is accepted here: rows are built without asking for names.
    auto rows = BuildReadReportRows(numbers, nullptr);
    std::map<std::uint32_t, CRMEventItem> events{{CContactEntry::CalcContactID("0400111222"), ReadAt(1000)}};
    const ReadReportCounts counts = ApplyReadEvents(rows, numbers, events);
    EXPECT_EQ(counts.read, 2);
    EXPECT_EQ(counts.unread, 1);
    EXPECT_EQ(rows[2].image, kReadImage);
    EXPECT_FALSE(rows[2].timeText.empty());
}

// The selection result has one flag per row, in row order.
TEST(ReadReportTest, SelectionButtons) {
    std::vector<ReadReportRow> rows(3);
    // A row counts as read by its time text alone. No picture is set here, and row 1 is still
    // picked for Read.
    rows[1].timeText = "2026/01/01 10:00:00";
    EXPECT_EQ(SelectReportRows(rows, ReportSelection::Read), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(SelectReportRows(rows, ReportSelection::Unread), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(SelectReportRows(rows, ReportSelection::All), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(SelectReportRows(rows, ReportSelection::None), (std::vector<bool>{false, false, false}));
    // Without its time the row falls back to unread, so Read now selects nothing.
    rows[1].timeText.clear();
    EXPECT_EQ(SelectReportRows(rows, ReportSelection::Read), (std::vector<bool>{false, false, false}));
}

// Three rows, of which just the middle number has a stored contact. The tests set the selection
// and the answer to the question, then walk the contacts and count how often the question was
// asked.
class ReportContactsTest : public ::testing::Test {
protected:
    void SetUp() override {
        rows = BuildReadReportRows({"0400000001", "0400000002", "0400000003"}, nullptr);
        stored = CContactEntry::CalcContactID("0400000002");
    }
    // The callbacks capture the fixture, so a test can change the selection or the answer after
    // the object is made and the next call sees it. The contact callback fills the entry and
    // refreshes its ID after setting the number.
    CReadReportContacts Make() {
        return CReadReportContacts(
            rows, [this] { return selected; },
            [this](std::uint32_t id, CContactEntry& out) {
                if (id != stored) return false;
                out.SetMobileNumber("0400000002");
                out.SetDisplayName("Bob");
                out.UpdateContactID();
                return true;
            },
            [this] {
                ++asked;
                return answer;
            });
    }
    std::vector<ReadReportRow> rows;
    // Row indexes in the order in which the contacts are to be handed out.
    std::vector<int> selected;
    std::uint32_t stored = 0;
    // Counts calls of the question callback; the answer below is what that callback returns.
    int asked = 0;
    bool answer = true;
};

// Row 0 has no stored contact, so the question is asked and a contact is made from the number
// alone. Row 1 comes from the store as Bob, and row 2 is made from its number without asking
// again.
TEST_F(ReportContactsTest, StoredAndNumberOnlyContactsAfterOneQuestion) {
    selected = {0, 1, 2};
    auto contacts = Make();
    EXPECT_EQ(contacts.GetContactCount(), 3);
    CContactEntry c;
    ASSERT_TRUE(contacts.GetFirstContact(c));
    EXPECT_EQ(c.GetMobileNumber(), "0400000001");
    EXPECT_EQ(c.GetFormattedNumberText(), "0400000001");
    EXPECT_TRUE(c.IsInternational());
    EXPECT_EQ(c.GetContactID(), rows[0].contactId);
    ASSERT_TRUE(contacts.GetNextContact(c));
    EXPECT_EQ(c.GetDisplayName(), "Bob");
    ASSERT_TRUE(contacts.GetNextContact(c));
    EXPECT_EQ(c.GetMobileNumber(), "0400000003");
    // The index of the row behind the contact handed out last.
    EXPECT_EQ(contacts.LastRow(), 2);
    EXPECT_FALSE(contacts.GetNextContact(c));
    EXPECT_EQ(asked, 1) << "agreeing once covers every further missing contact";
    // Removal is refused: the contacts here come from a report selection.
    EXPECT_TRUE(contacts.RemoveContact(c) == false);
    // A new action asks again.
    contacts.ResetMissingQuestion();
    ASSERT_TRUE(contacts.GetFirstContact(c));
    EXPECT_EQ(asked, 2);
}

// Row 1 is stored and comes out without a question. Row 2 is not, the answer is no, and the walk
// ends there: row 0 is not reached, and a further call returns false without asking a second time.
TEST_F(ReportContactsTest, DecliningEndsAtTheFirstMissingContact) {
    selected = {1, 2, 0};
    answer = false;
    auto contacts = Make();
    CContactEntry c;
    ASSERT_TRUE(contacts.GetFirstContact(c));
    EXPECT_EQ(c.GetDisplayName(), "Bob");
    EXPECT_FALSE(contacts.GetNextContact(c));
    EXPECT_FALSE(contacts.GetNextContact(c));
    EXPECT_EQ(asked, 1);
    // The selection is fetched through the callback at the time of the call, so clearing it
    // empties an object that already exists.
    selected.clear();
    EXPECT_FALSE(contacts.GetFirstContact(c));
    EXPECT_EQ(contacts.GetContactCount(), 0);
}

}  // namespace
}  // namespace missivant
