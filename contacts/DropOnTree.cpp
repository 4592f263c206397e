/*
 * Turns a drop of contacts on a tree item into store changes and then brings the windows up to
 * date. Drop settles the mode and the group first, looks the contacts up again, asks, and only
 * then hands over to Bulk or OneByOne; Report runs only when that worked. The two workers fill a
 * failure text instead of showing it, so Drop shows at most one warning. The counters are shared
 * state: Drop clears them, the workers raise them and Report reads them.
 */
#include "contacts/DropOnTree.h"

#include <cstdlib>

#include "contacts/ContactRows.h"
#include "contacts/ContactStores.h"
#include "platform/UiServices.h"
#include "storage/SettingsFile.h"

namespace missivant {

namespace {

// `pattern` with its one "%s" or "%d" replaced by `value`.
std::string Fill(const char* pattern, const std::string& value) {
    // The function returns at the first mark found, so the inserted value is not searched again: a
    // group named "%d" appears in the message just as it is.
    std::string text(pattern);
    for (const char* mark : {"%s", "%d"}) {
        const std::size_t at = text.find(mark);
        if (at != std::string::npos) return text.replace(at, 2, value);
    }
    return text;
}

// An empty prefix matches nothing. Without that test compare would match every text, and with no
// country code set each new sender would count as national.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// One shared instance that lives until the program ends, so a reference to it may be kept. Its row
// calls return true, which lets OneByOne finish when there are no windows.
IDropViews& NullDropViews() {
    static IDropViews none;
    return none;
}

// True means go ahead, whether the user agreed or no question was needed. It writes a setting but
// touches no contact or group, so a refusal leaves the stores as they were.
bool CDropOnTree::Ask(bool add, DragSource source) {
    CSettingsFile& settings = GetSettingsFile();
    // Each question is kept quiet by the key named after the other one.
    const std::string_view key =
        add ? settings_keys::kDontPromptRemoveGroupContacts : settings_keys::kDontPromptAddGroupContacts;
    // Inbox senders dropped on the Contacts item are only stored and leave no group, so the
    // question about removing does not apply.
    if (!add && source == DragSource::Inbox) return true;
    if (settings.GetInt(key) == 1) return true;
    PromptRequest request;
    request.caption = add ? drop_texts::kAddCaption : drop_texts::kRemoveCaption;
    request.heading = add ? drop_texts::kAddHeading : drop_texts::kRemoveHeading;
    request.text = add ? drop_texts::kAddQuestion : drop_texts::kRemoveQuestion;
    request.okCaption = "&Yes";
    request.cancelCaption = "&No";
    request.resourceIconId = kDropPromptIcon;
    const PromptResult result = MessageBoxes().Prompt(request);
    if (result.checked) settings.SetBool(key, 1);  // honoured whichever button closed it
    return result.answer == BoxAnswer::Ok || result.answer == BoxAnswer::Yes;
}

CDropOnTree::Outcome CDropOnTree::Drop(const CDropTreeItem& target, const CDropTreeItem& selected,
                                       bool targetIsSelected, DragSource source,
                                       const std::vector<CContactEntry>& dropped) {
    // Cleared before the first return, so the getters show zeros, not the previous drop's numbers,
    // when this one ends as Nothing or Cancelled.
    changed_ = 0;
    created_ = 0;
    bulk_ = false;
    if (!target.exists || targetIsSelected || !stores_.IsOpen()) return Outcome::Nothing;
    CGroupsManager& groups = stores_.Groups();

    // Remove mode on the Contacts item, add mode on a group's item; the group is
    // taken by the item's id, never by its text.
    CGroupEntry group;
    bool add = true;
    if (target.kind == kDropKindContacts) {
        add = false;
        // The group to leave is the one selected in the tree, since the target is the Contacts
        // item. Senders from the Inbox need no group here, so for them the selection is not looked
        // at.
        if (source != DragSource::Inbox) {
            if (!selected.exists || selected.kind != kDropKindGroup) return Outcome::Nothing;
            if (!groups.GetGroups().Lookup(static_cast<std::uint32_t>(selected.data), group))
                return Outcome::Nothing;
        }
    } else if (target.kind == kDropKindGroup) {
        if (!groups.GetGroups().Lookup(static_cast<std::uint32_t>(target.data), group))
            return Outcome::Nothing;
    } else {
        return Outcome::Nothing;
    }
    // Null in one case only, Inbox senders on the Contacts item, where `group` was not looked up.
    // OneByOne takes null to mean "store only".
    const CGroupEntry* theGroup = add || source != DragSource::Inbox ? &group : nullptr;

    // Contacts from a list are taken as the store holds them now; one that left the
    // store ends the list.
    std::vector<CContactEntry> contacts;
    if (source == DragSource::Inbox) {
        contacts = dropped;
    } else {
        CContacts& map = stores_.Contacts().GetContacts();
        for (const CContactEntry& c : dropped) {
            CContactEntry entry;
            if (!map.Lookup(c.GetContactID(), entry)) break;
            contacts.push_back(std::move(entry));
        }
    }

    // Asked after the target and group checks, so the user is not questioned about a drop that
    // could do nothing.
    if (!Ask(add, source)) return Outcome::Cancelled;

    std::string failure;
    const int n = static_cast<int>(contacts.size());
    // Ten contacts still go one by one, eleven go in bulk. Inbox senders stay out of Bulk at any
    // number, because it neither stores contacts nor copes with a missing group.
    const bool ok = n > kDropBulkAbove && source != DragSource::Inbox
                        ? Bulk(group, add, contacts, failure)
                        : OneByOne(theGroup, add, source, contacts, failure);
    if (!ok) {
        MessageBoxes().Show(failure, BoxIcon::Warning);
        return Outcome::Failed;
    }
    Report(theGroup, add, source);
    return Outcome::Done;
}

// Changes the store in one call and then the group's view, if that is loaded. When the store call
// fails the view is left alone and changed_ stays 0.
bool CDropOnTree::Bulk(const CGroupEntry& group, bool add, const std::vector<CContactEntry>& contacts,
                       std::string& failure) {
    bulk_ = true;
    CContactListCollection collection(contacts);
    int changed = 0;
    if (!stores_.Groups().UpdateGroupMembershipBulk(group.GetGroupID(), &collection, add, changed)) {
        failure = Fill(add ? drop_texts::kAddFailed : drop_texts::kRemoveFailed, group.GetName());
        return false;
    }
    // Report compares this number with 0 and 1 and prints it, so it must not be negative.
    changed_ = std::abs(changed);
    const std::string& name = group.GetName();
    if (!views_.IsGroupViewLoaded(name)) return true;
    // More contacts than rows makes changing single rows the longer way, so the view is emptied to
    // fill again later. With 20 rows, 25 contacts unload it, while 20 are handled row by row.
    if (static_cast<int>(contacts.size()) > views_.GetGroupViewRowCount(name)) {
        views_.UnloadGroupView(name);
        return true;
    }
    views_.BeginGroupViewChange(name);
    for (const CContactEntry& contact : contacts) {
        if (add)
            views_.AddOrUpdateGroupViewRow(name, contact);
        else
            views_.DeleteGroupViewRow(name, contact.GetContactID());
    }
    views_.EndGroupViewChange(name);
    return true;
}

// Handles each contact completely before the next and stops at the first group or row failure.
// Nothing is rolled back: if the fourth contact fails, the first three keep their change and
// changed_ is 3.
bool CDropOnTree::OneByOne(const CGroupEntry* group, bool add, DragSource source,
                           const std::vector<CContactEntry>& contacts, std::string& failure) {
    CContactsManager& store = stores_.Contacts();
    CGroupsManager& groups = stores_.Groups();
    const std::string name = group != nullptr ? group->GetName() : std::string();
    const std::string countryCode = GetSettingsFile().GetCountryCode();
    // Taken by value because an Inbox sender gets its id and international flag here, while the
    // caller's list is const.
    for (CContactEntry contact : contacts) {
        if (source == DragSource::Inbox) {
            // The id must be set before the store is asked, since both that lookup and the
            // membership change below go by it.
            contact.UpdateContactID();
            if (!store.HasContact(contact.GetContactID())) {
                contact.SetInternational(!StartsWith(contact.GetMobileNumber(), countryCode));
                // A sender that cannot be stored joins no group.
                if (!store.AddContact(contact, true)) continue;
                ++created_;
            }
        }
        // The store is changed before the view, so a row is added only for a membership that was
        // accepted. If the row then fails, the membership stays but the contact is not counted.
        if (group != nullptr && add) {
            if (!groups.UpdateGroupMembership(group->GetGroupID(), contact.GetContactID(), true)) {
                failure = Fill(drop_texts::kAddFailed, name);
                return false;
            }
            if (!views_.AddOrUpdateGroupViewRow(name, contact)) {
                failure = Fill(drop_texts::kAddRowFailed, name);
                return false;
            }
        } else if (group != nullptr) {
            if (!groups.UpdateGroupMembership(group->GetGroupID(), contact.GetContactID(), false)) {
                failure = Fill(drop_texts::kRemoveFailed, name);
                return false;
            }
            if (!views_.DeleteGroupViewRow(name, contact.GetContactID())) {
                failure = Fill(drop_texts::kRemoveRowFailed, name);
                return false;
            }
        }
        // Reached also when there is no group, so it then counts the senders that are in the
        // store. Of three senders, one known, one new and one refused, changed_ becomes 2 and
        // created_ 1.
        ++changed_;
    }
    return true;
}

// The box for an unchanged group and the tip are independent: the setting silences the tip only,
// so the box still appears when nothing changed.
void CDropOnTree::Report(const CGroupEntry* group, bool add, DragSource source) {
    CSettingsFile& settings = GetSettingsFile();
    const std::string count = std::to_string(changed_);
    if (add) {
        if (changed_ == 0) MessageBoxes().Show(drop_texts::kNoneCopied, BoxIcon::Information);
        if (settings.GetInt(settings_keys::kDontInformAddGroupContacts) != 1)
            views_.ShowTip(drop_texts::kGroupTitle + group->GetName(),
                           changed_ == 1 ? drop_texts::kOneAdded : Fill(drop_texts::kManyAdded, count));
    } else {
        if (changed_ == 0) MessageBoxes().Show(drop_texts::kNoneRemoved, BoxIcon::Information);
        if (settings.GetInt(settings_keys::kDontInformRemoveGroupContacts) != 1) {
            // Here `group` is null, so this branch must not read its name. It tells how many
            // contacts were created, not changed_, which also counts senders already stored.
            if (source == DragSource::Inbox) {
                views_.ShowTip(drop_texts::kContactsTitle,
                               created_ == 0   ? std::string(drop_texts::kNoneCreated)
                               : created_ == 1 ? std::string(drop_texts::kOneCreated)
                                               : Fill(drop_texts::kManyCreated, std::to_string(created_)));
            } else {
                views_.ShowTip(
                    drop_texts::kGroupTitle + group->GetName(),
                    changed_ == 1 ? drop_texts::kOneRemoved : Fill(drop_texts::kManyRemoved, count));
            }
        }
    }
    // Runs whatever the tip settings say, because the view's count and the source's selection need
    // refreshing even after a silent drop.
    views_.AfterDrop(source);
}

}  // namespace missivant
