// The external-source windows of the frame session: "New External Link" and the
// navigation pane's "Properties" of a source open the connect-database dialog;
// "View Contacts in this Group..." opens a sub-group viewer.
#include <wx/utils.h>

#include "platform/UiServices.h"
#include "res/Commands.h"
#include "shell/ProfileContacts.h"
#include "shell/ViewIds.h"
#include "shell/ui/FrameLinkedSources.h"
#include "shell/ui/FrameSession.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/ShortcutPaneMail.h"
#include "sources/LinkedContactSources.h"
#include "sources/ui/DlgConnectXDB.h"
#include "sources/ui/XDBSubgroupDlg.h"
// The SQL editor and the data-source chooser, when the build has them.
#if __has_include("sources/ui/DlgEditSQL.h") && __has_include("sources/ui/XDBSelectODBCDlg.h")
#include "sources/ui/DlgEditSQL.h"
#include "sources/ui/XDBSelectODBCDlg.h"
// At 1 the hooks built in InstallXdbCommands get their editSql and selectOdbc callbacks; at 0 both
// keep the value CXDBConnectHooks gives them by default, and the rest of the file is the same
// either way.
#define MISSIVANT_HAVE_XDB_DIALOGS 1
#else
#define MISSIVANT_HAVE_XDB_DIALOGS 0
#endif
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"

