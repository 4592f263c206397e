/*
 * Gathers contacts or groups from the stores, splits them over an available and a selected list,
 * and turns the selected list into ids and references for the caller. A fill makes candidates from
 * the records; Place drops those already selected and deals the rest out to the two lists. Init
 * comes first, with the mode flags set, since the caller's arrays preselect just until it ends.
 * Later address-book changes refill the available list, while the selected one changes through
 * moves. In group mode an entry carries an index into descriptors_, which Finish follows back to
 * the group or folder.
 */
#include "contacts/ContactSelectModel.h"

#include <algorithm>

#include "contacts/ContactStores.h"
#include "platform/UiServices.h"
#include "storage/TextUtils.h"

namespace missivant {

std::string CSelectList::HashKey(const std::string& key, std::uint64_t identity) {
    std::string k = key;
    // The zero byte keeps key and number apart: without it "ann1" with identity 2 and "ann" with
    // identity 12 would both give "ann12".
    k.push_back('\0');
    k.append(std::to_string(identity));
    return k;
}

bool CSelectList::Contains(const std::string& key, std::uint64_t identity) const {
    return index_.count(HashKey(key, identity)) != 0;
}

void CSelectList::Add(std::vector<Entry> entries) {
    entries_.reserve(entries_.size() + entries.size());
    // The hash set decides, so a duplicate within the batch is dropped just like one already in
    // the list.
    for (Entry& e : entries)
        if (index_.insert(HashKey(e.key, e.identity)).second) entries_.push_back(std::move(e));
    // The text breaks ties between equal keys, so "Bob" comes before "bob". Sorting shifts
    // entries, so an index taken before Add may point to another entry afterwards.
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return a.key != b.key ? a.key < b.key : a.text < b.text;
    });
}

std::vector<CSelectList::Entry> CSelectList::Take(const std::vector<int>& indices) {
    // One flag per entry makes repeated and out-of-range indices harmless: {3, 3, -1} on five
    // entries takes entry 3 once. The taken entries come back in list order, not in the order of
    // `indices`.
    std::vector<char> take(entries_.size(), 0);
    for (int i : indices)
        if (i >= 0 && static_cast<std::size_t>(i) < entries_.size()) take[static_cast<std::size_t>(i)] = 1;
    std::vector<Entry> taken, kept;
    kept.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (take[i]) {
            // Must come before the move below, which may empty the key that the hash is built
            // from.
            index_.erase(HashKey(entries_[i].key, entries_[i].identity));
            taken.push_back(std::move(entries_[i]));
        } else {
            kept.push_back(std::move(entries_[i]));
        }
    }
    // The kept entries are still in sorted order, so no new sort is needed.
    entries_ = std::move(kept);
    return taken;
}

void CSelectList::Clear() {
    entries_.clear();
    index_.clear();
}

namespace {

// AddressBooks puts this before a source name and ChangeAddressBook cuts off the same length to
// get the name back.
constexpr const char* kSourcePrefix = "     - ";
constexpr int kInternalGroup = 4, kExternalSubGroup = 5, kLinkedFolder = 6;

}  // namespace

CContactSelectModel::CContactSelectModel(CContactStores& stores, std::vector<std::uint32_t>* ids,
                                         std::vector<CXDBSubGroupReference>* subGroups,
                                         std::vector<COutlookFolderReference>* folders)
    : stores_(stores), ids_(ids), subGroups_(subGroups), folders_(folders) {}

ILinkedContactSources& CContactSelectModel::Linked() {
    return stores_.Contacts().GetLinkedSources();
}

