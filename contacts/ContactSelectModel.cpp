#include "contacts/ContactSelectModel.h"

#include <algorithm>

#include "contacts/ContactStores.h"
#include "platform/UiServices.h"
#include "storage/TextUtils.h"

namespace missivant {

std::string CSelectList::HashKey(const std::string& key, std::uint64_t identity) {
    std::string k = key;
    k.push_back('\0');
    k.append(std::to_string(identity));
    return k;
}

bool CSelectList::Contains(const std::string& key, std::uint64_t identity) const {
    return index_.count(HashKey(key, identity)) != 0;
}

void CSelectList::Add(std::vector<Entry> entries) {
    entries_.reserve(entries_.size() + entries.size());
    for (Entry& e : entries)
        if (index_.insert(HashKey(e.key, e.identity)).second) entries_.push_back(std::move(e));
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return a.key != b.key ? a.key < b.key : a.text < b.text;
    });
}

std::vector<CSelectList::Entry> CSelectList::Take(const std::vector<int>& indices) {
    std::vector<char> take(entries_.size(), 0);
    for (int i : indices)
        if (i >= 0 && static_cast<std::size_t>(i) < entries_.size()) take[static_cast<std::size_t>(i)] = 1;
    std::vector<Entry> taken, kept;
    kept.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (take[i]) {
            index_.erase(HashKey(entries_[i].key, entries_[i].identity));
            taken.push_back(std::move(entries_[i]));
        } else {
            kept.push_back(std::move(entries_[i]));
        }
    }
    entries_ = std::move(kept);
    return taken;
}

void CSelectList::Clear() {
    entries_.clear();
    index_.clear();
}

CContactSelectModel::CContactSelectModel(CContactStores& stores, std::vector<std::uint32_t>* ids)
    : stores_(stores), ids_(ids) {}

std::vector<std::string> CContactSelectModel::AddressBooks() const {
    if (m_bSelectGroups) return {"All Groups", "- Internal Groups", "- Outlook Groups", "- External Groups"};
    return {"All Contacts", "- Internal Contacts", "- Outlook Contacts", "- External Contacts"};
}

void CContactSelectModel::Place(std::vector<CSelectList::Entry> candidates,
                                const std::unordered_set<std::uint32_t>& preselect) {
    std::vector<CSelectList::Entry> toAvailable, toSelected;
    toAvailable.reserve(candidates.size());
    for (auto& c : candidates) {
        if (selected_.Contains(c.key, c.identity)) continue;
        const std::uint32_t id = m_bSelectGroups ? static_cast<std::uint32_t>(c.identity) : c.data;
        if (!m_bInitialised && preselect.count(id))
            toSelected.push_back(std::move(c));
        else
            toAvailable.push_back(std::move(c));
    }
    selected_.Add(std::move(toSelected));
    available_.Add(std::move(toAvailable));
}

void CContactSelectModel::FillInternalContacts() {
    available_.Clear();
    const std::unordered_set<std::uint32_t> preselect(ids_->begin(), ids_->end());
    std::vector<CSelectList::Entry> candidates;
    CContactsFile& file = stores_.Contacts().GetFile();
    CContactEntry contact;
    for (bool ok = file.GetFirstContact(contact); ok; ok = file.GetNextContact(contact)) {
        if (contact.IsDeleted()) continue;
        CSelectList::Entry e;
        e.text = contact.GetDisplayText();
        e.key = LowerCaseUtf8(e.text);
        e.identity = contact.GetContactID();
        e.data = contact.GetContactID();
        candidates.push_back(std::move(e));
    }
    Place(std::move(candidates), preselect);
}

void CContactSelectModel::FillInternalGroups() {
    available_.Clear();
    const std::unordered_set<std::uint32_t> preselect(ids_->begin(), ids_->end());
    std::vector<CGroupEntry> records;
    stores_.Groups().ReadGroupRecords(records);
    std::vector<CSelectList::Entry> candidates;
    for (const CGroupEntry& g : records) {
        if (g.IsDeleted()) continue;
        CSelectList::Entry e;
        e.text = g.GetName();
        e.key = LowerCaseUtf8(e.text);
        e.identity = (std::uint64_t{4} << 32) | g.GetGroupID();
        e.data = static_cast<std::uint32_t>(descriptors_.size());
        descriptors_.push_back({4, static_cast<int>(g.GetGroupID()), {}});
        candidates.push_back(std::move(e));
    }
    Place(std::move(candidates), preselect);
}

void CContactSelectModel::Init() {
    if (m_bSelectGroups)
        FillInternalGroups();
    else
        FillInternalContacts();
    m_bInitialised = true;
}

void CContactSelectModel::ChangeAddressBook(int position) {
    if (position < 0) {
        MessageBoxes().Show("Invalid selection", BoxIcon::Information);
        return;
    }
    available_.Clear();
    // The linked folders and external sources offer nothing here yet: positions 0
    // and 1 show the internal address book, the others an empty list.
    if (position <= 1) {
        if (m_bSelectGroups)
            FillInternalGroups();
        else
            FillInternalContacts();
    }
}

bool CContactSelectModel::MoveToSelected(const std::vector<int>& availableIndices) {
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
    available_.Add(selected_.Take(selectedIndices));
}

int CContactSelectModel::Search(const std::string& text) const {
    const std::string wanted = LowerCaseUtf8(text);
    for (int i = 0; i < available_.Count(); ++i)
        if (available_.At(i).key.compare(0, wanted.size(), wanted) == 0) return i;
    return -1;
}

bool CContactSelectModel::Finish() {
    std::vector<std::uint32_t> result;
    result.reserve(static_cast<std::size_t>(selected_.Count()));
    for (int i = 0; i < selected_.Count(); ++i) {
        const auto& e = selected_.At(i);
        if (!m_bSelectGroups) {
            result.push_back(e.data);
        } else if (e.data < descriptors_.size() && descriptors_[e.data].kind == 4) {
            result.push_back(static_cast<std::uint32_t>(descriptors_[e.data].value));
        }
    }
    if (m_bSingleContact && result.size() > 1 &&
        MessageBoxes().AskYesNo(
            "You may only select one Contact for this task. If you continue, only the first "
            "Contact will be used.\n\nContinue?") != BoxAnswer::Yes)
        return false;
    *ids_ = std::move(result);
    return true;
}

}  // namespace missivant
