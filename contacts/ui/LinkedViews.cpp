/*
 * Shows contacts from linked sources in list views and lets commands work on the selected rows.
 * The base view binds the commands and walks the selection; the derived views fill the model from
 * ILinkedContactSources and supply FindRowContact, which turns a row's id back into a contact.
 * Changes to the model's rows are made between BeginModelChange and EndModelChange. The folder and
 * external views look their source up by registered name at each use, so the name must be set
 * before they load. The subgroup view uses the indexes last given to LoadSubGroup.
 */
#include "contacts/ui/LinkedViews.h"

#include <wx/menu.h>

#include "contacts/ContactRows.h"
#include "contacts/ContactsManager.h"
#include "platform/UiServices.h"
#include "storage/ResourceLibrary.h"

namespace missivant {

namespace {

using namespace contact_cmd;

// Rows between two turns of the progress display's message pump during a fill.
constexpr int kPumpEvery = 256;

}  // namespace

// ---------------------------------------------------------------------------------
// CViewLinkedContacts

CViewLinkedContacts::CViewLinkedContacts(wxWindow* parent, const ListTable& table,
                                         ILinkedContactSources& sources,
                                         std::shared_ptr<CContactViewHooks> hooks)
    : CXTListViewEx(parent, table, 0),
      sources_(sources),
      hooks_(std::move(hooks)),
      walk_(Model(), [this](std::uint32_t id, CContactEntry& out) { return FindRowContact(id, out); }) {
    if (hooks_ && hooks_->status) SetStatusSink(hooks_->status);
    BindCommand(this, kEditContact, [this](wxCommandEvent&) { EditSelectedContact(); });
    BindCommand(this, kDelete, [this](wxCommandEvent&) { DeleteSelectedContacts(); });
    BindCommand(this, kSelectAll, [this](wxCommandEvent&) { SelectAll(); });
    for (const int command : {kEditContact, kDelete})
        BindState(this, command, [this](wxUpdateUIEvent& e) { OnUpdateNeedsSelection(e); });
    // Message commands are enabled only if the hooks offer them, and all but kFindMessages also
    // need a selected row. `command` is captured by value because the loop variable is gone by the
    // time the handlers run.
    for (const int command : {kNewMessage, kPersonalisedMessage, kFindMessages}) {
        BindCommand(this, command, [this, command](wxCommandEvent&) { RunMessageCommand(command); });
        BindState(this, command, [this, command](wxUpdateUIEvent& e) {
            const bool offered = hooks_ && hooks_->hasMessageCommand && hooks_->hasMessageCommand(command);
            e.Enable(offered && (command == kFindMessages || GetSelectedItemCount() > 0));
        });
    }
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { EditSelectedContact(); });
    Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &CViewLinkedContacts::OnRightDown, this);
}

// The hooks object and the functions in it may be empty, so each is tested before it is called; a
// command that is not offered does nothing.
void CViewLinkedContacts::RunMessageCommand(int command) {
    if (hooks_ && hooks_->messageCommand && hooks_->hasMessageCommand && hooks_->hasMessageCommand(command))
        hooks_->messageCommand(command, *this);
}

void CViewLinkedContacts::OnRightDown(wxListEvent& event) {
    wxMenu menu;
    const std::vector<std::pair<int, const char*>> items = {
        {kNewMessage, "New &Message to selected Contact(s)..."},
        {kPersonalisedMessage, "New &Personalized Message to selected Contact(s)..."},
        {0, ""},
        {kFindMessages, "Find Messages for Contact..."},
        {0, ""},
        {kSelectAll, "&Select All"}};
    AppendItems(menu, items);
    ShowContextMenu(event.GetPoint().x, event.GetPoint().y, menu);
}

// Starts a walk over the selection. GetNextContact continues it without pulling the selection
// again, so this call has to come first.
bool CViewLinkedContacts::GetFirstContact(CContactEntry& out) {
    PullSelection();
    return walk_.First(out);
}

bool CViewLinkedContacts::GetNextContact(CContactEntry& out) {
    return walk_.Next(out);
}

int CViewLinkedContacts::GetContactCount() {
    PullSelection();
    return walk_.Count();
}