// The four fixed books must stay in the order of the cases in ChangeAddressBook. Split sources are
// left out, so a position is no source index: with source 0 split, position 4 is source 1.
std::vector<std::string> CContactSelectModel::AddressBooks() const {
    if (m_bSelectGroups) return {"All Groups", "- Internal Groups", "- Contact Folders", "- External Groups"};
    std::vector<std::string> books = {"All Contacts", "- Internal Contacts", "- Contact Folders",
                                      "- External Contacts"};
    ILinkedContactSources& linked = stores_.Contacts().GetLinkedSources();
    for (int s = 0, n = linked.GetSourceCount(); s < n; ++s)
        if (!linked.IsSplit(s)) books.push_back(kSourcePrefix + linked.GetSourceName(s));
    return books;
}

void CContactSelectModel::Place(std::vector<CSelectList::Entry> candidates, const Preselected& preselected) {
    std::vector<CSelectList::Entry> toAvailable, toSelected;
    toAvailable.reserve(candidates.size());
    for (auto& c : candidates) {
        if (selected_.Contains(c.key, c.identity)) continue;
        // Preselection ends with Init; otherwise an entry the user moved back to the available
        // list would return to the selected one at the next change of address book.
        if (!m_bInitialised && preselected(c))
            toSelected.push_back(std::move(c));
        else
            toAvailable.push_back(std::move(c));
    }
    selected_.Add(std::move(toSelected));
    available_.Add(std::move(toAvailable));
}

void CContactSelectModel::PlaceContacts(IQVRXContactCollection& contacts) {
    const std::unordered_set<std::uint32_t> preselect(ids_->begin(), ids_->end());
    std::vector<CSelectList::Entry> candidates;
    CContactEntry contact;
    for (bool ok = contacts.GetFirstContact(contact); ok; ok = contacts.GetNextContact(contact)) {
        if (contact.IsDeleted()) continue;
        CSelectList::Entry e;
        e.text = contact.GetDisplayText();
        e.key = LowerCaseUtf8(e.text);
        // Identity is the contact id alone, without its source, so a contact met in two sources
        // with the same id and text is listed once.
        e.identity = contact.GetContactID();
        e.data = contact.GetContactID();
        candidates.push_back(std::move(e));
    }
    Place(std::move(candidates), [&](const CSelectList::Entry& e) { return preselect.count(e.data) != 0; });
}

void CContactSelectModel::FillInternalContacts() {
    available_.Clear();
    PlaceContacts(stores_.Contacts().GetFile());
}

void CContactSelectModel::FillOutlookContacts() {
    ILinkedContactSources& linked = Linked();
    for (int f = 0, n = linked.GetFolderCount(); f < n; ++f)
        if (IQVRXContactCollection* contacts = linked.GetFolderContacts(f)) PlaceContacts(*contacts);
}

void CContactSelectModel::FillExternalSource(int source) {
    if (IQVRXContactCollection* contacts = Linked().GetSourceContacts(source)) PlaceContacts(*contacts);
}

void CContactSelectModel::FillExternalContacts(const std::string& sourceName) {
    ILinkedContactSources& linked = Linked();
    if (!sourceName.empty()) {
        const int source = linked.FindIndexByName(sourceName);
        // The source found must bear exactly the name asked for; otherwise nothing is filled.
        if (source >= 0 && linked.GetSourceName(source) == sourceName) FillExternalSource(source);
        return;
    }
    for (int s = 0, n = linked.GetSourceCount(); s < n; ++s)
        if (!linked.IsSplit(s)) FillExternalSource(s);
}

// The internal fill goes first because it clears the available list; after the others it would
// wipe out their entries. FillAllGroups keeps the same order for the same reason.
void CContactSelectModel::FillAllContacts() {
    FillInternalContacts();
    FillOutlookContacts();
    FillExternalContacts();
}

