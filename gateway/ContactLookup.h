// IContactLookup: finds a contact of the open profile by its contact id, for the
// windows that show a recipient's or a sender's name beside a number (the sent
// item results and the send/receive status dialogs). The contacts subsystem's
// stores implement it over their id index, the linked folders and the external
// sources, and the application hands them to those windows. The null lookup finds
// nothing. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "storage/ContactEntry.h"

namespace missivant {

class IContactLookup {
public:
    virtual ~IContactLookup() = default;
    // Fills `entry` with the live contact that carries `contactId`; false (entry
    // untouched) when there is none.
    virtual bool FindContact(std::uint32_t contactId, CContactEntry& entry) = 0;
};

class CNullContactLookup final : public IContactLookup {
public:
    bool FindContact(std::uint32_t, CContactEntry&) override { return false; }
    static CNullContactLookup& Instance();
};

// What a list shows for a contact: CContactEntry::GetDisplayText of a copy, the
// display name (first name and surname when it has none) followed by the formatted
// number in brackets, "%s (%s)"; the number alone when the contact has no name (the
// formatted number is computed when none is kept); empty for an empty contact.
std::string ContactDisplayText(const CContactEntry& entry);

// The contact's name: its display name, or first name and surname when it has none.
std::string ContactName(const CContactEntry& entry);

}  // namespace missivant
