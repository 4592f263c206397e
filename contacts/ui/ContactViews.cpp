/*
 * Implements the list windows for contacts and groups, and the text format in which contact rows
 * travel during a drag. A view is built without rows; a later load call fills its model, and
 * loaded_ tells whether that has happened since the last MarkNotLoaded. Code that changes a model
 * does so between BeginModelChange and EndModelChange, and code that reads the selected rows calls
 * PullSelection first. Commands and list events reach handlers that walk the selection, act on the
 * shared stores or the dialogs, and tell the frame through hooks. Hooks may be unset, so they are
 * tested at each use.
 */
#include "contacts/ui/ContactViews.h"

#include <wx/artprov.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/dnd.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <optional>
#include <sstream>

#include "contacts/ContactDialogs.h"
#include "contacts/ContactStores.h"
#include "platform/UiServices.h"
#include "kit/ui/DropFilesTarget.h"
#include "storage/SettingsFile.h"

namespace missivant {

namespace {

using namespace contact_cmd;

// Returns a new list holding one small image, which the caller must own; both view constructors
// keep it in images_.
wxImageList* MakeRowImages(const wxArtID& art) {
    auto* images = new wxImageList(16, 16, true, 1);
    wxBitmap bitmap = wxArtProvider::GetBitmap(art, wxART_LIST, wxSize(16, 16));
    // The art provider may have no bitmap for this id; the blank one keeps image 0 present, so
    // rows can still refer to it.
    if (!bitmap.IsOk()) bitmap = wxBitmap(16, 16);
    images->Add(bitmap);
    return images;
}

// `pattern` with its "%d" replaced by `n`.
std::string WithCount(const char* pattern, int n) {
    std::string text(pattern);
    // Only the first "%d" is replaced, so a pattern may hold one count: with n = 3, "selected %d
    // Groups" becomes "selected 3 Groups". A pattern without it comes back unchanged.
    const std::size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
    return text;
}

// Drag data carrying the format name kContactDragFormat. A drop target receives it only when it
// asks for the same format string.
class CContactDragData final : public wxCustomDataObject {
public:
    CContactDragData() : wxCustomDataObject(wxDataFormat(kContactDragFormat)) {}
};

}  // namespace

// Command 0 stands for a separator and its text is ignored, so 0 can't be used as a real command
// in these lists.
void contact_cmd::AppendItems(wxMenu& menu, const std::vector<std::pair<int, const char*>>& items) {
    for (const auto& [command, text] : items) {
        if (command == 0)
            menu.AppendSeparator();
        else
            menu.Append(MenuIdOf(command), wxString::FromUTF8(text));
    }
}

const char kContactDragFormat[] = "application/x-missivant-contact-rows";

// Writes a header line naming the source, then one line per contact: id, tab, number, tab, display
// name. Contact 12 with number 555 and name Ann, dragged from the Inbox, gives "source=inbox"
// followed by a line with 12, 555 and Ann. No other field travels, so a receiver that needs more
// must look the contact up by its id. DecodeDragPayload must change together with this.
std::string EncodeDragPayload(DragSource source, const std::vector<CContactEntry>& contacts) {
    std::string text = "source=";
    text += source == DragSource::Inbox           ? "inbox"
            : source == DragSource::GroupContacts ? "group"
                                                  : "contacts";
    text += '\n';
    // Tabs and line breaks separate fields and rows in the payload, so one inside a number or a
    // name would split it wrongly on decoding. Each becomes a space and isn't restored later.
    auto clean = [](std::string s) {
        for (char& c : s)
            if (c == '\t' || c == '\n' || c == '\r') c = ' ';
        return s;
    };
    for (const CContactEntry& c : contacts) {
        text += std::to_string(c.GetContactID());
        text += '\t';
        text += clean(c.GetMobileNumber());
        text += '\t';
        text += clean(c.DisplayName());
        text += '\n';
    }
    return text;
}

// Reads what EncodeDragPayload wrote. An empty payload, an unknown source line or a malformed row
// gives false; by then source may be set and contacts may hold the rows read before the bad one,
// so the caller must use neither. A header with no rows is valid and gives true with an empty
// list.
bool DecodeDragPayload(const std::string& payload, DragSource& source, std::vector<CContactEntry>& contacts) {
    std::istringstream in(payload);
    std::string line;
    if (!std::getline(in, line)) return false;
    if (line == "source=inbox")
        source = DragSource::Inbox;
    else if (line == "source=group")
        source = DragSource::GroupContacts;
    else if (line == "source=contacts")
        source = DragSource::Contacts;
    else
        return false;
    contacts.clear();
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const std::size_t a = line.find('\t');
        // With no first tab, b takes the npos in a, so the single test below covers a line with no
        // tab as well as a line with one.
        const std::size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos) return false;
        std::uint32_t id = 0;
        // stoul throws when the id doesn't start with a number or is too large for it; either way
        // the whole payload is refused.
        try {
            id = static_cast<std::uint32_t>(std::stoul(line.substr(0, a)));
        } catch (...) {
            return false;
        }
        CContactEntry entry;
        entry.SetContactID(id);
        entry.SetMobileNumber(line.substr(a + 1, b - a - 1));
        // The name is everything after the second tab, and may be empty.
        entry.SetDisplayName(line.substr(b + 1));
        contacts.push_back(std::move(entry));
    }
    return true;
}

