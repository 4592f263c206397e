/*
 * Shows two lists side by side and moves contacts between them, leaving the decisions to the
 * model. Init builds the controls, binds the events, prepares the model and centres the window, so
 * it has to run once before the dialog is shown. Each action then goes the same way: selected rows
 * or the typed text go to the model, and Refresh brings row counts, selection and the OK button
 * back in line with it.
 */
#include "contacts/ui/ContactSelectDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "kit/ui/ControlHelpers.h"

namespace missivant {

namespace {

// A one-column virtual list over one of the model's lists.
class CSelectListCtrl final : public wxListCtrl {
public:
    CSelectListCtrl(wxWindow* parent, int id, CSelectList& list)
        : wxListCtrl(parent, id, wxDefaultPosition, wxSize(220, 300),
                     wxLC_REPORT | wxLC_VIRTUAL | wxLC_NO_HEADER),
          list_(list) {
        InsertColumn(0, "", wxLIST_FORMAT_LEFT, 200);
    }

private:
    wxString OnGetItemText(long item, long) const override {
        // The control asks for text whenever it paints, which can happen after the model's list
        // has shrunk but before Refresh sets the new count. If 5 rows became 3, a request for row
        // 4 gets an empty text instead of reading past the end.
        if (item < 0 || item >= list_.Count()) return {};
        return wxString::FromUTF8(list_.At(static_cast<int>(item)).text);
    }
    // Refers to the model's own list, so changes there need no copying, just a new item count.
    CSelectList& list_;
};

}  // namespace

CContactSelectDlg::CContactSelectDlg(wxWindow* parent, CContactStores& stores,
                                     std::vector<std::uint32_t>* ids,
                                     std::vector<CXDBSubGroupReference>* subGroups,
                                     std::vector<COutlookFolderReference>* folders)
    : wxDialog(parent, wxID_ANY, "Select Contacts", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      model_(stores, ids, subGroups, folders) {}

void CContactSelectDlg::Init() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* head = new wxFlexGridSizer(2, 4, 6);
    head->AddGrowableCol(1);
    head->Add(new wxStaticText(this, wxID_ANY, "Type Name or Select from List"), 0, wxALIGN_CENTER_VERTICAL);
    name_ = new wxTextCtrl(this, IDC_NAME);
    head->Add(name_, 1, wxEXPAND);
    head->Add(new wxStaticText(this, wxID_ANY, "Address Book:"), 0, wxALIGN_CENTER_VERTICAL);
    book_ = new wxChoice(this, IDC_ADDRESS_BOOK);
    // The names are added in the model's order, so a position in the choice can be passed to
    // ChangeAddressBook as it is.
    for (const auto& b : model_.AddressBooks()) book_->Append(wxString::FromUTF8(b));
    book_->SetSelection(0);
    // Read while the controls are being built, which is one reason why the model's flags have to
    // be set before Init.
    book_->Enable(model_.AddressBookEnabled());
    head->Add(book_, 1, wxEXPAND);
    top->Add(head, 0, wxEXPAND | wxALL, 8);

    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    available_ = new CSelectListCtrl(this, IDC_AVAILABLE, model_.Available());
    lists->Add(available_, 1, wxEXPAND);
    auto* middle = new wxBoxSizer(wxVERTICAL);
    middle->Add(new wxButton(this, IDC_TO_SELECTED, ">"), 0, wxBOTTOM, 4);
    middle->Add(new wxButton(this, IDC_TO_AVAILABLE, "<"), 0, wxBOTTOM, 4);
    middle->Add(new wxButton(this, IDC_SEARCH, "Search..."));
    lists->Add(middle, 0, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, 6);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(new wxStaticText(this, IDC_HEADING, wxString::FromUTF8(model_.Heading())));
    selected_ = new CSelectListCtrl(this, IDC_SELECTED, model_.Selected());
    right->Add(selected_, 1, wxEXPAND);
    lists->Add(right, 1, wxEXPAND);
    top->Add(lists, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    ok_ = new wxButton(this, wxID_OK, "OK");
    ok_->SetDefault();
    buttons->Add(ok_, 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);

    Bind(wxEVT_BUTTON, &CContactSelectDlg::OnOk, this, wxID_OK);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // EndModal may be called only while the modal loop runs. Otherwise just the return
            // code is recorded and the window stays as it is.
            if (IsModal())
                EndModal(wxID_CANCEL);
            else
                SetReturnCode(wxID_CANCEL);
        },
        wxID_CANCEL);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MoveToSelected(); }, IDC_TO_SELECTED);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MoveToAvailable(); }, IDC_TO_AVAILABLE);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Search(); }, IDC_SEARCH);
    available_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { MoveToSelected(); });
    selected_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { MoveToAvailable(); });
    book_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        wxBusyCursor busy;
        model_.ChangeAddressBook(book_->GetSelection());
        Refresh();
    });

    wxBusyCursor busy;
    // Comes after the controls exist, since the Refresh that follows writes to both lists and the
    // OK button.
    model_.Init();
    Refresh();
    CentreOnOwner(this);
}

void CContactSelectDlg::Refresh() {
    // Index -1 addresses all rows. A virtual list keeps its selection by row number, so after a
    // move the old numbers would mark different contacts.
    available_->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    selected_->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    available_->SetItemCount(model_.Available().Count());
    selected_->SetItemCount(model_.Selected().Count());
    available_->Refresh();
    selected_->Refresh();
    ok_->Enable(model_.CanFinish());
}

void CContactSelectDlg::MoveToSelected() {
    wxBusyCursor busy;
    // When the model reports false, nothing is redrawn and the user's selection stays.
    if (model_.MoveToSelected(SelectedListRows(available_))) Refresh();
}

void CContactSelectDlg::MoveToAvailable() {
    model_.MoveToAvailable(SelectedListRows(selected_));
    Refresh();
}

void CContactSelectDlg::Search() {
    const int at = model_.Search(name_->GetValue().utf8_string());
    if (at < 0) return;
    available_->SetItemState(at, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    available_->EnsureVisible(at);
}

void CContactSelectDlg::OnOk(wxCommandEvent&) {
    wxWindow* focus = FindFocus();
    // Enter triggers the default button without moving the focus, so in the list or in a filled
    // name box it adds contacts and keeps the dialog open. From elsewhere, OK finishes.
    if (focus == available_) {
        MoveToSelected();
        name_->Clear();
        return;
    }
    if (focus == name_ && !name_->IsEmpty()) {
        Search();
        MoveToSelected();
        name_->Clear();
        return;
    }
    // A model that refuses to finish keeps the dialog open.
    if (!model_.Finish()) return;
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}

}  // namespace missivant
