/*
 * Lets the user pick, build or type an ODBC connect string and keeps the real string apart from
 * the one on screen. connect_ holds the passwords, while the edit shows a masked copy that is
 * refreshed whenever connect_ is replaced by a chosen or built source. Accept goes the other way:
 * it merges the edited text with the passwords of connect_, stores the result and tests the
 * connection. Replaced strings are wiped before they are overwritten, so each step must finish
 * reading the old value first.
 */
#include "sources/ui/XDBSelectODBCDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "platform/UiServices.h"
#include "platform/ui/WxText.h"
#include "sources/DatabaseEx.h"
#include "sources/OdbcDataSources.h"
#include "sources/ui/XDBNewConnectionDlg.h"
#include "storage/ResourceLibrary.h"
#include "storage/TextUtils.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {

namespace {

constexpr const char* kSelectText =
    "Select an existing datasource below, or click [ODBC...] to create a new Datasource";
// The examples name drivers of this system's ODBC driver manager; [ODBC...] lists
// the installed drivers and builds the string from a form.
constexpr const char* kModifyText =
    "After selecting the datasource, you can optionally modify the connect string below or type your own "
    "custom connect string, or click [ODBC...] to build one for an installed driver.\n\nExamples. "
    "Driver={PostgreSQL Unicode}; Server=[computer name]; Database=[db name]; UID=[user name]; "
    "PWD=[password];\nDriver={SQLite3}; Database=[path of the database file];";
constexpr const char* kUnableToOpen = "Unable to open the datasource.\n\n";
constexpr const char* kNoConnect =
    "Please select an existing ODBC datasource, or click the Browse button to create a new datasource, or "
    "enter "
    "a valid connect string, then click OK.";
// The placeholder is filled by text replacement in Accept, not by a printf-style call, so percent
// signs in a driver's message are not read as formats.
constexpr const char* kContinueFormat =
    "Warning. Unable to connect the selected datasource.\n\n%s\n\nContinue anyway?";

}  // namespace

CXDBSelectODBCDlg::CXDBSelectODBCDlg(wxWindow* parent, const std::string& connect,
                                     const std::string& dataSourceName)
    : wxDialog(parent, 1072, "Data Source", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      connect_(connect),
      dataSourceName_(dataSourceName) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Link directly to an ODBC Datasource");
    box->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, kSelectText), 0, wxALL, 4);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    list_ = new wxChoice(box->GetStaticBox(), kDataSourceId, wxDefaultPosition, wxSize(320, -1));
    auto* browse = new wxButton(box->GetStaticBox(), kBrowseId, "ODBC...");
    row->Add(list_, 1, wxRIGHT, 6);
    row->Add(browse, 0);
    box->Add(row, 0, wxEXPAND | wxALL, 4);
    auto* modify = new wxStaticText(box->GetStaticBox(), wxID_ANY, kModifyText);
    modify->Wrap(460);
    box->Add(modify, 0, wxALL, 4);
    edit_ = new wxTextCtrl(box->GetStaticBox(), kConnectId, wxEmptyString, wxDefaultPosition, wxSize(460, 60),
                           wxTE_MULTILINE);
    box->Add(edit_, 1, wxEXPAND | wxALL, 4);
    sizer->Add(box, 1, wxEXPAND | wxALL, 8);
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
    buttons->Realize();
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(sizer);
    CentreOnOwner(this);

    std::vector<std::string> names;
    EnumDataSources(names);
    for (const std::string& name : names) list_->Append(Wx(name));
    // A name that is not in the list leaves the choice without a selection. Nothing is opened
    // here, because a selection made in code sends no event.
    if (!dataSourceName_.empty()) list_->SetStringSelection(Wx(dataSourceName_));
    // A password never appears in the window: the edit shows a mask in its place.
    edit_->ChangeValue(Wx(MaskConnectPasswords(connect_)));

    list_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { DataSourceChosen(); });
    browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Browse(); });
    // Not skipping the event keeps the dialog open when Accept returns false.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Accept()) EndModal(wxID_OK);
    });
}

CXDBSelectODBCDlg::~CXDBSelectODBCDlg() {
    // The string may hold a password, so its memory is cleared before it is released. Callers have
    // to take their copy with GetConnect before the dialog is destroyed.
    WipeString(connect_);
}

