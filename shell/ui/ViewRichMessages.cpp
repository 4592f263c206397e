/*
 * Keeps a list of cards in step with the card store and runs the commands on them. The store
 * reports changes through AddRow, RenameRow and DeleteRow, while menu items, keys and double
 * clicks end up in RunCommand, which calls the store, the page editor or the compose window. A
 * row's item data holds the card id, but the selected id is resolved from the row's name through
 * the store. Much of the rest keeps in-place renaming and the right-click menu apart, using two
 * flags and deferred calls.
 */
#include "shell/ui/ViewRichMessages.h"

#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "compose/ComposeOpeners.h"
#include "platform/UiServices.h"
#include "richpages/Lumicard.h"
#include "richpages/RichPageEditor.h"
#include "shell/ViewIds.h"
#include "kit/FolderListModel.h"
#include "storage/ResourceLibrary.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

// The list's commands and what each needs.
enum class Needs { Nothing, Editor, OneSelected, OneSelectedEditor, OneSelectedStore, AnySelectedStore };

struct ListCommand {
    int id;
    Needs needs;
};

// Both dispatch and enabling read this table. A command that is missing here is passed on by
// OnMenu and reported as disabled by IsCommandEnabled, even if RunCommand has a case for it.
constexpr ListCommand kListCommands[] = {
    {CViewRichMessages::kNewCommand, Needs::Editor},
    {CViewRichMessages::kEditCommand, Needs::OneSelectedEditor},
    {CViewRichMessages::kRenameCommand, Needs::OneSelectedStore},
    {CViewRichMessages::kAttachAndSendCommand, Needs::OneSelected},
    {CViewRichMessages::kDeleteCommand, Needs::AnySelectedStore},
    {CViewRichMessages::kSelectAllCommand, Needs::Nothing},
};

// The list command of a command or menu item id; nullptr for another id.
const ListCommand* FindListCommand(int id) {
    // Each command answers to two ids, its own and that of its menu item. Callers go on with the
    // entry's own id, which is what RunCommand switches on.
    for (const ListCommand& command : kListCommands)
        if (id == command.id || id == MenuItemIdOf(command.id)) return &command;
    return nullptr;
}

}  // namespace

CViewRichMessages::CViewRichMessages(wxWindow* parent, ILumicardStoreSeam& store,
                                     std::function<void(const std::string&)> preview)
    : wxListView(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_EDIT_LABELS),
      store_(store),
      preview_(std::move(preview)) {
    InsertColumn(0, "Lumi-card Name", wxLIST_FORMAT_LEFT, 600);
    InsertColumn(1, "ID", wxLIST_FORMAT_LEFT, 0);
    Bind(wxEVT_MENU, &CViewRichMessages::OnMenu, this);
    Bind(wxEVT_UPDATE_UI, &CViewRichMessages::OnUpdateCommand, this);
    Bind(wxEVT_LIST_ITEM_SELECTED, &CViewRichMessages::OnItemSelected, this);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &CViewRichMessages::OnActivated, this);
    Bind(wxEVT_LIST_END_LABEL_EDIT, &CViewRichMessages::OnEndLabelEdit, this);
    Bind(wxEVT_LIST_KEY_DOWN, &CViewRichMessages::OnListKeyDown, this);
    Bind(wxEVT_RIGHT_DOWN, &CViewRichMessages::OnRightDown, this);
    // A left press starts a new click sequence, so an earlier right click no longer blocks
    // renaming. Skip lets the list still handle the press as a selection.
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        rightSinceLeft_ = false;
        event.Skip();
    });
    Bind(wxEVT_LIST_BEGIN_LABEL_EDIT, &CViewRichMessages::OnBeginLabelEdit, this);
    // From here the store can call the row methods, so this comes after the columns exist. The
    // destructor takes the pointer back, or the store would call a destroyed list.
    store_.SetListRows(this);
}

CViewRichMessages::~CViewRichMessages() {
    store_.SetListRows(nullptr);
}

void CViewRichMessages::LoadRichMessages() {
    if (loaded_) return;
    const bool ok = store_.IsLoaded() || store_.Load();
    // loaded_ is still false during this loop, so AddRow only inserts and neither selects nor
    // previews each card. After a failed load it stays false and the next call tries again;
    // AddRow's one-row-per-id rule keeps that from doubling rows.
    for (const auto& [id, name] : store_.Entries()) AddRow(id, name, 0);
    loaded_ = ok;
}

void CViewRichMessages::MarkNotLoaded() {
    DeleteAllItems();
    loaded_ = false;
    selectedId_ = 0;
}

void CViewRichMessages::ClearSelection() {
    for (long row = GetFirstSelected(); row != -1; row = GetNextSelected(row))
        SetItemState(row, 0, wxLIST_STATE_SELECTED);
}

