/*
 * Turns the event list into display rows and answers questions about them for the status window.
 * LoadRows must run first: it copies each item into rows_, and FirstAdvice and DescriptionOfRow
 * read that copy, while AdviceAt goes back to the event list with a position kept in a row. OnOk
 * empties the event list but leaves rows_ as loaded.
 */
#include "shell/SendReceiveStatus.h"

#include "gateway/ContactLookup.h"
#include "gateway/EventItem.h"
#include "shell/EventManager.h"
#include "storage/TextUtils.h"

namespace missivant {

int CSendReceiveStatus::IconForKind(int kind) {
    switch (kind) {
        case kEventNetworkError:
            return kWarningIcon;
        case kEventServiceError:
        case kEventInternalError:
            return kErrorIcon;
        default:
            return kInformationIcon;
    }
}

std::string CSendReceiveStatus::NumberText(int code) {
    if (code <= 0) return {};
    std::string text(" ");  // appended: GCC 12 at -O3 takes "literal + string" for an overlapping copy
    text += std::to_string(code);
    return text;
}

// Example: in "Failed: 27821234567" the separator is found at 6, so the tail starts at 8; a
// contact named Ann turns the text into "Failed: 27821234567 (Ann)". Each check that fails hands
// back the description untouched.
std::string CSendReceiveStatus::DescriptionText(int code, const std::string& description) const {
    if (code != kEventCodeNumberFirst) return description;
    const auto separator = description.find(": ");
    if (separator == std::string::npos) return description;
    const std::size_t tailAt = separator + 2;
    const std::string number = TrimBlanks(std::string_view(description).substr(tailAt));
    if (number.empty() || number.size() > kMaxNumberLength) return description;
    CContactEntry contact;
    if (!contacts_.FindContact(ContactIdFromNumber(number), contact)) return description;
    // Only the number after the separator is named; the text before it stays as it is.
    std::string text = description;
    // The search starts at the tail so that the same digits earlier in the text are not hit, and
    // it steps over blanks that trimming removed.
    const auto at = text.find(number, tailAt);
    text.replace(at, number.size(), number + " (" + ContactName(contact) + ")");
    return text;
}

const std::vector<SendReceiveStatusRow>& CSendReceiveStatus::LoadRows() {
    rows_.clear();
    CEventItem item;
    for (bool more = events_.GetFirst(item); more; more = events_.GetNext(item)) {
        SendReceiveStatusRow row;
        row.icon = IconForKind(item.kind);
        row.number = NumberText(item.code);
        row.type = item.type;
        row.description = DescriptionText(item.code, item.description);
        row.position = item.position;
        rows_.push_back(std::move(row));
    }
    return rows_;
}

std::string CSendReceiveStatus::AdviceAt(int position) const {
    CEventItem item;
    return events_.GetAt(position, item) ? item.advice : std::string();
}

std::string CSendReceiveStatus::FirstAdvice() const {
    return rows_.empty() ? std::string() : AdviceAt(rows_.front().position);
}

std::string CSendReceiveStatus::DescriptionOfRow(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
    return rows_[static_cast<std::size_t>(row)].description;
}

void CSendReceiveStatus::OnOk() {
    events_.RemoveAll();
}

// The flag is set to 1 and back to 0, not counted, so of two overlapping scopes the first to end
// would clear it for both.
CStatusDialogOpenScope::CStatusDialogOpenScope(CEventManager& events) : events_(events) {
    events_.SetStatusDialogOpen(1);
}

CStatusDialogOpenScope::~CStatusDialogOpenScope() {
    events_.SetStatusDialogOpen(0);
}

}  // namespace missivant