// Does nothing for an empty selection. DoDragDrop returns only when the drag is over, so the local
// data object lives long enough. Only copying is allowed, so a drop can't ask for the rows to be
// moved out of the source view.
void StartContactDrag(wxWindow* view, DragSource source, const std::vector<CContactEntry>& contacts) {
    if (contacts.empty()) return;
    CContactDragData data;
    const std::string payload = EncodeDragPayload(source, contacts);
    // The length is passed explicitly, so no terminating zero travels with the text.
    data.SetData(payload.size(), payload.data());
    wxDropSource drag(data, view);
    drag.DoDragDrop(wxDrag_CopyOnly);
}

bool RebuildContactsAfterBulkDelete(CContactStores& stores) {
    wxBusyCursor wait;
    return stores.Contacts().Rebuild();
}

// ---------------------------------------------------------------------------------
// CViewContactsBase

CViewContactsBase::CViewContactsBase(wxWindow* parent, CContactStores& stores, const ListTable& table,
                                     std::shared_ptr<CContactViewHooks> hooks, IContactDialogs* dialogs)
    : CXTListViewEx(parent, table, 0),
      stores_(stores),
      hooks_(std::move(hooks)),
      dialogs_(dialogs),
      images_(MakeRowImages(wxART_NORMAL_FILE)) {
    // SetImageList doesn't take ownership of the list; images_ keeps it, and the destructor has to
    // detach it.
    SetImageList(images_.get(), wxIMAGE_LIST_SMALL);
    if (hooks_ && hooks_->status) SetStatusSink(hooks_->status);
    walk_ = std::make_unique<CContactSelectionWalk>(Model(), stores_.Contacts().GetContacts());
    BindCommands();
    SetAcceptFlags(kAcceptFiles);
    // The import hook is looked up when files are dropped, not here, so one set in the shared
    // hooks after the view was made still takes effect. Without one the user gets a message
    // instead.
    AcceptDroppedFiles(this, *this, [this](const std::vector<std::string>& paths) {
        if (paths.empty()) return;
        if (hooks_ && hooks_->importDroppedFiles)
            hooks_->importDroppedFiles(this, paths);
        else
            MessageBoxes().Show(contact_view_texts::kImportNotAvailable, BoxIcon::Information);
    });
}

CViewContactsBase::~CViewContactsBase() {
    // images_ is destroyed before the base window is, so the window has to let go of the list
    // first or it would be left pointing at freed memory.
    SetImageList(nullptr, wxIMAGE_LIST_SMALL);
}

// Connects the commands and list events to their handlers. The lambdas capture the command by
// value, because the loop variable is gone when they run.
void CViewContactsBase::BindCommands() {
    for (const int command : {kEditContact, kDelete, kNewMessage, kPersonalisedMessage, kReplyLinkMessage,
                              kReplyLinkMessage2, kFindMessages})
        BindCommand(this, command, [this, command](wxCommandEvent&) { OnCommand(command); });
    BindCommand(this, kSelectAll, [this](wxCommandEvent&) { SelectAll(); });
    for (const int command : {kEditContact, kDelete})
        BindState(this, command, [this](wxUpdateUIEvent& e) { OnUpdateNeedsSelection(e); });
    for (const int command :
         {kNewMessage, kPersonalisedMessage, kReplyLinkMessage, kReplyLinkMessage2, kFindMessages})
        BindState(this, command, [this, command](wxUpdateUIEvent& e) {
            // Asked again at each UI update, so the items follow the frame being installed or
            // removed. Find Messages is the one message command that needs no selection: with no
            // row selected and all commands offered, it is enabled while the other four are
            // disabled.
            const bool offered = hooks_ && hooks_->hasMessageCommand && hooks_->hasMessageCommand(command);
            e.Enable(offered && (command == kFindMessages || GetSelectedItemCount() > 0));
        });
    Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &CViewContactsBase::OnRightDown, this);
    Bind(wxEVT_LIST_BEGIN_DRAG, &CViewContactsBase::OnBeginDrag, this);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &CViewContactsBase::OnActivated, this);
    Bind(wxEVT_LIST_COL_CLICK, &CViewContactsBase::OnColumnClick, this);
}