void CContactSelectModel::PlaceGroupEntry(std::vector<CSelectList::Entry>& candidates, std::string text,
                                          CGenericDescriptor d) {
    CSelectList::Entry e;
    e.text = std::move(text);
    e.key = LowerCaseUtf8(e.text);
    // The kind goes in the upper 32 bits and the value in the lower: internal group 7 gives 4 *
    // 2^32 + 7, so a linked folder with index 7 and the same name remains a different entry.
    e.identity = (static_cast<std::uint64_t>(d.kind) << 32) | static_cast<std::uint32_t>(d.value);
    // The index of the descriptor pushed next. Descriptors are not removed on a refill, because
    // entries in the selected list still point to theirs.
    e.data = static_cast<std::uint32_t>(descriptors_.size());
    descriptors_.push_back(std::move(d));
    candidates.push_back(std::move(e));
}

void CContactSelectModel::FillInternalGroups() {
    available_.Clear();
    const std::unordered_set<std::uint32_t> preselect(ids_->begin(), ids_->end());
    std::vector<CGroupEntry> records;
    stores_.Groups().ReadGroupRecords(records);
    std::vector<CSelectList::Entry> candidates;
    for (const CGroupEntry& g : records) {
        if (g.IsDeleted()) continue;
        PlaceGroupEntry(candidates, g.GetName(), {kInternalGroup, static_cast<int>(g.GetGroupID()), {}});
    }
    // The cast keeps the lower half of the identity, which is the group id.
    Place(std::move(candidates), [&](const CSelectList::Entry& e) {
        return preselect.count(static_cast<std::uint32_t>(e.identity)) != 0;
    });
}

void CContactSelectModel::FillOutlookGroups() {
    ILinkedContactSources& linked = Linked();
    std::vector<CSelectList::Entry> candidates;
    COutlookFolderReference folder;
    for (int f = 0, n = linked.GetFolderCount(); f < n; ++f)
        if (linked.GetFolderInfo(f, folder))
            PlaceGroupEntry(candidates, folder.folderName, {kLinkedFolder, f, folder.entryId});
    // Folders are matched by entry id, not by the folder index held in the descriptor's value.
    Place(std::move(candidates), [&](const CSelectList::Entry& e) {
        if (folders_ == nullptr) return false;
        const std::string& entryId = descriptors_[e.data].text;
        return std::any_of(folders_->begin(), folders_->end(),
                           [&](const COutlookFolderReference& r) { return r.entryId == entryId; });
    });
}

void CContactSelectModel::FillExternalGroups() {
    // All these entries share one identity, so the name alone tells them apart, and names that
    // differ only in case become one entry.
    std::vector<CSelectList::Entry> candidates;
    for (const CXDBSubGroupReference& ref : Linked().GetSubGroupReferences())
        PlaceGroupEntry(candidates, ref.groupName, {kExternalSubGroup, 0, {}});
    Place(std::move(candidates), [&](const CSelectList::Entry& e) {
        if (subGroups_ == nullptr) return false;
        return std::any_of(subGroups_->begin(), subGroups_->end(),
                           [&](const CXDBSubGroupReference& r) { return r.groupName == e.text; });
    });
}

void CContactSelectModel::FillAllGroups() {
    FillInternalGroups();
    FillOutlookGroups();
    FillExternalGroups();
}

void CContactSelectModel::Init() {
    if (m_bSelectGroups)
        FillAllGroups();
    else if (m_bInternalOnly)
        FillInternalContacts();
    else
        FillAllContacts();
    // Set after the fills, since Place reads it to decide whether to preselect.
    m_bInitialised = true;
}

void CContactSelectModel::ChangeAddressBook(int position) {
    // Returns before the clear, so the list on show stays as it was.
    if (position < 0) {
        MessageBoxes().Show("Invalid selection", BoxIcon::Information);
        return;
    }
    available_.Clear();
    switch (position) {
        case 0:
            m_bSelectGroups ? FillAllGroups() : FillAllContacts();
            break;
        case 1:
            m_bSelectGroups ? FillInternalGroups() : FillInternalContacts();
            break;
        case 2:
            m_bSelectGroups ? FillOutlookGroups() : FillOutlookContacts();
            break;
        case 3:
            m_bSelectGroups ? FillExternalGroups() : FillExternalContacts();
            break;
        default: {
            const std::vector<std::string> books = AddressBooks();
            // Group mode has no books beyond the fixed four. Here and for a position past the end,
            // the available list stays empty.
            if (m_bSelectGroups || position >= static_cast<int>(books.size())) break;
            FillExternalContacts(
                books[static_cast<std::size_t>(position)].substr(std::string(kSourcePrefix).size()));
            break;
        }
    }
}

