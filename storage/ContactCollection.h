// IQVRXContactCollection: the interface through which a set of contacts is handed
// to any consumer (dialogs, drag and drop, exports): a walk from the first contact
// to the last, the count of contacts the walk hands out, and the removal of one.
// Implemented over the whole contacts file (CContactsFile), and by the contact
// maps and views of contacts/.
#pragma once

namespace missivant {

class CContactEntry;

class IQVRXContactCollection {
public:
    virtual ~IQVRXContactCollection() = default;
    // Restarts the walk and fills the first contact; false when there is none.
    virtual bool GetFirstContact(CContactEntry& entry) = 0;
    // Fills the next contact; false at the end.
    virtual bool GetNextContact(CContactEntry& entry) = 0;
    // How many contacts the walk hands out.
    virtual int GetContactCount() = 0;
    // Drops that contact from the collection; false when it cannot.
    virtual bool RemoveContact(const CContactEntry& entry) = 0;
};

}  // namespace missivant
