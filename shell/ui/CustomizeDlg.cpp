/*
 * Edits a private copy of the quick-access command ids and shows it beside a list of the commands
 * that can be added. Both list boxes hold captions only: a row number is the index into shown_ on
 * the left and into quickAccess_ on the right, so each box has to be refilled whenever its vector
 * changes. Edits go through CFrameCustomization's rules, then FillChosen rebuilds the right-hand
 * list and sets its selection, and UpdateButtons brings the buttons into line with both
 * selections.
 */
#include "shell/ui/CustomizeDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "platform/ui/WxText.h"
#include "shell/CommandTable.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {

// The list is taken by value, so the edits stay inside the dialog until the caller reads
// GetQuickAccess; after Cancel the caller simply leaves it unread.
CCustomizeDlg::CCustomizeDlg(wxWindow* parent, std::vector<int> quickAccess)
    : wxDialog(parent, IDD, "Customize", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      categories_(CFrameCustomization::Categories()),
      quickAccess_(std::move(quickAccess)) {
    auto* book = new wxNotebook(this, wxID_ANY);
    auto* page = new wxPanel(book, wxID_ANY);
    book->AddPage(page, "Commands");

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(page, wxID_ANY, "Categories:"), 0, wxBOTTOM, 3);
    category_ = new wxChoice(page, wxID_ANY);
    for (const CommandCategory& category : categories_) category_->Append(Wx(category.name));
    left->Add(category_, 0, wxEXPAND | wxBOTTOM, 6);
    left->Add(new wxStaticText(page, wxID_ANY, "Commands:"), 0, wxBOTTOM, 3);
    commands_ = new wxListBox(page, wxID_ANY, wxDefaultPosition, wxSize(220, 260));
    left->Add(commands_, 1, wxEXPAND);

    auto* middle = new wxBoxSizer(wxVERTICAL);
    add_ = new wxButton(page, wxID_ADD, "&Add >>");
    remove_ = new wxButton(page, wxID_REMOVE, "<< &Remove");
    middle->AddStretchSpacer();
    middle->Add(add_, 0, wxEXPAND | wxBOTTOM, 6);
    middle->Add(remove_, 0, wxEXPAND);
    middle->AddStretchSpacer();

    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(new wxStaticText(page, wxID_ANY, "Quick Access Toolbar:"), 0, wxBOTTOM, 3);
    chosen_ = new wxListBox(page, wxID_ANY, wxDefaultPosition, wxSize(220, 260));
    right->Add(chosen_, 1, wxEXPAND | wxBOTTOM, 6);
    auto* order = new wxBoxSizer(wxHORIZONTAL);
    up_ = new wxButton(page, wxID_UP, "Move &Up");
    down_ = new wxButton(page, wxID_DOWN, "Move &Down");
    auto* reset = new wxButton(page, wxID_ANY, "Rese&t");
    order->Add(up_, 0, wxRIGHT, 6);
    order->Add(down_, 0, wxRIGHT, 6);
    order->Add(reset, 0);
    right->Add(order, 0);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(left, 1, wxEXPAND | wxALL, 8);
    row->Add(middle, 0, wxEXPAND | wxTOP | wxBOTTOM, 8);
    row->Add(right, 1, wxEXPAND | wxALL, 8);
    page->SetSizer(row);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(book, 1, wxEXPAND | wxALL, 8);
    top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizerAndFit(top);

    // A click in either list only refreshes the buttons, since what can be done depends on both
    // selections.
    category_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ShowCategory(category_->GetSelection()); });
    commands_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { UpdateButtons(); });
    commands_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { AddSelected(); });
    chosen_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { UpdateButtons(); });
    add_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddSelected(); });
    remove_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RemoveSelected(); });
    up_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MoveSelected(true); });
    down_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MoveSelected(false); });
    reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Reset(); });

    // Setting a selection in code sends no wxEVT_CHOICE, so the first category has to be filled by
    // hand. The calls stand at the end because they reach UpdateButtons, which uses both lists and
    // all four buttons.
    category_->SetSelection(0);
    ShowCategory(0);
    FillChosen(quickAccess_.empty() ? -1 : 0);
    CentreOnOwner(this);
}

