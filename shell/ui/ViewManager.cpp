/*
 * Decides which window stands in the list row and which in the content row, and passes row changes
 * from the box managers to the lists that exist. A switch asks the model whether anything changes,
 * finds or creates the view, gives it to the host, and then settles the content row, the folder
 * tree and the status bar. Views are made on first use and kept. Calls for a list that has not
 * been made do nothing or return a failure value. Optional capabilities are found with
 * dynamic_cast, so a missing view and one of another kind are handled alike.
 */
#include "shell/ui/ViewManager.h"

#include <wx/panel.h>

#include "kit/ui/XTListViewEx.h"
#include "shell/ui/HomePages.h"
#include "shell/ui/ManagedView.h"
#include "shell/ui/ShortcutPaneMail.h"
#include "shell/ui/ViewHost.h"
#include "shell/ui/ViewRichContent.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

// The empty pane shown in a row before its first view is made.
wxWindow* MakePlaceholder(wxWindow* parent, const char* name) {
    // The panel is a child of parent, which destroys it; the manager only keeps the pointer.
    auto* panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name);
    panel->Hide();
    return panel;
}

bool IsFolderView(int id) {
    // This relies on the folder ids being consecutive, from the Inbox to Deleted Items.
    return id >= kViewInbox && id <= kViewDeletedItems;
}

}  // namespace

CViewManager::CViewManager(IViewHost& host) : host_(host) {
    listPlaceholder_ = MakePlaceholder(host_.GetViewParent(), "ListViewPlaceholder");
    contentPlaceholder_ = MakePlaceholder(host_.GetViewParent(), "ContentViewPlaceholder");
    host_.SetContentView(contentPlaceholder_);
}

IManagedView* CViewManager::Managed(int id, const std::string& name) const {
    return dynamic_cast<IManagedView*>(GetListView(id, name));
}

IFolderListRows* CViewManager::Rows(int id) const {
    return dynamic_cast<IFolderListRows*>(GetListView(id));
}

wxWindow* CViewManager::GetListView(int id, const std::string& name) const {
    // Named lists belong to the finder when one is set and are not looked up in the map. Without a
    // finder they are found by their key like other views.
    if (groupFinder_ && IsNamedListView(id)) return groupFinder_(id, name);
    const auto it = listViews_.find(CViewManagerModel::ViewKey(id, name));
    return it == listViews_.end() ? nullptr : it->second;
}

wxWindow* CViewManager::GetContentView(int contentId) const {
    const auto it = contentViews_.find(contentId);
    return it == contentViews_.end() ? nullptr : it->second;
}

void CViewManager::SwitchAppView(int id, const std::string& name) {
    CViewManagerModel::CSwitch change;
    // False means this view is shown already, so only the tree needs to follow.
    if (!model_.BeginSwitchAppView(id, name, change)) {
        // Shown already; the tree may have moved away from it.
        if (pane_ != nullptr && id == model_.GetCurrentListView()) pane_->FollowView(id, name);
        return;
    }
    if (auto* message = dynamic_cast<IManagedView*>(GetContentView(content_id::kMessage)))
        message->ClearContent();
    wxWindow* view = nullptr;
    if (groupFinder_ && IsNamedListView(id)) {
        view = groupFinder_(id, name);
        // A named list made here is not entered in listViews_; later look-ups go through
        // groupFinder_.
        if (view == nullptr && listFactory_) view = listFactory_(host_.GetViewParent(), id, name);
    } else if (const auto it = listViews_.find(change.key); it != listViews_.end()) {
        view = it->second;
    } else if (listFactory_) {
        view = listFactory_(host_.GetViewParent(), id, name);
        // Only a real window is stored, so a factory that returned null is asked again at the next
        // switch.
        if (view != nullptr) listViews_[change.key] = view;
    }
    host_.SetListView(view != nullptr ? view : listPlaceholder_);
    host_.SetCurrentListView(id, view != nullptr ? view : listPlaceholder_);
    if (auto* managed = dynamic_cast<IManagedView*>(view)) managed->ClearSelection();
    // The list's own content view comes with it, however the list was reached.
    if (const int content = ContentViewOf(id); content != content_id::kNone) SwitchContentView(content);
    // This must come after SwitchContentView, which looks only at the preview setting. For a list
    // without a content row and with the preview on, that call asks for the row to be shown and
    // this one hides it again.
    ApplyContentRow(change.contentRowShown);
    if (pane_ != nullptr) pane_->FollowView(id, name);
    if (Managed(id, name) != nullptr) ShowItemCount();  // the status line counts the view shown
}

