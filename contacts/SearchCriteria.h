// The criteria and options pages of the Find and Manage window without the window:
// which inputs an operator shows, the searched mobile number, the contact of
// "this Contact", and the search record as a function of the pages' state. UI
// thread (the contact look-ups read the stores).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "contacts/SearchFilter.h"
#include "storage/ContactEntry.h"

namespace missivant {

class CContactsManager;
class ILinkedContactSources;

// What an operator shows on the criteria page.
struct SearchInputs {
    bool text = false;     // the text field
    bool number = false;   // the number field
    bool dates = false;    // the two date pickers and their labels
    bool contact = false;  // the contact name field and " Select..."
    bool mobile = false;   // number, country, dialling code, formatted number, "Auto Format"
    bool operatorList = true;
    std::string header;  // empty: the header text is hidden
};
SearchInputs InputsForOperator(int op);

// The number searched for "this Mobile No": with Auto Format and a number, the
// normalised number for the dialling code (the user's country code when empty);
// otherwise the number as typed.
std::string FormatSearchMobile(const std::string& number, const std::string& diallingCode, bool autoFormat);

// Local 00:00:00 and 23:59:59 of a calendar day (month 1-12).
std::int64_t LocalDayStart(int year, int month, int day);
std::int64_t LocalDayEnd(int year, int month, int day);

// The state of the two pages when Find is pressed.
struct SearchPageState {
    int searchType = 0;  // item data of the type list (0 none)
    int criterion = -1;  // item data of the criterion list (-1 none)
    int op = -1;         // item data of the operator list (-1 none)
    std::string text;    // 1011
    std::string number;  // 1934
    int startYear = 0, startMonth = 0, startDay = 0;
    int endYear = 0, endMonth = 0, endDay = 0;
    std::string contactName;      // 1027
    std::uint32_t contactId = 0;  // chosen with " Select..." or resolved before
    std::string formattedNumber;  // 1517
    int scope = -1;               // item data of the scope list (-1 none)
    bool keepResults = false;
    bool caseSensitive = false;
};

// Finds the contacts of a typed name in every address book and, when several differ,
// lets the user choose one (the answer's index, -1 cancelled).
class CSearchContactResolver {
public:
    using Chooser = std::function<int(const std::vector<CContactEntry>&)>;
    CSearchContactResolver(CContactsManager* contacts, ILinkedContactSources* sources)
        : contacts_(contacts), sources_(sources) {}
    void SetChooser(Chooser chooser) { chooser_ = std::move(chooser); }

    // The candidates whose display name or display text equals `name` (without
    // regard to case): internal contacts, then loaded linked folders, then sources
    // that are not split.
    std::vector<CContactEntry> Candidates(const std::string& name);
    // Resolves a typed name to one contact. Nothing is ever stored: a text with
    // digits that names no contact becomes a contact of that number, not saved
    // (its formatted number is searched). False for no candidate, a text without
    // digits, or a cancelled choice.
    bool Resolve(const std::string& name, CContactEntry& out);
    // The contact of a chosen id in any address book.
    bool Find(std::uint32_t contactId, CContactEntry& out);

private:
    CContactsManager* contacts_;
    ILinkedContactSources* sources_;
    Chooser chooser_;
};

// Fills `out` from the pages (Reset first). Shows "Please select search criteria,
// then try again." when no operator is chosen. For "this Contact" the name is
// resolved when no contact id is held; `state.contactId` and `state.contactName`
// receive the resolved contact. False when the record cannot be completed.
bool GetSearchParameters(SearchPageState& state, CSearchContactResolver& resolver,
                         CSearchFilterParameters& out);

}  // namespace missivant