// The row is removed through walk_ instead of directly, because a walk may be under way; the
// callback turns the id into the key that the list finds its rows by.
bool CViewLinkedContacts::RemoveContact(const CContactEntry& contact) {
    return walk_.RemoveCurrent(contact,
                               [this](std::uint32_t id) { return DeleteItemByData(CContactRows::Key(id)); });
}

void CViewLinkedContacts::ClearRows() {
    BeginModelChange();
    Model().Clear();
    EndModelChange();
}

// With loaded_ false, the external view's next LoadContacts fills the list again even without
// force.
void CViewLinkedContacts::MarkNotLoaded() {
    ClearRows();
    loaded_ = false;
}

// ---------------------------------------------------------------------------------
// CViewContactsOutlook

CViewContactsOutlook::CViewContactsOutlook(wxWindow* parent, ILinkedContactSources& sources,
                                           std::shared_ptr<CContactViewHooks> hooks)
    : CViewLinkedContacts(parent, ShortContactListTable(), sources, std::move(hooks)) {}

int CViewContactsOutlook::GetFolderIndex() {
    return FindLinkedFolder(sources_, GetRegisteredName());
}

// A folder that is not found gives an empty list and no filter, yet the view still counts as
// loaded and the result is true.
bool CViewContactsOutlook::LoadContacts() {
    const int folder = GetFolderIndex();
    BeginModelChange();
    LoadFolderRows(Model(), folder >= 0 ? sources_.GetFolderContacts(folder) : nullptr);
    EndModelChange();
    // GetFolderFilter is not called when there is no folder, so the text from the last load is
    // cleared first. UpdateStatusText uses both values and therefore comes after them.
    filterText_.clear();
    filterCount_ = folder >= 0 ? sources_.GetFolderFilter(folder, filterText_) : 0;
    UpdateStatusText();
    if (Model().GetSortColumn() >= 0) ShowSortIndicator(WindowColumn(Model().GetSortColumn()), true);
    loaded_ = true;
    return true;
}

void CViewContactsOutlook::UpdateStatusText() {
    UpdateStatusBarCount(FolderStatusText(Model().GetCount(), filterCount_, filterText_));
}

bool CViewContactsOutlook::FindRowContact(std::uint32_t contactId, CContactEntry& out) {
    return FindFolderContact(sources_, GetFolderIndex(), contactId, out);
}

// ---------------------------------------------------------------------------------
// CViewContactsXDB

CViewContactsXDB::CViewContactsXDB(wxWindow* parent, ILinkedContactSources& sources,
                                   std::shared_ptr<CContactViewHooks> hooks)
    : CViewLinkedContacts(parent, ExternalListTable(), sources, std::move(hooks)) {
    ShowColumns({});  // the columns come with the first load
}

// Rebuilds columns as well as rows, since the columns follow the source's own field map. loaded_
// is reset early so that a failed load is tried again at the next call. The view is hidden during
// the work, and both later exits put its earlier visibility back.
void CViewContactsXDB::LoadContacts(bool force) {
    if (loaded_ && !force) return;
    const bool shown = IsShown();
    Hide();
    ClearRows();
    ShowColumns({});
    columns_.clear();
    loaded_ = false;
    const std::string& name = GetRegisteredName();
    const int source = sources_.FindIndexByName(name);
    // A valid index is not enough: the source there must carry exactly the registered name, or the
    // view could show another source's contacts.
    if (source < 0 || sources_.GetSourceName(source) != name) {
        MessageBoxes().Show(linked_view_texts::kInvalidSource, BoxIcon::Warning, ProductTitle());
        Show(shown);
        return;
    }
    columns_ =
        BuildExternalColumns(sources_.GetSourceFieldMap(source), CContactsManager::GetCustomFieldTitles());
    std::vector<ShownColumn> shownColumns;
    for (const CExternalColumn& c : columns_) shownColumns.push_back({c.modelColumn, c.caption, c.width});
    ShowColumns(shownColumns);
    int rows = 0;
    {
        ProgressGuard progress(linked_view_texts::kLoading, 0);
        int pumped = 0;
        BeginModelChange();
        // Sorted by the first mapped column.
        rows = LoadExternalRows(Model(), sources_.GetSourceContacts(source),
                                columns_.size() > 1 ? columns_[1].modelColumn : -1, [&pumped] {
                                    // Updates at the first call and then at every 256th: 600 calls
                                    // give three updates, at counts 0, 256 and 512.
                                    if (pumped++ % kPumpEvery == 0) Progress().Update(0);
                                });
        EndModelChange();
    }
    if (Model().GetSortColumn() >= 0 && WindowColumn(Model().GetSortColumn()) >= 0)
        ShowSortIndicator(WindowColumn(Model().GetSortColumn()), true);
    // An empty source is filled again at the next visit.
    loaded_ = rows > 0;
    Show(shown);
}