void CViewManager::SwitchContentView(int contentId) {
    if (!model_.BeginSwitchContentView(contentId)) return;
    if (auto* message = dynamic_cast<IManagedView*>(GetContentView(content_id::kMessage)))
        message->ClearContent();
    wxWindow* view = GetContentView(contentId);
    if (view == nullptr && contentFactory_) {
        view = contentFactory_(host_.GetViewParent(), contentId);
        if (view != nullptr) contentViews_[contentId] = view;
    }
    host_.SetContentView(view != nullptr ? view : contentPlaceholder_);
    ShowContentPane(!previewPane_);
}

void CViewManager::ApplyContentRow(bool listViewHasContentRow) {
    listHasContentRow_ = listViewHasContentRow;
    // The row is shown only if the list has one and the preview is on. The first condition is
    // remembered so that SetPreviewPane can apply the same rule later.
    ShowContentPane(!listViewHasContentRow || !previewPane_);
}

void CViewManager::ShowContentPane(bool hide) {
    // The model turns the wish into a change; if neither flag is set, the host is left alone.
    const CContentPaneChange change = model_.ShowContentPane(hide);
    if (change.hideRow) host_.ShowContentRow(false);
    if (!change.showRow) return;
    host_.ShowContentRow(true);
    // The height is measured after the row is shown, because a hidden row reports 0. A row too low
    // to use gets the restored heights.
    if (CViewManagerModel::IsContentRowTooLow(host_.GetContentRowHeight()))
        host_.SetRowHeights(kRestoredListRowHeight, kRestoredContentRowHeight, kMinimumRowHeight);
}

void CViewManager::SetPreviewPane(bool shown) {
    previewPane_ = shown;
    ShowContentPane(!shown || !listHasContentRow_);
}

void CViewManager::ShowHomePage() {
    // The switch comes first because it may create the page that is looked up below.
    SwitchAppView(view_id::kHomePage);
    if (pane_ != nullptr) pane_->FollowHome();  // not a branch whose page stood here
    if (auto* pages = dynamic_cast<IHomePages*>(GetListView(view_id::kHomePage))) pages->ShowHome();
    host_.SelectFirstRibbonTab();
    host_.ClearStatusMessage();
}

void CViewManager::ShowLoggedOutPage() {
    SwitchAppView(view_id::kHomePage);
    if (auto* pages = dynamic_cast<IHomePages*>(GetListView(view_id::kHomePage))) pages->ShowLoggedOut();
    host_.ClearStatusMessage();
}

void CViewManager::ShowSentMessage(const std::string& recipients, const std::string& groups,
                                   const std::string& timeText, const std::string& text) {
    // The message view is built with the compose windows; until then there is none.
    (void)recipients;
    (void)groups;
    (void)timeText;
    (void)text;
}

bool CViewManager::ViewExists(int viewId) {
    return GetListView(viewId) != nullptr;
}

bool CViewManager::IsViewLoaded(int viewId) {
    IManagedView* view = Managed(viewId);
    return view != nullptr && view->IsLoaded();
}

int CViewManager::GetCurrentViewId() {
    const int current = model_.GetCurrentListView();
    // Other pages, such as the home page or a contact group, are reported as 0.
    return IsFolderView(current) ? current : 0;
}

int CViewManager::InsertInboxListRow(const CInboxRow& row) {
    IFolderListRows* rows = Rows(kViewInbox);
    return rows != nullptr ? rows->InsertInboxRow(row) : -1;
}

void CViewManager::InsertOutboxListRow(int viewId, const COutboxRow& row) {
    IFolderListRows* rows = Rows(viewId);
    if (rows == nullptr) return;
    rows->InsertOutboxRow(row);
    UpdateStatusBarCount(viewId);  // a draft saved while Drafts is shown is counted
}

void CViewManager::UpdateOutboxListRow(int viewId, const COutboxRow& row) {
    if (IFolderListRows* rows = Rows(viewId)) rows->UpdateOutboxRow(row);
}

void CViewManager::InsertSentListRow(const CSentboxRow& row) {
    // The two lists are served independently: the Inbox learns of the sent row even if the Sent
    // Items list has not been made.
    if (IFolderListRows* rows = Rows(kViewSentItems)) rows->InsertSentRow(row);
    if (IFolderListRows* inbox = Rows(kViewInbox)) inbox->OnSentRowAdded(row);  // its reply index
}

bool CViewManager::DeleteItemByData(int viewId, std::int32_t position) {
    IFolderListRows* rows = Rows(viewId);
    return rows != nullptr && rows->DeleteItemByData(position);
}

void CViewManager::AddDeletedInboxRow(const CInboxRow& row) {
    if (IFolderListRows* rows = Rows(kViewDeletedItems)) rows->AddDeletedInboxRow(row);
}