namespace missivant {

namespace {

// Where the linked sources keep their indexes and snapshots: the manager's folder,
// else the profile's data folder.
std::string LinkedSourcesFolder(const CXDBManager& m) {
    return m.GetFolder().empty() ? GetSettingsFile().GetDataFolder() : m.GetFolder();
}

}  // namespace

// Returns true only when the definition was appended and found again under its unique name. A name
// already in the list adds nothing: the pane is rebuilt and the result is false. This method does
// not load the definitions itself, so the duplicate check covers only what the manager holds by
// then; the New External Link handler loads them first.
bool CFrameSession::AddExternalLink(const CXDBDataSource& definition) {
    if (!session_.IsOpen() || !session_.GetContactStores().IsOpen()) return false;
    CXDBManager& m = session_.GetContactStores().Linked().Manager();
    CXDBDataSources& sources = m.Sources();
    if (sources.FindIndexByName(definition.uniqueName) >= 0) {
        if (linkedSources_) linkedSources_->RebuildExternalContacts(false);
        return false;
    }
    wxBusyCursor wait;
    sources.sources.push_back(definition);
    // The position is looked up by name instead of taken from the size, so the lookup also proves
    // that the other commands, which find a source by its name, will reach this one. With three
    // differently named sources listed, the new one lands at index 3.
    const int at = sources.FindIndexByName(definition.uniqueName);
    if (at < 0) {
        MessageBoxes().Show("Unable to add new datasource link.", BoxIcon::Warning);
        return false;
    }
    // The reference points into the vector, so nothing may be added to or removed from the list
    // while it is in use.
    CXDBDataSource& added = sources.sources[static_cast<std::size_t>(at)];
    // The index comes before the references: a reference names a sub-group by its place in
    // source.index.subGroups, paired with the source's own position, which is why the position is
    // passed along too.
    added.BuildIndex(LinkedSourcesFolder(m));
    sources.AddSubGroupReferences(added, at);
    // The branch opens, so the new source shows where it went (a rebuilt branch is closed).
    if (linkedSources_) linkedSources_->RebuildExternalContacts(true);
    return true;
}

void CFrameSession::InstallXdbCommands() {
    // Asked afresh on every command, because the profile can be closed or changed between two of
    // them. Null means that no profile or no contact store is open, and the handlers then do
    // nothing.
    const auto manager = [this]() -> CXDBManager* {
        if (!session_.IsOpen() || !session_.GetContactStores().IsOpen()) return nullptr;
        return &session_.GetContactStores().Linked().Manager();
    };
    // Built anew for each dialog. The hooks hold a pointer to the manager's source list, so they
    // must not be kept longer than the manager lives.
    const auto hooks = [this](CXDBManager& m) {
        CXDBConnectHooks h;
        h.sources = &m.Sources();
        h.dataFolder = LinkedSourcesFolder(m);
        h.folders = ListFolders{GetSettingsFile().GetProfilesRoot(), GetResourceLibrary().GetProgramFolder()};
#if MISSIVANT_HAVE_XDB_DIALOGS
        // The statement is written only after OK, so cancelling leaves the caller's text as it
        // was. A negative row count is not passed on, and the dialog then keeps the count it had.
        h.editSql = [](CDlgConnectXDB& owner, std::string& statement) {
            CDlgEditSQL editor(&owner, owner.Connection(), statement);
            if (editor.ShowModal() != wxID_OK) return false;
            statement = editor.GetSQL();
            if (editor.GetRowCount() >= 0) owner.SetRowCount(editor.GetRowCount());
            return true;
        };
        h.selectOdbc = [](wxWindow* owner, std::string& connect, std::string& dataSourceName) {
            CXDBSelectODBCDlg chooser(owner, connect, dataSourceName);
            if (chooser.ShowModal() != wxID_OK) return false;
            connect = chooser.GetConnect();
            dataSourceName = chooser.GetDataSourceName();
            return true;
        };
#endif
        return h;
    };
    // Both outputs are set only when the result is true; without a pane, or without folder
    // information for the selected item, they stay untouched.
    const auto selected = [this](int& kind, std::string& text) {
        CFolderInfo info;
        if (pane_ == nullptr || !pane_->GetModel().GetFolderInfo(pane_->GetSelectedItem(), info))
            return false;
        kind = info.kind;
        text = pane_->GetSelectedItemText();
        return true;
    };
    const auto rebuild = [this] {
        if (linkedSources_) linkedSources_->RebuildExternalContacts(false);
    };

    // The helper lambdas are captured by value, since the handler runs long after
    // InstallXdbCommands has returned and its locals are gone.
    frame_.SetCommandHandler(res::ID_NEW_EXTERNAL_LINK, [this, manager, hooks] {
        CXDBManager* m = manager();
        if (m == nullptr) return;
        // The definitions are needed for the duplicate check; a source that fails to
        // build does not stop a new link.
        if (!m->IsLoaded() && !m->IsLoading()) m->LoadAll(false);
        CXDBDataSource definition;
        CDlgConnectXDB dialog(&frame_, definition, hooks(*m));
        if (dialog.ShowModal() != wxID_OK) return;
        AddExternalLink(definition);
    });

    // Properties of a source; any other item goes to the handler installed before
    // (the linked folders' options).
    const auto previous = frame_.GetCommandHandler(res::ID_ITEM_PROPERTIES);
    // Handler and state are both read before they are replaced below, so the folder options must
    // be installed before this method runs. Installed afterwards, they would take over the
    // command, and their handler ignores external sources.
    const auto previousState = frame_.GetCommandState(res::ID_ITEM_PROPERTIES);
    frame_.SetCommandHandler(res::ID_ITEM_PROPERTIES, [this, manager, hooks, selected, rebuild, previous] {
        int kind = 0;
        std::string text;
        CXDBManager* m = manager();
        if (m == nullptr || !selected(kind, text)) return;
        if (kind != folder_kind::kExternalSource) {
            if (previous)
                previous();
            else if (kind != folder_kind::kOutlookFolder)
                MessageBoxes().Show("Internal application error. Folder type not found.", BoxIcon::Warning);
            return;
        }
        // The pane item's text is the key: it has to equal the source's unique name for the lookup
        // to succeed.
        const int at = m->Sources().FindIndexByName(text);
        if (at < 0) return;
        // A copy, not a reference, as ReplaceSource changes the list and still needs the old
        // definition to know which entry to replace. The dialog works on a second copy, so
        // cancelling leaves the list as it was.
        const CXDBDataSource old = m->Sources().sources[static_cast<std::size_t>(at)];
        if (old.uniqueName.empty()) return;
        CXDBDataSource edited = old;
        CDlgConnectXDB dialog(&frame_, edited, hooks(*m));
        if (dialog.ShowModal() != wxID_OK) return;
        // Lets pending events run, such as the repaint where the dialog stood, before the
        // replacement keeps the UI thread busy.
        wxYield();
        wxBusyCursor wait;
        if (!m->Sources().ReplaceSource(old, edited, hooks(*m).dataFolder) ||
            m->Sources().FindIndexByName(edited.uniqueName) < 0) {
            MessageBoxes().Show("Error. Unable to update the datasource.", BoxIcon::Warning);
            return;
        }
        rebuild();
    });
    // An external source enables the command here; for other items the earlier state handler
    // decides, and without one an open profile is enough.
    frame_.SetCommandState(res::ID_ITEM_PROPERTIES, [this, previousState](wxUpdateUIEvent& event) {
        if (pane_ != nullptr && session_.IsOpen() && pane_->GetSelectedKind() == folder_kind::kExternalSource)
            event.Enable(true);
        else if (previousState)
            previousState(event);
        else
            event.Enable(session_.IsOpen());
    });

    frame_.SetCommandHandler(res::ID_VIEW_SUBGROUP_CONTACTS, [this, manager, selected] {
        int kind = 0;
        std::string text;
        CXDBManager* m = manager();
        if (m == nullptr || !selected(kind, text) || kind != folder_kind::kExternalSubgroup) return;
        CXDBSubGroupReference reference;
        CXDBDataSources& sources = m->Sources();
        // The stored reference may no longer fit the list, so its indexes and name are checked
        // before use. For example, source 1 with sub-group 4 passes here if two sources exist, but
        // is turned down below when that source has only four sub-groups, numbered 0 to 3.
        if (!sources.FindSubGroupReference(text, reference) || reference.sourceIndex < 0 ||
            reference.subGroupIndex < 0 || reference.groupName != text ||
            reference.sourceIndex >= sources.Count())
            return;
        CXDBDataSource& source = sources.sources[static_cast<std::size_t>(reference.sourceIndex)];
        if (reference.subGroupIndex >= static_cast<int>(source.index.subGroups.size())) return;
        CXDBSubGroup& group = source.index.subGroups[static_cast<std::size_t>(reference.subGroupIndex)];
        // Contacts are loaded on the first viewing and kept in the group, so later viewers open
        // without loading. A group that is really empty is loaded again each time.
        if (group.contacts.GetContactCount() == 0) source.LoadSubGroup(group);
        // Created on the heap because Show returns at once and the window stays open after the
        // handler ends. The frame is its parent, so it is destroyed with the frame at the latest.
        auto* viewer = new CXDBSubgroupDlg(&frame_);
        viewer->FillList(source.columnMap, group);
        viewer->Show();
    });

    // Only the open profile is tested here; the handlers themselves check the store and the
    // selected item and return quietly when something does not fit.
    for (const int id : {res::ID_NEW_EXTERNAL_LINK, res::ID_VIEW_SUBGROUP_CONTACTS})
        frame_.SetCommandState(id, [this](wxUpdateUIEvent& event) { event.Enable(session_.IsOpen()); });
}

}  // namespace missivant
