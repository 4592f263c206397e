// CXDBSelectODBCDlg: the "Data Source" dialog that chooses an ODBC data source of
// the machine, or a connect string typed or built with "ODBC..." (our own
// CXDBNewConnectionDlg, which builds a DSN-less connect string from an installed
// driver's keys). OK tests the connection and asks "Continue anyway?" when it fails.
// The connect string may carry a password: it is never logged, and message boxes
// show only the driver's diagnostics. UI thread only.
#pragma once

#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

class wxButton;
class wxChoice;
class wxTextCtrl;

namespace missivant {

class CXDBSelectODBCDlg final : public wxDialog {
public:
    static constexpr int kDataSourceId = 1884, kBrowseId = 625, kConnectId = 1604;

    CXDBSelectODBCDlg(wxWindow* parent, const std::string& connect, const std::string& dataSourceName);
    ~CXDBSelectODBCDlg() override;

    // After OK: the connect string (the edit's text) and its DSN value ("" when it
    // names none).
    std::string GetConnect() const;
    std::string GetDataSourceName() const;

    // The names of the machine's ODBC data sources (user and system) in the driver
    // manager's order; false when no ODBC environment can be had.
    static bool EnumDataSources(std::vector<std::string>& names);

    // What "ODBC..." runs to make a new connect string; the default opens
    // CXDBNewConnectionDlg. True with the string when one was made.
    std::function<bool(wxWindow* parent, std::string& connect)> newConnection;

    // Control actions, also driven by tests.
    void DataSourceChosen();
    void Browse();
    bool Accept();

    wxChoice* DataSources() const { return list_; }
    wxTextCtrl* ConnectEdit() const { return edit_; }

private:
    std::string connect_;
    std::string dataSourceName_;
    wxChoice* list_;
    wxTextCtrl* edit_;
};

}  // namespace missivant
