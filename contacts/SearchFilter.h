// CSearchFilterParameters: one search of the Find and Manage window, as the pages of
// the window fill it and as the commands that open the window preset it. Beside it
// the vocabulary of the search: search types, criteria, value kinds, operators and
// scopes, with the list texts the window shows for them. Plain values; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace missivant {

namespace search {

// Search types.
inline constexpr int kTypeNone = 0;
inline constexpr int kTypeContacts = 1;
inline constexpr int kTypeMessages = 2;

// Criteria of the contact search.
inline constexpr int kCritAnyField = 0;
inline constexpr int kCritMobileNo = 1;
inline constexpr int kCritFirstName = 5;
inline constexpr int kCritSurname = 6;
inline constexpr int kCritDisplayName = 7;
inline constexpr int kCritCustom1 = 8;  // to 12: custom fields 1 to 5
inline constexpr int kCritCustom5 = 12;
inline constexpr int kCritFailCount = 13;
inline constexpr int kCritNoGroup = 14;

// Criteria of the message search.
inline constexpr int kCritSentTo = 3;
inline constexpr int kCritReceivedFrom = 4;
inline constexpr int kCritSentOrReceived = 5;
inline constexpr int kCritToGroupText = 8;
inline constexpr int kCritMessageText = 9;
inline constexpr int kCritDateSent = 10;
inline constexpr int kCritDateReceived = 11;

// Value kinds.
inline constexpr int kKindNone = 0;
inline constexpr int kKindText = 1;
inline constexpr int kKindFailPreset = 2;  // only in the failed-contacts preset
inline constexpr int kKindDates = 3;
inline constexpr int kKindNumber = 4;
inline constexpr int kKindTextOrNumber = 5;
inline constexpr int kKindListText = 6;
inline constexpr int kKindMobile = 7;
inline constexpr int kKindNoValue = 8;

// Operators.
inline constexpr int kOpNone = 0;
inline constexpr int kOpContains = 1;
inline constexpr int kOpBeginsWith = 2;
inline constexpr int kOpEndsWith = 3;
inline constexpr int kOpEqual = 4;
inline constexpr int kOpNotEqual = 5;
inline constexpr int kOpLess = 6;
inline constexpr int kOpGreater = 7;
inline constexpr int kOpBetween = 8;
inline constexpr int kOpThisContact = 9;
inline constexpr int kOpExactly = 11;
inline constexpr int kOpNoGroup = 12;

// Scope bits.
inline constexpr int kScopeInternal = 1;
inline constexpr int kScopeOutlook = 2;
inline constexpr int kScopeExternal = 4;
inline constexpr int kScopeAllBooks = 7;
inline constexpr int kScopeInbox = 1;
inline constexpr int kScopeSentbox = 2;
inline constexpr int kScopeOutboxFile = 4;
inline constexpr int kScopeDrafts = 8;
inline constexpr int kScopeDeleted = 16;
inline constexpr int kScopeInboxAndSentbox = 3;
inline constexpr int kScopeEverything = 31;

// Result modes of the result list.
inline constexpr int kModeNone = 0;
inline constexpr int kModeContacts = 1;
inline constexpr int kModeMessages = 2;

// One entry of a drop list: its text and its item data (0 for a separator line).
struct ListChoice {
    std::string text;
    int data = 0;
};

// The criteria in list order. The custom-field entries take the five titles
// (Custom1Name to Custom5Name).
std::vector<ListChoice> ContactCriteria(const std::vector<std::string>& customTitles);
std::vector<ListChoice> MessageCriteria();
// The operators a value kind offers, in list order (none for kinds 0, 2 and 8).
std::vector<ListChoice> OperatorsOf(int valueKind);
// The scope lists and the index of their default entry.
std::vector<ListChoice> ContactScopes();
std::vector<ListChoice> MessageScopes();
inline constexpr int kDefaultContactScopeIndex = 0;
inline constexpr int kDefaultMessageScopeIndex = 2;

// The value kind of a criterion of a search type; 0 for a separator line or an
// unknown pair.
int GetValueKind(int searchType, int criterion);

// Whether the source or box `bit` takes part: scope AND bit equals bit.
inline bool HasScope(int scope, int bit) {
    return (scope & bit) == bit;
}

}  // namespace search

class CSearchFilterParameters {
public:
    // 0 in every number and both times, an empty value.
    CSearchFilterParameters() = default;

    // Before the pages fill the record: value empty; start, end, criterion and scope
    // -1; value kind, type, operator and both flags 0.
    void Reset();
    void CopyFrom(const CSearchFilterParameters& other) { *this = other; }

    std::int32_t valueKind = 0;
    std::int32_t searchType = 0;
    std::int32_t op = 0;
    std::int32_t criterion = 0;
    std::int32_t scope = 0;
    std::string value;           // trimmed at both ends
    std::int64_t startTime = 0;  // local 00:00:00 of the start date
    std::int64_t endTime = 0;    // local 23:59:59 of the end date
    bool caseSensitive = false;
    bool keepResults = false;
};

}  // namespace missivant
