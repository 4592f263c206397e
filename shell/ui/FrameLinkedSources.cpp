/*
 * Connects the linked Outlook folders and external sources with the navigation pane, the contact
 * views and the wait message. The link and the source manager call it as their host when their
 * contents change, and the view manager calls it through three functions for the pane's items and
 * for a click on a sub-group. The item lists are built afresh from the sources on each request, so
 * no copy is kept here. The pane may be null; the views are then still kept up to date.
 */
#include "shell/ui/FrameLinkedSources.h"

#include "contacts/ui/ContactViewFactory.h"
#include "shell/ViewIds.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/ShortcutPaneMail.h"
#include "shell/ui/ViewManager.h"

namespace missivant {

CFrameLinkedSources::CFrameLinkedSources(CMainFrame& frame, CLinkedContactSources& linked,
                                         CContactViewFactory& views, CViewManager& manager,
                                         CShortcutPaneMail* pane)
    : frame_(frame), linked_(linked), views_(views), manager_(manager), pane_(pane) {
    linked_.Link().SetHost(this);
    linked_.Manager().SetHost(this);
    // These functions hold this object's address, so the destructor must replace them before it
    // goes.
    manager_.SetLinkedItems({[this] { return SourceItems(); }, [this] { return FolderItems(); },
                             [this](int source, int subGroup) { ShowSubgroupContacts(source, subGroup); }});
}

CFrameLinkedSources::~CFrameLinkedSources() {
    linked_.Link().SetHost(nullptr);
    linked_.Manager().SetHost(nullptr);
    manager_.SetLinkedItems({});
}

std::vector<CExternalSourceItem> CFrameLinkedSources::SourceItems() {
    std::vector<CExternalSourceItem> items;
    for (const CXDBDataSource& source : linked_.Manager().Sources().sources) {
        CExternalSourceItem item;
        item.name = source.uniqueName;
        item.driverId = GetConnectValue(source.connect, "driverid");
        item.dividedIntoSubgroups = source.hugeList != 0;
        for (const CXDBSubGroup& group : source.index.subGroups) item.subgroups.push_back(group.name);
        items.push_back(std::move(item));
    }
    return items;
}

void CFrameLinkedSources::ShowSubgroupContacts(int source, int subGroup) {
    // The source index is tested first because the sub-group count is asked for that source.
    if (source < 0 || source >= linked_.GetSourceCount() || subGroup < 0 ||
        subGroup >= linked_.GetSubGroupCount(source))
        return;
    // A failed load returns before the switch, so the view on screen stays as it was.
    if (!linked_.IsSubGroupLoaded(source, subGroup) && !linked_.LoadSubGroup(source, subGroup)) return;
    manager_.SwitchAppView(view_id::kExternalSubgroup);
    views_.FillSubgroupView(source, subGroup);
    manager_.ShowItemCount();
}

std::vector<COutlookFolderItem> CFrameLinkedSources::FolderItems() {
    return FolderItems(linked_.Link().GetFolders());
}

std::vector<COutlookFolderItem> CFrameLinkedSources::FolderItems(const COutlookFolders& folders) {
    std::vector<COutlookFolderItem> items;
    // The position in the list is kept in the item beside the parent's index: the third folder
    // gets 2.
    for (std::size_t i = 0; i < folders.size(); ++i)
        items.push_back({folders[i].name, static_cast<int>(i), folders[i].parentIndex, folders[i].entryID});
    return items;
}

void CFrameLinkedSources::ShowStaticMessage(const std::string& text) {
    frame_.ShowStaticMessage(wxString::FromUTF8(text));
}

void CFrameLinkedSources::CloseStaticMessage() {
    frame_.CloseStaticMessage();
}

void CFrameLinkedSources::RebuildExternalContacts(bool expand) {
    if (pane_ != nullptr) pane_->RebuildExternalContacts(SourceItems(), expand);
    views_.ExternalSourcesChanged();
}

bool CFrameLinkedSources::AddOutlookFolders(const COutlookFolders& folders) {
    // Without a pane there is nothing to add, which counts as success.
    if (pane_ == nullptr) return true;
    pane_->AddOutlookFolders(FolderItems(folders));
    pane_->ExpandOutlookBranch();
    return true;
}

void CFrameLinkedSources::RemoveOutlookFolders() {
    if (pane_ != nullptr) pane_->RemoveOutlookFolders();
}

bool CFrameLinkedSources::RemoveOutlookViews() {
    return views_.RemoveLinkedFolderViews();
}

bool CFrameLinkedSources::RefillFolderView(const COutlookFolder& folder) {
    return views_.RefillLinkedFolderView(folder.entryID);
}

int CFrameLinkedSources::GetSelectedFolderIndex() {
    // -1 stands both for a missing pane and for a selection that is not an Outlook folder.
    if (pane_ == nullptr || pane_->GetSelectedKind() != folder_kind::kOutlookFolder) return -1;
    return pane_->GetSelectedItemData();
}

}  // namespace missivant
