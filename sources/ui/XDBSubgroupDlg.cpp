/*
 * Shows the contacts of one subgroup in a report list whose columns are planned from the source's
 * property map. FillList does all the loading and may be called again, since it clears rows and
 * columns first. The window owns its own end: both ways of closing it lead to CloseWindow, so it
 * must be created on the heap.
 */
#include "sources/ui/XDBSubgroupDlg.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "contacts/ContactsManager.h"
#include "platform/UiServices.h"
#include "platform/ui/WxText.h"

namespace missivant {

CXDBSubgroupDlg::CXDBSubgroupDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "External Contacts - Subgroup", wxDefaultPosition, wxSize(640, 420),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    list_ = new wxListCtrl(this, kListId, wxDefaultPosition, wxSize(600, 300), wxLC_REPORT);
    top->Add(list_, 1, wxEXPAND | wxALL, 8);
    top->Add(
        new wxStaticText(this, 1101,
                         "Contacts are filtered before being displayed. Duplicates and blank entries are "
                         "ignored."),
        0, wxLEFT | wxRIGHT, 8);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(new wxStaticText(this, 1100, "Edit the Connection Properties to add or remove columns."), 1,
                wxALIGN_CENTER_VERTICAL | wxALL, 8);
    auto* close = new wxButton(this, wxID_CLOSE, "&Close");
    bottom->Add(close, 0, wxALL, 8);
    top->Add(bottom, 0, wxEXPAND);
    SetSizer(top);
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseWindow(); });
    // The default close handling of a dialog acts as Cancel and would only hide a modeless one, so
    // it is replaced.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { CloseWindow(); });
}

void CXDBSubgroupDlg::CloseWindow() {
    Hide();
    // Destroy defers the deletion until pending events are handled, so the button's handler can
    // still return. Pointers to the dialog must not be used afterwards.
    Destroy();
}

void CXDBSubgroupDlg::FillList(const CContactPropertyMap& columnMap, CXDBSubGroup& group) {
    wxBusyCursor wait;
    SetTitle(Wx(SubgroupCaption(group.name)));
    list_->DeleteAllItems();
    list_->DeleteAllColumns();
    plan_ = PlanSubgroupColumns(columnMap, CContactsManager::GetCustomFieldTitles());
    for (const SubgroupColumn& column : plan_)
        list_->AppendColumn(Wx(column.caption), wxLIST_FORMAT_LEFT, column.width);
    // Only sets the range of the progress display; the loop itself ends when GetNextContact
    // returns false.
    const int count = group.contacts.GetContactCount();
    ProgressGuard progress("Loading Contacts for viewing...", count);
    CContactEntry contact;
    int n = 0;
    for (bool more = group.contacts.GetFirstContact(contact); more;
         more = group.contacts.GetNextContact(contact)) {
        // Updating on every tenth contact keeps the display cheap: 25 contacts give updates at 0,
        // 10 and 20.
        if (n % 10 == 0) Progress().Update(n);
        // The row starts with an empty label, and column 0 is filled by the loop below like the
        // others.
        const long row = list_->InsertItem(list_->GetItemCount(), wxEmptyString);
        for (std::size_t c = 0; c < plan_.size(); ++c)
            list_->SetItem(row, static_cast<long>(c), Wx(SubgroupCellText(contact, plan_[c].value)));
        ++n;
    }
}

}  // namespace missivant
