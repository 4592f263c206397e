// CViewManager: shows one list view in the main window's list row and one
// content view in its content row, creates each view the first time it is
// needed (through the factories of the subsystems that build them) and keeps
// it for the rest of the run, and hides the content row for the views that
// have none. A row shows an empty panel until its first view is made. It
// is the box managers' IBoxViews (installed with their SetViews once the frame
// exists, the null views put back before the frame goes) and the navigation
// pane's IFolderNavigator. The decisions are CViewManagerModel's. UI thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gateway/BoxViews.h"
#include "gateway/ContactGroupStore.h"
#include "shell/FolderTreeModel.h"
#include "shell/IncomingMessageNotice.h"
#include "shell/ViewIds.h"
#include "shell/ViewManagerModel.h"

class wxWindow;

namespace missivant {

class IViewHost;
class IManagedView;
class IFolderListRows;
class CXTListViewEx;
class CShortcutPaneMail;

class CViewManager final : public IBoxViews, public IFolderNavigator {
public:
    // Makes the view of a list view id (with the group, source or folder name of
    // 7, 11, 17) in `parent`; nullptr when that view is not built.
    using ListViewFactory = std::function<wxWindow*(wxWindow* parent, int id, const std::string& name)>;
    using ContentViewFactory = std::function<wxWindow*(wxWindow* parent, int contentId)>;

    // The placeholders are made in the host's view parent; the content row starts
    // with the content placeholder.
    explicit CViewManager(IViewHost& host);
    CViewManager(const CViewManager&) = delete;
    CViewManager& operator=(const CViewManager&) = delete;

    void SetListViewFactory(ListViewFactory factory) { listFactory_ = std::move(factory); }
    // The named views (7 a group's, 11 an external source's, 17 a linked folder's)
    // are kept in the contact views' own registries: found there (nullptr when none)
    // and not kept here, so a renamed or removed item's view is never reached under
    // a stale name.
    using GroupViewFinder = std::function<wxWindow*(int id, const std::string& name)>;
    void SetGroupViewFinder(GroupViewFinder finder) { groupFinder_ = std::move(finder); }
    void SetContentViewFactory(ContentViewFactory factory) { contentFactory_ = std::move(factory); }
    void SetNavigationPane(CShortcutPaneMail* pane) { pane_ = pane; }
    CShortcutPaneMail* GetNavigationPane() const { return pane_; }
    // The profile's groups (the group items of the tree); may be null.
    void SetGroupStore(IContactGroupStore* groups) { groups_ = groups; }
    void SetProfileOpenQuery(std::function<bool()> isProfileOpen) {
        isProfileOpen_ = std::move(isProfileOpen);
    }
    // Step 1 of the incoming-message notice (CRunPattern::Reset of the frame's schedule),
    // the Inbox row reader and the conversation windows.
    CIncomingMessageNotice& GetIncomingNotice() { return incoming_; }
    const CViewManagerModel& GetModel() const { return model_; }

    // Shows list view `id` (the name for 7, 11, 17) in the list row.
    void SwitchAppView(int id, const std::string& name = {}) override;
    // Shows content view `contentId` in the content row and shows the row.
    void SwitchContentView(int contentId) override;
    // Hides or shows the content row; a row shown again below 50 pixels gets 150.
    void ShowContentPane(bool hide);
    // The home page (view 15), the first ribbon tab, an empty status message.
    void ShowHomePage() override;
    // View 15 with the signed-out page.
    void ShowLoggedOutPage();
    // The preview pane (command 32774): while off, the content row stays hidden.
    void SetPreviewPane(bool shown);
    bool IsPreviewPaneShown() const { return previewPane_; }
    // A sent message's new status for the open conversation windows (the
    // delivery-status thread's notice, on the UI thread).
    void OnStatusUpdate(std::int32_t messageId, int status) {
        incoming_.GetConversationWindows().UpdateItemStatus(messageId, status);
    }
    // A message just sent, in the message view (when it exists).
    void ShowSentMessage(const std::string& recipients, const std::string& groups,
                         const std::string& timeText, const std::string& text);

