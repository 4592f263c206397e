/*
 * Checks how the events gathered during sending and receiving become the rows, texts and advice of
 * the status dialog. CSendReceiveStatus reads the items from a CEventManager, and LoadRows() turns
 * them into rows with an icon, a number, a type, a description and the item's index. For code 24
 * it also asks a contact lookup for the name behind the number in the description. The static
 * helpers for icon, number text and column width are tested without any events.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gateway/ContactLookup.h"
#include "gateway/EventItem.h"
#include "shell/EventManager.h"
#include "shell/SendReceiveStatus.h"

namespace missivant {
namespace {

// A lookup held in memory, keyed by contact ID, so a test decides exactly which numbers have a
// name.
class MapContacts final : public IContactLookup {
public:
    void Add(const char* name, const char* number) {
        CContactEntry entry;
        entry.SetDisplayName(name);
        entry.SetMobileNumber(number);
        // The ID is taken after the number has been set. Adding a second contact with the same ID
        // replaces the first.
        entries[entry.UpdateContactID()] = entry;
    }
    // On a miss the caller's entry is left as it was; on a hit it receives a copy, so changing it
    // does not alter the map.
    bool FindContact(std::uint32_t id, CContactEntry& entry) override {
        const auto it = entries.find(id);
        if (it == entries.end()) return false;
        entry = it->second;
        return true;
    }
    std::map<std::uint32_t, CContactEntry> entries;
};

// Builds an item in one expression. The advice does not become part of a row; it is fetched
// separately by the item's index.
CEventItem Event(int kind, int code, const char* type, const char* description, const char* advice) {
    CEventItem item;
    item.kind = kind;
    item.code = code;
    item.type = type;
    item.description = description;
    item.advice = advice;
    return item;
}

// Service and internal errors share one icon. The kinds 0 and 7, which match none of the four
// named ones, fall back to the information icon.
TEST(SendReceiveStatus, IconOfEachKind) {
    const std::pair<int, int> cases[] = {
        {kEventNotification, CSendReceiveStatus::kInformationIcon},
        {kEventNetworkError, CSendReceiveStatus::kWarningIcon},
        {kEventServiceError, CSendReceiveStatus::kErrorIcon},
        {kEventInternalError, CSendReceiveStatus::kErrorIcon},
        {0, CSendReceiveStatus::kInformationIcon},
        {7, CSendReceiveStatus::kInformationIcon},
    };
    for (const auto& [kind, icon] : cases) EXPECT_EQ(CSendReceiveStatus::IconForKind(kind), icon) << kind;
}

// A shown code gets one leading blank, as in " 404"; zero and negative codes give no text.
TEST(SendReceiveStatus, NumberColumnShowsOnlyCodesAboveZero) {
    EXPECT_EQ(CSendReceiveStatus::NumberText(0), "");
    EXPECT_EQ(CSendReceiveStatus::NumberText(-1), "");
    EXPECT_EQ(CSendReceiveStatus::NumberText(404), " 404");
    EXPECT_EQ(CSendReceiveStatus::NumberText(24), " 24");
}

// The name is added only when the code is 24, a separator precedes the number and a contact
// matches; otherwise the description comes back unchanged.
TEST(SendReceiveStatus, ANumberOfACode24DescriptionGetsItsContactsName) {
    CEventManager events;
    MapContacts contacts;
    contacts.Add("Anna Smith", "447700900123");
    CSendReceiveStatus status(events, contacts);
    struct Case {
        int code;
        const char* description;
        const char* shown;
    };
    // The name goes straight after the number, ahead of a trailing blank. 447700900123 and
    // 07700900123 both end in 700900123, so both find Anna Smith, while 447700900999 ends
    // differently and finds nobody.
    const Case cases[] = {
        {24, "Invalid number: 447700900123", "Invalid number: 447700900123 (Anna Smith)"},
        // Blanks around the number are not part of it.
        {24, "Invalid number:  447700900123 ", "Invalid number:  447700900123 (Anna Smith) "},
        // The contact is found by the last nine digits.
        {24, "Invalid number: 07700900123", "Invalid number: 07700900123 (Anna Smith)"},
        // The text before the separator keeps the number as it stands.
        {24, "447700900123 failed: 447700900123", "447700900123 failed: 447700900123 (Anna Smith)"},
        {24, "Invalid number: 447700900999", "Invalid number: 447700900999"},
        {24, "Invalid number 447700900123", "Invalid number 447700900123"},
        {24, "Invalid number: ", "Invalid number: "},
        {24, "Invalid number: 12345678901234567890",
         "Invalid number: 12345678901234567890"},  // 20 characters
        {25, "Invalid number: 447700900123", "Invalid number: 447700900123"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(status.DescriptionText(c.code, c.description), c.shown) << c.description;
}

// Rows keep the order in which the events were added, and the last field of a row is the index to
// pass to AdviceAt().
TEST(SendReceiveStatus, RowsFollowTheEventListAndAdviceComesFromTheChosenItem) {
    CEventManager events;
    MapContacts contacts;
    contacts.Add("Ben", "447700900200");
    events.Add(Event(kEventNotification, 0, "Inbox", "3 new messages", "Nothing to do."));
    events.Add(Event(kEventNetworkError, 12029, "Outbox", "Cannot connect", "Check the connection."));
    events.Add(
        Event(kEventServiceError, 24, "Outbox", "Invalid number: 447700900200", "Correct the number."));
    events.Add(Event(kEventInternalError, 404, "Sender ID", "Not found", ""));
    CSendReceiveStatus status(events, contacts);
    const auto& rows = status.LoadRows();
    const std::vector<SendReceiveStatusRow> expected = {
        {CSendReceiveStatus::kInformationIcon, "", "Inbox", "3 new messages", 0},
        {CSendReceiveStatus::kWarningIcon, " 12029", "Outbox", "Cannot connect", 1},
        {CSendReceiveStatus::kErrorIcon, " 24", "Outbox", "Invalid number: 447700900200 (Ben)", 2},
        {CSendReceiveStatus::kErrorIcon, " 404", "Sender ID", "Not found", 3},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(status.FirstAdvice(), "Nothing to do.");
    EXPECT_EQ(status.AdviceAt(2), "Correct the number.");
    EXPECT_EQ(status.AdviceAt(3), "");
    // Indexes outside the four items give an empty text instead of failing: 9 here, and below it
    // 4, which is one past the last row, and -1.
    EXPECT_EQ(status.AdviceAt(9), "");
    EXPECT_EQ(status.DescriptionOfRow(1), "Cannot connect");
    EXPECT_EQ(status.DescriptionOfRow(4), "");
    EXPECT_EQ(status.DescriptionOfRow(-1), "");
}

TEST(SendReceiveStatus, OkEmptiesTheEventList) {
    CEventManager events;
    events.Add(Event(kEventNotification, 0, "Inbox", "x", "y"));
    // The null lookup is enough, because an item with code 0 needs no contact name.
    CSendReceiveStatus status(events, CNullContactLookup::Instance());
    EXPECT_EQ(status.LoadRows().size(), 1u);
    EXPECT_EQ(events.GetCount(), 1);  // showing leaves the list alone
    // OK clears the shared event list itself, not just the dialog's rows, so the next LoadRows()
    // has nothing to show.
    status.OnOk();
    EXPECT_EQ(events.GetCount(), 0);
    EXPECT_TRUE(status.LoadRows().empty());
    EXPECT_EQ(status.FirstAdvice(), "");
}

// The inner block matters: the flag is cleared by the scope's destructor at the closing brace, so
// it must end before the second check.
TEST(SendReceiveStatus, OpenScopeSetsAndClearsTheFlag) {
    CEventManager events;
    {
        CStatusDialogOpenScope scope(events);
        EXPECT_EQ(events.IsStatusDialogOpen(), 1);
    }
    EXPECT_EQ(events.IsStatusDialogOpen(), 0);
}

// The description column takes up the whole change in window width: 529 gives 325, so 100 more
// gives 425 and 100 less gives 225.
TEST(SendReceiveStatus, DescriptionColumnFollowsTheWindowWidth) {
    const int kept = 529;
    EXPECT_EQ(CSendReceiveStatus::DescriptionWidth(529, kept), 325);
    EXPECT_EQ(CSendReceiveStatus::DescriptionWidth(629, kept), 425);
    EXPECT_EQ(CSendReceiveStatus::DescriptionWidth(429, kept), 225);
}

}  // namespace
}  // namespace missivant
