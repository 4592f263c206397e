/*
 * Checks the text shown for a message: the styled body and header made from a received record, a
 * sent record or both, and the recipient lines read from a file. BodyFor and HeaderFor take a null
 * pointer for the record that is absent. OneContact stands in for the address book, so that both
 * known and unknown numbers can be tried.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "gateway/ContactLookup.h"
#include "gateway/InboxRow.h"
#include "gateway/OutboxRow.h"
#include "gateway/SentboxRow.h"
#include "kit/MessageBody.h"
#include "storage/FileUtils.h"
#include "storage/RecipientFile.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// The expected date texts below are this instant in UTC.
constexpr std::int64_t kThursday = 1749686400;  // Thr 2025/06/12 00:00:00 UTC

class OneContact : public IContactLookup {
public:
    // The tests reach this id through the number 447700900123. For another id the entry is left
    // untouched, which is why an unknown number later shows with an empty name.
    bool FindContact(std::uint32_t id, CContactEntry& entry) override {
        if (id != 1700900123) return false;
        entry.SetDisplayName("Ann");
        entry.SetFormattedNumber("+44 7700 900123");
        return true;
    }
};

CInboxRow Received(std::string text) {
    CInboxRow row;
    row.messageId = 5;
    row.senderNumber = "447700900123";
    row.messageText = std::move(text);
    row.timeStamp = kThursday;
    row.encoding = 7;
    return row;
}

// The row holds a backslash followed by n as two characters, and these become one line break. A
// backslash before another letter stays, so \d is shown as it is, and braces are ordinary text.
TEST(MessageBodyTest, ReceivedAloneKeepsBracesAndBreaksAtBackslashN) {
    const CInboxRow row = Received("a{b}\\nc\\d");
    const StyledBody body = BodyFor(&row, nullptr, "");
    ASSERT_EQ(body.runs.size(), 1u);
    EXPECT_EQ(body.PlainText(), "a{b}\nc\\d");
    EXPECT_FALSE(body.runs[0].bold);
    OneContact contacts;
    const MessageHeader h = HeaderFor(&row, nullptr, contacts);
    EXPECT_EQ(h.firstLabel, "From:");
    EXPECT_EQ(h.firstValue, "Ann (+44 7700 900123)");
    EXPECT_EQ(h.secondLabel, "Date:");
    EXPECT_EQ(h.secondValue, "Thr 2025/06/12 00:00:00");
}

TEST(MessageBodyTest, SentAloneAndItsHeader) {
    CSentboxRow sent;
    sent.messageText = "line1\r\nline2 <<<DATETIME>>>";
    sent.recipientsText = "447700900123";
    sent.groupsText = "Team";
    sent.timeStamp = kThursday;
    const StyledBody body = BodyFor(nullptr, &sent, "");
    // A carriage return and line feed pair becomes a single line break, and the <<<DATETIME>>>
    // mark is shown unreplaced.
    EXPECT_EQ(body.PlainText(), "line1\nline2 <<<DATETIME>>>");
    OneContact contacts;
    const MessageHeader h = HeaderFor(nullptr, &sent, contacts);
    EXPECT_EQ(h.firstLabel, "To:");
    // Recipients of a sent message stay plain numbers even when the contact is known; the "; "
    // appears only when there are both recipients and groups.
    EXPECT_EQ(h.firstValue, "447700900123; Team");
    sent.recipientsText.clear();
    EXPECT_EQ(HeaderFor(nullptr, &sent, contacts).firstValue, "Team");
    EXPECT_EQ(MessageHeader().firstValue, "No message selected");
}

TEST(MessageBodyTest, ReplyWithSentShowsSeparatorBoldLabelsAndBlueSentText) {
    const CInboxRow row = Received("yes");
    CSentboxRow sent;
    sent.messageText = "want {some}\\?";
    sent.recipientsText = "447700900123";
    sent.groupsText = "G{1}";
    sent.timeStamp = kThursday;
    const StyledBody body = BodyFor(&row, &sent, "");
    // Stops the test before the indexing below if a run is missing. Labels are runs of their own
    // because bold applies to a whole run.
    ASSERT_EQ(body.runs.size(), 7u);
    EXPECT_EQ(body.runs[0].text, "yes\n\n\t-------------------------------------------\n\t");
    EXPECT_EQ(body.runs[1].text, "Sent:");
    EXPECT_TRUE(body.runs[1].bold);
    EXPECT_EQ(body.runs[2].text, " Thr 2025/06/12 00:00:00\n\t");
    EXPECT_EQ(body.runs[3].text, "To:");
    EXPECT_TRUE(body.runs[3].bold);
    EXPECT_EQ(body.runs[4].text, " 447700900123 G{1}   \n\n\t");
    EXPECT_EQ(body.runs[5].text, "want {some}\\?");
    EXPECT_TRUE(body.runs[5].sentColour);
    EXPECT_FALSE(body.runs[4].sentColour);
}

TEST(MessageBodyTest, RecipientLinesNameKnownContacts) {
    test::TempDir dir;
    // The folder has to exist before the recipient file is opened in it.
    std::filesystem::create_directories(GetMessagesFolder(dir.path().string()));
    {
        CRecipientFile file;
        ASSERT_TRUE(file.Open(GetMessagesFolder(dir.path().string()), MakeRecipientFileName("msg_7")));
        for (const char* n : {"447700900123", "447700900999"}) {
            CRecipientRecord r;
            r.number = n;
            r.status = 0;
            ASSERT_TRUE(file.AddRecipient(r));
        }
        file.Close();
    }
    OneContact contacts;
    std::vector<std::string> lines;
    ASSERT_TRUE(LoadRecipientLines(dir.path().string(), "msg_7", contacts, lines));
    ASSERT_EQ(lines.size(), 2u);
    // rfind with start 0 tests for a prefix, so the status wording after the colon is left open.
    EXPECT_EQ(lines[0].rfind("Ann (447700900123) : ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind(" (447700900999) : ", 0), 0u) << lines[1];
    // No file was written for msg_8, so loading must report failure.
    EXPECT_FALSE(LoadRecipientLines(dir.path().string(), "msg_8", contacts, lines));
}

}  // namespace
}  // namespace missivant
