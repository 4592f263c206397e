// CDropOnTree: what dropping contacts on the navigation tree does, without any
// window. Contacts dragged from the Contacts view or a group's contacts view onto
// a group's item join that group; a group view's contacts dropped on the Contacts
// item leave the group on display; senders dragged from the Inbox onto a group
// join it and onto the Contacts item are only stored (both create the senders not
// stored yet). Before it acts it asks (the prompt with "Don't ask me again",
// through MessageBoxes().Prompt); afterwards it tells (a tip, or a box when
// nothing changed). Up to ten contacts, and any from the Inbox, are handled one by
// one; more take one rewrite of the member file.
//
// The windows come in through IDropViews: the contacts view of a group (by name),
// the tip and the refresh after the drop. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/ContactEntry.h"

namespace missivant {

class CContactStores;
class CGroupEntry;

// Where the dragged contacts came from.
enum class DragSource { Contacts, GroupContacts, Inbox };

// A tree item as the drop sees it: its folder kind (the view id of the item, 6 the
// Contacts item, 7 a group) and its data (a group's id).
struct CDropTreeItem {
    bool exists = false;
    int kind = 0;
    std::int32_t data = 0;
};

class IDropViews {
public:
    virtual ~IDropViews() = default;
    // The contacts view of a group: whether it exists and is filled, its row count.
    virtual bool IsGroupViewLoaded(const std::string& /*group*/) { return false; }
    virtual int GetGroupViewRowCount(const std::string& /*group*/) { return 0; }
    // Empties it and marks it not filled (it fills again when next shown).
    virtual void UnloadGroupView(const std::string& /*group*/) {}
    // Around many row changes (the view is hidden meanwhile).
    virtual void BeginGroupViewChange(const std::string& /*group*/) {}
    virtual void EndGroupViewChange(const std::string& /*group*/) {}
    // The contact's row in the group's view, added or rewritten; true also when the
    // group has no view.
    virtual bool AddOrUpdateGroupViewRow(const std::string& /*group*/, const CContactEntry&) { return true; }
    // The contact's row removed from the group's view; true also when there is none.
    virtual bool DeleteGroupViewRow(const std::string& /*group*/, std::uint32_t /*contactId*/) {
        return true;
    }
    // The main window's tip.
    virtual void ShowTip(const std::string& /*title*/, const std::string& /*text*/) {}
    // After a drop that did something: the shown group view's count, the source's
    // selection cleared.
    virtual void AfterDrop(DragSource /*source*/) {}
};

IDropViews& NullDropViews();

namespace drop_texts {
inline constexpr char kAddCaption[] = "Add Contact to Group";
inline constexpr char kAddHeading[] =
    "Dragging and then dropping Contacts onto a group is an easy and quick way of adding the Contacts to "
    "the selected Group. Duplicates are automatically ignored.";
inline constexpr char kAddQuestion[] = "Would you like to add these contacts to this Group?";
inline constexpr char kRemoveCaption[] = "Remove Contacts from Group";
inline constexpr char kRemoveHeading[] =
    "Dragging and then dropping contacts onto the Contacts tree item is an easy and quick way of removing "
    "Contacts from the selected Group.";
inline constexpr char kRemoveQuestion[] = "Would you like to remove these contacts from this Group?";
inline constexpr char kNoneCopied[] = "No contacts were copied.";
inline constexpr char kNoneRemoved[] = "No contacts were removed.";
inline constexpr char kGroupTitle[] = "Group: ";
inline constexpr char kContactsTitle[] = "Contacts:";
inline constexpr char kOneAdded[] = "  1 Contact was added to the Group";
inline constexpr char kManyAdded[] = "  %d Contacts were added to the Group";
inline constexpr char kOneRemoved[] = "  1 Contact was removed from the Group";
inline constexpr char kManyRemoved[] = "  %d Contacts were removed from the Group";
inline constexpr char kNoneCreated[] = "  Contact(s) already exist. Nothing new added.";
inline constexpr char kOneCreated[] = "  1 new Contact was created";
inline constexpr char kManyCreated[] = "  %d new Contacts were created";
inline constexpr char kAddFailed[] =
    "Missivant was unable to add contacts to the %s Group. Please contact support if errors persist.";
inline constexpr char kAddRowFailed[] =
    "Missivant was unable to add contacts from the %s Group View. Please contact support if errors persist.";
inline constexpr char kRemoveFailed[] =
    "Missivant was unable to update the %s Group.\n\nThe contact(s) may not have been removed. Please "
    "contact support if errors persist.";
inline constexpr char kRemoveRowFailed[] =
    "Missivant was unable to remove contacts from the %s Group. Please contact support if errors persist.";
}  // namespace drop_texts

// Folder kinds of the tree items a drop acts on.
inline constexpr int kDropKindContacts = 6;
inline constexpr int kDropKindGroup = 7;

// Icon of the drop questions.
inline constexpr int kDropPromptIcon = 10050;
// Above this many contacts (not from the Inbox) the member file is rewritten once.
inline constexpr int kDropBulkAbove = 10;

class CDropOnTree {
public:
    enum class Outcome {
        Nothing,    // no group, the selected item, not a drop target: nothing said
        Cancelled,  // the question was not answered Yes
        Done,
        Failed,  // a failure message was shown
    };

    CDropOnTree(CContactStores& stores, IDropViews& views) : stores_(stores), views_(views) {}

    // Drops `contacts` (their ids, numbers and names; for the Inbox the senders) on
    // tree item `target`; `selected` is the tree's selected item.
    Outcome Drop(const CDropTreeItem& target, const CDropTreeItem& selected, bool targetIsSelected,
                 DragSource source, const std::vector<CContactEntry>& contacts);

    // What the last drop did: memberships changed (without sign), contacts created.
    int GetChangedCount() const { return changed_; }
    int GetCreatedCount() const { return created_; }
    bool WasBulk() const { return bulk_; }

private:
    bool Ask(bool add, DragSource source);
    bool OneByOne(const CGroupEntry* group, bool add, DragSource source,
                  const std::vector<CContactEntry>& contacts, std::string& failure);
    bool Bulk(const CGroupEntry& group, bool add, const std::vector<CContactEntry>& contacts,
              std::string& failure);
    void Report(const CGroupEntry* group, bool add, DragSource source);

    CContactStores& stores_;
    IDropViews& views_;
    int changed_ = 0;
    int created_ = 0;
    bool bulk_ = false;
};

}  // namespace missivant