// Rows can be in the model with only their key, and get their texts the first time the list asks
// for one of their cells, which spares filling rows that aren't displayed. The const_cast is
// needed because this wxWidgets callback is const while filling changes the model. An index
// outside the model isn't filled and goes straight to the base class.
wxString CViewContactsBase::OnGetItemText(long item, long column) const {
    auto* self = const_cast<CViewContactsBase*>(this);
    if (item >= 0 && item < self->Model().GetCount() &&
        CContactRows::IsBare(self->Model().GetRow(static_cast<int>(item))))
        self->Rows().FillRow(static_cast<int>(item), stores_.Contacts().GetContacts());
    return CXTListViewEx::OnGetItemText(item, column);
}

// Fills a bare row just as OnGetItemText does, so the result doesn't depend on whether the list
// asks for the image or the text first.
int CViewContactsBase::OnGetItemColumnImage(long item, long column) const {
    auto* self = const_cast<CViewContactsBase*>(this);
    if (item >= 0 && item < self->Model().GetCount() &&
        CContactRows::IsBare(self->Model().GetRow(static_cast<int>(item))))
        self->Rows().FillRow(static_cast<int>(item), stores_.Contacts().GetContacts());
    return CXTListViewEx::OnGetItemColumnImage(item, column);
}

void CViewContactsBase::OnColumnClick(wxListEvent& event) {
    // Every row needs its texts before a sort; the list's own handler sorts. Once
    // both handlers ran, the sort is made again over the filled rows (the same order
    // when they were filled first).
    const bool filled = Rows().FillAll(stores_.Contacts().GetContacts());
    event.Skip();
    // CallAfter queues this sort behind the current event, so it reads the sort column and
    // direction as the list's own handler left them. When FillAll returns false that handler's
    // sort stands alone.
    if (filled) CallAfter([this] { SortByColumn(Model().GetSortColumn(), Model().IsSortAscending()); });
}

void CViewContactsBase::OnCommand(int command) {
    switch (command) {
        case kEditContact:
            EditSelectedContact();
            return;
        case kDelete:
            DeleteSelectedContacts();
            return;
        default:
            // The offer is checked again here because a command event can arrive without its menu
            // item having been enabled; with no frame behind the hooks it then does nothing.
            if (hooks_ && hooks_->messageCommand && hooks_->hasMessageCommand &&
                hooks_->hasMessageCommand(command))
                hooks_->messageCommand(command, *this);
    }
}

void CViewContactsBase::OnRightDown(wxListEvent& event) {
    // The menu acts on the selection as it is: a right click does not change it.
    wxMenu menu;
    // BindCommands has no handler for New Contact or Show Conversation; wxWidgets passes menu
    // commands a window doesn't handle on to its parents.
    AppendItems(menu, {{kNewMessage, "New &Message to selected Contact(s)..."},
                       {kPersonalisedMessage, "New &Personalized Message to selected Contact(s)..."},
                       {kReplyLinkMessage, "Internet Reply Message to Group..."},
                       {kReplyLinkMessage2, "Internet Reply Message to single contact..."},
                       {0, ""},
                       {kNewContact, "New Contact..."},
                       {kEditContact, "Edit Contact..."},
                       {kDelete, "&Delete selected Contact(s)..."},
                       {0, ""},
                       {kShowConversation, "Show Conversation..."},
                       {kFindMessages, "Find Messages for Contact..."},
                       {0, ""},
                       {kSelectAll, "&Select All"}});
    ShowContextMenu(event.GetPoint().x, event.GetPoint().y, menu);
}

void CViewContactsBase::OnBeginDrag(wxListEvent&) {
    std::vector<CContactEntry> contacts = GetDragContacts();
    StartContactDrag(this, GetDragSource(), contacts);
}

void CViewContactsBase::OnActivated(wxListEvent&) {
    EditSelectedContact();
}

void CViewContactsBase::OnSelectionChanged() {
    // A view that isn't loaded has no meaningful count, so selection changes in it leave the
    // status bar alone.
    if (loaded_) UpdateStatusBarCount();
}

// The result is kept in a variable so that EndModelChange also runs when the insert fails; each
// BeginModelChange needs its matching end. UpdateContactRow and AddOrUpdateContactRow follow the
// same pattern.
bool CViewContactsBase::InsertContactRow(const CContactEntry& contact, int index) {
    BeginModelChange();
    const bool ok = Rows().Insert(contact, index);
    EndModelChange();
    return ok;
}

bool CViewContactsBase::UpdateContactRow(const CContactEntry& contact) {
    BeginModelChange();
    const bool ok = Rows().Update(contact);
    EndModelChange();
    return ok;
}

