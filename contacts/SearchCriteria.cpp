/*
 * Turns what the user entered on the search pages into one filter record. GetSearchParameters
 * drives the work: it settles type, criterion and operator, copies the input that the criterion's
 * value kind calls for, and asks the resolver when a contact is meant. The resolver matches a
 * typed name against the address books, or treats a text of digits as a number. A contact found
 * this way ends up as an exact search for its formatted number.
 */
#include "contacts/SearchCriteria.h"

#include <ctime>

#include "contacts/ContactsManager.h"
#include "contacts/LinkedSources.h"
#include "platform/UiServices.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {

using namespace search;

// Starts from the defaults and switches on what the operator needs. An operator without a case,
// such as kOpNone, leaves just the operator list and an empty header.
SearchInputs InputsForOperator(int op) {
    SearchInputs in;
    switch (op) {
        case kOpContains:
        case kOpBeginsWith:
        case kOpEndsWith:
            in.text = true;
            in.header = "Enter the text you wish to search for";
            break;
        case kOpEqual:
        case kOpNotEqual:
        case kOpLess:
        case kOpGreater:
            in.number = true;
            in.header = "Enter the number you wish to search for";
            break;
        case kOpBetween:
            in.dates = true;
            break;
        case kOpThisContact:
            in.contact = true;
            in.header = "Select the Contact using the button, or type the Contact Name";
            break;
        case kOpExactly:
            in.mobile = true;
            in.header = "Enter the Mobile Number:";
            break;
        case kOpNoGroup:
            in.operatorList = false;
            break;
        default:
            break;
    }
    return in;
}

// An empty number comes back unchanged even with autoFormat, so the normaliser is never given one.
std::string FormatSearchMobile(const std::string& number, const std::string& diallingCode, bool autoFormat) {
    std::string code = diallingCode;
    if (code.empty()) code = GetSettingsFile().GetCountryCode();
    if (autoFormat && !number.empty()) return NormalizeMobileNumber(code, number);
    return number;
}

namespace {
// std::tm counts years from 1900 and months from 0, so 5 March 2024 is stored as 124, 2, 5.
std::int64_t LocalTime(int year, int month, int day, int h, int m, int s) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = s;
    // A negative value makes mktime work out whether summer time applies on that date; a fixed 0
    // would shift summer dates by the daylight saving offset.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}
}  // namespace

std::int64_t LocalDayStart(int year, int month, int day) {
    return LocalTime(year, month, day, 0, 0, 0);
}
// Built from the calendar fields rather than by adding 86399 to the start, because a day on which
// the clocks change is not 24 hours long.
std::int64_t LocalDayEnd(int year, int month, int day) {
    return LocalTime(year, month, day, 23, 59, 59);
}

// A blank name gives no candidates. Duplicates are kept: a contact present in two address books is
// returned twice, and Resolve deals with that.
std::vector<CContactEntry> CSearchContactResolver::Candidates(const std::string& name) {
    std::vector<CContactEntry> out;
    const std::string wanted = LowerCaseUtf8(TrimBlanks(name));
    if (wanted.empty()) return out;
    // Takes its own copy, so the move leaves the caller's contact intact for the next
    // GetNextContact call.
    const auto take = [&](CContactEntry contact) {
        if (LowerCaseUtf8(contact.GetDisplayName()) == wanted ||
            LowerCaseUtf8(contact.GetDisplayText()) == wanted)
            out.push_back(std::move(contact));
    };
    CContactEntry contact;
    if (contacts_) {
        CContacts& map = contacts_->GetContacts();
        for (bool ok = map.GetFirstContact(contact); ok; ok = map.GetNextContact(contact)) take(contact);
    }
    if (sources_) {
        for (int f = 0; f < sources_->GetFolderCount(); ++f) {
            IQVRXContactCollection* c =
                sources_->IsFolderLoaded(f) ? sources_->GetFolderContacts(f) : nullptr;
            for (bool ok = c && c->GetFirstContact(contact); ok; ok = c->GetNextContact(contact))
                take(contact);
        }
        for (int s = 0; s < sources_->GetSourceCount(); ++s) {
            IQVRXContactCollection* c = sources_->IsSplit(s) ? nullptr : sources_->GetSourceContacts(s);
            for (bool ok = c && c->GetFirstContact(contact); ok; ok = c->GetNextContact(contact)) {
                // Must come before take, which copies the contact; set later, the index would be
                // missing from the candidate.
                contact.SetSourceIndex(s);
                take(contact);
            }
        }
    }
    return out;
}