bool CContactSelectModel::MoveToSelected(const std::vector<int>& availableIndices) {
    // Counts the indices as passed, before Take drops repeats. With 990 selected, 10 more are
    // accepted and 11 are refused as a whole.
    if (m_bLimitIndividual &&
        static_cast<int>(availableIndices.size()) + selected_.Count() > kIndividualLimit) {
        MessageBoxes().Show(
            "Missivant only allows 1000 contacts to be added individually. If you want to send to more than "
            "1000 "
            "contacts, then rather create a Group. Groups can contain up to 20,000 contacts.",
            BoxIcon::Information);
        return false;
    }
    selected_.Add(available_.Take(availableIndices));
    return true;
}

void CContactSelectModel::MoveToAvailable(const std::vector<int>& selectedIndices) {
    // Entries return to the available list whatever address book is on show, and stay there until
    // the next refill.
    available_.Add(selected_.Take(selectedIndices));
}

int CContactSelectModel::Search(const std::string& text) const {
    const std::string wanted = LowerCaseUtf8(text);
    // The list is sorted, so the first hit is the alphabetically first one. An empty text matches
    // entry 0 when there is one.
    for (int i = 0; i < available_.Count(); ++i)
        if (available_.At(i).key.compare(0, wanted.size(), wanted) == 0) return i;
    return -1;
}

bool CContactSelectModel::Finish() {
    std::vector<std::uint32_t> result;
    std::vector<CXDBSubGroupReference> subGroups;
    std::vector<COutlookFolderReference> folders;
    result.reserve(static_cast<std::size_t>(selected_.Count()));
    ILinkedContactSources& linked = Linked();
    for (int i = 0; i < selected_.Count(); ++i) {
        const auto& e = selected_.At(i);
        if (!m_bSelectGroups) {
            result.push_back(e.data);
            continue;
        }
        if (e.data >= descriptors_.size()) continue;
        const CGenericDescriptor& d = descriptors_[e.data];
        if (d.kind == kInternalGroup) {
            result.push_back(static_cast<std::uint32_t>(d.value));
        } else if (d.kind == kExternalSubGroup) {
            // A name the sources no longer know keeps the reference's defaults.
            CXDBSubGroupReference ref;
            linked.FindSubGroupReference(e.text, ref);
            subGroups.push_back(std::move(ref));
        } else if (d.kind == kLinkedFolder) {
            COutlookFolderReference folder;
            // The index dates from the fill, so the entry id confirms that it still denotes the
            // same folder. A mismatch ends Finish before anything reaches the caller.
            if (!linked.GetFolderInfo(d.value, folder) || folder.entryId != d.text) {
                MessageBoxes().Show("EntryID's don't match!", BoxIcon::None);
                return false;
            }
            folders.push_back(std::move(folder));
        }
    }
    // Only contact ids or internal group ids are counted here, not sub-groups or folders. Ids
    // follow the order of the selected list, so the first is the alphabetically first; Yes leaves
    // the result at full length.
    if (m_bSingleContact && result.size() > 1 &&
        MessageBoxes().AskYesNo(
            "You may only select one Contact for this task. If you continue, only the first "
            "Contact will be used.\n\nContinue?") != BoxAnswer::Yes)
        return false;
    *ids_ = std::move(result);
    // In contact mode the local arrays are empty, so an array passed in comes back empty.
    if (subGroups_) *subGroups_ = std::move(subGroups);
    if (folders_) *folders_ = std::move(folders);
    return true;
}

}  // namespace missivant