bool CViewContactsBase::AddOrUpdateContactRow(const CContactEntry& contact, int index, bool updateFirst) {
    BeginModelChange();
    const bool ok = Rows().AddOrUpdate(contact, index, updateFirst);
    EndModelChange();
    return ok;
}

// The row is found by the key made from the contact id, so callers need no row index, which a sort
// could have changed.
bool CViewContactsBase::DeleteContactRow(std::uint32_t contactId) {
    return DeleteItemByData(CContactRows::Key(contactId));
}

void CViewContactsBase::ClearRows() {
    BeginModelChange();
    Model().Clear();
    EndModelChange();
}

// Empties the view and marks it for a new load. ClearRows alone leaves loaded_ as it was, which
// suits a view that is loaded but has nothing to show.
void CViewContactsBase::MarkNotLoaded() {
    ClearRows();
    loaded_ = false;
}

// titles[i] belongs to column kCustom1 + i. A column that isn't in the window, or has no title in
// the list, is skipped and makes the result false, but the remaining columns still get theirs.
bool CViewContactsBase::UpdateCustomColumnTitles(const std::vector<std::string>& titles) {
    bool ok = true;
    for (int i = 0; i < contactcol::kCustomCount; ++i) {
        const int column = contactcol::kCustom1 + i;
        if (WindowColumn(column) < 0 || static_cast<std::size_t>(i) >= titles.size()) {
            ok = false;
            continue;
        }
        SetColumnTitle(column, titles[static_cast<std::size_t>(i)]);
    }
    return ok;
}

std::vector<std::uint32_t> CViewContactsBase::GetSelectedContactIds() {
    PullSelection();
    return Rows().SelectedIds();
}

// Reads the first selected contact from the contact file at the position the index gives, not from
// the contact map. Returns false when nothing is selected, when the index lacks the id or holds a
// negative position, or when the read fails.
bool CViewContactsBase::GetSelectedContact(CContactEntry& entry) {
    const std::vector<std::uint32_t> ids = GetSelectedContactIds();
    if (ids.empty()) return false;
    std::int32_t position = 0;
    CContactsManager& contacts = stores_.Contacts();
    if (!contacts.GetIndex().Lookup(ids.front(), position) || position < 0) return false;
    // Starts from a blank entry so that nothing the caller left in it survives.
    entry = CContactEntry();
    entry.SetContactID(ids.front());
    entry.SetFilePosition(position);
    // The id is compared after the read, because a record at that position belonging to another
    // contact must not be taken for this one.
    return contacts.GetFile().ReloadContact(entry) && entry.GetContactID() == ids.front();
}

// Starts a walk over the selected contacts. The selection is pulled only here; GetNextContact
// continues without pulling it again, so a walk must begin with this call.
bool CViewContactsBase::GetFirstContact(CContactEntry& out) {
    PullSelection();
    return walk_->First(out);
}

bool CViewContactsBase::GetNextContact(CContactEntry& out) {
    return walk_->Next(out);
}

int CViewContactsBase::GetContactCount() {
    PullSelection();
    return walk_->Count();
}

bool CViewContactsBase::RemoveContact(const CContactEntry& contact) {
    // The walk deletes the row through the callback, so its own place and the list are handled in
    // one step.
    return walk_->RemoveCurrent(contact, [this](std::uint32_t id) { return DeleteContactRow(id); });
}

// Copies the selected contacts before the drag begins, so the payload doesn't depend on what
// happens to the selection while the drag runs.
std::vector<CContactEntry> CViewContactsBase::GetDragContacts() {
    std::vector<CContactEntry> contacts;
    CContactEntry entry;
    for (bool ok = GetFirstContact(entry); ok; ok = GetNextContact(entry)) contacts.push_back(entry);
    return contacts;
}

// Call this only after a dialog has returned true. It passes on the entry as the dialog left it,
// so the sender names get the edited text.
void CViewContactsBase::AfterEdit(CContactEntry& entry) {
    if (hooks_ && hooks_->updateSenderNames)
        hooks_->updateSenderNames(entry.GetContactID(), entry.GetDisplayText());
}

void CViewContactsBase::EditSelectedContact() {
    CContactEntry entry;
    // With several rows selected only the first is edited. Without dialogs the command does
    // nothing.
    if (!GetFirstContact(entry) || dialogs_ == nullptr) return;
    // The map holds the contact as stored now.
    if (!stores_.Contacts().GetContacts().Lookup(entry.GetContactID(), entry)) return;
    if (dialogs_->EditContact(entry)) AfterEdit(entry);
}

