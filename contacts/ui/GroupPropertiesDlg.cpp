/*
 * Builds the group dialogs, passes button presses to a model and redraws from that model. In the
 * full form, member changes go into model_ as they are made, and RefreshMembers has to follow them
 * because the virtual list holds no rows of its own. The typed name stays in its box until OnOk
 * hands it to Save, and only a Saved result ends the dialog with wxID_OK. CWxGroupDialogs runs the
 * dialog modally on the stack and copies the results out of the model before it is destroyed. The
 * split dialog works alone and leaves its number in m_nMaxPerGroup.
 */
#include "contacts/ui/GroupPropertiesDlg.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valtext.h>

#include "contacts/ContactStores.h"
#include "platform/UiServices.h"
#include "platform/ui/WxText.h"
#include "kit/ui/ControlHelpers.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

// The member list: a report list view over the model's rows.
class CMemberListCtrl final : public wxListCtrl {
public:
    // No rows are copied: with the virtual style wx asks OnGetItemText for the cells it draws, so
    // nothing shows until SetItemCount has given a row count.
    CMemberListCtrl(wxWindow* parent, CGroupPropertiesModel& model)
        : wxListCtrl(parent, CGroupPropertiesDlg::IDC_MEMBERS, wxDefaultPosition, wxSize(440, 240),
                     wxLC_REPORT | wxLC_VIRTUAL),
          model_(model) {
        InsertColumn(0, "Contact Display Name", wxLIST_FORMAT_LEFT, 210);
        InsertColumn(1, "Mobile Tel Number", wxLIST_FORMAT_LEFT, 210);
    }

private:
    // A request can name a row past the end when the model has shrunk and SetItemCount has not yet
    // run again. It gets empty text instead of an out-of-range GetRow.
    wxString OnGetItemText(long item, long column) const override {
        if (item < 0 || item >= model_.GetRowCount()) return {};
        const auto& row = model_.GetRow(static_cast<int>(item));
        return Wx(column == 0 ? row.text : row.number);
    }
    CGroupPropertiesModel& model_;
};

}  // namespace

