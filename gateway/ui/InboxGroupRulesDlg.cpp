/*
 * Shows the inbox rules as a checkable list and passes each button press to editor_, which holds
 * the working copy. List items and editor rows share the same index, and the handlers that add,
 * change, delete or move a rule rebuild the list with FillList afterwards to keep it so. While
 * FillList runs, filling_ silences the list's own events, which would otherwise be taken for the
 * user's. OK closes the dialog only when the editor's Save succeeds.
 */
#include "gateway/ui/InboxGroupRulesDlg.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <memory>

#include "gateway/ui/InboxGroupRulePropertiesDlg.h"
#include "platform/UiServices.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {
namespace {

// An empty icon id, the default, leaves a button with text alone.
wxButton* MakeButton(wxWindow* parent, int id, const char* label, const wxArtID& icon = {}) {
    auto* button = new wxButton(parent, id, label);
    if (!icon.empty()) button->SetBitmap(wxArtProvider::GetBitmapBundle(icon, wxART_BUTTON));
    return button;
}

}  // namespace

CInboxGroupRulesDlg::CInboxGroupRulesDlg(wxWindow* parent, IInboxRulesHost& host, IContactGroupStore* groups)
    : wxDialog(parent, IDD, "Incoming Message Rules", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      groups_(groups),
      editor_(host, groups) {
    // The default way to edit a rule. The caller's rule is overwritten only after OK, so a
    // cancelled edit leaves it untouched.
    ruleEditor_ = [this](wxWindow* owner, CInboxRule& rule) {
        CInboxGroupRulePropertiesDlg dlg(owner, groups_, rule);
        if (dlg.ShowModal() != wxID_OK) return false;
        rule = dlg.GetRule();
        return true;
    };

    list_ = new wxListCtrl(this, IDC_RULE_LIST, wxDefaultPosition, wxSize(520, 240),
                           wxLC_REPORT | wxLC_SINGLE_SEL);
    // Check boxes have to be enabled before FillList calls CheckItem. Column 0 carries the box and
    // no text, which is why the name and description go to columns 1 and 2.
    list_->EnableCheckBoxes(true);
    list_->AppendColumn(inbox_rules_texts::kColumnCheck, wxLIST_FORMAT_LEFT, 40);
    list_->AppendColumn(inbox_rules_texts::kColumnName, wxLIST_FORMAT_LEFT, 140);
    list_->AppendColumn(inbox_rules_texts::kColumnDescription, wxLIST_FORMAT_LEFT, 340);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->Add(MakeButton(this, IDC_NEW, "New", wxART_NEW), 0, wxEXPAND | wxBOTTOM, 4);
    buttons->Add(MakeButton(this, IDC_EDIT, "Edit"), 0, wxEXPAND | wxBOTTOM, 4);
    buttons->Add(MakeButton(this, IDC_DELETE, "Delete", wxART_DELETE), 0, wxEXPAND | wxBOTTOM, 4);
    buttons->Add(MakeButton(this, IDC_DUPLICATE, "Duplicate", wxART_COPY), 0, wxEXPAND | wxBOTTOM, 4);
    buttons->Add(MakeButton(this, IDC_MOVE_UP, "Move up", wxART_GO_UP), 0, wxEXPAND | wxBOTTOM, 4);
    buttons->Add(MakeButton(this, IDC_MOVE_DOWN, "Move down", wxART_GO_DOWN), 0, wxEXPAND | wxBOTTOM, 12);
    buttons->Add(MakeButton(this, IDC_RUN_NOW, "Run Rules Now"), 0, wxEXPAND);

    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(list_, 1, wxEXPAND | wxRIGHT, 8);
    body->Add(buttons, 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(body, 1, wxEXPAND | wxALL, 8);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(sizer);

    Bind(wxEVT_BUTTON, &CInboxGroupRulesDlg::OnNew, this, IDC_NEW);
    Bind(wxEVT_BUTTON, &CInboxGroupRulesDlg::OnEdit, this, IDC_EDIT);
    Bind(wxEVT_BUTTON, &CInboxGroupRulesDlg::OnDelete, this, IDC_DELETE);
    Bind(wxEVT_BUTTON, &CInboxGroupRulesDlg::OnDuplicate, this, IDC_DUPLICATE);
    Bind(wxEVT_BUTTON, &CInboxGroupRulesDlg::OnMoveUp, this, IDC_MOVE_UP);
    Bind(wxEVT_BUTTON, &CInboxGroupRulesDlg::OnMoveDown, this, IDC_MOVE_DOWN);
    Bind(wxEVT_BUTTON, &CInboxGroupRulesDlg::OnRunNow, this, IDC_RUN_NOW);
    Bind(wxEVT_BUTTON, &CInboxGroupRulesDlg::OnOk, this, wxID_OK);
    list_->Bind(wxEVT_LIST_ITEM_CHECKED, &CInboxGroupRulesDlg::OnChecked, this);
    list_->Bind(wxEVT_LIST_ITEM_UNCHECKED, &CInboxGroupRulesDlg::OnChecked, this);
    list_->Bind(wxEVT_LIST_ITEM_SELECTED, &CInboxGroupRulesDlg::OnSelection, this);
    list_->Bind(wxEVT_LIST_ITEM_DESELECTED, &CInboxGroupRulesDlg::OnSelection, this);
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, &CInboxGroupRulesDlg::OnActivated, this);

    // The rows have to be loaded before the list is filled from them. The list handlers are
    // already bound by now, so the first fill relies on filling_ too.
    editor_.Load();
    FillList();
    CentreOnOwner(this);
}

void CInboxGroupRulesDlg::FillList() {
    // Read before the items are deleted, since the selection goes with them.
    const int selected = GetSelectedRow();
    // Inserting and checking items can raise check and selection events; OnChecked would write
    // these half-built states back to the editor.
    filling_ = true;
    list_->DeleteAllItems();
    bool failed = false;
    for (int row = 0; row < editor_.GetRowCount(); ++row) {
        const long item = list_->InsertItem(row, wxString());
        // Stopping at the first failure keeps the items already inserted on the same index as
        // their editor rows.
        if (item < 0) {
            failed = true;
            break;
        }
        list_->SetItem(item, 1, wxString::FromUTF8(editor_.GetRow(row).rule.name));
        list_->SetItem(item, 2, wxString::FromUTF8(editor_.GetDescription(row)));
        list_->CheckItem(item, editor_.GetRow(row).checked);
    }
    filling_ = false;
    if (failed) MessageBoxes().Show(inbox_rules_texts::kLoadFailed, BoxIcon::Information);
    // The selection stays on the same row number, or moves to the last row when that number is
    // gone: deleting row 2 of three leaves two rows and selects row 1. With no rows left this is
    // -1, and SelectRow just refreshes the buttons.
    SelectRow(selected < editor_.GetRowCount() ? selected : editor_.GetRowCount() - 1);
}

int CInboxGroupRulesDlg::GetSelectedRow() const {
    return static_cast<int>(list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

void CInboxGroupRulesDlg::SelectRow(int row) {
    // A row outside the list changes no selection, but the buttons are still refreshed, as the
    // rows themselves may have changed.
    if (row >= 0 && row < list_->GetItemCount()) {
        list_->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                            wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        list_->EnsureVisible(row);
    }
    RefreshButtons();
}

void CInboxGroupRulesDlg::RefreshButtons() {
    // With nothing selected the editor is asked about row -1. New and Run Rules Now do not depend
    // on the selection and are left alone.
    const CInboxRulesButtons state = editor_.GetButtons(GetSelectedRow());
    FindWindow(IDC_EDIT)->Enable(state.edit);
    FindWindow(IDC_DELETE)->Enable(state.remove);
    FindWindow(IDC_DUPLICATE)->Enable(state.duplicate);
    FindWindow(IDC_MOVE_UP)->Enable(state.moveUp);
    FindWindow(IDC_MOVE_DOWN)->Enable(state.moveDown);
}

void CInboxGroupRulesDlg::OnNew(wxCommandEvent&) {
    CInboxRule rule = CInboxRulesEditor::MakeNewRule();
    // The rule joins the list only after OK, so cancelling leaves no half-made row behind.
    if (!ruleEditor_(this, rule)) return;
    const int row = editor_.AddRule(rule);
    FillList();
    SelectRow(row);
}

void CInboxGroupRulesDlg::OnEdit(wxCommandEvent&) {
    const int row = GetSelectedRow();
    if (row < 0) return;
    // The editing is done on a copy, and the working rows change only through ReplaceRule.
    CInboxRule rule = editor_.GetRuleForEdit(row);
    if (!ruleEditor_(this, rule)) return;
    editor_.ReplaceRule(row, rule);
    FillList();
    SelectRow(row);
}

void CInboxGroupRulesDlg::OnDelete(wxCommandEvent&) {
    // No row is selected explicitly here: FillList keeps the row number, so the rule that followed
    // the deleted one becomes the selected one.
    if (!editor_.Delete(GetSelectedRow())) return;
    FillList();
}

void CInboxGroupRulesDlg::OnDuplicate(wxCommandEvent&) {
    const int row = editor_.Duplicate(GetSelectedRow());
    // A negative row means there is no new row to show, so the list is left as it stands.
    if (row < 0) return;
    FillList();
    SelectRow(row);
}

void CInboxGroupRulesDlg::OnMoveUp(wxCommandEvent&) {
    const int row = editor_.MoveUp(GetSelectedRow());
    if (row < 0) return;
    FillList();
    // The selection follows the moved rule to its new row, so pressing the button again moves the
    // same rule further.
    SelectRow(row);
}

void CInboxGroupRulesDlg::OnMoveDown(wxCommandEvent&) {
    const int row = editor_.MoveDown(GetSelectedRow());
    if (row < 0) return;
    FillList();
    SelectRow(row);
}

void CInboxGroupRulesDlg::OnRunNow(wxCommandEvent&) {
    // The hourglass lasts as long as this object. Holding it outside the callback lets one call
    // switch it on and a later one off, and it goes in any case when this method is left.
    std::unique_ptr<wxBusyCursor> busy;
    editor_.RunRulesNow([&busy](bool on) {
        if (on)
            busy = std::make_unique<wxBusyCursor>();
        else
            busy.reset();
    });
}

void CInboxGroupRulesDlg::OnOk(wxCommandEvent&) {
    // When saving fails the dialog stays open with the working copy intact.
    if (!editor_.Save()) return;
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}

void CInboxGroupRulesDlg::OnChecked(wxListEvent& event) {
    if (filling_) return;
    const long item = event.GetIndex();
    // The state is read from the list rather than from the event type, so one handler serves both
    // checking and unchecking.
    editor_.SetChecked(static_cast<int>(item), list_->IsItemChecked(item));
}

void CInboxGroupRulesDlg::OnSelection(wxListEvent&) {
    // Skipped during a fill, because FillList ends in SelectRow, which refreshes the buttons once
    // for the finished list.
    if (!filling_) RefreshButtons();
}

void CInboxGroupRulesDlg::OnActivated(wxListEvent& event) {
    // OnEdit works on the selected row, so the activated one is selected first. The event made
    // below merely fills the parameter, which OnEdit does not look at.
    SelectRow(static_cast<int>(event.GetIndex()));
    wxCommandEvent edit(wxEVT_BUTTON, IDC_EDIT);
    OnEdit(edit);
}

}  // namespace missivant
