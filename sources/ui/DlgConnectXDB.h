// CDlgConnectXDB: the "Connect to an external database" dialog. The user names the
// source, links a file ("Select File...") or an ODBC data source ("Select ODBC..."),
// picks a table or writes a statement ("Edit SQL..."), maps the preview's columns by
// clicking their headers, sets number formatting and the huge-list split, and OK
// checks everything and writes the link file. The rules live in sources/XDBConnect.h.
//
// The SQL editor, the data-source chooser, the file chooser and the field choice are
// hooks (CXDBConnectHooks) that the wiring code sets; a hook left empty leaves its
// button without effect. UI thread only.
#pragma once

#include <wx/dialog.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sources/ExternalSources.h"
#include "sources/OdbcConnection.h"
#include "sources/XDBConnect.h"
#include "storage/CountryList.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxListCtrl;
class wxStaticText;
class wxTextCtrl;

namespace missivant {

class CDlgConnectXDB;

struct CXDBConnectHooks {
    // The collection the name must be unique in (null: no check).
    CXDBDataSources* sources = nullptr;
    // Where the link file (and a file's snapshot) is written.
    std::string dataFolder;
    // The country list's folders (FillCountryCombo).
    ListFolders folders;
    // The path of a file to link; false when the user cancelled. Default: the open-file dialog.
    std::function<bool(wxWindow* owner, std::string& path)> chooseFile;
    // The data-source chooser: starts with the definition's connect string and data
    // source name; true (both replaced) on OK.
    std::function<bool(wxWindow* owner, std::string& connect, std::string& dataSourceName)> selectOdbc;
    // The SQL editor over `statement`; true with the new statement on OK.
    std::function<bool(CDlgConnectXDB& owner, std::string& statement)> editSql;
    // A header's mapping choice; default: CDlgFieldSel.
    std::function<bool(int column, const std::string& current, std::string& text, int& property)> chooseField;
};

class CDlgConnectXDB final : public wxDialog {
public:
    static constexpr int kNameId = 1919, kSourceNameId = 1918, kSelectFileId = 1906, kSelectOdbcId = 1905,
                         kTablesId = 1883, kEditSqlId = 1631, kPreviewId = 1907, kAutoFormatId = 1215,
                         kCountryId = 1011, kDiallingId = 1202, kHugeListId = 1216, kGroupSizeId = 1605,
                         kHintId = 1910, kRowCountId = 1913;

    // `definition` is edited in place; it holds the result after OK (an empty
    // definition for a new link).
    CDlgConnectXDB(wxWindow* parent, CXDBDataSource& definition, CXDBConnectHooks hooks);
    ~CDlgConnectXDB() override;

    // The commands (public so that tests drive them as the buttons do).
    void NameChanged();
    bool SelectFile();
    bool SelectOdbc();
    bool SelectTable(int index);
    void EditSql();
    void ColumnClicked(int column);
    void AutoFormatClicked();
    void CountryChanged();
    void HugeListClicked();
    // OK: true when every check passed and the link file was written (the dialog ends).
    bool Accept();

    // Opens a connect string and fills the table list; false with the error text.
    bool OpenDataSource(const std::string& connect, std::string& error);
    // Fills a list control with a statement's columns and at most `rowLimit` rows.
    bool FillPreview(wxListCtrl* list, const std::string& statement, bool namesInHeaders, int rowLimit,
                     long long& rowCount, std::string& error);

    CXDBDataSource& Definition() { return definition_; }
    bool IsEditMode() const { return editMode_; }
    long long RowCount() const { return rowCount_; }
    void SetRowCount(long long rows) { rowCount_ = rows; }
    int ColumnCount() const { return columnCount_; }
    const std::vector<int>& Headers() const { return headers_; }
    std::string HeaderText(int column) const;
    int ColumnWidth(int column) const;
    void SetColumnHeader(int column, const std::string& text, int property);
    COdbcConnection& Connection() { return connection_; }

    wxTextCtrl* NameEdit() const { return name_; }
    wxChoice* Tables() const { return tables_; }
    wxListCtrl* Preview() const { return preview_; }
    wxCheckBox* HugeListBox() const { return hugeList_; }
    wxTextCtrl* GroupSizeEdit() const { return groupSize_; }
    wxCheckBox* AutoFormatBox() const { return autoFormat_; }
    wxChoice* Countries() const { return country_; }
    wxStaticText* SourceName() const { return sourceName_; }
    wxStaticText* RowCountText() const { return rowCountText_; }

private:
    void BuildControls();
    void InitialState();
    bool FillTables();
    void EnableLinkControls(bool enable);
    bool RefreshPreview();
    void ShowRowCount();
    void ClearMapping();
    void SetHeaderCaptions();
    bool SelectedStatement(SelectedQuery& out) const;
    std::string TrimmedName() const;
    // `shown`: what the source line shows (the chosen file); empty: the data source name.
    void LinkTo(const std::string& connect, const std::string& dataSourceName, const std::string& shown = {});
    bool ValidateMapping();

    CXDBDataSource& definition_;
    CXDBConnectHooks hooks_;
    COdbcConnection connection_;
    std::string quote_ = "\"";
    std::string originalName_;
    std::vector<std::string> customNames_;
    std::vector<int> headers_;
    int columnCount_ = 0;
    long long rowCount_ = 0;
    bool editMode_ = false;

    wxTextCtrl* name_;
    wxStaticText* sourceName_;
    wxButton* selectFile_;
    wxButton* selectOdbc_;
    wxChoice* tables_;
    wxButton* editSql_;
    wxListCtrl* preview_;
    wxCheckBox* autoFormat_;
    wxChoice* country_;
    wxTextCtrl* dialling_;
    wxCheckBox* hugeList_;
    wxStaticText* groupLabel_;
    wxTextCtrl* groupSize_;
    wxStaticText* groupMax_;
    wxStaticText* hint_;
    wxStaticText* rowCountText_;
    wxButton* ok_;
};

}  // namespace missivant
