// What the message pane shows, without a window: the two header lines and the
// body as styled runs (plain, bold labels, the sent text in blue). Every value
// goes in as text, never as markup, so nothing a message, a recipient list or a
// group name holds can change the layout; line breaks are "\n".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace missivant {

class CInboxRow;
class COutboxRow;
class CSentboxRow;
class IContactLookup;

struct StyledRun {
    std::string text;
    bool bold = false;
    bool sentColour = false;  // the answered sent message: red 0, green 0, blue 160
};

struct StyledBody {
    std::vector<StyledRun> runs;
    // Every run's text in order.
    std::string PlainText() const;
};

struct MessageHeader {
    std::string firstLabel = "To:";
    std::string firstValue = "No message selected";
    std::string secondLabel = "Date:";
    std::string secondValue;
};

// Kinds of message the pane shows.
enum MessageKind : int { kShownReceived = 1, kShownOutbox = 2, kShownSent = 3, kShownDraft = 4 };

// The service writes line breaks of received messages as backslash-n: "\n" there.
std::string ReceivedDisplayText(CInboxRow row);
// A sent or queued message's text (UTF-16 text from `dataFolder` when it has one),
// CR LF pairs as "\n".
std::string SentDisplayText(CSentboxRow row, const std::string& dataFolder);
std::string OutboxDisplayText(COutboxRow row, const std::string& dataFolder);
// "recipients; groups" (either alone when the other is empty).
std::string RecipientsAndGroups(const std::string& recipients, const std::string& groups);

// Header of a received message (with or without the sent message it answers), of
// a sent message alone, and of a queued message or draft.
MessageHeader HeaderFor(const CInboxRow* received, const CSentboxRow* sent, IContactLookup& contacts);
MessageHeader HeaderForOutbox(const COutboxRow& row);

// The body: a received message alone, a sent message alone, or a received message
// followed by a dashed separator, "Sent:" with its time, "To:" with its
// recipients and the sent text in the sent colour.
StyledBody BodyFor(const CInboxRow* received, const CSentboxRow* sent, const std::string& dataFolder);

// The recipient lines of a message's report, "%s (%s) : %s" with the contact's
// display name (empty when unknown), the number and the status text, read from
// msg_<id>.rlst in the Messages folder; false when the file cannot be opened.
bool LoadRecipientLines(const std::string& dataFolder, const std::string& baseName, IContactLookup& contacts,
                        std::vector<std::string>& lines);

}  // namespace missivant
