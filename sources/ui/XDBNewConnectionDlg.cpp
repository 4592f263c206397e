/*
 * Builds a connect string from a form whose fields depend on the chosen driver. The constructor
 * fills the driver list and selects the first entry; DriverChanged then rebuilds the grid with one
 * labelled field per key of that driver. Accept pairs the keys with the field texts and stores the
 * result for GetConnect. Two parallels hold it together: a list index is also an index into
 * drivers_, and keys_[i] belongs to fields_[i].
 */
#include "sources/ui/XDBNewConnectionDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/UiServices.h"
#include "platform/ui/WxText.h"
#include "storage/ResourceLibrary.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {

namespace {

constexpr const char* kNoDriver = "Please select the ODBC driver of the new connection.";

}  // namespace

CXDBNewConnectionDlg::CXDBNewConnectionDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "New Connection", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Select the ODBC driver, then enter the connection details."),
               0, wxALL, 8);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Driver:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    driver_ = new wxChoice(this, kDriverId, wxDefaultPosition, wxSize(280, -1));
    top->Add(driver_, 1, wxEXPAND);
    sizer->Add(top, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    grid_ = new wxFlexGridSizer(2, 6, 6);
    grid_->AddGrowableCol(1);
    sizer->Add(grid_, 1, wxEXPAND | wxALL, 8);
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
    buttons->Realize();
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizer(sizer);

    ListOdbcDrivers(drivers_);
    // Appended in the order of drivers_ to an unsorted choice, so a selection index can be used
    // directly on the vector.
    for (const OdbcDriverInfo& d : drivers_) driver_->Append(Wx(d.name));
    driver_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { DriverChanged(); });
    // The handler does not skip the event, so the dialog's default OK handling never closes it; a
    // refused Accept keeps it open.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Accept()) EndModal(wxID_OK);
    });
    if (!drivers_.empty()) {
        driver_->SetSelection(0);
        // SetSelection sends no choice event, so the fields have to be built by hand here and in
        // SelectDriver. It also precedes Fit, which lets the first driver's fields count in the
        // initial size.
        DriverChanged();
    }
    SetMinSize(wxSize(420, 260));
    Fit();
    CentreOnOwner(this);
}

bool CXDBNewConnectionDlg::SelectDriver(const std::string& name) {
    for (std::size_t i = 0; i < drivers_.size(); ++i)
        if (drivers_[i].name == name) {
            driver_->SetSelection(static_cast<int>(i));
            DriverChanged();
            return true;
        }
    return false;
}

void CXDBNewConnectionDlg::DriverChanged() {
    // Passing true destroys the old labels and edits too, which leaves the pointers in fields_
    // dangling until the next line drops them. Text typed for the previous driver is lost.
    grid_->Clear(true);
    fields_.clear();
    keys_.clear();
    const int sel = driver_->GetSelection();
    // With no selection the index is -1, and the form stays empty.
    if (sel < 0 || static_cast<std::size_t>(sel) >= drivers_.size()) return;
    keys_ = DriverConnectKeys(drivers_[static_cast<std::size_t>(sel)]);
    for (const std::string& key : keys_) {
        grid_->Add(new wxStaticText(this, wxID_ANY, Wx(key + ":")), 0, wxALIGN_CENTER_VERTICAL);
        auto* field = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(260, -1),
                                     IsPasswordKey(key) ? wxTE_PASSWORD : 0);
        grid_->Add(field, 1, wxEXPAND);
        fields_.push_back(field);
    }
    Layout();
}

// Keys are compared exactly, including case, and only those of the current driver exist, so
// SelectDriver has to come first.
bool CXDBNewConnectionDlg::SetValue(const std::string& key, const std::string& value) {
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key) {
            fields_[i]->ChangeValue(Wx(value));
            return true;
        }
    return false;
}

bool CXDBNewConnectionDlg::Accept() {
    const int sel = driver_->GetSelection();
    if (sel < 0 || static_cast<std::size_t>(sel) >= drivers_.size()) {
        MessageBoxes().Show(kNoDriver, BoxIcon::Information, ProductTitle());
        return false;
    }
    ConnectPairs values;
    // Each key is passed on, even when its field was left empty.
    for (std::size_t i = 0; i < keys_.size(); ++i)
        values.emplace_back(keys_[i], fields_[i]->GetValue().utf8_string());
    connect_ = BuildDriverConnect(drivers_[static_cast<std::size_t>(sel)].name, values);
    return true;
}

}  // namespace missivant
