/*
 * Runs an SQL statement over a borrowed connection, shows its columns and rows in a list, and
 * hands the text back once accepted. The constructor builds the controls, binds their events and
 * runs the given statement at once, so the preview is filled before the dialog is shown. RunQuery
 * and SqlChanged share the OK button's state: a good run enables it, a failed run or an edit
 * disables it. Accept alone replaces the stored statement, so after a cancel GetSQL still returns
 * the text passed in.
 */
#include "sources/ui/DlgEditSQL.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "platform/UiServices.h"
#include "platform/ui/WxText.h"
#include "sources/SqlEditor.h"
#include "storage/ResourceLibrary.h"
#include "storage/TextUtils.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {

namespace {

// Plain text substitution, not printf formatting, so a percent sign inside an error message is not
// read as a format code.
std::string Replace(std::string format, const std::string& value) {
    ReplaceAll(format, "%s", value);
    return format;
}

}  // namespace

CDlgEditSQL::CDlgEditSQL(wxWindow* parent, COdbcConnection& connection, const std::string& sql)
    : wxDialog(parent, 1067, sql_editor_texts::kCaption, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      connection_(connection),
      statement_(sql) {
    using namespace sql_editor_texts;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sqlEdit_ = new wxTextCtrl(this, kSqlId, wxEmptyString, wxDefaultPosition, wxSize(560, 140),
                              wxTE_MULTILINE | wxTE_RICH2);
    sizer->Add(sqlEdit_, 1, wxEXPAND | wxALL, 6);
    auto* runRow = new wxBoxSizer(wxHORIZONTAL);
    auto* run = new wxButton(this, kRunId, kRunQuery);
    firstRows_ = new wxCheckBox(this, kFirstRowsId, kFirstRows);
    count_ = new wxStaticText(this, kCountId, "-");
    runRow->Add(run, 0, wxRIGHT, 8);
    runRow->Add(firstRows_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    runRow->AddStretchSpacer();
    runRow->Add(count_, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(runRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    result_ = new wxListCtrl(this, kResultId, wxDefaultPosition, wxSize(560, 220), wxLC_REPORT);
    sizer->Add(result_, 2, wxEXPAND | wxALL, 6);
    auto* buttons = new wxStdDialogButtonSizer();
    ok_ = new wxButton(this, wxID_OK, "OK");
    buttons->AddButton(ok_);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
    buttons->Realize();
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(sizer);
    CentreOnOwner(this);

    run->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunQuery(); });
    sqlEdit_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { SqlChanged(); });
    // The event is not skipped, so when Accept refuses, the default OK handling does not run and
    // the dialog stays open.
    ok_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Accept()) EndModal(wxID_OK);
    });

    // Set before the first RunQuery, which reads this box to choose its row limit.
    firstRows_->SetValue(true);
    // ChangeValue sends no text event, unlike SetValue, so filling the editor does not call
    // SqlChanged.
    sqlEdit_->ChangeValue(Wx(statement_));
    ok_->Enable(false);
    RunQuery();
}

std::string CDlgEditSQL::GetSQL() const {
    return statement_;
}

long long CDlgEditSQL::GetRowCount() const {
    return rowCount_;
}

bool CDlgEditSQL::RunQuery() {
    wxBusyCursor wait;
    const std::string sql = sqlEdit_->GetValue().utf8_string();
    SqlPreview preview;
    const bool ok = RunSqlPreview(connection_, sql, firstRows_->GetValue() ? kSqlPreviewRows : 0, preview);
    result_->ClearAll();
    for (std::size_t c = 0; c < preview.columns.size(); ++c)
        result_->InsertColumn(static_cast<long>(c), Wx(preview.columns[c]), wxLIST_FORMAT_LEFT, 110);
    // The list is already cleared here, so no old rows remain beside the failed statement;
    // rowCount_ keeps the last good run's value.
    if (!ok) {
        ok_->Enable(false);
        count_->SetLabel("-");
        MessageBoxes().Show(Replace(sql_editor_texts::kRunFailed, preview.error), BoxIcon::Warning,
                            ProductTitle());
        return false;
    }
    for (std::size_t r = 0; r < preview.rows.size(); ++r) {
        const auto& row = preview.rows[r];
        // InsertItem fills column 0 and SetItem the rest: a row of three values takes one insert,
        // then columns 1 and 2. A row without values still gets a blank line.
        const long item = result_->InsertItem(static_cast<long>(r), row.empty() ? wxString() : Wx(row[0]));
        for (std::size_t c = 1; c < row.size(); ++c) result_->SetItem(item, static_cast<int>(c), Wx(row[c]));
    }
    rowCount_ = preview.rowCount;
    count_->SetLabel(Wx(FormatRecordCount(preview.rowCount)));
    ok_->Enable(true);
    return true;
}

// Only OK changes; the list and count still describe the last run.
void CDlgEditSQL::SqlChanged() {
    ok_->Enable(false);
}

bool CDlgEditSQL::Accept() {
    const std::string text = sqlEdit_->GetValue().utf8_string();
    if (!IsAcceptableStatement(text)) {
        MessageBoxes().Show(sql_editor_texts::kEmptyStatement, BoxIcon::Information, ProductTitle());
        return false;
    }
    statement_ = text;
    return true;
}

}  // namespace missivant