std::string CXDBSelectODBCDlg::GetConnect() const {
    return connect_;
}

std::string CXDBSelectODBCDlg::GetDataSourceName() const {
    return dataSourceName_;
}

bool CXDBSelectODBCDlg::EnumDataSources(std::vector<std::string>& names) {
    return ListOdbcDataSources(names);
}

void CXDBSelectODBCDlg::DataSourceChosen() {
    const int sel = list_->GetSelection();
    if (sel < 0) return;
    wxBusyCursor wait;
    std::string connect, error;
    // Opening the source yields the full connect string. On failure connect_ and the edit keep
    // their previous values, so an earlier working string survives a bad choice.
    if (!OpenOdbcDataSource(list_->GetString(static_cast<unsigned>(sel)).utf8_string(), connect, error)) {
        MessageBoxes().Show(std::string(kUnableToOpen).append(error), BoxIcon::Warning, ProductTitle());
        return;
    }
    WipeString(connect_);
    connect_ = std::move(connect);
    // ChangeValue, unlike SetValue, sends no text event.
    edit_->ChangeValue(Wx(MaskConnectPasswords(connect_)));
}

// Gets a string from the replaceable newConnection callback or the built-in dialog, then opens it
// at once. Only a string that could be opened replaces connect_; the one stored is what the open
// call returned, not the one that was built.
void CXDBSelectODBCDlg::Browse() {
    std::string made;
    bool chosen = false;
    if (newConnection) {
        chosen = newConnection(this, made);
    } else {
        CXDBNewConnectionDlg dialog(this);
        chosen = dialog.ShowModal() == wxID_OK;
        if (chosen) made = dialog.GetConnect();
    }
    if (!chosen) return;
    wxBusyCursor wait;
    std::string connect, error;
    const bool opened = OpenOdbcConnectString(made, connect, error);
    if (!opened) {
        // The driver's message could echo parts of the string it was given, so the secrets of made
        // are scrubbed from it. This has to happen before made is wiped.
        MessageBoxes().Show(std::string(kUnableToOpen).append(ScrubConnectSecrets(error, made)),
                            BoxIcon::Warning, ProductTitle());
        WipeString(made);
        return;
    }
    WipeString(made);
    WipeString(connect_);
    connect_ = std::move(connect);
    edit_->ChangeValue(Wx(MaskConnectPasswords(connect_)));
    const std::string dsn = FindConnectValue(connect_, "dsn");
    // A DSN-less string has no entry in the list, so the current selection is left alone.
    if (dsn.empty()) return;
    int at = list_->FindString(Wx(dsn), true);
    // A data source created since the list was filled is added, so that it can be selected.
    // SetSelection sends no event and therefore does not open the source a second time.
    if (at == wxNOT_FOUND) at = list_->Append(Wx(dsn));
    list_->SetSelection(at);
}

bool CXDBSelectODBCDlg::Accept() {
    wxBusyCursor wait;
    const std::string edited = edit_->GetValue().utf8_string();
    // The edit holds masks where passwords belong, so the real ones are taken from the old
    // connect_. Wiping it first would lose them.
    std::string connect = RestoreConnectPasswords(edited, connect_);
    WipeString(connect_);
    connect_ = std::move(connect);
    // Derived from the final text, not from the list's selection, because the user may have edited
    // the string after choosing. Both members are updated even when this method goes on to return
    // false.
    dataSourceName_ = FindConnectValue(connect_, "DSN");
    // Text made only of spaces, tabs or line breaks counts as empty, which matters in a multi-line
    // edit.
    if (connect_.find_first_not_of(" \t\r\n") == std::string::npos) {
        MessageBoxes().Show(kNoConnect, BoxIcon::None, ProductTitle());
        list_->SetFocus();
        return false;
    }
    std::string error;
    // A failed test does not block the user: answering Yes accepts the string as it is, for
    // instance when the server is down at the moment.
    if (TestConnection(connect_, error)) return true;
    std::string text = kContinueFormat;
    ReplaceAll(text, "%s", error);
    return MessageBoxes().AskYesNo(text, true, ProductTitle()) == BoxAnswer::Yes;
}

}  // namespace missivant
