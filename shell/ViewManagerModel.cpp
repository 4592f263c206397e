/*
 * Keeps the main window's view state and judges each requested switch against it. A list switch
 * looks the id up in a fixed table, refuses unknown ids and most views already shown, and only
 * then records the new state and fills in the key and row setting for the caller. Content view and
 * content row have their own state and are changed by separate calls, so a list switch alone
 * alters neither.
 */
#include "shell/ViewManagerModel.h"

#include "shell/ViewIds.h"

namespace missivant {

const std::vector<CListViewInfo>& ListViewTable() {
    // Built once at first use and not changed afterwards, so the pointers FindListView hands out
    // stay valid.
    static const std::vector<CListViewInfo> table = {
        {view_id::kInbox, "CViewInbox", "Inbox", true},
        {view_id::kOutbox, "CViewOutbox", "Outbox", true},
        {view_id::kSentItems, "CViewSentbox", "Sent Items", true},
        {view_id::kDrafts, "CViewDrafts", "Drafts", true},
        {view_id::kDeletedItems, "CViewDeletedItems", "Deleted Items", true},
        {view_id::kContacts, "CViewContacts", "all contacts", false},
        {view_id::kContactsGroup, "CViewContactsGroup", "the contacts of one group", false},
        {view_id::kPurgedContacts, "CViewPurgedContacts", "purged contacts", false},
        {view_id::kGroups, "CViewGroups", "groups", false},
        {view_id::kTemplates, "CViewTemplates", "templates", false},
        {view_id::kExternalSource, "CViewContactsXDB", "one external source", false},
        {view_id::kExternalSubgroup, "CViewContactsXDBSubgroup", "a sub-group of an external source", false},
        {view_id::kInteract, "CViewInteract", "a group too large to list", true},
        {view_id::kHomePage, "CViewRichContent", "the home page", false},
        {view_id::kOutlookFolder, "CViewContactsOutlook", "one linked contact folder", false},
        {view_id::kRichMessages, "CViewRichMessages", "the published Lumi-cards", true},
    };
    return table;
}

const CListViewInfo* FindListView(int id) {
    for (const auto& info : ListViewTable())
        if (info.id == id) return &info;
    return nullptr;
}

int ContentViewOf(int listViewId) {
    switch (listViewId) {
        case view_id::kInbox:
        case view_id::kOutbox:
        case view_id::kSentItems:
        case view_id::kDrafts:
        case view_id::kDeletedItems:
            return content_id::kMessage;
        case view_id::kRichMessages:
            return content_id::kRichMessageContent;
        default:
            return content_id::kNone;
    }
}

// Serves as the validity test of BeginSwitchContentView too: id 0 has no class, so a switch to it
// is refused and the last content view stays current.
const char* ContentViewClass(int contentId) {
    switch (contentId) {
        case content_id::kMessage:
            return "CViewMessage";
        case content_id::kRichContent:
            return "CViewRichContent";
        case content_id::kRichMessageContent:
            return "CViewRichMessageContent";
        default:
            return nullptr;
    }
}

bool IsNamedListView(int id) {
    return id == view_id::kContactsGroup || id == view_id::kExternalSource || id == view_id::kOutlookFolder;
}

bool IsReshownListView(int id) {
    return IsNamedListView(id) || id == view_id::kInteract;
}

bool IsContactActionEnabled(int currentListView) {
    return currentListView == view_id::kContacts || currentListView == view_id::kExternalSource;
}

std::string SentMessageToText(const std::string& recipients, const std::string& groups) {
    if (!recipients.empty() && !groups.empty()) return recipients + "; " + groups;
    return recipients.empty() ? groups : recipients;
}

// A named view gets one key per name, so ViewKey(7, "Friends") gives "7:Friends", while ViewKey(1,
// "Friends") ignores the name and gives "1".
std::string CViewManagerModel::ViewKey(int id, const std::string& name) {
    std::string key = std::to_string(id);
    if (IsNamedListView(id)) key += ":" + name;
    return key;
}

bool CViewManagerModel::BeginSwitchAppView(int id, const std::string& name, CSwitch& out) {
    const CListViewInfo* info = FindListView(id);
    if (info == nullptr) return false;
    // A named view must pass even when its id is current, since the same id may now be asked for
    // with another name: going from group A to group B is a switch from 7 to 7.
    if (id == currentListView_ && !IsReshownListView(id)) return false;
    // The names are stored only after both refusals, so a refused switch leaves them alone.
    // External source and Outlook folder share one field, and the later of them overwrites it.
    if (id == view_id::kContactsGroup) currentGroupName_ = name;
    if (id == view_id::kExternalSource || id == view_id::kOutlookFolder) currentSourceName_ = name;
    currentListView_ = id;
    out.id = id;
    out.key = ViewKey(id, name);
    out.contentRowShown = info->contentRowShown;
    return true;
}

bool CViewManagerModel::BeginSwitchContentView(int contentId) {
    if (ContentViewClass(contentId) == nullptr) return false;
    if (contentId == currentContentView_) return false;
    currentContentView_ = contentId;
    return true;
}

// Reports a change only when the flag flips: with the row shown, a first call with true sets
// hideRow, and a second returns both fields false, so the caller has nothing to repeat.
CContentPaneChange CViewManagerModel::ShowContentPane(bool hide) {
    CContentPaneChange change;
    if (hide && !contentRowHidden_) {
        contentRowHidden_ = true;
        change.hideRow = true;
    } else if (!hide && contentRowHidden_) {
        contentRowHidden_ = false;
        change.showRow = true;
    }
    return change;
}

}  // namespace missivant