// Asks first, with a separate text for one contact and for several; an answer other than Yes
// leaves everything as it is.
void CViewContactsBase::DeleteSelectedContacts() {
    PullSelection();
    const int n = GetSelectedItemCount();
    if (n <= 0) return;
    const std::string question =
        n == 1 ? std::string(contact_view_texts::kDeleteOne) : WithCount(contact_view_texts::kDeleteMany, n);
    if (MessageBoxes().AskYesNo(question) != BoxAnswer::Yes) return;
    wxBusyCursor wait;
    // The view passes itself as the collection to delete; the selection isn't copied beforehand.
    stores_.Contacts().DeleteContacts(this);
}

// ---------------------------------------------------------------------------------
// CViewContacts

CViewContacts::CViewContacts(wxWindow* parent, CContactStores& stores,
                             std::shared_ptr<CContactViewHooks> hooks, IContactDialogs* dialogs)
    : CViewContactsBase(parent, stores, ContactListTable(), std::move(hooks), dialogs) {
    // An empty custom field name gets its default in the settings.
    CSettingsFile& settings = GetSettingsFile();
    for (int i = 1; i <= contactcol::kCustomCount; ++i) {
        // For i = 2 the key is "Custom2Name" and the default "Custom 2". The defaults are stored
        // before the titles are fetched below.
        const std::string key = std::string("Custom").append(std::to_string(i)).append("Name");
        if (settings.GetValue(key).empty())
            settings.SetValue(key, std::string("Custom ").append(std::to_string(i)));
    }
    UpdateCustomColumnTitles(CContactsManager::GetCustomFieldTitles());
}

// Fills the view with all contacts. The row count saved by the previous load serves as the
// estimate for this one: after a load of 5000 rows the progress range is 5000, and if 5200 rows
// are found now, 5200 is saved for next time.
void CViewContacts::LoadContacts() {
    CSettingsFile& settings = GetSettingsFile();
    const int previous = settings.GetContactItemCount();
    int rows = 0;
    const bool shown = IsShown();  // a view filled while another is on display stays hidden
    BeginModelChange();
    // Hidden while the rows go in, so the window isn't repainted along the way; Show(shown) below
    // restores the earlier state.
    Hide();
    {
        const bool progress = previous > kContactLoadProgressAbove;
        // The optional holds a progress display only when the estimate is above the limit. Its
        // block ends before EndModelChange, so the display is closed before the list is shown
        // again.
        std::optional<ProgressGuard> guard;
        if (progress) guard.emplace(contact_view_texts::kLoading, previous);
        rows = Rows().LoadAll(stores_.Contacts(), previous, [](int step) { Progress().Update(step); });
    }
    EndModelChange();
    Show(shown);
    // The model may have no sort column (negative), or one that isn't in the window; the header
    // arrow is drawn only when there is a column to carry it.
    if (Model().GetSortColumn() >= 0 && WindowColumn(Model().GetSortColumn()) >= 0)
        ShowSortIndicator(WindowColumn(Model().GetSortColumn()), Model().IsSortAscending());
    settings.SetContactItemCount(rows);
    loaded_ = true;
}

// ---------------------------------------------------------------------------------
// CViewContactsGroup

CViewContactsGroup::CViewContactsGroup(wxWindow* parent, CContactStores& stores,
                                       std::shared_ptr<CContactViewHooks> hooks, IContactDialogs* dialogs)
    : CViewContactsBase(parent, stores, ContactListTable(), std::move(hooks), dialogs) {
    UpdateCustomColumnTitles(CContactsManager::GetCustomFieldTitles());
}

// Fills the view with the members of its group, found by id when groupId_ is known and still in
// the store, and by the registered name otherwise.
void CViewContactsGroup::LoadGroupContacts() {
    CGroupsManager& groups = stores_.Groups();
    CGroupEntry group;
    if (groupId_ == 0 || !groups.GetGroups().Lookup(groupId_, group)) {
        // Found by its name: letter for letter first, then ignoring case.
        bool found = false;
        for (const CGroupEntry& g : groups.GetGroups().GetAll()) {
            if (g.GetName() != GetRegisteredName()) continue;
            group = g;
            found = true;
            break;
        }
        if (!found && !groups.FindGroupByName(GetRegisteredName(), group)) {
            // An unknown group leaves the view empty but loaded, which is a valid result and not a
            // reason to load again.
            ClearRows();
            loaded_ = true;
            return;
        }
        // Kept so that the next load finds the group by id, even when its name has changed.
        groupId_ = group.GetGroupID();
    }
    const int members = groups.GetGroupMemberCount(groupId_);
    const bool shown = IsShown();
    BeginModelChange();
    Hide();
    {
        ProgressGuard guard(contact_view_texts::kLoading, members);
        Rows().LoadGroup(groups, stores_.Contacts().GetContacts(), groupId_,
                         [](int step) { Progress().Update(step); });
    }
    EndModelChange();
    Show(shown);
    loaded_ = true;
}