bool CSearchContactResolver::Resolve(const std::string& name, CContactEntry& out) {
    std::vector<CContactEntry> candidates = Candidates(name);
    if (candidates.empty()) {
        const std::string text = TrimBlanks(name);
        if (text.empty() || !IsAllDigits(text)) return false;
        // A number that names no contact: searched as the number, never stored.
        CContactEntry typed;
        typed.SetMobileNumber(text);
        typed.SetDisplayName(text);
        // A leading 0 marks a national number: "0171" gives false, "44171" gives true. The text is
        // known not to be empty here.
        typed.SetInternational(text[0] != '0');
        if (typed.UpdateContactID() < 2) return false;
        CContactEntry stored;
        // The number may belong to a contact stored under another name; the stored entry is then
        // preferred to the typed one.
        if (contacts_ && contacts_->HasContact(typed.GetContactID()) &&
            contacts_->FindContactByID(typed.GetContactID(), stored, false)) {
            out = stored;
            return true;
        }
        out = typed;
        return true;
    }
    // Candidates with the same display text could not be told apart in a list, so the first is
    // taken without asking. That is also the path for a single candidate or when no chooser is
    // set, and Candidates' order then decides: internal contacts come first.
    bool allSame = true;
    const std::string first = candidates.front().GetDisplayText();
    for (auto& c : candidates) allSame = allSame && c.GetDisplayText() == first;
    if (allSame || !chooser_) {
        out = candidates.front();
        return true;
    }
    const int chosen = chooser_(candidates);
    // Covers the chooser's -1 for cancel as well as an index past the end.
    if (chosen < 0 || chosen >= static_cast<int>(candidates.size())) return false;
    out = candidates[static_cast<std::size_t>(chosen)];
    return true;
}

bool CSearchContactResolver::Find(std::uint32_t contactId, CContactEntry& out) {
    return contacts_ && contacts_->FindContactByID(contactId, out, false);
}

// The record is filled as far as possible even when the result is false, so callers must check the
// result before using it.
bool GetSearchParameters(SearchPageState& state, CSearchContactResolver& resolver,
                         CSearchFilterParameters& out) {
    out.Reset();
    out.searchType =
        state.searchType == kTypeContacts || state.searchType == kTypeMessages ? state.searchType : 0;
    out.criterion = state.criterion;
    out.valueKind = GetValueKind(out.searchType, out.criterion);
    // The no-group criterion needs no choice of operator, so a missing one is filled in here
    // instead of prompting the user.
    if (state.op >= 0)
        out.op = state.op;
    else
        out.op = state.criterion == kCritNoGroup ? kOpNoGroup : kOpNone;
    if (out.op == kOpNone)
        MessageBoxes().Show("Please select search criteria, then try again.", BoxIcon::Warning);

    bool complete = true;
    switch (out.valueKind) {
        case kKindText:
        case kKindListText:
            out.value = state.text;
            break;
        case kKindNumber:
            out.value = state.number;
            break;
        case kKindTextOrNumber:
            // Relies on the numeric operators lying between kOpEqual and kOpGreater; a text
            // operator placed in that range would read the number field.
            out.value = out.op >= kOpEqual && out.op <= kOpGreater ? state.number : state.text;
            break;
        case kKindDates:
            out.startTime = LocalDayStart(state.startYear, state.startMonth, state.startDay);
            out.endTime = LocalDayEnd(state.endYear, state.endMonth, state.endDay);
            break;
        case kKindNoValue:
            break;
        // For kOpThisContact the value stays unset here and is filled in below from the contact.
        case kKindMobile:
            if (out.op == kOpExactly) out.value = state.formattedNumber;
            break;
        default:
            complete = false;
            break;
    }
    if (out.op == kOpThisContact) {
        CContactEntry contact;
        bool found = false;
        // A held id wins and the typed name is not read, so an edited name takes effect only once
        // contactId is 0 again.
        if (state.contactId != 0) {
            found = resolver.Find(state.contactId, contact);
        } else if (resolver.Resolve(state.contactName, contact)) {
            found = true;
            state.contactName = contact.GetDisplayText();
            // Only a stored contact is remembered; a typed number is resolved again.
            CContactEntry stored;
            if (resolver.Find(contact.GetContactID(), stored)) state.contactId = contact.GetContactID();
        }
        if (found) {
            // From here on the search is one for a number, and the record no longer shows that a
            // contact was chosen.
            out.op = kOpExactly;
            out.value = contact.GetFormattedNumber();
        } else {
            complete = false;
        }
    }
    out.value = TrimBlanks(out.value);
    out.scope = state.scope;
    out.keepResults = state.keepResults;
    out.caseSensitive = state.caseSensitive;
    return complete;
}

}  // namespace missivant
