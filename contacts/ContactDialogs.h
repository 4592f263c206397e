// IContactDialogs: the contact dialogs other dialogs run (the selection dialog over
// the internal address book, the contact properties dialog for a new or a stored
// contact). The windows install the real dialogs; the default cancels each.
#pragma once

#include <cstdint>
#include <vector>

#include "storage/ContactEntry.h"

namespace missivant {

class IContactDialogs {
public:
    virtual ~IContactDialogs() = default;
    // The selection dialog over the internal contacts, `ids` chosen at the start; on
    // OK `ids` holds the chosen contact ids and the answer is true.
    virtual bool SelectInternalContacts(std::vector<std::uint32_t>& /*ids*/) { return false; }
    // The properties dialog for a new contact with group `groupId` (0: none) ticked
    // and its own group button disabled; on OK the contact is stored and `out` is it.
    virtual bool NewContact(CContactEntry& /*out*/, std::uint32_t /*groupId*/) { return false; }
    // The properties dialog on a stored contact; on OK the contact is stored (its id
    // may have changed with its number) and `entry` is it as stored.
    virtual bool EditContact(CContactEntry& /*entry*/) { return false; }
};

IContactDialogs& NullContactDialogs();

}  // namespace missivant