void CViewManager::AddDeletedOutboxRow(const COutboxRow& row) {
    if (IFolderListRows* rows = Rows(kViewDeletedItems)) rows->AddDeletedOutboxRow(row);
}

void CViewManager::AddDeletedSentRow(const CSentboxRow& row) {
    if (IFolderListRows* rows = Rows(kViewDeletedItems)) rows->AddDeletedSentRow(row);
}

void CViewManager::BeginRowBatch() {
    // Batches may nest, and only the outermost one opens the lists. Two Begin calls bring the
    // counter to 2; the first End lowers it to 1 and returns, the second reaches 0 and closes
    // them.
    if (rowBatches_++ > 0) return;
    batchedLists_.clear();
    for (const auto& [key, view] : listViews_) {
        auto* list = dynamic_cast<CXTListViewEx*>(view);
        if (list == nullptr) continue;
        list->BeginModelChange();
        // The opened lists are remembered so that EndRowBatch closes exactly these, even if
        // another view is added to the map meanwhile. They must stay alive until then.
        batchedLists_.push_back(list);
    }
}

void CViewManager::EndRowBatch() {
    // An End without a Begin is ignored, so the counter cannot fall below 0.
    if (rowBatches_ == 0 || --rowBatches_ > 0) return;
    for (CXTListViewEx* list : batchedLists_) list->EndModelChange();
    batchedLists_.clear();
}

void CViewManager::ClearView(int viewId) {
    if (IFolderListRows* rows = Rows(viewId)) rows->ClearList();
}

void CViewManager::UpdateStatusBarCount(int viewId) {
    if (viewId != model_.GetCurrentListView()) return;
    ShowItemCount();
}

void CViewManager::SetFolderCount(const std::string& folder, int count) {
    if (pane_ != nullptr) pane_->SetFolderCount(folder, count);
}

void CViewManager::OnIncomingMessage(int /*index*/, std::int32_t position, std::int32_t messageId) {
    incoming_.OnIncomingMessage(position, messageId);
}

void CViewManager::MarkGroupViewNotLoaded(const std::string& groupName) {
    IManagedView* view = Managed(view_id::kContactsGroup, groupName);
    // A view that is not loaded needs no mark.
    if (view != nullptr && view->IsLoaded()) view->MarkNotLoaded();
}

bool CViewManager::IsViewLoaded(int id, const std::string& name) {
    IManagedView* view = Managed(id, name);
    return view != nullptr && view->IsLoaded();
}

void CViewManager::LoadView(int id, const std::string& name) {
    if (IManagedView* view = Managed(id, name)) view->Load();
}

IManagedView* CViewManager::ShownListView() const {
    const int id = model_.GetCurrentListView();
    // A contact group is looked up by its group name, any other view by the source name.
    const std::string& name =
        id == view_id::kContactsGroup ? model_.GetCurrentGroupName() : model_.GetCurrentSourceName();
    return Managed(id, name);
}

void CViewManager::ShowItemCount() {
    // A page without a list (a home page) has no count to show.
    IManagedView* view = ShownListView();
    // A count of 0 is a real count and is shown; a negative value clears the message.
    const int count = view != nullptr ? view->GetItemCount() : IManagedView::kNotAList;
    if (count >= 0)
        host_.ShowStatusItemCount(count);
    else
        host_.ClearStatusMessage();
}

void CViewManager::RestoreItemCount() {
    // Unlike ShowItemCount, this leaves the status message alone when the page shown is not a
    // managed view.
    if (ShownListView() != nullptr) ShowItemCount();
}

void CViewManager::ShowStatusLine(bool show) {
    host_.ShowStatusLine(show);
}

void CViewManager::ClearStatusMessage() {
    host_.ClearStatusMessage();
}

void CViewManager::ShowExternalSourcePage(int source) {
    if (auto* pages = dynamic_cast<CViewRichContent*>(GetListView(view_id::kHomePage)))
        pages->ShowXdbSource(source);
}

void CViewManager::ShowResourcePage(const std::string& page, int mode) {
    if (auto* pages = dynamic_cast<IHomePages*>(GetListView(view_id::kHomePage))) pages->ShowPage(mode, page);
}

bool CViewManager::FindGroupByName(const std::string& text, std::string& name) {
    if (groups_ == nullptr) return false;
    std::vector<CGroupChoice> groups;
    groups_->ListGroups(groups);
    // Both names are lowered before they are compared, and the stored spelling is returned:
    // "friends" finds a group "Friends" and gives back "Friends". The first match wins; without
    // one, name is left unchanged.
    const std::string wanted = LowerCaseUtf8(text);
    for (const auto& group : groups) {
        if (LowerCaseUtf8(group.name) != wanted) continue;
        name = group.name;
        return true;
    }
    return false;
}

}  // namespace missivant
