// CDlgEditSQL: the "Edit SQL" dialog in which the user writes a custom statement
// for an external source and test-runs it against the open connection. OK is
// enabled only after a run succeeded and disabled again by any edit of the text;
// the rules live in sources/SqlEditor.h. The caller owns the connection, which stays
// open while the dialog runs. UI thread only.
#pragma once

#include <wx/dialog.h>

#include <string>

class wxButton;
class wxCheckBox;
class wxListCtrl;
class wxStaticText;
class wxTextCtrl;

namespace missivant {

class COdbcConnection;

class CDlgEditSQL final : public wxDialog {
public:
    static constexpr int kSqlId = 1908, kResultId = 1907, kRunId = 1909, kFirstRowsId = 1032, kCountId = 1913;

    // Opens over `connection` with `sql` in the editor and runs it once.
    CDlgEditSQL(wxWindow* parent, COdbcConnection& connection, const std::string& sql);

    // The statement the user accepted (after OK).
    std::string GetSQL() const;
    // Rows of the last successful run (the statement's full count); -1 when none ran.
    long long GetRowCount() const;

    // Control actions, also driven by tests.
    bool RunQuery();
    void SqlChanged();
    bool Accept();

    wxTextCtrl* SqlEdit() const { return sqlEdit_; }
    wxListCtrl* Result() const { return result_; }
    wxCheckBox* FirstRowsOnly() const { return firstRows_; }
    wxStaticText* CountText() const { return count_; }
    wxButton* OkButton() const { return ok_; }

private:
    COdbcConnection& connection_;
    std::string statement_;
    long long rowCount_ = -1;
    wxTextCtrl* sqlEdit_;
    wxListCtrl* result_;
    wxCheckBox* firstRows_;
    wxStaticText* count_;
    wxButton* ok_;
};

}  // namespace missivant
