/*
 * Asks for a proxy user name and password on behalf of whichever thread needs them. The prompt
 * runs the modal dialog directly when it is already on the UI thread; otherwise it sends the work
 * there and reads the result afterwards. The answer travels back in the caller's two strings.
 */
#include "account/ui/ProxyCredentialsDlg.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/Dispatcher.h"

namespace missivant {

namespace {

// Modal, on the UI thread: true with both texts when the user chose OK.
bool AskOnUiThread(std::string& user, std::string& password) {
    wxDialog dialog(nullptr, wxID_ANY, "Proxy Server Authentication");
    // The user name passed in is preset here; the password field starts empty whatever the caller
    // holds.
    auto* userEdit =
        new wxTextCtrl(&dialog, wxID_ANY, wxString::FromUTF8(user), wxDefaultPosition, wxSize(220, -1));
    auto* passwordEdit =
        new wxTextCtrl(&dialog, wxID_ANY, "", wxDefaultPosition, wxSize(220, -1), wxTE_PASSWORD);
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    grid->Add(new wxStaticText(&dialog, wxID_ANY, "Username:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(userEdit, 1, wxEXPAND);
    grid->Add(new wxStaticText(&dialog, wxID_ANY, "Password:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(passwordEdit, 1, wxEXPAND);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(&dialog, wxID_ANY, "The proxy server asks for a user name and password."), 0,
               wxALL, 10);
    sizer->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    sizer->Add(dialog.CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    dialog.SetSizerAndFit(sizer);
    if (dialog.ShowModal() != wxID_OK) return false;
    // Reached on OK only, so Cancel leaves both strings as they were. An empty user name counts as
    // no answer, while an empty password is accepted.
    user = userEdit->GetValue().utf8_string();
    password = passwordEdit->GetValue().utf8_string();
    return !user.empty();
}

}  // namespace

ProxyCredentialsPrompt MakeWxProxyCredentialsPrompt() {
    return [](std::string& user, std::string& password) {
        IUiDispatcher* dispatcher = GetUiDispatcher();
        if (dispatcher != nullptr && dispatcher->IsUiThread()) return AskOnUiThread(user, password);
        bool answered = false;
        // A task that could not be sent gives false, the same result as Cancel.
        if (!SendToUi([&] { answered = AskOnUiThread(user, password); })) return false;
        return answered;
    };
}

}  // namespace missivant
