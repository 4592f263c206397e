// The folder tree's commands over the linked contact folders and the external
// sources on the main window: Refresh, Remove Link, Load Contact Folders, Relink
// and the contacts of an external sub-group (CLinkCommands over the frame, the
// navigation pane, the view manager and the contact views).
#include <wx/utils.h>

#include "contacts/ui/ContactViewFactory.h"
#include "platform/UiServices.h"
#include "res/Commands.h"
#include "shell/LinkCommands.h"
#include "shell/ProfileContacts.h"
#include "shell/ViewIds.h"
#include "kit/ui/ManagedView.h"
#include "shell/ui/FrameLinkedSources.h"
#include "shell/ui/FrameSession.h"
#include "shell/ui/ShortcutPaneMail.h"
#include "shell/ui/ViewManager.h"
#include "sources/LinkedContactSources.h"
#include "storage/SettingsFile.h"

namespace missivant {

// Serves as the host that CLinkCommands calls back into, and owns that command object too. Each
// callback is turned into work on the frame, the navigation pane, the view manager or the contact
// views. InstallLinkCommands builds the one instance and the frame's command handlers run on its
// Commands(), so control goes from the frame into CLinkCommands and returns through the overrides
// here. LoadExternalSources also calls SourcesChanged directly to rebuild the branches after a
// load.
class CFrameLinkCommands final : public ILinkCommandsHost {
public:
    CFrameLinkCommands(CFrameSession& session, CMainFrame& frame, CViewManager& views,
                       CContactViewFactory& contactViews, CFrameLinkedSources& linkedWindows,
                       CLinkedContactSources& linked, CShortcutPaneMail* pane)
        : session_(session),
          frame_(frame),
          views_(views),
          contactViews_(contactViews),
          linkedWindows_(linkedWindows),
          pane_(pane),
          commands_(linked, *this) {}

    CLinkCommands& Commands() { return commands_; }