// An index outside the categories, such as wxNOT_FOUND (-1) from an empty choice, leaves the list
// empty instead of reading past the vector.
void CCustomizeDlg::ShowCategory(int index) {
    commands_->Clear();
    shown_.clear();
    if (index >= 0 && index < static_cast<int>(categories_.size())) shown_ = categories_[index].commands;
    // Rows are appended in the order of shown_ and the list box is not sorted; AddSelected relies
    // on this to turn a row back into a command id.
    for (const int id : shown_) commands_->Append(Wx(CCommandTable::PlainCaption(id)));
    if (!shown_.empty()) commands_->SetSelection(0);
    UpdateButtons();
}

// A double click comes here even while the Add button is disabled, so the result of Add decides:
// when it is false, neither the list nor the selection changes. On success the last row is
// selected, which relies on Add appending: with three commands before, row 3 is chosen after.
void CCustomizeDlg::AddSelected() {
    const int index = commands_->GetSelection();
    if (index == wxNOT_FOUND || !CFrameCustomization::Add(quickAccess_, shown_[index])) return;
    FillChosen(static_cast<int>(quickAccess_.size()) - 1);
}

void CCustomizeDlg::RemoveSelected() {
    const int index = chosen_->GetSelection();
    if (index == wxNOT_FOUND || !CFrameCustomization::Remove(quickAccess_, static_cast<std::size_t>(index)))
        return;
    // The selection stays on the same row, which now holds the next command, or moves to the new
    // last one. Removing row 3 of 4 gives min(3, 2) = 2; removing the only row gives min(0, -1) =
    // -1, no selection. The cast to int comes before the subtraction because an unsigned size of 0
    // would wrap.
    FillChosen(std::min(index, static_cast<int>(quickAccess_.size()) - 1));
}

// The selection follows the moved command, so repeated clicks carry it further: row 2 moved up is
// selected again as row 1. A move that is refused changes nothing.
void CCustomizeDlg::MoveSelected(bool up) {
    const int index = chosen_->GetSelection();
    if (index == wxNOT_FOUND || !CFrameCustomization::Move(quickAccess_, static_cast<std::size_t>(index), up))
        return;
    FillChosen(up ? index - 1 : index + 1);
}

// Replaces only the dialog's copy, so Cancel still drops a reset.
void CCustomizeDlg::Reset() {
    quickAccess_ = CFrameCustomization::DefaultQuickAccess();
    FillChosen(0);
}

// Clearing the box loses its selection, so each caller says which row to choose afterwards. A row
// out of range, such as -1 or 0 in an empty list, selects nothing.
void CCustomizeDlg::FillChosen(int select) {
    chosen_->Clear();
    for (const int id : quickAccess_) chosen_->Append(Wx(CCommandTable::PlainCaption(id)));
    if (select >= 0 && select < static_cast<int>(quickAccess_.size())) chosen_->SetSelection(select);
    UpdateButtons();
}

void CCustomizeDlg::UpdateButtons() {
    const int command = commands_->GetSelection();
    const int chosen = chosen_->GetSelection();
    // The test for wxNOT_FOUND has to come first, as it keeps shown_ from being indexed with -1. A
    // command already on the bar cannot be added again.
    add_->Enable(command != wxNOT_FOUND && std::find(quickAccess_.begin(), quickAccess_.end(), shown_[command]) ==
                                               quickAccess_.end());
    remove_->Enable(chosen != wxNOT_FOUND);
    up_->Enable(chosen != wxNOT_FOUND && chosen > 0);
    // With four rows, row 3 gives 4 < 4, so the last command cannot move down.
    down_->Enable(chosen != wxNOT_FOUND && chosen + 1 < static_cast<int>(quickAccess_.size()));
}

}  // namespace missivant
