// CContactSelectModel: what the contact selection dialog ("Select Contacts") does,
// without a window, over the internal address book: contact mode (contact ids) and
// group mode (internal groups). Its two lists may hold 20,000 entries each: every
// list is kept sorted by text (ignoring case), with a hash of text and identity for
// the "already selected" test, and entries move by index, so no widget sorts or
// searches.
//
// The result is built in local arrays and written into the caller's array only when
// the dialog ends with OK; before that the caller's array only preselects (until the
// model is initialised).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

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

    // `ids`: the caller's contact or group ids (never null); preselects, and takes
    // the result on OK.
    CContactSelectModel(CContactStores& stores, std::vector<std::uint32_t>* ids);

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
    // The address-book choice at `position` (-1: none, "Invalid selection").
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
    void Place(std::vector<CSelectList::Entry> candidates,
               const std::unordered_set<std::uint32_t>& preselect);
    void FillInternalContacts();
    void FillInternalGroups();

    CContactStores& stores_;
    std::vector<std::uint32_t>* ids_;
    CSelectList available_;
    CSelectList selected_;
    std::vector<CGenericDescriptor> descriptors_;
};

}  // namespace missivant
