/*
 * Checks how the delivery results of one sent message are loaded, summarised, sorted and printed.
 * The fixture writes a recipient file for a message id into a temporary Messages folder,
 * CSentItemResults::Load reads it back through a filter and a contact lookup, and the tests
 * compare rows, totals and print lines. Load goes by the id held in results.Message(), so that id
 * must match the file written. Two recording classes replace the progress display and the message
 * pane and log their calls, so whole sequences can be compared as string lists.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gateway/ContactLookup.h"
#include "gateway/MessagePanePrinter.h"
#include "gateway/SentItemResults.h"
#include "gateway/SentboxManager.h"
#include "gateway/StatusTexts.h"
#include "platform/UiServices.h"
#include "storage/FileUtils.h"
#include "storage/RecipientFile.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// Test data for one entry of a recipient file. WriteRecipients copies the three fields into a
// CRecipientRecord, and key and number are expected back unchanged in the loaded row.
struct Recipient {
    std::int32_t key;
    const char* number;
    std::int32_t status;
};

// Statuses of every class: delivered 11 and 30, failed 50, on the network 10,
// pending 0, no report yet -1.
const std::vector<Recipient> kMixed = {
    {1700900001, "447700900001", 11}, {1700900002, "447700900002", 50}, {1700900003, "447700900003", 10},
    {1700900004, "447700900004", 0},  {1700900005, "447700900005", -1}, {1700900006, "447700900006", 30},
};

// The formatted number is the mobile number with a plus in front, which gives a display text such
// as "Anna Smith (+447700900001)". UpdateContactID runs after the fields are set, because
// MapLookup files the entry under the id it leaves behind.
CContactEntry Contact(const char* first, const char* surname, const char* number) {
    CContactEntry entry;
    entry.SetFirstName(first);
    entry.SetSurname(surname);
    entry.SetMobileNumber(number);
    entry.SetFormattedNumber(std::string("+") + number);
    entry.UpdateContactID();
    return entry;
}

// The profile's contacts as the results see them: found by contact id.
class MapLookup final : public IContactLookup {
public:
    // The map holds one entry for each id, so a later contact with the same id replaces an earlier
    // one.
    explicit MapLookup(const std::vector<CContactEntry>& contacts) {
        for (const auto& c : contacts) byId_[c.GetContactID()] = c;
    }
    // On a miss the caller's entry is left untouched and the result is false, which shows up in
    // the results as an empty name.
    bool FindContact(std::uint32_t contactId, CContactEntry& entry) override {
        const auto it = byId_.find(contactId);
        if (it == byId_.end()) return false;
        entry = it->second;
        return true;
    }

private:
    std::map<std::uint32_t, CContactEntry> byId_;
};

// A test starts with message 42 set in results but no recipient file on disk, so it has to call
// WriteRecipients before a Load that should succeed.
class SentItemResultsTest : public ::testing::Test {
protected:
    SentItemResultsTest() {
        // The recipient file is opened inside this folder, so the folder is made before the test
        // body runs.
        std::filesystem::create_directories(GetMessagesFolder(Folder()));
        results.Message().messageId = 42;
        // Differs from messageId, so a caption built from the wrong id would show 42 in place of
        // 98765.
        results.Message().serverMessageId = 98765;
        results.Message().messageText = "Meeting at 10";
        results.Message().fileBaseName = "msg_42";
    }
    std::string Folder() const { return dir.path().string(); }

    // The file name is derived from the message id in two steps, first the base name and then the
    // recipient file name. A failed ASSERT leaves only this helper, and the calling test carries
    // on.
    void WriteRecipients(std::int32_t messageId, const std::vector<Recipient>& recipients) {
        CRecipientFile file;
        ASSERT_TRUE(
            file.Open(GetMessagesFolder(Folder()), MakeRecipientFileName(MakeMessageBaseName(messageId))));
        for (const auto& r : recipients) {
            CRecipientRecord record;
            record.key = r.key;
            record.number = r.number;
            record.status = r.status;
            ASSERT_TRUE(file.AddRecipient(record));
        }
        ASSERT_TRUE(file.Close());
    }
    // Keeps the current row order, so one comparison checks both which rows passed the filter and
    // how they are sorted.
    std::vector<std::string> Numbers() const {
        std::vector<std::string> out;
        for (const auto& row : results.GetRows()) out.push_back(row.number);
        return out;
    }

    test::TempDir dir;
    CSentItemResults results;
};

// Status 50 counts as failed, 11 and 30 as successful, 10 as delivered to the network, and 0 and
// -1 together as unknown. For kMixed that is 1 + 2 + 1 + 2 = 6, the total.
TEST_F(SentItemResultsTest, EachFilterListsItsClassesAndTheTotalsCountEveryRecipient) {
    WriteRecipients(42, kMixed);
    struct Case {
        int filter;
        std::vector<std::string> numbers;
    };
    // Filters 1 to 4 pick one class each, in the order failed, successful, on the network,
    // unknown. The out-of-range values -1 and 5 behave like 0 and list everybody.
    const Case cases[] = {
        {0, {"447700900001", "447700900002", "447700900003", "447700900004", "447700900005", "447700900006"}},
        {1, {"447700900002"}},
        {2, {"447700900001", "447700900006"}},
        {3, {"447700900003"}},
        {4, {"447700900004", "447700900005"}},
        {-1,
         {"447700900001", "447700900002", "447700900003", "447700900004", "447700900005", "447700900006"}},
        {5, {"447700900001", "447700900002", "447700900003", "447700900004", "447700900005", "447700900006"}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(results.Load(Folder(), c.filter, CNullContactLookup::Instance()));
        EXPECT_EQ(Numbers(), c.numbers) << c.filter;
        // Totals cover the whole file, not the filtered rows: filter 3 leaves one row, yet the
        // total stays 6. The fields run total, network, unknown, failed, successful, as in the
        // text below.
        EXPECT_EQ(results.GetTotals(), (SentItemTotals{6, 1, 2, 1, 2})) << c.filter;
        EXPECT_EQ(results.GetTotalsText(),
                  "Total: 6  ( Del to Network: 1, Unknown: 2, Failed: 1, Successful: 2 )")
            << c.filter;
    }
}

TEST_F(SentItemResultsTest, RowsCarryContactImageStatusAndKey) {
    WriteRecipients(42, kMixed);
    // Two of the six numbers are known, so named and nameless rows appear side by side. The rows
    // stand in file order, which is why they can be checked by index.
    MapLookup contacts({Contact("Anna", "Smith", "447700900001"), Contact("Ben", "", "447700900004")});
    ASSERT_TRUE(results.Load(Folder(), CSentItemResults::kAllRecipients, contacts));
    const auto& rows = results.GetRows();
    ASSERT_EQ(rows.size(), 6u);
    // A known contact shows its display text, an unknown one an empty name.
    EXPECT_EQ(rows[0], (SentItemResultRow{"Anna Smith (+447700900001)", "447700900001", "Delivered to mobile",
                                          0, 1, 1700900001}));
    EXPECT_EQ(rows[1], (SentItemResultRow{"", "447700900002", "Delivery failed", 1, 0, 1700900002}));
    EXPECT_EQ(rows[2],
              (SentItemResultRow{"", "447700900003", "Delivered to mobile network", 5, 2, 1700900003}));
    // Pending and not-yet-reported recipients keep an empty status cell.
    EXPECT_EQ(rows[3], (SentItemResultRow{"Ben (+447700900004)", "447700900004", "", 2, 2, 1700900004}));
    EXPECT_EQ(rows[4], (SentItemResultRow{"", "447700900005", "", 4, 2, 1700900005}));
    // Status 30 falls into the successful class in the totals, but has a text of its own.
    EXPECT_EQ(rows[5].statusText, "Test complete (you should never see this)");
    EXPECT_EQ(rows[5].image, 1);
}

TEST_F(SentItemResultsTest, AMissingRecipientFileLeavesNoRowsAndZeroTotals) {
    results.Message().statusSummaryCode = 11;
    results.Message().recipientCount = 1;
    EXPECT_FALSE(results.Load(Folder(), 0, CNullContactLookup::Instance()));
    EXPECT_TRUE(results.GetRows().empty());
    EXPECT_EQ(results.GetTotalsText(),
              "Total: 0  ( Del to Network: 0, Unknown: 0, Failed: 0, Successful: 0 )");
    // This text depends on the message row alone, so it is available although no recipient was
    // loaded.
    EXPECT_EQ(results.GetEnvelopeStatusText(), "No status reports yet - check manually");
    EXPECT_EQ(results.GetEnvelopeStatusText(), GetSentStatusSummaryText(results.Message()));
}

// One results object can serve several messages in turn. After the second Load nothing of the six
// rows of message 42 may remain, and the single status 50 gives one recipient, one failed.
TEST_F(SentItemResultsTest, ReloadingForAnotherMessageReplacesRowsAndTotals) {
    WriteRecipients(42, kMixed);
    WriteRecipients(43, {{1700900009, "447700900009", 50}});
    ASSERT_TRUE(results.Load(Folder(), 0, CNullContactLookup::Instance()));
    results.Message().messageId = 43;
    ASSERT_TRUE(results.Load(Folder(), 0, CNullContactLookup::Instance()));
    EXPECT_EQ(Numbers(), std::vector<std::string>{"447700900009"});
    EXPECT_EQ(results.GetTotals(), (SentItemTotals{1, 0, 0, 1, 0}));
}

TEST_F(SentItemResultsTest, TheRecipientFileIsNamedFromTheMessageIdNotTheStoredBaseName) {
    WriteRecipients(42, {{1700900001, "447700900001", 11}});
    // A file the stored base name points at, outside the Messages folder.
    {
        CRecipientFile other;
        ASSERT_TRUE(other.Open(Folder(), "evil.rlst"));
        CRecipientRecord record;
        record.key = 1;
        record.number = "999";
        ASSERT_TRUE(other.AddRecipient(record));
        ASSERT_TRUE(other.Close());
    }
    // From the Messages folder this name leads one level up, to the evil.rlst written above. If
    // Load followed it, the row would show 999. Since the file name is built from id 42, the row
    // is 447700900001.
    results.Message().fileBaseName = "../evil";
    ASSERT_TRUE(results.Load(Folder(), 0, CNullContactLookup::Instance()));
    EXPECT_EQ(Numbers(), std::vector<std::string>{"447700900001"});
}

TEST_F(SentItemResultsTest, EnvelopeCaptionShowsTheServiceBatchId) {
    EXPECT_EQ(results.GetEnvelopeCaption(), "Overall Envelope Status for Message ID:98765");
}

// Show and Close go into one list and the step numbers into another, so the opening and closing
// can be checked apart from the counting. The text given to Update is dropped, so no expectation
// can rest on it.
class RecordingProgress final : public IProgressDisplay {
public:
    void Show(const std::string& text, int steps) override {
        calls.push_back("show " + text + " " + std::to_string(steps));
        shown = true;
    }
    void Update(int step, const std::string&) override { steps.push_back(step); }
    void Close() override {
        calls.push_back("close");
        shown = false;
    }
    // Follows the latest Show or Close, so code that asks before updating gets a matching answer.
    bool IsShown() const override { return shown; }
    std::vector<std::string> calls;
    std::vector<int> steps;
    bool shown = false;
};

// The limit lies between the two counts: 100 recipients load silently, while 101 open the display,
// step it from 1 to 101 and close it again.
TEST_F(SentItemResultsTest, ProgressIsShownOnlyAboveAHundredRecipients) {
    for (const int count : {100, 101}) {
        std::vector<Recipient> many;
        for (int i = 0; i < count; ++i) many.push_back({1000 + i, "44770090", 11});
        // Both rounds use msg_42.rlst, so it is removed first to keep records of the first round
        // out of the second. In the first round there is no such file, and remove just returns
        // false.
        std::filesystem::remove(GetMessagesFolder(Folder()) + "/msg_42.rlst");
        WriteRecipients(42, many);
        // The count in the message and the number of records are kept equal, so the test holds
        // whichever of them Load goes by.
        results.Message().recipientCount = count;
        RecordingProgress progress;
        SetProgressDisplay(&progress);
        ASSERT_TRUE(results.Load(Folder(), 0, CNullContactLookup::Instance()));
        // The recorder is local to this round, so it is detached before it goes out of scope and
        // leaves a dangling pointer behind.
        SetProgressDisplay(nullptr);
        EXPECT_EQ(results.GetTotals().total, count);
        if (count == 100) {
            EXPECT_TRUE(progress.calls.empty());
        } else {
            EXPECT_EQ(progress.calls, (std::vector<std::string>{"show Loading results... 101", "close"}));
            ASSERT_EQ(progress.steps.size(), 101u);
            EXPECT_EQ(progress.steps.front(), 1);
            EXPECT_EQ(progress.steps.back(), 101);
        }
    }
}

// Printing only the selected contact is a choice only when there are several rows. With a single
// row, Load disables it and goes back to printing all.
TEST_F(SentItemResultsTest, OneRowDisablesPrintingForTheSelectedContact) {
    WriteRecipients(42, {{1700900001, "447700900001", 11}, {1700900002, "447700900002", 50}});
    EXPECT_TRUE(results.IsPrintAll());
    EXPECT_TRUE(results.IsOnlySelectedEnabled());

    ASSERT_TRUE(results.Load(Folder(), CSentItemResults::kFailed, CNullContactLookup::Instance()));
    // Sets up the state that the next Load has to undo.
    results.SetPrintAll(false);
    ASSERT_TRUE(results.Load(Folder(), CSentItemResults::kFailed, CNullContactLookup::Instance()));
    EXPECT_TRUE(results.IsPrintAll());
    EXPECT_FALSE(results.IsOnlySelectedEnabled());
    results.OnRowSelected();  // one row: nothing changes
    EXPECT_TRUE(results.IsPrintAll());
    EXPECT_FALSE(results.IsOnlySelectedEnabled());
    // With print-all on the row index is ignored, so even -1 gives the one line. The null lookup
    // finds nobody, so the name part is empty and the line begins with a space.
    EXPECT_EQ(results.BuildPrintLines(-1), std::vector<std::string>{" : Delivery failed"});

    ASSERT_TRUE(results.Load(Folder(), CSentItemResults::kAllRecipients, CNullContactLookup::Instance()));
    EXPECT_TRUE(results.IsOnlySelectedEnabled());
    // With two rows, selecting one switches from printing all to printing the selection.
    results.OnRowSelected();
    EXPECT_FALSE(results.IsPrintAll());
}

TEST_F(SentItemResultsTest, PrintLinesForAllRowsOrTheSelectedRow) {
    WriteRecipients(42, {{1700900001, "447700900001", 11}, {1700900002, "447700900002", 50}});
    MapLookup contacts({Contact("Anna", "Smith", "447700900001")});
    ASSERT_TRUE(results.Load(Folder(), 0, contacts));
    // While print-all is on, index 1 has no effect: both rows are printed, without the separate
    // number.
    EXPECT_EQ(results.BuildPrintLines(1), (std::vector<std::string>{
                                              "Anna Smith (+447700900001) : Delivered to mobile",
                                              " : Delivery failed",
                                          }));
    results.SetPrintAll(false);
    // A line for a selected row adds the number in brackets. Anna's number appears twice because
    // her display text already holds it, while for an unknown contact it is the only thing that
    // tells who is meant.
    EXPECT_EQ(results.BuildPrintLines(0),
              std::vector<std::string>{"Anna Smith (+447700900001) (447700900001) : Delivered to mobile"});
    EXPECT_EQ(results.BuildPrintLines(1), std::vector<std::string>{" (447700900002) : Delivery failed"});
    // Only 0 and 1 are valid here, so -1 and 2, one past the end, give no lines.
    EXPECT_TRUE(results.BuildPrintLines(-1).empty());
    EXPECT_TRUE(results.BuildPrintLines(2).empty());
}

TEST_F(SentItemResultsTest, HeaderClicksAlternateTheDirectionWhateverTheColumn) {
    WriteRecipients(42, {{1, "447700900002", 11}, {2, "447700900001", 50}, {3, "447700900003", -1}});
    ASSERT_TRUE(results.Load(Folder(), 0, CNullContactLookup::Instance()));
    EXPECT_EQ(results.GetSortColumn(), -1);
    // The return value is the direction: true for ascending, false for descending. Until the first
    // click the sort column is -1 and the rows stand in file order.
    EXPECT_TRUE(results.SortByHeaderClick(CSentItemResults::kNumberColumn));
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"447700900001", "447700900002", "447700900003"}));
    EXPECT_FALSE(results.SortByHeaderClick(CSentItemResults::kNumberColumn));
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"447700900003", "447700900002", "447700900001"}));
    // Another column after that sorts ascending; "" < "Delivered..." < "Delivery failed".
    EXPECT_TRUE(results.SortByHeaderClick(CSentItemResults::kStatusColumn));
    EXPECT_EQ(results.GetSortColumn(), CSentItemResults::kStatusColumn);
    // Ascending by status puts the number without a report first, then the delivered one, then the
    // failed one. That equals the order left by the click before, so the returned direction and
    // the reversal below are what show the new sort.
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"447700900003", "447700900002", "447700900001"}));
    EXPECT_FALSE(results.SortByHeaderClick(CSentItemResults::kStatusColumn));
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"447700900001", "447700900002", "447700900003"}));
}

// Logs pane calls as strings. Recipient lines go into their own list and appear in the log only as
// a count, so "print 6" means six lines had been added before printing.
class RecordingPane final : public IMessagePanePrinter {
public:
    bool IsAvailable() override { return available; }
    void SetSkipRecipientResults(bool skip) override { calls.push_back(skip ? "skip on" : "skip off"); }
    void ClearRecipientLines() override {
        calls.push_back("clear");
        lines.clear();
    }
    void AddRecipientLine(const std::string& line) override { lines.push_back(line); }
    int GetRecipientLineCount() override { return static_cast<int>(lines.size()); }
    void SetShownMessageKind(int kind) override { calls.push_back("kind " + std::to_string(kind)); }
    std::string GetShownMessageText() override { return shownText; }
    void ShowSentRow(const CSentboxRow& row) override {
        calls.push_back("show " + std::to_string(row.messageId));
        // Keeping the text lets GetShownMessageText report this message as already shown, which
        // matters for the next print.
        shownText = row.messageText;
    }
    void Print() override { calls.push_back("print " + std::to_string(lines.size())); }
    void PrintPreview() override { calls.push_back("preview " + std::to_string(lines.size())); }

    bool available = true;
    std::string shownText;
    std::vector<std::string> calls;
    std::vector<std::string> lines;
};

TEST_F(SentItemResultsTest, PrintAndPreviewGoThroughTheMessagePane) {
    WriteRecipients(42, kMixed);
    ASSERT_TRUE(results.Load(Folder(), 0, CNullContactLookup::Instance()));

    RecordingPane absent;
    absent.available = false;
    // When the pane isn't available, the call ends before anything is set, cleared or printed.
    results.Print(absent, 0, false);
    EXPECT_TRUE(absent.calls.empty());

    RecordingPane pane;
    results.Print(pane, 0, false);
    // The pane starts with an empty text, so the message has to be shown first. Skip mode is
    // switched on before the old lines are cleared and switched off only after printing.
    EXPECT_EQ(pane.calls, (std::vector<std::string>{"skip on", "clear", "show 42", "print 6", "skip off"}));
    pane.calls.clear();
    results.Print(pane, 0, true);  // the pane shows this message already
    EXPECT_EQ(pane.calls, (std::vector<std::string>{"skip on", "clear", "kind 3", "preview 6", "skip off"}));
}

TEST_F(SentItemResultsTest, ReloadMessageReadsTheSentRecordAtItsPosition) {
    CSentboxRow stored;
    stored.messageId = 42;
    stored.serverMessageId = 555;
    stored.messageText = "Stored text";
    {
        CSentboxFile file;
        ASSERT_TRUE(file.Open(Folder(), CSentboxFile::kFileName));
        ASSERT_TRUE(file.AddRow(stored));
        // Closed before the manager opens the same file, because the manager holds it exclusively.
        ASSERT_TRUE(file.Close());
    }
    CSentboxManager manager;
    manager.SetFolder(Folder());
    ASSERT_TRUE(manager.Open(CSentboxFile::kFileName));
    // Only the id and the position are put back, so the text and the batch id checked below must
    // come from the file.
    results.Message() = CSentboxRow();
    results.Message().messageId = 42;
    results.Message().SetRecordPosition(stored.GetRecordPosition());
    ASSERT_TRUE(results.ReloadMessage(manager));
    EXPECT_EQ(results.Message().messageText, "Stored text");
    EXPECT_EQ(results.GetEnvelopeCaption(), "Overall Envelope Status for Message ID:555");
    // The position is still good but its record belongs to 42, and a reload needs both to match.
    results.Message().messageId = 41;  // another message's id at that position
    EXPECT_FALSE(results.ReloadMessage(manager));
    ASSERT_TRUE(manager.Close());
}

}  // namespace
}  // namespace missivant
