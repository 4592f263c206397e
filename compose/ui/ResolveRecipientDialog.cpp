/*
 * Asks the user what to do with a recipient name that was not recognized: create a new entry, take
 * a suggestion, or pick from the full lists. The suggestions are candidates followed by subgroups
 * in one list, and each item carries its position in that joined order, by which the choice is
 * found again. Every successful path stores its result before it ends the dialog with OK, and the
 * chooser methods at the end read the results only after OK. A step that fails or is cancelled
 * leaves the dialog open for another try.
 */
#include "compose/ui/ResolveRecipientDialog.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "contacts/ContactStores.h"
#include "contacts/ui/ContactPropertiesDlg.h"
#include "contacts/ui/ContactSelectDlg.h"
#include "contacts/ui/GroupPropertiesDlg.h"
#include "platform/UiServices.h"
#include "platform/ui/WxText.h"
#include "res/StringTable.h"
#include "storage/ContactEntry.h"
#include "storage/GroupEntry.h"
#include "storage/ResourceLibrary.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {

namespace {

void Inform(const std::string& text) {
    MessageBoxes().Show(text, BoxIcon::Information, ProductTitle());
}

}  // namespace

CResolveRecipientDialog::CResolveRecipientDialog(wxWindow* parent, CContactStores& stores,
                                                 const std::vector<RecipientCandidate>& candidates,
                                                 const std::string& typedName, bool groupMode,
                                                 const std::vector<CXDBSubGroupReference>& subGroups)
    : wxDialog(parent, IDD, "Resolve Contacts / Groups"),
      stores_(stores),
      candidates_(candidates),
      subGroups_(subGroups),
      typed_(typedName),
      groupMode_(groupMode) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Missivant does not recognize the name:"), 0, wxALL, 10);
    name_ = new wxStaticText(this, IDC_NAME, Wx(typed_));
    name_->SetFont(name_->GetFont().Bold());
    top->Add(name_, 0, wxLEFT | wxRIGHT, 20);
    top->Add(new wxStaticText(this, wxID_ANY, "Would you like to:"), 0, wxALL, 10);
    // wxRB_GROUP starts the group that the next radio button joins, so exactly one of the two ways
    // can be chosen.
    create_ = new wxRadioButton(this, IDC_CREATE, "Create a new contact entry in the Contacts List",
                                wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    change_ = new wxRadioButton(this, IDC_CHANGE, "Change to one of these suggestions");
    top->Add(create_, 0, wxLEFT | wxRIGHT, 10);
    top->Add(change_, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    list_ =
        new wxListCtrl(this, IDC_LIST, wxDefaultPosition, wxSize(440, 160), wxLC_REPORT | wxLC_SINGLE_SEL);
    list_->AppendColumn("Source", wxLIST_FORMAT_LEFT, 120);
    list_->AppendColumn(groupMode_ ? "Group" : "Contact Display Name and Number", wxLIST_FORMAT_LEFT, 300);
    // This column has no title and no width: it keeps the source index with the row without
    // showing it.
    list_->AppendColumn(wxString(), wxLIST_FORMAT_LEFT, 0);
    top->Add(list_, 1, wxALL | wxEXPAND, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    more_ = new wxButton(this, IDC_MORE, groupMode_ ? "Show More Groups..." : "Show More Names...");
    buttons->Add(more_, 0, wxRIGHT, 10);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    top->Add(buttons, 0, wxALL | wxEXPAND, 10);
    SetSizerAndFit(top);

    Fill(candidates_);
    // Fill has already enabled the list or not, and setting the button from code raises no event,
    // so OnRadio does not run here. With no suggestions this choice still stands, as Show More can
    // bring some.
    change_->SetValue(true);
    Bind(wxEVT_RADIOBUTTON, &CResolveRecipientDialog::OnRadio, this, IDC_CREATE);
    Bind(wxEVT_RADIOBUTTON, &CResolveRecipientDialog::OnRadio, this, IDC_CHANGE);
    Bind(wxEVT_BUTTON, &CResolveRecipientDialog::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CResolveRecipientDialog::OnMore, this, IDC_MORE);
    // Double-clicking a row, or pressing Enter on it, does the same as choosing it and clicking
    // OK.
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { Accept(); });
    CentreOnOwner(this);
}

// Replaces the list and the rows behind it together, as Accept looks the chosen row up in rows_. A
// negative source index marks an entry of the program's own store; zero and above are external
// sources.
void CResolveRecipientDialog::Fill(const std::vector<RecipientCandidate>& rows) {
    rows_ = rows;
    list_->DeleteAllItems();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const RecipientCandidate& row = rows_[i];
        const long item =
            list_->InsertItem(static_cast<long>(i), row.sourceIndex < 0 ? "Internal" : "External");
        list_->SetItem(item, 1, Wx(row.text));
        list_->SetItem(item, 2, wxString::Format("%d", row.sourceIndex));
        list_->SetItemData(item, static_cast<long>(i));
    }
    // The subgroups continue the numbering of the rows: with 3 rows and 2 subgroups they get the
    // positions 3 and 4, and Accept subtracts the 3 again.
    for (std::size_t j = 0; j < subGroups_.size(); ++j) {
        const long at = static_cast<long>(rows_.size() + j);
        const long item = list_->InsertItem(at, "External");
        list_->SetItem(item, 1, Wx(subGroups_[j].groupName));
        list_->SetItem(item, 2, wxString::Format("%d", subGroups_[j].sourceIndex));
        list_->SetItemData(item, at);
    }
    if (rows_.empty() && subGroups_.empty()) {
        list_->InsertItem(0, "[No suggestions]");
        // The placeholder is no choice: its -1 fails the range check in Accept, and the list is
        // disabled as well.
        list_->SetItemData(0, -1);
        list_->Disable();
    } else {
        // Needed when Show More refills a list that was empty and therefore disabled before.
        list_->Enable();
    }
}

