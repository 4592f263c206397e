/*
 * Lets the user tick groups to add the given contacts to, or remove them from, in one pass. The
 * model holds one row per group with a three-way state, and the tree list mirrors those rows in
 * the same order. ShowRows rebuilds the list from the model and ReadStates copies the boxes back
 * by position, so each handler reads the boxes before it lets the model act or the list be
 * rebuilt.
 */
#include "contacts/ui/GroupAssignmentDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/treelist.h>
#include <wx/utils.h>

#include "contacts/ContactStores.h"
#include "platform/UiServices.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {

namespace {

wxCheckBoxState ToBox(CGroupAssignmentModel::State s) {
    switch (s) {
        case CGroupAssignmentModel::State::Checked:
            return wxCHK_CHECKED;
        case CGroupAssignmentModel::State::Unchecked:
            return wxCHK_UNCHECKED;
        default:
            return wxCHK_UNDETERMINED;
    }
}

// Inverse of ToBox for the three box states. An undetermined box comes back as Neutral, the state
// that leaves a group's membership alone.
CGroupAssignmentModel::State FromBox(wxCheckBoxState s) {
    switch (s) {
        case wxCHK_CHECKED:
            return CGroupAssignmentModel::State::Checked;
        case wxCHK_UNCHECKED:
            return CGroupAssignmentModel::State::Unchecked;
        default:
            return CGroupAssignmentModel::State::Neutral;
    }
}

}  // namespace

CContactGroupAssignmentDlg::CContactGroupAssignmentDlg(wxWindow* parent, CContactStores& stores,
                                                       IQVRXContactCollection* contacts)
    : wxDialog(parent, wxID_ANY, "Manage Contact Group Assignment", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      stores_(stores),
      model_(stores, contacts) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    const std::string count = model_.CountText();
    auto* countText = new wxStaticText(
        this, IDC_COUNT,
        count.empty()
            ? wxString("This screen will allow you to add and remove these contacts from the Groups "
                       "displayed below.")
            : wxString::FromUTF8(count));
    countText->Wrap(420);
    top->Add(countText, 0, wxALL, 8);
    auto* box =
        new wxStaticBoxSizer(wxVERTICAL, this, "Add / Remove the selected Contacts from the Groups below");
    // wxTL_USER_3STATE lets clicks reach the undetermined state too; with wxTL_3STATE alone, a
    // user could not put a changed row back to Neutral.
    list_ = new wxTreeListCtrl(box->GetStaticBox(), IDC_GROUPS, wxDefaultPosition, wxSize(420, 240),
                               wxTL_SINGLE | wxTL_CHECKBOX | wxTL_3STATE | wxTL_USER_3STATE);
    list_->AppendColumn("Group", 380);
    box->Add(list_, 1, wxEXPAND | wxALL, 4);
    box->Add(new wxButton(box->GetStaticBox(), IDC_ADD_GROUP, "&Add Group"), 0, wxALL, 4);
    top->Add(box, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* meaning = new wxStaticBoxSizer(wxVERTICAL, this, "Meaning of Check Boxes");
    for (const char* line : {"Checked: Selected contacts will be Added to Checked Groups",
                             "Unchecked: Selected Contacts will be Removed from Unchecked Groups",
                             "Neutral: Nothing will be Added or Removed from Neutral Checked Items"})
        meaning->Add(new wxStaticText(meaning->GetStaticBox(), wxID_ANY, line), 0, wxALL, 2);
    top->Add(meaning, 0, wxEXPAND | wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* process = new wxButton(this, wxID_OK, "Process Now...");
    process->SetDefault();
    buttons->Add(process, 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Close"));
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    // Also makes the fitted size the minimum, so the resizable dialog cannot be shrunk until its
    // controls are cut off.
    SetSizerAndFit(top);

    Bind(wxEVT_BUTTON, &CContactGroupAssignmentDlg::OnProcessNow, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CContactGroupAssignmentDlg::OnAddGroup, this, IDC_ADD_GROUP);
    list_->Bind(wxEVT_TREELIST_ITEM_CHECKED, &CContactGroupAssignmentDlg::OnChecked, this);
    // Fill must run before ShowRows, which only draws what the model holds. A failure warns but
    // still opens the dialog.
    if (!model_.Fill()) MessageBoxes().Show("Warning - unable to load Groups.", BoxIcon::Warning);
    ShowRows();
    CentreOnOwner(this);
}

void CContactGroupAssignmentDlg::ShowRows() {
    list_->DeleteAllItems();
    for (const auto& row : model_.Rows()) {
        const wxTreeListItem item = list_->AppendItem(list_->GetRootItem(), wxString::FromUTF8(row.name));
        list_->CheckItem(item, ToBox(row.state));
    }
}

// Pairs the n-th list item with the n-th model row, so the third item sets rows[2]. This holds
// only while the list is flat, unsorted and filled by ShowRows; the loop ends at the shorter of
// the two.
void CContactGroupAssignmentDlg::ReadStates() {
    auto& rows = model_.Rows();
    std::size_t i = 0;
    for (wxTreeListItem item = list_->GetFirstItem(); item.IsOk() && i < rows.size();
         item = list_->GetNextItem(item), ++i)
        rows[i].state = FromBox(list_->GetCheckedState(item));
}

void CContactGroupAssignmentDlg::OnChecked(wxTreeListEvent&) {
    ReadStates();
}

// Bound to wxID_OK without calling Skip, so wxDialog's own OK handling does not run and the dialog
// stays open for another round. If ProcessNow returns false, the boxes stay as the user set them.
void CContactGroupAssignmentDlg::OnProcessNow(wxCommandEvent&) {
    ReadStates();
    wxBusyCursor busy;
    if (model_.ProcessNow()) ShowRows();
}

void CContactGroupAssignmentDlg::OnAddGroup(wxCommandEvent&) {
    // ShowRows below deletes every item, so the current ticks must be in the model first to
    // survive the rebuild.
    ReadStates();
    CGroupEntry created;
    stores_.Groups().NewGroupDialog(created, true, true, true);
    // An id still 0 means the dialog produced no group; the model and list are left untouched.
    if (created.GetGroupID() == 0) return;
    model_.AddGroup(created);
    ShowRows();
}

}  // namespace missivant