    // The kept view of a list view id (and name); nullptr while not created or not built.
    wxWindow* GetListView(int id, const std::string& name = {}) const;
    wxWindow* GetContentView(int contentId) const;
    wxWindow* GetListPlaceholder() const { return listPlaceholder_; }
    wxWindow* GetContentPlaceholder() const { return contentPlaceholder_; }
    // The views other windows reach directly (nullptr while not created).
    wxWindow* GetInboxView() const { return GetListView(view_id::kInbox); }
    wxWindow* GetOutboxView() const { return GetListView(view_id::kOutbox); }
    wxWindow* GetSentboxView() const { return GetListView(view_id::kSentItems); }
    wxWindow* GetDraftsView() const { return GetListView(view_id::kDrafts); }
    wxWindow* GetDeletedItemsView() const { return GetListView(view_id::kDeletedItems); }
    wxWindow* GetTemplatesView() const { return GetListView(view_id::kTemplates); }
    wxWindow* GetRichMessagesView() const { return GetListView(view_id::kRichMessages); }
    wxWindow* GetMessageView() const { return GetContentView(content_id::kMessage); }
    wxWindow* GetRichContentView() const { return GetContentView(content_id::kRichContent); }
    wxWindow* GetRichMessageContentView() const { return GetContentView(content_id::kRichMessageContent); }

    // IBoxViews.
    bool ViewExists(int viewId) override;
    bool IsViewLoaded(int viewId) override;
    int GetCurrentViewId() override;
    int InsertInboxListRow(const CInboxRow& row) override;
    void InsertOutboxListRow(int viewId, const COutboxRow& row) override;
    void UpdateOutboxListRow(int viewId, const COutboxRow& row) override;
    void InsertSentListRow(const CSentboxRow& row) override;
    bool DeleteItemByData(int viewId, std::int32_t position) override;
    void AddDeletedInboxRow(const CInboxRow& row) override;
    void AddDeletedOutboxRow(const COutboxRow& row) override;
    void AddDeletedSentRow(const CSentboxRow& row) override;
    void ClearView(int viewId) override;
    void UpdateStatusBarCount(int viewId) override;
    void SetFolderCount(const std::string& folder, int count) override;
    void OnIncomingMessage(int index, std::int32_t position, std::int32_t messageId) override;
    void MarkGroupViewNotLoaded(const std::string& groupName) override;
    void BeginRowBatch() override;
    void EndRowBatch() override;

    // IFolderNavigator.
    bool IsViewLoaded(int id, const std::string& name) override;
    void LoadView(int id, const std::string& name) override;
    bool IsProfileOpen() override { return isProfileOpen_ && isProfileOpen_(); }
    void ShowItemCount() override;
    // The item count again when a counted list shows (a transfer's text took its place).
    void RestoreItemCount();
    void ShowStatusLine(bool show) override;
    void ClearStatusMessage() override;
    void ShowResourcePage(const std::string& page, int mode) override;
    bool FindGroupByName(const std::string& text, std::string& name) override;
    std::vector<CExternalSourceItem> GetExternalSources() override {
        return linkedItems_.sources ? linkedItems_.sources() : std::vector<CExternalSourceItem>{};
    }
    std::vector<COutlookFolderItem> GetOutlookFolders() override {
        return linkedItems_.folders ? linkedItems_.folders() : std::vector<COutlookFolderItem>{};
    }
    void ShowExternalSourcePage(int source) override;
    void ShowExternalSubgroupContacts(int source, int subGroup) override {
        if (linkedItems_.showSubgroup) linkedItems_.showSubgroup(source, subGroup);
    }
    // Where the tree's external sources and linked folders come from, and who shows a
    // sub-group's contacts.
    struct LinkedItems {
        std::function<std::vector<CExternalSourceItem>()> sources;
        std::function<std::vector<COutlookFolderItem>()> folders;
        std::function<void(int source, int subGroup)> showSubgroup;
    };
    void SetLinkedItems(LinkedItems items) { linkedItems_ = std::move(items); }

private:
    IManagedView* Managed(int id, const std::string& name = {}) const;
    // The counted list view shown, or nullptr.
    IManagedView* ShownListView() const;
    IFolderListRows* Rows(int id) const;
    void ApplyContentRow(bool listViewHasContentRow);

    IViewHost& host_;
    CViewManagerModel model_;
    CIncomingMessageNotice incoming_;
    ListViewFactory listFactory_;
    GroupViewFinder groupFinder_;
    LinkedItems linkedItems_;
    ContentViewFactory contentFactory_;
    std::map<std::string, wxWindow*> listViews_;  // by CViewManagerModel::ViewKey
    // The lists a row batch holds (BeginRowBatch), and how deep the batches nest.
    std::vector<CXTListViewEx*> batchedLists_;
    int rowBatches_ = 0;
    std::map<int, wxWindow*> contentViews_;
    wxWindow* listPlaceholder_ = nullptr;
    wxWindow* contentPlaceholder_ = nullptr;
    CShortcutPaneMail* pane_ = nullptr;
    IContactGroupStore* groups_ = nullptr;
    std::function<bool()> isProfileOpen_;
    bool previewPane_ = true;
    bool listHasContentRow_ = true;
};

}  // namespace missivant