    // The outputs are written only on success; without a pane, or when the selected item has no
    // folder info, they stay untouched and the result is false.
    bool GetSelectedItem(int& kind, std::int32_t& data, std::string& text) override {
        CFolderInfo info;
        if (pane_ == nullptr || !pane_->GetModel().GetFolderInfo(pane_->GetSelectedItem(), info))
            return false;
        kind = info.kind;
        data = info.data;
        text = pane_->GetSelectedItemText();
        return true;
    }
    std::string GetDataFolder() override { return GetSettingsFile().GetDataFolder(); }
    void ShowStaticMessage(const std::string& text) override {
        frame_.ShowStaticMessage(wxString::FromUTF8(text));
    }
    void CloseStaticMessage() override { frame_.CloseStaticMessage(); }
    void SetNavigationEnabled(bool enabled) override { session_.SetNavigationEnabled(enabled); }
    void ShowProgress(const std::string& text, int steps) override { Progress().Show(text, steps); }
    void StepProgress(int step) override { Progress().Update(step); }
    void CloseProgress() override { Progress().Close(); }
    // The home page view is brought forward first, so the resource page is put into the view on
    // display.
    void ShowResourcePage(const std::string& page, int kind) override {
        views_.SwitchAppView(view_id::kHomePage);
        views_.ShowResourcePage(page, kind);
        views_.ClearStatusMessage();
    }
    void ShowContactsView() override {
        // The tree's selection moves to the Contacts item with the view.
        if (pane_ != nullptr) {
            const CFolderTreeModel& model = pane_->GetModel();
            for (const FolderItemId id : model.GetChildren(model.GetRoot())) {
                CFolderInfo info;
                // Only direct children of the root are tried, and the first one of the Contacts
                // kind ends the search.
                if (!model.GetFolderInfo(id, info) || info.kind != view_id::kContacts) continue;
                // The view is switched explicitly below, so the pane is told to ignore this
                // selection. The flag must be reset straight after, or later selections would be
                // ignored too.
                pane_->SetIgnoreSelection(true);
                pane_->SelectItem(id);
                pane_->SetIgnoreSelection(false);
                break;
            }
        }
        views_.SwitchAppView(view_id::kContacts);
        if (!views_.IsViewLoaded(view_id::kContacts, {})) views_.LoadView(view_id::kContacts, {});
        views_.ShowItemCount();
    }
    void SourcesChanged() override { linkedWindows_.RebuildExternalContacts(false); }
    // With show set, the switch comes before the lookup, so it happens even when no view of that
    // name is found and nothing is reloaded.
    void ReloadSourceView(const std::string& name, bool show) override {
        if (show) views_.SwitchAppView(view_id::kExternalSource, name);
        auto* view = dynamic_cast<IManagedView*>(contactViews_.FindNamedView(view_id::kExternalSource, name));
        if (view == nullptr) return;
        // The loaded mark is cleared first so that Load starts from an unloaded view and reads the
        // source again.
        view->MarkNotLoaded();
        view->Load();
        if (show) views_.ShowItemCount();
    }
    void SourceRemoved(const std::string& name) override {
        if (pane_ != nullptr) pane_->RemoveItem(name);
        contactViews_.RemoveExternalSourceView(name);
    }
    void ExpandOutlookBranch() override {
        if (pane_ != nullptr) pane_->ExpandOutlookBranch();
    }
    // The view is switched to without a name; source and subGroup alone decide what it is then
    // filled with.
    void ShowSubgroupContacts(int source, int subGroup, const std::string&) override {
        views_.SwitchAppView(view_id::kExternalSubgroup);
        contactViews_.FillSubgroupView(source, subGroup);
        views_.ShowItemCount();
    }

private:
    CFrameSession& session_;
    CMainFrame& frame_;
    CViewManager& views_;
    CContactViewFactory& contactViews_;
    CFrameLinkedSources& linkedWindows_;
    // May be null, so every use in this class tests it first.
    CShortcutPaneMail* pane_;
    // Must stay the last member: its constructor receives *this, and by then the members above are
    // already initialised.
    CLinkCommands commands_;
};

// Valid only after InstallLinkCommands, since the pointer is dereferenced unchecked.
CLinkCommands& CFrameSession::GetLinkCommands() {
    return linkCommands_->Commands();
}

// Must run after InstallContactViews, which creates the contactViews_ and linkedSources_
// dereferenced here.
void CFrameSession::InstallLinkCommands() {
    linkCommands_ = std::make_shared<CFrameLinkCommands>(
        *this, frame_, *views_, *contactViews_, *linkedSources_, session_.GetContactStores().Linked(), pane_);
    const std::pair<int, std::function<void(CLinkCommands&)>> commands[] = {
        {res::ID_REFRESH_ITEM,
         [](CLinkCommands& c) {
             // The busy cursor lasts until the lambda returns, so it covers the whole refresh.
             wxBusyCursor wait;
             c.Refresh();
         }},
        {res::ID_REMOVE_LINK, [](CLinkCommands& c) { c.RemoveLink(); }},
        {res::ID_LOAD_OUTLOOK_CONTACTS,
         [](CLinkCommands& c) {
             wxBusyCursor wait;
             c.LoadContactFolders();
         }},
        {res::ID_OUTLOOK_CONTACTS,
         [](CLinkCommands& c) {
             wxBusyCursor wait;
             c.LoadContactFolders();
         }},
        {res::ID_RELOAD_OUTLOOK, [](CLinkCommands& c) { c.Relink(); }},
        // The pane's Refresh of the external sources: loaded ones are read again,
        // otherwise they are loaded now.
        {res::ID_REFRESH_LINKS, [this](CLinkCommands& c) {
             auto& manager = session_.GetContactStores().Linked().Manager();
             if (manager.IsLoaded()) {
                 c.RefreshAllSources();
                 return;
             }
             LoadExternalSources();
         }},
    };
    for (const auto& [id, run] : commands) {
        // The init-capture copies the function, because the table is local and gone by the time a
        // command runs.
        frame_.SetCommandHandler(id, [this, run = run] {
            // The contact stores are tested here as well, since the enabled state below depends on
            // the session alone.
            if (session_.IsOpen() && session_.GetContactStores().IsOpen()) run(linkCommands_->Commands());
        });
        frame_.SetCommandState(id, [this](wxUpdateUIEvent& event) { event.Enable(session_.IsOpen()); });
    }
}

void CFrameSession::LoadExternalSources() {
    if (!session_.IsOpen() || !session_.GetContactStores().IsOpen()) return;
    auto& manager = session_.GetContactStores().Linked().Manager();
    // While a load is under way the call ends here, so the branches are not rebuilt from partly
    // loaded sources.
    if (manager.IsLoading()) return;
    if (!manager.IsLoaded()) {
        wxBusyCursor wait;
        manager.LoadAll(false);
    }
    // Also reached when the sources were loaded earlier; the call then only rebuilds the branches.
    linkCommands_->SourcesChanged();
}

}  // namespace missivant
