// CContactSelectModel: what the contact selection dialog ("Select Contacts") does,
// without a window, over every address book of the profile: contact mode (the
// contacts of the contacts file, of the linked folders and of the external sources
// that are not split: contact ids) and group mode (internal groups, linked folders
// and external sources or sub-groups). Its two lists may hold 20,000 entries each: every
// list is kept sorted by text (ignoring case), with a hash of text and identity for
// the "already selected" test, and entries move by index, so no widget sorts or
// searches.
//
// The result is built in local arrays and written into the caller's arrays only when
// the dialog ends with OK; before that the caller's arrays only preselect (until the
// model is initialised).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "contacts/LinkedSources.h"

namespace missivant {

class CContactStores;

// An entry of group mode: kind 4 (internal group, value = group id), 5 (external
// sub-group) or 6 (linked folder, value = folder index, text = its entry id).
struct CGenericDescriptor {
    int kind = 0;
    int value = 0;
    std::string text;
};

// One sorted list of the dialog.
class CSelectList {
public:
    struct Entry {
        std::string text;
        std::string key;             // the text in lower case (the sort key)
        std::uint64_t identity = 0;  // contact id, or kind and value of the descriptor
        std::uint32_t data = 0;      // contact id, or the descriptor's index
    };
    int Count() const { return static_cast<int>(entries_.size()); }
    const Entry& At(int index) const { return entries_[static_cast<std::size_t>(index)]; }
    bool Contains(const std::string& key, std::uint64_t identity) const;
    // Adds entries (skipping any already there) and sorts once.
    void Add(std::vector<Entry> entries);
    // Removes and gives the entries at `indices`.
    std::vector<Entry> Take(const std::vector<int>& indices);
    void Clear();

private:
    static std::string HashKey(const std::string& key, std::uint64_t identity);
    std::vector<Entry> entries_;
    std::unordered_set<std::string> index_;
};

class CContactSelectModel {
public:
    static constexpr int kIndividualLimit = 1000;

    // `ids`: the caller's contact or group ids (never null); `subGroups` and
    // `folders` (group mode, may be null: left out of the result) the external
    // sub-groups and linked folders. They preselect, and take the result on OK.
    CContactSelectModel(CContactStores& stores, std::vector<std::uint32_t>* ids,
                        std::vector<CXDBSubGroupReference>* subGroups = nullptr,
                        std::vector<COutlookFolderReference>* folders = nullptr);

    bool m_bSelectGroups = false;
    bool m_bLimitIndividual = false;
    bool m_bInternalOnly = false;
    bool m_bSingleContact = false;
    bool m_bInitialised = false;

    // The fills of the start; sets m_bInitialised.
    void Init();
    std::string Heading() const { return m_bSelectGroups ? "Selected Groups" : "Selected Contacts"; }
    std::vector<std::string> AddressBooks() const;
    bool AddressBookEnabled() const { return m_bSelectGroups || !m_bInternalOnly; }
    // The address-book choice at `position` (-1: none, "Invalid selection"); in
    // contact mode, positions from 4 are the sources of AddressBooks() by name.
    void ChangeAddressBook(int position);

    CSelectList& Available() { return available_; }
    CSelectList& Selected() { return selected_; }
    const std::vector<CGenericDescriptor>& Descriptors() const { return descriptors_; }

    // ">": false (nothing moved, message shown) when the individual limit refuses.
    bool MoveToSelected(const std::vector<int>& availableIndices);
    // "<".
    void MoveToAvailable(const std::vector<int>& selectedIndices);
    // "Search...": the first available entry whose text starts with `text` (ignoring
    // case); -1 when none.
    int Search(const std::string& text) const;
    bool CanFinish() const { return selected_.Count() > 0; }
    // OK's finish: true when the dialog ends with OK (the caller's array then holds
    // the choice); false keeps it open with the caller's array untouched.
    bool Finish();

private:
    using Preselected = std::function<bool(const CSelectList::Entry&)>;
    void Place(std::vector<CSelectList::Entry> candidates, const Preselected& preselected);
    void PlaceContacts(IQVRXContactCollection& contacts);
    void PlaceGroupEntry(std::vector<CSelectList::Entry>& candidates, std::string text, CGenericDescriptor d);
    void FillInternalContacts();
    void FillOutlookContacts();
    void FillExternalSource(int source);
    // Without a name, every source that is not split.
    void FillExternalContacts(const std::string& sourceName = {});
    void FillAllContacts();
    void FillInternalGroups();
    void FillOutlookGroups();
    void FillExternalGroups();
    void FillAllGroups();
    ILinkedContactSources& Linked();

    CContactStores& stores_;
    std::vector<std::uint32_t>* ids_;
    std::vector<CXDBSubGroupReference>* subGroups_;
    std::vector<COutlookFolderReference>* folders_;
    CSelectList available_;
    CSelectList selected_;
    std::vector<CGenericDescriptor> descriptors_;
};

}  // namespace missivant