// The list and the Show More button belong to the suggestions and are off while a new entry is to
// be created. An empty list stays disabled even when the suggestions are chosen again.
void CResolveRecipientDialog::OnRadio(wxCommandEvent&) {
    const bool change = change_->GetValue();
    list_->Enable(change && !(rows_.empty() && subGroups_.empty()));
    more_->Enable(change);
}

// EndModal is valid only inside ShowModal; otherwise only the return code is set, which a caller
// can still read.
void CResolveRecipientDialog::End(int code) {
    if (IsModal())
        EndModal(code);
    else
        SetReturnCode(code);
}

// Returns the new entry as a candidate with source -1, the mark of the internal store, or nothing
// when the user cancels. When the createItem function is set, it replaces both dialogs.
std::optional<RecipientCandidate> CResolveRecipientDialog::CreateItem() {
    if (createItem) return createItem();
    if (groupMode_) {
        CGroupEntry group;
        group.SetName(typed_);
        CGroupPropertiesDlg dlg(this, stores_, group, nullptr, true, false, true);
        if (dlg.ShowModal() != wxID_OK) return std::nullopt;
        CGroupEntry stored;
        // The user may have changed the name in the dialog, so the group is looked up by the name
        // in the box and not by the typed one. If the store has no group of that name, nothing was
        // created as far as the caller is concerned.
        if (!stores_.Groups().FindGroupByName(dlg.GetNameBox()->GetValue().utf8_string(), stored))
            return std::nullopt;
        return RecipientCandidate{stored.GetGroupID(), stored.GetName(), -1};
    }
    CContactEntry entry;
    entry.SetDisplayName(typed_);
    CContactPropertiesDlg dlg(this, stores_, entry, ListFolders{});
    // The form has to be marked as a new contact before Init.
    dlg.GetForm().m_bNewContact = true;
    dlg.Init();
    if (dlg.ShowModal() != wxID_OK) return std::nullopt;
    return RecipientCandidate{entry.GetContactID(), entry.GetDisplayText(), -1};
}