// Unlike the base version this one tells the user why a contact can't be edited: its id is missing
// from the index, or the index holds a negative position for it. The entry is then read from the
// contact file, not the map.
void CViewContactsGroup::EditSelectedContact() {
    const std::vector<std::uint32_t> ids = GetSelectedContactIds();
    if (ids.empty() || dialogs_ == nullptr) return;
    std::int32_t position = 0;
    if (!stores_.Contacts().GetIndex().Lookup(ids.front(), position)) {
        MessageBoxes().Show(contact_view_texts::kAlreadyDeleted, BoxIcon::Information);
        return;
    }
    if (position < 0) {
        MessageBoxes().Show(contact_view_texts::kCannotEdit, BoxIcon::Information);
        return;
    }
    CContactEntry entry;
    entry.SetContactID(ids.front());
    entry.SetFilePosition(position);
    if (!stores_.Contacts().GetFile().ReloadContact(entry)) return;
    if (dialogs_->EditContact(entry)) AfterEdit(entry);
}

// ---------------------------------------------------------------------------------
// CViewGroups

CViewGroups::CViewGroups(wxWindow* parent, CContactStores& stores, std::shared_ptr<CContactViewHooks> hooks)
    : CXTListViewEx(parent, GroupListTable(), 0),
      stores_(stores),
      hooks_(std::move(hooks)),
      images_(MakeRowImages(wxART_FOLDER)) {
    SetImageList(images_.get(), wxIMAGE_LIST_SMALL);
    if (hooks_ && hooks_->status) SetStatusSink(hooks_->status);
    wxListItem column;
    // With only the format bit in the mask, SetColumn changes the alignment and leaves the
    // column's title and width alone.
    column.SetMask(wxLIST_MASK_FORMAT);
    column.SetAlign(wxLIST_FORMAT_RIGHT);
    SetColumn(WindowColumn(groupcol::kMembers), column);
    walk_ = std::make_unique<CGroupSelectionWalk>(Model(), stores_.Groups().GetGroups());

    BindCommand(this, kEditGroup, [this](wxCommandEvent&) { EditSelectedGroup(); });
    // The plain Delete command does the same as Delete Groups and keeps the contacts; only the
    // command bound with true deletes them as well.
    BindCommand(this, kDelete, [this](wxCommandEvent&) { RunDelete(false); });
    BindCommand(this, kDeleteGroups, [this](wxCommandEvent&) { RunDelete(false); });
    BindCommand(this, kDeleteGroupsAndContacts, [this](wxCommandEvent&) { RunDelete(true); });
    BindCommand(this, kNewGroupDialog, [this](wxCommandEvent&) {
        CGroupEntry group;
        stores_.Groups().NewGroupDialog(group, false, false, false);
    });
    BindCommand(this, kRenameGroup, [this](wxCommandEvent&) { EditSelectedLabel(); });
    BindCommand(this, kSelectAll, [this](wxCommandEvent&) { SelectAll(); });
    for (const int command : {kNewGroupMessage, kPersonalisedMessage}) {
        BindCommand(this, command, [this, command](wxCommandEvent&) {
            if (hooks_ && hooks_->groupMessageCommand) hooks_->groupMessageCommand(command, *this);
        });
        BindState(this, command, [this](wxUpdateUIEvent& e) {
            e.Enable(hooks_ && hooks_->groupMessageCommand && GetSelectedItemCount() > 0);
        });
    }
    for (const int command : {kEditGroup, kDelete, kDeleteGroups, kDeleteGroupsAndContacts})
        BindState(this, command, [this](wxUpdateUIEvent& e) { OnUpdateNeedsSelection(e); });
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { EditSelectedGroup(); });
    Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &CViewGroups::OnRightDown, this);
    Bind(wxEVT_LIST_END_LABEL_EDIT, &CViewGroups::OnEndLabelEdit, this);
}

void CViewGroups::Load() {
    LoadGroups(&stores_.Groups().GetGroups());
}

void CViewGroups::MarkNotLoaded() {
    BeginModelChange();
    Model().Clear();
    EndModelChange();
    loaded_ = false;
}

// Replaces all rows with the collection's groups, leaving out those marked deleted. Each goes in
// at the top, so groups handed out as A, B, C are inserted to stand as C, B, A. A null collection
// gives an empty view that counts as loaded.
bool CViewGroups::LoadGroups(IQVRXGroupCollection* groups) {
    BeginModelChange();
    Model().Clear();
    CGroupEntry group;
    for (bool ok = groups != nullptr && groups->GetFirstGroup(group); ok; ok = groups->GetNextGroup(group))
        if (!group.IsDeleted()) Model().InsertTop(MakeGroupRow(group));
    EndModelChange();
    loaded_ = true;
    return true;
}