int CViewRichMessages::SelectedCount() const {
    int count = 0;
    for (long row = GetFirstSelected(); row != -1; row = GetNextSelected(row)) ++count;
    return count;
}

void CViewRichMessages::RemoveRow(long row) {
    // Unselected first: the list's own count of selected rows keeps a selected row it deletes.
    SetItemState(row, 0, wxLIST_STATE_SELECTED);
    DeleteItem(row);
}

long CViewRichMessages::FindRow(std::uint32_t id) const {
    for (long row = 0; row < wxListCtrl::GetItemCount(); ++row)
        if (static_cast<std::uint32_t>(GetItemData(row)) == id) return row;
    return -1;
}

// With rows 5 and 7 in the list, adding id 7 in place of 5 removes both and appends one new row
// for 7. A replacedID of 0 means nothing is replaced. Once the list is loaded, the new row also
// becomes the only selected one and is previewed.
void CViewRichMessages::AddRow(std::uint32_t richMessageID, const std::string& name,
                               std::uint32_t replacedID) {
    // One row per id: the replaced one and an older row of the same id go.
    if (replacedID != 0)
        for (long row = FindRow(replacedID); row != -1; row = FindRow(replacedID)) RemoveRow(row);
    for (long row = FindRow(richMessageID); row != -1; row = FindRow(richMessageID)) RemoveRow(row);
    const long row = InsertItem(wxListCtrl::GetItemCount(), wxString::FromUTF8(name));
    SetItemData(row, static_cast<long>(richMessageID));
    if (loaded_) {
        ClearSelection();
        SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                     wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        EnsureVisible(row);
        PreviewRow(row);
    }
}

void CViewRichMessages::RenameRow(std::uint32_t richMessageID, const std::string& newName) {
    const long row = FindRow(richMessageID);
    if (row != -1) SetItemText(row, wxString::FromUTF8(newName));
}

void CViewRichMessages::DeleteRow(std::uint32_t richMessageID) {
    const long row = FindRow(richMessageID);
    if (row != -1) RemoveRow(row);
}

std::string CViewRichMessages::GetSelectedName() const {
    const long row = GetFirstSelected();
    return row == -1 ? std::string() : TrimBlanks(GetItemText(row).utf8_string());
}

std::uint32_t CViewRichMessages::GetSelectedId() {
    // The lookup goes by the row's name, not by its item data, so the result depends on the store
    // knowing that name. Callers treat 0 as no usable card.
    selectedId_ = SelectedLumicardId(store_, GetSelectedName());
    return selectedId_;
}

void CViewRichMessages::PreviewRow(long row) {
    if (!preview_) return;
    // Row -1 sends an empty name, which asks for the blank page.
    preview_(row == -1 ? std::string() : TrimBlanks(GetItemText(row).utf8_string()));
}

void CViewRichMessages::OpenEditor(int mode) {
    RichPageEditRequest request;
    request.mode = mode;
    request.hideReadyToSend = mode != 1;  // a new page shows "Ready to Send"
    if (mode == 2) {
        // Id and page path both come from the current selection, so they are taken before the
        // editor runs.
        request.richMessageId = static_cast<std::int32_t>(GetSelectedId());
        request.pagePath = MakeLumicardPagePath(store_.GetRichMessagesFolder(), GetSelectedName());
    }
    const RichPageEditResult result = RichPageEditor().Edit(request);
    if (!result.ok) return;
    // Publishing an edited page can give it another id. If card 12 comes back as 15, replaced is
    // 12 and its row goes; if it comes back as 12, replaced is 0 and AddRow removes the old row as
    // one of the same id.
    const auto replaced =
        static_cast<std::uint32_t>(request.richMessageId != result.richMessageId ? request.richMessageId : 0);
    AddRow(static_cast<std::uint32_t>(result.richMessageId), result.name, replaced);
    // "Ready to Send" ticked on a new page: it goes straight into a new message.
    if (mode == 1 && result.readyToSend) OpenMessageWithLumicard(result.richMessageId, result.name);
}

void CViewRichMessages::RunCommand(int command) {
    switch (command) {
        case kNewCommand:
            OpenEditor(1);
            break;
        case kEditCommand:
            if (GetSelectedId() != 0) OpenEditor(2);
            break;
        case kRenameCommand:
            if (const long row = GetFirstSelected(); row != -1 && store_.CanChange()) {
                // The begin-edit event arrives inside EditLabel, so the flag is needed only for
                // that call. Left set, it would let the list's own delayed renames through as
                // well.
                renaming_ = true;
                EditLabel(row);
                renaming_ = false;
            }
            break;
        case kAttachAndSendCommand:
            if (const std::uint32_t id = GetSelectedId(); id != 0)
                OpenMessageWithLumicard(static_cast<std::int32_t>(id), GetSelectedName());
            break;
        case kDeleteCommand:
            Delete();
            break;
        case kSelectAllCommand:
            for (long row = 0; row < wxListCtrl::GetItemCount(); ++row)
                SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            break;
        default:
            break;
    }
}

