// The import and export wizards of the frame session: Import Contacts, the
// navigation pane's "Import these Contacts", Export Contacts, files dropped on a
// contact view, and the export of Find and Manage and of the read report.
#include <wx/dialog.h>

#include "contacts/SearchSeams.h"
#include "contacts/ui/ContactViewFactory.h"
#include "res/Commands.h"
#include "shell/ProfileContacts.h"
#include "shell/ViewIds.h"
#include "shell/ui/FrameSession.h"
#include "shell/ui/ShortcutPaneMail.h"
#include "shell/ui/ViewManager.h"
#include "sources/LinkedContactSources.h"
#include "sources/ui/SourcesCommands.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"

namespace missivant {

void CFrameSession::InstallSourcesCommands() {
    CSourcesCommandHost host;
    // The wizards open over the modal dialog the user works in (the read report hands
    // its rows to the export wizard), else over the frame.
    host.owner = [this]() -> wxWindow* {
        wxWindow* owner = &frame_;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog != nullptr && dialog->IsModal())
                owner = dialog;  // the last opened
        return owner;
    };
    host.stores = [this]() -> CContactStores* {
        return session_.IsOpen() && session_.GetContactStores().IsOpen()
                   ? &session_.GetContactStores().Stores()
                   : nullptr;
    };
    host.contactsReloaded = [this] {
        for (const int id : {view_id::kContacts, view_id::kGroups}) {
            if (!views_->IsViewLoaded(id)) continue;
            views_->ClearView(id);
            if (views_->GetModel().GetCurrentListView() == id) views_->LoadView(id, {});
        }
        views_->ShowItemCount();
    };
    host.selectedPaneItem = [this](int& kind, std::string& text) {
        CFolderInfo info;
        if (pane_ == nullptr || !pane_->GetModel().GetFolderInfo(pane_->GetSelectedItem(), info))
            return false;
        kind = info.kind;
        text = pane_->GetSelectedItemText();
        return true;
    };
    host.externalSources = [this]() -> CXDBDataSources* {
        if (!session_.GetContactStores().IsOpen()) return nullptr;
        return &session_.GetContactStores().Linked().Manager().Sources();
    };
    host.folderContacts = [this]() -> IQVRXContactCollection* {
        // The linked contact folder of the selected item (its index is the item's data).
        CFolderInfo info;
        if (pane_ == nullptr || !session_.GetContactStores().IsOpen() ||
            !pane_->GetModel().GetFolderInfo(pane_->GetSelectedItem(), info) ||
            info.kind != folder_kind::kOutlookFolder)
            return nullptr;
        CLinkedContactSources& linked = session_.GetContactStores().Linked();
        if (info.data < 0 || info.data >= linked.GetFolderCount()) return nullptr;
        if (!linked.IsFolderLoaded(info.data)) linked.Link().ReloadFolder(info.data);
        return linked.GetFolderContacts(info.data);
    };
    host.folders = ListFolders{GetSettingsFile().GetProfilesRoot(), GetResourceLibrary().GetProgramFolder()};
    sourcesCommands_ = std::make_unique<CSourcesCommands>(std::move(host));
    // Find and Manage and the read report export through the same wizard.
    SetSearchExporter(sourcesCommands_.get());
    const std::pair<int, void (CSourcesCommands::*)()> commands[] = {
        {res::ID_IMPORT_CONTACTS, &CSourcesCommands::ImportContacts},
        {res::ID_IMPORT_FOLDER_CONTACTS, &CSourcesCommands::ImportPaneContacts},
        {res::ID_EXPORT_CONTACTS, &CSourcesCommands::ExportAllContacts},
    };
    for (const auto& [id, run] : commands) {
        frame_.SetCommandHandler(id, [this, run = run] { (sourcesCommands_.get()->*run)(); });
        frame_.SetCommandState(id, [this](wxUpdateUIEvent& event) { event.Enable(session_.IsOpen()); });
    }
    contactViews_->SetImportDroppedFiles([this](wxWindow* view, const std::vector<std::string>& paths) {
        sourcesCommands_->ImportDroppedFiles(view, paths);
    });
}

}  // namespace missivant