bool CViewContactsXDB::FindRowContact(std::uint32_t contactId, CContactEntry& out) {
    return FindSourceContact(sources_, GetRegisteredName(), contactId, out);
}

// Takes the first selected row and looks its contact up in the source, so it fails if nothing is
// selected or the source does not find the id.
bool CViewContactsXDB::GetSelectedContact(CContactEntry& out) {
    PullSelection();
    const std::vector<int> selected = Model().GetSelectedIndexes();
    return !selected.empty() && FindRowContact(CContactRows::IdOf(Model().GetRow(selected.front())), out);
}

// Builds the contact from the row's own cells and the column list without asking the source, so it
// holds what the list shows.
bool CViewContactsXDB::GetSelectedRowContact(CContactEntry& out) {
    PullSelection();
    const std::vector<int> selected = Model().GetSelectedIndexes();
    if (selected.empty()) return false;
    out = ContactFromExternalRow(Model(), selected.front(), columns_);
    return true;
}

// The offset from CONTACT_PROPERTY_CUSTOM_1 is the title's index: a property two above it takes
// titles[2]. Columns outside the custom range are passed over and are no error. A missing title or
// a column not on show makes the result false, but the remaining columns are still renamed.
bool CViewContactsXDB::UpdateCustomColumnTitles(const std::vector<std::string>& titles) {
    bool ok = true;
    for (const CExternalColumn& c : columns_) {
        const int i = c.property - CONTACT_PROPERTY_CUSTOM_1;
        if (i < 0 || i >= CContactEntry::kCustomFieldCount) continue;
        if (static_cast<std::size_t>(i) >= titles.size() || WindowColumn(c.modelColumn) < 0) {
            ok = false;
            continue;
        }
        SetColumnTitle(c.modelColumn, titles[static_cast<std::size_t>(i)]);
    }
    return ok;
}

void CViewContactsXDB::EditSelectedContact() {
    MessageBoxes().Show(linked_view_texts::kCannotEdit, BoxIcon::Information);
}

void CViewContactsXDB::DeleteSelectedContacts() {
    MessageBoxes().Show(linked_view_texts::kCannotDelete, BoxIcon::Information);
}

// ---------------------------------------------------------------------------------

CViewContactsXDBSubgroup::CViewContactsXDBSubgroup(wxWindow* parent, ILinkedContactSources& sources,
                                                   std::shared_ptr<CContactViewHooks> hooks)
    : CViewLinkedContacts(parent, ContactListTable(), sources, std::move(hooks)) {}

// The indexes are kept because FindRowContact must search the same subgroup the rows came from.
// The view counts as loaded even without a collection; only the return value tells the caller
// there was none.
bool CViewContactsXDBSubgroup::LoadSubGroup(int source, int subGroup) {
    source_ = source;
    subGroup_ = subGroup;
    IQVRXContactCollection* contacts = sources_.GetSubGroupContacts(source, subGroup);
    BeginModelChange();
    LoadFolderRows(Model(), contacts);
    EndModelChange();
    if (Model().GetSortColumn() >= 0) ShowSortIndicator(WindowColumn(Model().GetSortColumn()), true);
    loaded_ = true;
    UpdateStatusBarCount();
    return contacts != nullptr;
}

// A negative source_ gives no match without asking the sources.
bool CViewContactsXDBSubgroup::FindRowContact(std::uint32_t contactId, CContactEntry& out) {
    return source_ >= 0 && sources_.FindInSubGroup(source_, subGroup_, contactId, out);
}

void CViewContactsXDBSubgroup::EditSelectedContact() {
    MessageBoxes().Show(linked_view_texts::kCannotEdit, BoxIcon::Information);
}

// Shows a notice only; the rows and the selection stay as they are.
void CViewContactsXDBSubgroup::DeleteSelectedContacts() {
    MessageBoxes().Show(linked_view_texts::kCannotDelete, BoxIcon::Information);
}

}  // namespace missivant