bool CViewGroups::InsertGroupRow(const CGroupEntry& group) {
    BeginModelChange();
    Model().InsertTop(MakeGroupRow(group));
    EndModelChange();
    return true;
}

bool CViewGroups::UpdateGroupRow(const CGroupEntry& group) {
    // A group row's position field holds the group id, which is how rows and stored groups are
    // matched throughout this class. A group without a row gives false.
    const int index = Model().FindByPosition(static_cast<std::int32_t>(group.GetGroupID()));
    if (index < 0) return false;
    const FolderListRow row = MakeGroupRow(group);
    BeginModelChange();
    // Only the two cells are replaced; the row itself stays, rather than being removed and
    // inserted again.
    Model().SetCell(index, groupcol::kName, row.Cell(groupcol::kName));
    Model().SetCell(index, groupcol::kMembers, row.Cell(groupcol::kMembers));
    EndModelChange();
    return true;
}

bool CViewGroups::DeleteGroupRow(const CGroupEntry& group) {
    return DeleteItemByData(static_cast<std::int32_t>(group.GetGroupID()));
}

// The selected row supplies only the id; the group comes from the store. False when nothing is
// selected or the store no longer has that group.
bool CViewGroups::GetSelectedGroup(CGroupEntry& out) {
    PullSelection();
    const std::vector<int> selected = Model().GetSelectedIndexes();
    if (selected.empty()) return false;
    return stores_.Groups().GetGroups().Lookup(
        static_cast<std::uint32_t>(Model().GetRow(selected.front()).position), out);
}

bool CViewGroups::GetFirstGroup(CGroupEntry& out) {
    PullSelection();
    return walk_->First(out);
}

// Goes on from GetFirstGroup without pulling the selection again.
bool CViewGroups::GetNextGroup(CGroupEntry& out) {
    return walk_->Next(out);
}

int CViewGroups::GetGroupCount() {
    PullSelection();
    return walk_->Count();
}

void CViewGroups::EditSelectedGroup() {
    wxBusyCursor wait;
    PullSelection();
    const std::vector<int> selected = Model().GetSelectedIndexes();
    // With no selection the id is 0, and EditGroup decides what to do with it. It returns the text
    // to show the user, empty when there is nothing to report.
    const std::uint32_t id =
        selected.empty() ? 0 : static_cast<std::uint32_t>(Model().GetRow(selected.front()).position);
    const std::string failure = stores_.Groups().EditGroup(id);
    if (!failure.empty()) MessageBoxes().Show(failure, BoxIcon::Warning);
}

// Returns false only when something went wrong. An empty selection and a refused question give
// true, because RunDelete shows its failure message on false.
bool CViewGroups::DeleteSelectedGroups(bool withContacts) {
    PullSelection();
    const int n = GetSelectedItemCount();
    if (n <= 0) return true;
    std::string question;
    if (n == 1)
        question = withContacts
                       ? "The selected Group (including contacts) is about to be deleted.\n\nThis group "
                         "and its Contacts will be permanently deleted from Missivant.\n\nContinue?"
                       : "The selected Group is about to be deleted.\n\nThe Contacts in this Group will "
                         "not be deleted.\n\nContinue?";
    else
        question =
            withContacts
                ? WithCount("You have selected %d Groups (including Contacts) for deletion.\n\nContinue?", n)
                : WithCount(
                      "You have selected %d Groups for deletion.\n\nThe Contacts in these Groups "
                      "will not be deleted.\n\nContinue?",
                      n);
    if (MessageBoxes().AskYesNo(question) != BoxAnswer::Yes) return true;

    wxBusyCursor wait;
    // The rows as they are now (each deletion takes its row away).
    std::vector<std::pair<std::uint32_t, std::string>> rows;
    // Ids and names are copied first because row indexes shift as rows disappear during the
    // deletions.
    for (int index : Model().GetSelectedIndexes())
        rows.emplace_back(static_cast<std::uint32_t>(Model().GetRow(index).position),
                          std::string(Model().GetCell(index, groupcol::kName)));
    // Fewer rows than the count in the question means the list and the model disagree; this stops
    // before anything is deleted.
    if (static_cast<int>(rows.size()) < n) {
        MessageBoxes().Show("Internal error. Please try to delete one group at a time.",
                            BoxIcon::Information);
        return false;
    }
    CGroupsManager& groups = stores_.Groups();
    int deleted = 0;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        CGroupEntry group;
        // A group that is gone, or whose name no longer matches the row the user saw, is skipped.
        // It doesn't count as deleted and so leads to the warning below.
        if (!groups.GetGroups().Lookup(it->first, group) || group.GetName() != it->second) continue;
        // The first failed deletion ends the loop and the remaining groups stay, but the rebuild
        // below still runs.
        if (!groups.DeleteGroup(&group, withContacts, false, true)) break;
        ++deleted;
    }
    // Deleting contacts always rebuilds the stores once, at the end.
    const bool rebuilt = stores_.Contacts().Rebuild();
    // Both warnings can appear together. With 3 groups selected, one deleted and the second
    // failing, deleted is 1; if the rebuild succeeded only the second warning is shown, and the
    // result is false.
    std::string warning;
    if (!rebuilt) warning += "Warning. Bulk delete cleanup was not successful.\n";
    if (deleted < n) warning += "Warning. Some Groups may not have been deleted successfully.\n";
    if (!warning.empty()) {
        warning +=
            "\n\nPlease select 'Compact Folders' from the File menu, then check that your requested "
            "Groups were deleted.";
        MessageBoxes().Show(warning, BoxIcon::Warning);
    }
    UpdateStatusBarCount();
    return deleted == n && rebuilt;
}