void CViewRichMessages::Delete() {
    const int count = SelectedCount();
    const std::string question = LumicardDeleteQuestion(count);
    // An empty question means there is nothing to ask about, and a store that takes no changes
    // ends the command before the user is asked.
    if (question.empty() || !store_.CanChange()) return;
    if (MessageBoxes().AskYesNo(question, true, ProductTitle()) != BoxAnswer::Yes) return;
    wxBusyCursor wait;
    // The place of the first selected row is kept, so that the selection can return there once the
    // rows are gone.
    const long mark = GetFirstSelected();
    // Each pass takes the first selected row and either deletes or unselects it, so the next pass
    // finds another. The count taken beforehand bounds the loop even if a row were to stay
    // selected.
    for (int i = 0; i < count; ++i) {
        const long row = GetFirstSelected();
        if (row == -1) break;
        // Name and id are read before the store is called, because the store may remove the row
        // through DeleteRow during the call.
        const std::string name = GetSelectedName();
        const std::uint32_t id = GetSelectedId();
        if (name.empty() || id == 0 || !store_.Delete(id, name)) {
            // Not deleted: leave it unselected so the next one is taken.
            SetItemState(row, 0, wxLIST_STATE_SELECTED);
            continue;
        }
        if (const long left = FindRow(id); left != -1) RemoveRow(left);  // the store had no list rows
    }
    ClearSelection();
    // The mark is clamped to the last row. With five rows and rows 3 and 4 deleted, the mark is 3
    // and three rows remain, so row 2 is selected. An emptied list gives -1 and the preview goes
    // blank.
    const long next = mark == -1 ? -1 : std::min<long>(mark, wxListCtrl::GetItemCount() - 1);
    if (next >= 0) {
        SetItemState(next, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                     wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        EnsureVisible(next);
        PreviewRow(next);
    } else {
        PreviewRow(-1);
    }
    ShowCount();
}

void CViewRichMessages::OnMenu(wxCommandEvent& event) {
    if (const ListCommand* command = FindListCommand(event.GetId()))
        RunCommand(command->id);
    else
        event.Skip();
}

bool CViewRichMessages::IsCommandEnabled(int command) const {
    const ListCommand* found = FindListCommand(command);
    if (found == nullptr) return false;
    // Rows are counted once here, and the table entry then says whether the count, the editor or
    // the store decides.
    const int selected = SelectedCount();
    switch (found->needs) {
        case Needs::Nothing:
            return true;
        case Needs::Editor:
            return RichPageEditor().IsAvailable();
        case Needs::OneSelected:
            return selected == 1;
        case Needs::OneSelectedEditor:
            return selected == 1 && RichPageEditor().IsAvailable();
        case Needs::OneSelectedStore:
            return selected == 1 && store_.CanChange();
        case Needs::AnySelectedStore:
            return selected > 0 && store_.CanChange();
    }
    return false;
}

void CViewRichMessages::OnUpdateCommand(wxUpdateUIEvent& event) {
    if (FindListCommand(event.GetId()) != nullptr)
        event.Enable(IsCommandEnabled(event.GetId()));
    else
        event.Skip();
}

void CViewRichMessages::ShowCount() {
    if (statusSink_) statusSink_(StatusBarCountText(wxListCtrl::GetItemCount(), 0));
}

void CViewRichMessages::OnItemSelected(wxListEvent& event) {
    const long row = event.GetIndex();
    // Selecting many rows, as Select All does, sends one event per row. Only the focused row is
    // previewed, which avoids loading a preview for each of them.
    if (GetItemState(row, wxLIST_STATE_FOCUSED) & wxLIST_STATE_FOCUSED) PreviewRow(row);
    ShowCount();
    event.Skip();
}

void CViewRichMessages::OnActivated(wxListEvent& /*event*/) {
    RunCommand(kEditCommand);
}

void CViewRichMessages::OnListKeyDown(wxListEvent& event) {
    // The Delete key deletes the selection as the Delete command does.
    if (event.GetKeyCode() == WXK_DELETE) {
        RunCommand(kDeleteCommand);
        // The key is not skipped, so the list does nothing further with it.
        return;
    }
    event.Skip();
}

void CViewRichMessages::OnEndLabelEdit(wxListEvent& event) {
    event.Veto();  // the row is set explicitly below
    if (event.IsEditCancelled()) return;
    const long row = event.GetIndex();
    const std::uint32_t id = GetSelectedId();
    // The edited row must be the card that the selection resolves to. If the selection moved while
    // the box was open, the new name would otherwise go to a different card.
    if (row < 0 || id == 0 || static_cast<std::uint32_t>(GetItemData(row)) != id) return;
    // The row still shows its old text during this event, so both names can be read here.
    const std::string oldName = TrimBlanks(GetItemText(row).utf8_string());
    const std::string newName = TrimBlanks(event.GetLabel().utf8_string());
    if (newName == oldName) return;  // left as it was (the box lost the focus): nothing to rename
    // Because the edit was vetoed, a refused rename leaves the old name showing and no text has to
    // be restored.
    if (!store_.Rename(oldName, newName, id)) {
        MessageBoxes().Show(kLumicardRenameFailedText, BoxIcon::Information, ProductTitle());
        return;
    }
    SetItemText(row, wxString::FromUTF8(newName));
}

wxWindow* CViewRichMessages::RowsWindow() const {
    // The rows' window takes the focus; the column headings do not.
    for (wxWindow* child : GetChildren())
        if (!child->IsTopLevel() && child->AcceptsFocus()) return child;
    // Where the control has no such child window, the list itself holds the rows and its own
    // coordinates apply.
    return const_cast<CViewRichMessages*>(this);
}

void CViewRichMessages::OnRightDown(wxMouseEvent& event) {
    // The rows' window hands its mouse events to the list first, in its own coordinates.
    rightSinceLeft_ = true;
    // A rename the right click interrupts is dropped, not taken as the row's new name.
    if (GetEditControl() != nullptr) EndEditLabel(true);
    // The event is not skipped, so the list's own right-button handling does not run as well.
    ShowListMenu(event.GetPosition());
}

void CViewRichMessages::ShowListMenu(const wxPoint& rowsAt) {
    int flags = 0;
    const long row = HitTest(rowsAt, flags);
    // A right click inside a multiple selection keeps it, so Delete applies to all of those rows.
    // A click below the rows leaves the selection alone and still shows the menu.
    if (row != -1 && !(GetItemState(row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED)) {
        ClearSelection();
        SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                     wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
    wxMenu menu;  // menu 28003 "MenuRichMessages"
    // The items carry menu item ids, not command ids; FindListCommand maps them back when the
    // choice or an enabling request arrives.
    menu.Append(MenuItemIdOf(kNewCommand), "Create a new Lumi-card...");
    menu.Append(MenuItemIdOf(kEditCommand), "Edit...");
    menu.Append(MenuItemIdOf(kRenameCommand), "Rename...");
    menu.Append(MenuItemIdOf(kAttachAndSendCommand), "Attach and Send...");
    menu.AppendSeparator();
    menu.Append(MenuItemIdOf(kDeleteCommand), "Delete...");
    // Under the pointer: the menu's place is in the list's coordinates, the headings included.
    const wxPoint at = ScreenToClient(RowsWindow()->ClientToScreen(rowsAt));
    if (presentMenu)
        presentMenu(menu, at);
    else
        PopupMenu(&menu, at);
}

void CViewRichMessages::OnBeginLabelEdit(wxListEvent& event) {
    // This test comes first, since the Rename command may itself have been chosen from the
    // right-click menu, when rightSinceLeft_ is still set and would veto the edit.
    if (renaming_) {  // the Rename command: the user asked for it
        event.Skip();
        return;
    }
    // The list starts renaming on its own a moment after a click on a selected row.
    // A right click since then wants the menu, not a rename.
    if (rightSinceLeft_) {
        event.Veto();
        return;
    }
    event.Skip();
    // A right click on the box such a click opened drops the rename and shows the
    // list's menu instead of the box's own.
    CallAfter([this] {
        // The box is created only after this event returns, hence the deferred call. By then the
        // edit may have ended already, which leaves no box to bind to.
        wxTextCtrl* box = GetEditControl();
        if (box == nullptr) return;
        box->Bind(wxEVT_RIGHT_DOWN, [this, box](wxMouseEvent& right) {
            // The point is converted while the box still exists; the deferred call below gets
            // plain coordinates and does not touch the box.
            const wxPoint at = RowsWindow()->ScreenToClient(box->ClientToScreen(right.GetPosition()));
            rightSinceLeft_ = true;
            // Ending the edit destroys the box, which must not happen inside its own mouse
            // handler. The call is therefore deferred, and it checks again that an edit is still
            // open.
            CallAfter([this, at] {
                if (GetEditControl() != nullptr) EndEditLabel(true);
                ShowListMenu(at);
            });
        });
    });
}

}  // namespace missivant