// Both forms share the name row; nameOnly then decides which controls exist. In the name-only form
// list_ and count_ stay null, and the handlers that use the list are not bound.
CGroupPropertiesDlg::CGroupPropertiesDlg(wxWindow* parent, CContactStores& stores, const CGroupEntry& group,
                                         IContactDialogs* dialogs, bool hideImport, bool disableAddNew,
                                         bool nameOnly)
    : wxDialog(parent, wxID_ANY, "Manage Group", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      model_(stores.Contacts(), stores.Groups(), group),
      dialogs_(dialogs ? dialogs : &NullContactDialogs()),
      stores_(stores),
      nameOnly_(nameOnly) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    nameRow->Add(new wxStaticText(this, wxID_ANY, "Group Name:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    name_ = new wxTextCtrl(this, IDC_NAME, Wx(model_.InitialName()));
    name_->SetMaxLength(CGroupsManager::kMaxNameBytes);
    nameRow->Add(name_, 1, wxEXPAND);
    top->Add(nameRow, 0, wxEXPAND | wxALL, 8);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    // These buttons have their own ids instead of wxID_OK and wxID_CANCEL, so this form needs its
    // own Bind calls and its own escape id below.
    if (nameOnly) {
        auto* ok = new wxButton(this, IDC_NAME_OK, "OK");
        ok->SetDefault();
        buttons->Add(ok, 0, wxRIGHT, 6);
        buttons->Add(new wxButton(this, IDC_NAME_CANCEL, "Cancel"));
        top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
        Bind(wxEVT_BUTTON, &CGroupPropertiesDlg::OnOk, this, IDC_NAME_OK);
        Bind(wxEVT_BUTTON, &CGroupPropertiesDlg::OnCancel, this, IDC_NAME_CANCEL);
    } else {
        // Members are loaded before the list and the count label are made, since both read the
        // model. The name-only form skips this load.
        model_.LoadMembers();
        top->Add(new wxStaticText(this, wxID_ANY, "Contacts in this Group"), 0, wxLEFT | wxRIGHT, 8);
        auto* middle = new wxBoxSizer(wxHORIZONTAL);
        list_ = new CMemberListCtrl(this, model_);
        middle->Add(list_, 1, wxEXPAND | wxRIGHT, 6);
        auto* side = new wxBoxSizer(wxVERTICAL);
        side->Add(new wxButton(this, IDC_SELECT_MEMBERS, "Select Members..."), 0, wxEXPAND | wxBOTTOM, 4);
        auto* addNew = new wxButton(this, IDC_ADD_NEW, "Add New...");
        addNew->Enable(!disableAddNew);
        side->Add(addNew, 0, wxEXPAND | wxBOTTOM, 4);
        side->Add(new wxButton(this, IDC_REMOVE, "Remove"), 0, wxEXPAND | wxBOTTOM, 4);
        auto* import = new wxButton(this, IDC_IMPORT, "Import from file...");  // never shown
        import->Hide();
        (void)hideImport;
        side->Add(import, 0, wxEXPAND);
        middle->Add(side, 0);
        top->Add(middle, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
        count_ = new wxStaticText(this, IDC_COUNT, Wx(model_.CountLabel()));
        top->Add(count_, 0, wxALL, 8);
        auto* ok = new wxButton(this, wxID_OK, "OK");
        ok->SetDefault();
        buttons->Add(ok, 0, wxRIGHT, 6);
        buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
        top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
        Bind(wxEVT_BUTTON, &CGroupPropertiesDlg::OnOk, this, wxID_OK);
        Bind(wxEVT_BUTTON, &CGroupPropertiesDlg::OnCancel, this, wxID_CANCEL);
        Bind(wxEVT_BUTTON, &CGroupPropertiesDlg::OnSelectMembers, this, IDC_SELECT_MEMBERS);
        Bind(wxEVT_BUTTON, &CGroupPropertiesDlg::OnAddNew, this, IDC_ADD_NEW);
        Bind(wxEVT_BUTTON, &CGroupPropertiesDlg::OnRemove, this, IDC_REMOVE);
        list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, &CGroupPropertiesDlg::OnMemberActivated, this);
        Bind(wxEVT_CHAR_HOOK, &CGroupPropertiesDlg::OnCharHook, this);
        RefreshMembers();
    }
    // Escape then acts as a press of this form's Cancel button. The casts give both branches one
    // type, as the ids come from different enums.
    SetEscapeId(nameOnly ? static_cast<int>(IDC_NAME_CANCEL) : static_cast<int>(wxID_CANCEL));
    SetSizerAndFit(top);
    // Has to follow the fit, which sets the width itself: a fitted width of 250 becomes 360, and
    // one of 400 stays.
    if (nameOnly) SetSize(wxSize(std::max(GetSize().GetWidth(), 360), GetSize().GetHeight()));
    CentreOnOwner(this);
    name_->SetFocus();
    name_->SelectAll();
}

// The row count alone does not tell the control that a row's text has changed, so Refresh repaints
// what is visible. Does nothing in the name-only form, which has no list.
void CGroupPropertiesDlg::RefreshMembers() {
    if (!list_) return;
    list_->SetItemCount(model_.GetRowCount());
    list_->Refresh();
    count_->SetLabel(Wx(model_.CountLabel()));
}

// EndModal may be called only while the dialog runs modally; otherwise just the return code is
// recorded and the window stays open.
void CGroupPropertiesDlg::End(int code) {
    if (IsModal())
        EndModal(code);
    else
        SetReturnCode(code);
}

void CGroupPropertiesDlg::OnOk(wxCommandEvent&) {
    wxBusyCursor busy;
    const auto result = model_.Save(name_->GetValue().utf8_string());
    if (result == CGroupPropertiesModel::SaveResult::Saved) {
        End(wxID_OK);
        return;
    }
    // The other failures also leave the dialog open with the text as typed, but only a name
    // problem moves the focus to the name box.
    if (result == CGroupPropertiesModel::SaveResult::NameInvalid ||
        result == CGroupPropertiesModel::SaveResult::NameTaken)
        name_->SetFocus();
}

void CGroupPropertiesDlg::OnCancel(wxCommandEvent&) {
    End(wxID_CANCEL);
}

// The chooser starts from the ids now in the list, and the same vector goes on to ApplyChosen. If
// it returns false, the model is left untouched.
void CGroupPropertiesDlg::OnSelectMembers(wxCommandEvent&) {
    std::vector<std::uint32_t> ids = model_.GetRowIds();
    if (!dialogs_->SelectInternalContacts(ids)) return;
    wxBusyCursor busy;
    model_.ApplyChosen(ids);
    // Selection belongs to row positions, and -1 means all rows. After the change a position can
    // hold another contact, so the old selection is dropped.
    list_->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    RefreshMembers();
}

void CGroupPropertiesDlg::OnAddNew(wxCommandEvent&) {
    CContactEntry contact;
    if (!dialogs_->NewContact(contact, model_.Group().GetGroupID())) return;
    const int row = model_.AddNewContact(contact);
    // The list is refreshed on failure as well. On success this must come before EnsureVisible,
    // because the control has to know about the new row before it can scroll to it.
    RefreshMembers();
    if (row < 0) {
        MessageBoxes().Show(
            "An error occurred trying to add the new contact to this group. If problems persist, then please "
            "contact support.",
            BoxIcon::Warning);
        return;
    }
    list_->EnsureVisible(row);
}

void CGroupPropertiesDlg::OnRemove(wxCommandEvent&) {
    // The rows are collected first, because clearing the selection would leave nothing to collect.
    // Their numbers hold only until RemoveRows changes the model.
    const auto rows = SelectedListRows(list_);
    if (rows.empty()) return;
    list_->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    model_.RemoveRows(rows);
    RefreshMembers();
}

// One call with item -1 selects all rows. Only one row can have the focus, so row 0 gets it,
// provided there is a row.
void CGroupPropertiesDlg::SelectAll() {
    list_->SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    if (model_.GetRowCount() > 0) list_->SetItemState(0, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
}

// The row supplies just the contact's id; the entry to edit is fetched from the store, and a
// failed lookup ends with a warning.
void CGroupPropertiesDlg::OnMemberActivated(wxListEvent&) {
    const auto rows = SelectedListRows(list_);
    if (rows.empty()) return;
    CContactEntry contact;
    const std::uint32_t id = model_.GetRow(rows.front()).contactId;
    if (!stores_.Contacts().FindContactByID(id, contact, false)) {
        MessageBoxes().Show("Missivant was unable to update this Contact", BoxIcon::Warning);
        return;
    }
    // The properties dialog stores the contact; the row only takes its current id.
    if (!dialogs_->EditContact(contact)) return;
    list_->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    // The index that ContactEdited returns is the one selected again, not rows.front(); a negative
    // one leaves nothing selected.
    const int row = model_.ContactEdited(rows.front(), contact);
    RefreshMembers();
    if (row >= 0) list_->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void CGroupPropertiesDlg::OnCharHook(wxKeyEvent& event) {
    // The list's shortcuts are off while the name box has the focus.
    if (FindFocus() != name_) {
        const int key = event.GetKeyCode();
        const bool ctrl = event.GetModifiers() == wxMOD_CONTROL;
        // Modifiers are compared for equality, so Shift+Delete or Ctrl+Shift+D does not remove
        // anything.
        if ((key == WXK_DELETE && event.GetModifiers() == wxMOD_NONE) || (ctrl && key == 'D')) {
            wxCommandEvent remove(wxEVT_BUTTON, IDC_REMOVE);
            OnRemove(remove);
            return;
        }
        if (ctrl && key == 'A') {
            SelectAll();
            return;
        }
    }
    // Keys not used above have to go on, or typing, Tab and Enter would stop working in the
    // dialog.
    event.Skip();
}

// --- split -----------------------------------------------------------------------

CGroupSplitDlg::CGroupSplitDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Split Groups") {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY,
                              "This action will split groups into multiple smaller groups if the number of "
                              "contacts within that group exceeds the threshold specified below."),
             0, wxALL, 8);
    top->Add(
        new wxStaticText(this, wxID_ANY,
                         "Any new groups created in this process will have the same name as the original "
                         "group, but will have a sequential number appended."),
        0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "Maximum Contacts Per Group"), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    // The box starts at the model's member limit. The validator filters what is typed to digits,
    // but an empty box is still possible, so OnOk checks the text again.
    size_ = new wxTextCtrl(this, IDC_SIZE, Wx(FormatInt(CGroupPropertiesModel::kMaxMembers)),
                           wxDefaultPosition, wxDefaultSize, 0, wxTextValidator(wxFILTER_DIGITS));
    row->Add(size_, 0);
    top->Add(row, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, "Split Groups");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    // Wrapping at 420 pixels comes before the fit, so that the fit measures the final number of
    // lines. Controls that are not static text fail the cast and are left alone.
    for (auto* child : GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child)) text->Wrap(420);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, &CGroupSplitDlg::OnOk, this, wxID_OK);
    CentreOnOwner(this);
    size_->SetFocus();
}