// True only when a choice was stored and the dialog ended with OK. A group from the rows or a new
// entry goes to result_, a subgroup to subGroupResult_; each false leaves the dialog open.
bool CResolveRecipientDialog::Accept() {
    if (create_->GetValue()) {
        result_ = CreateItem();
        // The creation was cancelled or failed, so the user is back at the question and can still
        // take a suggestion.
        if (!result_) return false;
        End(wxID_OK);
        return true;
    }
    if (!list_->IsEnabled() || (rows_.empty() && subGroups_.empty())) {
        Inform(
            "You have not selected the Contact you wish to send to.\n\nPlease select one of the options, or "
            "click "
            "Cancel to skip this contact.");
        return false;
    }
    const long item = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // GetNextItem answers -1 when no row is selected. This comes after the check for an empty
    // list, so each case gets its own message.
    if (item < 0) {
        Inform("Nothing has been selected. Select an option, then try again.");
        return false;
    }
    const long index = static_cast<long>(list_->GetItemData(item));
    const auto rowCount = static_cast<long>(rows_.size());
    // The position comes from the item data and not from the row number. With 3 rows and 2
    // subgroups 0 to 4 are valid: 1 is the second row, and 4 is subgroup 4 - 3 = 1, the second
    // one.
    if (index < 0 || index >= rowCount + static_cast<long>(subGroups_.size())) return false;
    if (index >= rowCount)
        subGroupResult_ = subGroups_[static_cast<std::size_t>(index - rowCount)];
    else
        result_ = rows_[static_cast<std::size_t>(index)];
    End(wxID_OK);
    return true;
}

void CResolveRecipientDialog::OnOk(wxCommandEvent&) {
    Accept();
}

// Offers the full contact or group list. One entry chosen there settles the question at once; any
// other number becomes the new list of suggestions, and none at all gives the placeholder row.
void CResolveRecipientDialog::OnMore(wxCommandEvent&) {
    std::vector<std::uint32_t> ids;
    CContactSelectDlg dlg(this, stores_, &ids);
    // The selection dialog's model is set up before Init: groups or contacts as in this dialog,
    // and internal entries only, which is why the rows below get the source -1.
    dlg.GetModel().m_bSelectGroups = groupMode_;
    dlg.GetModel().m_bInternalOnly = true;
    dlg.Init();
    if (dlg.ShowModal() != wxID_OK) return;
    std::vector<RecipientCandidate> rows;
    // Ids come back without names, so each is looked up in its store; one that is not found there
    // is dropped and does not count below.
    for (const std::uint32_t id : ids) {
        if (groupMode_) {
            CGroupEntry group;
            if (stores_.Groups().GetGroups().Lookup(id, group)) rows.push_back({id, group.GetName(), -1});
        } else {
            CContactEntry contact;
            if (stores_.Contacts().FindContactByID(id, contact, false))
                rows.push_back({id, contact.GetDisplayText(), -1});
        }
    }
    if (rows.size() == 1) {
        result_ = rows.front();
        End(wxID_OK);
        return;
    }
    subGroups_.clear();  // the list now offers what was chosen there alone
    Fill(rows);
}

// Passes no subgroups, so a choice can only be in GetResult. An empty answer means the user
// cancelled.
std::optional<RecipientCandidate> CWxRecipientChooser::Choose(
    const std::string& typedName, const std::vector<RecipientCandidate>& candidates, bool groupMode) {
    CResolveRecipientDialog dlg(parent_, stores_, candidates, typedName, groupMode);
    if (dlg.ShowModal() != wxID_OK) return std::nullopt;
    return dlg.GetResult();
}

// Works in group mode, where the choice may be a group or a subgroup. After OK one of the two
// parts is filled, and after Cancel both are empty, so the caller has to look at both.
GroupChoice CWxRecipientChooser::ChooseGroup(const std::string& typedName,
                                             const std::vector<RecipientCandidate>& groups,
                                             const std::vector<CXDBSubGroupReference>& subGroups) {
    CResolveRecipientDialog dlg(parent_, stores_, groups, typedName, true, subGroups);
    if (dlg.ShowModal() != wxID_OK) return {};
    return {dlg.GetResult(), dlg.GetSubGroupResult()};
}

}  // namespace missivant
