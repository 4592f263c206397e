/*
 * Turns stored message rows into the header, styled body and recipient report lines for display.
 * The display-text functions choose between the row's own text and its UTF-16 text and then
 * normalise line breaks; BodyFor builds its runs from their results. HeaderFor and BodyFor take
 * two optional rows, and which pointers are null selects the layout. Contact names come from the
 * lookup passed in, with the number as the fallback in the header.
 */
#include "kit/MessageBody.h"

#include "gateway/ContactLookup.h"
#include "gateway/InboxRow.h"
#include "gateway/OutboxRow.h"
#include "gateway/SentboxRow.h"
#include "gateway/StatusTexts.h"
#include "platform/TextCodec.h"
#include "kit/MessageListRows.h"
#include "storage/FileUtils.h"
#include "storage/RecipientFile.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

std::string ContactText(const std::string& number, IContactLookup& contacts) {
    const std::uint32_t id = ContactIdFromNumber(number);
    CContactEntry entry;
    // Ids 0 and 1 are never looked up; they show the number, as does a failed lookup.
    if (id > 1 && contacts.FindContact(id, entry)) return ContactDisplayText(entry);
    return number;
}

}  // namespace

std::string StyledBody::PlainText() const {
    std::string s;
    for (const auto& r : runs) s += r.text;
    return s;
}

// The row is taken by value, so GetUnicodeText is called on a copy, not on the caller's row.
std::string ReceivedDisplayText(CInboxRow row) {
    std::string text = row.messageText;
    // messageText stays in use when the encoding is not 16 or no wide text is returned.
    if (row.encoding == 16)
        if (const auto* wide = row.GetUnicodeText({})) text = Utf8FromUtf16(*wide);
    // The search text is two characters, a backslash and an n, not a line break.
    ReplaceAll(text, "\\n", "\n");
    return text;
}

std::string SentDisplayText(CSentboxRow row, const std::string& dataFolder) {
    std::string text = row.messageText;
    if (row.sideFileFlag != 0)
        if (const auto* wide = row.GetUnicodeText(dataFolder)) text = Utf8FromUtf16(*wide);
    // Runs after the text is chosen, so both sources get the same line breaks.
    ReplaceAll(text, "\r\n", "\n");
    return text;
}

std::string OutboxDisplayText(COutboxRow row, const std::string& dataFolder) {
    std::string text = row.messageText;
    if (row.sideFileFlag != 0)
        if (const auto* wide = row.GetUnicodeText(dataFolder)) text = Utf8FromUtf16(*wide);
    ReplaceAll(text, "\r\n", "\n");
    return text;
}

std::string RecipientsAndGroups(const std::string& recipients, const std::string& groups) {
    if (recipients.empty()) return groups;
    if (groups.empty()) return recipients;
    return recipients + "; " + groups;
}

MessageHeader HeaderFor(const CInboxRow* received, const CSentboxRow* sent, IContactLookup& contacts) {
    MessageHeader h;
    // Tested first, so a received message shown with its sent message is headed by the sender and
    // the received time.
    if (received) {
        h.firstLabel = "From:";
        h.firstValue = ContactText(received->senderNumber, contacts);
        h.secondValue = FormatDayDateTime(received->timeStamp);
    } else if (sent) {
        h.firstLabel = "To:";
        h.firstValue = RecipientsAndGroups(sent->recipientsText, sent->groupsText);
        h.secondValue = FormatDayDateTime(sent->timeStamp);
    } else {
        // With neither row, the defaults of MessageHeader stand, including "No message selected".
        return h;
    }
    h.secondLabel = "Date:";
    return h;
}

MessageHeader HeaderForOutbox(const COutboxRow& row) {
    MessageHeader h;
    h.firstLabel = "To:";
    h.firstValue = RecipientsAndGroups(row.recipientsText, row.groupsText);
    h.secondLabel = "Date:";
    h.secondValue = FormatDayDateTime(row.timeStamp);
    return h;
}

StyledBody BodyFor(const CInboxRow* received, const CSentboxRow* sent, const std::string& dataFolder) {
    StyledBody body;
    // The pair must be tested before the single rows, or the received branch would take it and
    // drop the sent part.
    if (received && sent) {
        body.runs.push_back(
            {ReceivedDisplayText(*received) + "\n\n\t-------------------------------------------\n\t"});
        body.runs.push_back({"Sent:", true});
        body.runs.push_back({" " + FormatDayDateTime(sent->timeStamp) + "\n\t"});
        body.runs.push_back({"To:", true});
        // Recipients and groups are joined by a space here, not by the header's "; ".
        body.runs.push_back({" " + sent->recipientsText + " " + sent->groupsText + "   \n\n\t"});
        body.runs.push_back({SentDisplayText(*sent, dataFolder), false, true});
        body.runs.push_back({"\n"});
    } else if (received) {
        body.runs.push_back({ReceivedDisplayText(*received)});
    } else if (sent) {
        body.runs.push_back({SentDisplayText(*sent, dataFolder)});
    }
    return body;
}

bool LoadRecipientLines(const std::string& dataFolder, const std::string& baseName, IContactLookup& contacts,
                        std::vector<std::string>& lines) {
    // Cleared before opening, so a failed open leaves no lines from an earlier message.
    lines.clear();
    CRecipientFile file;
    if (!file.OpenExisting(GetMessagesFolder(dataFolder), MakeRecipientFileName(baseName), true))
        return false;
    CRecipientRecord record;
    // A file without recipients gives no lines but still returns true.
    for (bool ok = file.ReadFirstRecipient(record); ok; ok = file.ReadNextRecipient(record)) {
        // Entry and name are new for each record, so an unknown number cannot inherit the previous
        // contact's name; its line starts with " (".
        CContactEntry entry;
        std::string name;
        const std::uint32_t id = ContactIdFromNumber(record.number);
        if (id > 1 && contacts.FindContact(id, entry)) name = ContactName(entry);
        lines.push_back(name + " (" + record.number + ") : " + GetMessageStatusText(record.status));
    }
    file.Close();
    return true;
}

}  // namespace missivant