// CheckGroupSplitSize gets m_nMaxPerGroup to fill in, so the number is there before the dialog
// ends with wxID_OK. A refused size keeps the dialog open.
void CGroupSplitDlg::OnOk(wxCommandEvent&) {
    if (!CheckGroupSplitSize(size_->GetValue().utf8_string(), m_nMaxPerGroup)) {
        size_->SetFocus();
        return;
    }
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}

// --- the store's dialogs ----------------------------------------------------------

bool CWxGroupDialogs::RunNewGroup(CGroupEntry& out, bool hideImport, bool disableAddNew, bool nameOnly) {
    // A default CGroupEntry starts a new group. `out` is written only after OK, so cancelling
    // leaves the caller's entry alone.
    CGroupPropertiesDlg dlg(parent_, stores_, CGroupEntry(), contactDialogs_, hideImport, disableAddNew,
                            nameOnly);
    if (dlg.ShowModal() != wxID_OK) return false;
    out = dlg.GetModel().Group();
    return true;
}

// The two change flags are filled in after Cancel too: an edited contact was already stored by its
// own dialog, and cancelling here does not take that back. `group` changes only on OK.
CEditGroupResult CWxGroupDialogs::RunEditGroup(CGroupEntry& group) {
    CGroupPropertiesDlg dlg(parent_, stores_, group, contactDialogs_, false, false, false);
    CEditGroupResult result;
    result.ok = dlg.ShowModal() == wxID_OK;
    result.contactEdited = dlg.GetModel().WasContactEdited();
    result.membersAdded = dlg.GetModel().MembersChanged();
    if (result.ok) group = dlg.GetModel().Group();
    return result;
}

}  // namespace missivant
