// CXDBNewConnectionDlg: "New Connection", the dialog behind "ODBC..." of the data
// source chooser. It lists the installed ODBC drivers and asks for the keys the
// chosen driver connects with (a password in a masked field), then builds a DSN-less
// connect string with every value fit for ODBC syntax. UI thread only.
#pragma once

#include <wx/dialog.h>

#include <string>
#include <vector>

#include "sources/OdbcDataSources.h"

class wxChoice;
class wxFlexGridSizer;
class wxTextCtrl;

namespace missivant {

class CXDBNewConnectionDlg final : public wxDialog {
public:
    static constexpr int kDriverId = 1885;

    explicit CXDBNewConnectionDlg(wxWindow* parent);

    // Chooses a driver by name; false when it is not installed.
    bool SelectDriver(const std::string& name);
    // Fills the field of a key of the chosen driver; false when it has none.
    bool SetValue(const std::string& key, const std::string& value);
    const std::vector<std::string>& Keys() const { return keys_; }
    // OK: true with the connect string built; a box and false without a driver.
    bool Accept();
    // The connect string (after OK).
    std::string GetConnect() const { return connect_; }

private:
    void DriverChanged();

    std::vector<OdbcDriverInfo> drivers_;
    std::vector<std::string> keys_;
    std::vector<wxTextCtrl*> fields_;
    std::string connect_;
    wxChoice* driver_;
    wxFlexGridSizer* grid_;
};

}  // namespace missivant
