/*
 * Supplies the drop lists of the contact and message searches as pairs of text and numeric code,
 * and turns a chosen code into the next choice. A criterion goes with its search type through
 * GetValueKind, and the resulting kind goes through OperatorsOf to give the operators on offer.
 * The lists are built anew on each call and share no state. Reset brings a search record to its
 * state before the choices are filled in.
 */
#include "contacts/SearchFilter.h"

namespace missivant {

namespace search {

namespace {
constexpr const char* kSeparator = "-----------------";
}  // namespace

std::vector<ListChoice> ContactCriteria(const std::vector<std::string>& customTitles) {
    std::vector<ListChoice> out = {
        {"where the Display Name", kCritDisplayName},
        {"where the First Name", kCritFirstName},
        {"where the Surname", kCritSurname},
        {"where the Mobile No", kCritMobileNo},
    };
    // Five entries are added however many titles came in, so the codes stay 8 to 12: i = 2 gives
    // 10, the third custom field. A missing title leaves the bare "where the ", and titles after
    // the fifth are ignored.
    for (int i = 0; i < 5; ++i) {
        const std::string title = i < static_cast<int>(customTitles.size()) ? customTitles[i] : std::string();
        out.push_back({std::string("where the ").append(title), kCritCustom1 + i});
    }
    out.push_back({"where Any field", kCritAnyField});
    out.push_back({"where the fail count", kCritFailCount});
    out.push_back({"not belonging to any group", kCritNoGroup});
    return out;
}

// The separators carry 0, which GetValueKind maps to kKindNone for a message search. In a contact
// search 0 is kCritAnyField, so a code can be read only together with its search type.
std::vector<ListChoice> MessageCriteria() {
    return {
        {"that were sent to", kCritSentTo},
        {"that were received from", kCritReceivedFrom},
        {"sent to or received from", kCritSentOrReceived},
        {"where the 'To/Group' text", kCritToGroupText},
        {kSeparator, 0},
        {"where the Message text", kCritMessageText},
        {kSeparator, 0},
        {"where the date sent", kCritDateSent},
        {"where the date received", kCritDateReceived},
    };
}

std::vector<ListChoice> OperatorsOf(int valueKind) {
    const ListChoice contains{"contains", kOpContains};
    const ListChoice begins{"begins with", kOpBeginsWith};
    const ListChoice ends{"ends with", kOpEndsWith};
    const ListChoice greater{"is greater than", kOpGreater};
    const ListChoice less{"is less than", kOpLess};
    const ListChoice equal{"is equal to", kOpEqual};
    const ListChoice notEqual{"is not equal to", kOpNotEqual};
    switch (valueKind) {
        case kKindText:
        case kKindListText:
            return {contains, begins, ends};
        case kKindDates:
            return {{"is between", kOpBetween}};
        case kKindNumber:
            return {greater, less, equal, notEqual};
        case kKindTextOrNumber:
            return {contains, begins, ends, greater, less, equal, notEqual};
        case kKindMobile:
            return {{"this Contact", kOpThisContact}, {"this Mobile No", kOpExactly}};
        default:
            return {};
    }
}

std::vector<ListChoice> ContactScopes() {
    return {{"All Address Books", kScopeAllBooks},
            {"Internal Address Books", kScopeInternal},
            {"Contact Folders", kScopeOutlook},
            {"External Address Books", kScopeExternal}};
}

// kDefaultMessageScopeIndex points at the third entry by position, so a reordered list needs that
// constant changed too.
std::vector<ListChoice> MessageScopes() {
    return {{"Inbox", kScopeInbox},
            {"Sentbox", kScopeSentbox},
            {"Inbox and Sentbox", kScopeInboxAndSentbox},
            {"Inbox, Sentbox, Outbox, Drafts, Deleted Items", kScopeEverything}};
}

// The type is tested first because the two sets of codes overlap: 8 is the first custom field for
// contacts (kKindTextOrNumber) but the 'To/Group' text for messages (kKindListText).
int GetValueKind(int searchType, int criterion) {
    if (searchType == kTypeContacts) {
        switch (criterion) {
            case kCritDisplayName:
            case kCritFirstName:
            case kCritSurname:
            case kCritAnyField:
                return kKindText;
            case kCritMobileNo:
                return kKindTextOrNumber;
            case kCritFailCount:
                return kKindNumber;
            case kCritNoGroup:
                return kKindNoValue;
            default:
                // The range test relies on the five custom codes being contiguous.
                return criterion >= kCritCustom1 && criterion <= kCritCustom5 ? kKindTextOrNumber : kKindNone;
        }
    }
    if (searchType == kTypeMessages) {
        switch (criterion) {
            case kCritSentTo:
            case kCritReceivedFrom:
            case kCritSentOrReceived:
                return kKindMobile;
            case kCritToGroupText:
                return kKindListText;
            case kCritMessageText:
                return kKindText;
            case kCritDateSent:
            case kCritDateReceived:
                return kKindDates;
            default:
                return kKindNone;
        }
    }
    return kKindNone;
}

}  // namespace search

void CSearchFilterParameters::Reset() {
    value.clear();
    // The -1 values differ from the zeros of a new record because 0 is a real criterion,
    // kCritAnyField. A scope of -1 has every bit set, so HasScope accepts any bit until a scope is
    // stored.
    startTime = -1;
    endTime = -1;
    criterion = -1;
    scope = -1;
    valueKind = 0;
    searchType = 0;
    op = 0;
    caseSensitive = false;
    keepResults = false;
}

}  // namespace missivant