void CViewGroups::RunDelete(bool withContacts) {
    if (!DeleteSelectedGroups(withContacts))
        MessageBoxes().Show(contact_view_texts::kGroupsDeleteFailed, BoxIcon::Warning);
}

// Applies a name typed into the row. Returns true only when the store has taken it; a cancelled
// edit, a name that is empty after FitName and an unchanged name end without a message.
bool CViewGroups::EndRename(int index, const std::string& text, bool cancelled) {
    if (cancelled || index < 0 || index >= Model().GetCount()) return false;
    CGroupsManager& groups = stores_.Groups();
    CGroupEntry group;
    if (!groups.GetGroups().Lookup(static_cast<std::uint32_t>(Model().GetRow(index).position), group))
        return false;
    const std::string name = CGroupsManager::FitName(text, {});
    if (name.empty() || name == group.GetName()) return false;
    CGroupEntry other;
    // The lookup by name can ignore case, so changing "friends" to "Friends" may find the group
    // itself; comparing ids lets that through and refuses only another group's name.
    if (groups.FindGroupByName(name, other) && other.GetGroupID() != group.GetGroupID()) {
        MessageBoxes().Show("A Group with this name already exists. Please choose another name.",
                            BoxIcon::Warning);
        return false;
    }
    // Saved before SetName overwrites it, because the rename hook needs the old name to find what
    // is registered under it.
    const std::string oldName = group.GetName();
    group.SetName(name);
    // Only the local copy has changed so far. If the store refuses it, the model is untouched and
    // the row goes on showing the old name.
    if (!groups.UpdateGroup(group)) {
        MessageBoxes().Show("Missivant was unable to update this Group.", BoxIcon::Warning);
        return false;
    }
    UpdateGroupRow(group);
    if (hooks_ && hooks_->groupRenamed) hooks_->groupRenamed(oldName, group);
    return true;
}

void CViewGroups::OnEndLabelEdit(wxListEvent& event) {
    event.Veto();  // the row's texts come from the model
    // The result isn't needed: after a refused rename the vetoed label leaves the model's old name
    // on display, and after a successful one EndRename has already updated the row.
    EndRename(static_cast<int>(event.GetIndex()), event.GetLabel().utf8_string(), event.IsEditCancelled());
}

void CViewGroups::OnRightDown(wxListEvent& event) {
    wxMenu menu;
    // New Group is sent as kNewGroup, while the constructor binds kNewGroupDialog, so this item
    // isn't handled by those bindings and passes on to the parent windows.
    AppendItems(menu, {{kNewGroupMessage, "&New Message to selected Groups.."},
                       {kPersonalisedMessage, "New Personalized &Message to selected Groups..."},
                       {0, ""},
                       {kNewGroup, "New Group..."},
                       {kEditGroup, "Edit Group..."},
                       {kDeleteGroups, "Delete selected Groups..."},
                       {kDeleteGroupsAndContacts, "Delete selected Groups and Contacts..."},
                       {0, ""},
                       {kSelectAll, "&Select All"}});
    ShowContextMenu(event.GetPoint().x, event.GetPoint().y, menu);
}

// ---------------------------------------------------------------------------------

CViewPurgedContacts::CViewPurgedContacts(wxWindow* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_ICON | wxBORDER_SIMPLE) {}

bool CViewPurgedContacts::LoadContacts() {
    DeleteAllItems();
    return false;
}

CViewInteract::CViewInteract(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
    Bind(wxEVT_PAINT, &CViewInteract::OnPaint, this);
}

void CViewInteract::OnPaint(wxPaintEvent&) {
    // wxWidgets requires a wxPaintDC to be created in a paint handler, even if nothing were drawn;
    // without it some platforms keep sending paint events.
    wxPaintDC dc(this);
    dc.SetFont(GetFont());
    dc.DrawText(wxString::FromUTF8(contact_view_texts::kInteract), 10, 10);
}

}  // namespace missivant
