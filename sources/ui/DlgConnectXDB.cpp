/*
 * Runs the dialog that links a file or ODBC source, picks a table or SQL statement, maps its
 * columns to contact properties and saves the result as a link file. Choosing a source goes
 * through LinkTo and OpenDataSource to FillTables; choosing a table goes through SelectTable and
 * RefreshPreview to FillPreview. The choices gather in `definition_`, while `headers_` holds the
 * property number of each preview column, 0 for unmapped, and has to match the columns on show.
 * Accept checks the name, statement and mapping, in that order, before it writes the file. A
 * source must have been opened before OK is enabled.
 */
#include "sources/ui/DlgConnectXDB.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <filesystem>
#include <system_error>

#include "contacts/ContactsManager.h"
#include "platform/UiServices.h"
#include "platform/ui/WxText.h"
#include "kit/ui/ComboFill.h"
#include "kit/ui/ControlHelpers.h"
#include "sources/FieldMapping.h"
#include "sources/XDBSnapshot.h"
#include "sources/ui/MapFieldsDlg.h"
#include "storage/SettingsFile.h"

namespace missivant {

namespace fs = std::filesystem;

namespace {

// The code behind the window works with UTF-8 strings, so control texts are converted here on
// their way out of wxWidgets.
std::string Std(const wxString& text) {
    return std::string(text.utf8_str());
}

// std::tolower is undefined for negative values, so every byte passes through unsigned char first;
// a UTF-8 name holds bytes that are negative as plain char.
std::string LowerCopy(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Turns "ODBC;DSN=a" into "DSN=a". The prefix is matched in capitals at the very start. The
// definition keeps the string as it was given, so code that opens or takes apart the stored string
// strips it first.
std::string StripOdbcPrefix(std::string connect) {
    if (connect.starts_with("ODBC;")) connect.erase(0, 5);
    return connect;
}

constexpr char kUnmapped[] = "Unmapped";
// The widest a preview column grows to fit its values.
constexpr int kPreviewColumnMaxWidth = 260;

}  // namespace

CDlgConnectXDB::CDlgConnectXDB(wxWindow* parent, CXDBDataSource& definition, CXDBConnectHooks hooks)
    : wxDialog(parent, wxID_ANY, xdb_texts::kCaption, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      definition_(definition),
      hooks_(std::move(hooks)),
      customNames_(CContactsManager::GetCustomFieldTitles()) {
    // Hooks the caller left unset get a real window; a caller that sets them can drive the dialog
    // without one. `selectOdbc` and `editSql` get no default, and their handlers return false or
    // give up when they are absent.
    if (!hooks_.chooseFile)
        hooks_.chooseFile = [](wxWindow* owner, std::string& path) {
            wxFileDialog dialog(owner, "Select File", wxEmptyString, wxEmptyString, xdb_texts::kFileFilter,
                                wxFD_OPEN | wxFD_FILE_MUST_EXIST);
            if (dialog.ShowModal() != wxID_OK) return false;
            path = Std(dialog.GetPath());
            return true;
        };
    // OK without a chosen text counts as a cancel, so the heading keeps its mapping.
    if (!hooks_.chooseField)
        hooks_.chooseField = [this](int column, const std::string& current, std::string& text, int& property) {
            // Under the clicked heading, as a drop-down list.
            CDlgFieldSel dialog(this, current, customNames_, BelowListHeading(preview_, column));
            if (dialog.ShowModal() != wxID_OK || dialog.chosenText.empty()) return false;
            text = dialog.chosenText;
            property = dialog.chosenProperty;
            return true;
        };
    // The order matters: InitialState reads and sets the controls that BuildControls creates.
    BuildControls();
    InitialState();
}

CDlgConnectXDB::~CDlgConnectXDB() = default;

void CDlgConnectXDB::BuildControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Give this External Address Book a short simple name"), 0,
             wxLEFT | wxRIGHT | wxTOP, 8);
    name_ = new wxTextCtrl(this, kNameId);
    // This limits typing; CheckConnectionName still tests the length when a file is chosen and on
    // OK.
    name_->SetMaxLength(kConnectionNameMax);
    top->Add(name_, 0, wxEXPAND | wxALL, 8);

    auto* linkBox = new wxStaticBoxSizer(wxVERTICAL, this, "Link to a file or ODBC data source");
    auto* linkRow = new wxBoxSizer(wxHORIZONTAL);
    // Controls in a group are children of its static box rather than of the dialog, as
    // wxStaticBoxSizer expects.
    sourceName_ = new wxStaticText(linkBox->GetStaticBox(), kSourceNameId, " ");
    selectFile_ = new wxButton(linkBox->GetStaticBox(), kSelectFileId, "Select File...");
    selectOdbc_ = new wxButton(linkBox->GetStaticBox(), kSelectOdbcId, "Select ODBC...");
    linkRow->Add(sourceName_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    linkRow->Add(selectFile_, 0, wxALL, 4);
    linkRow->Add(selectOdbc_, 0, wxALL, 4);
    linkBox->Add(linkRow, 0, wxEXPAND);
    linkBox->Add(
        new wxStaticText(linkBox->GetStaticBox(), wxID_ANY,
                         "Tip: Use 'Select File...' to browse and connect to MS Excel, OpenDocument, MS "
                         "Access, CSV and Txt files and SQLite databases"),
        0, wxALL, 4);
    top->Add(linkBox, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    auto* tableBox = new wxStaticBoxSizer(wxVERTICAL, this, "Select the source table");
    auto* tableRow = new wxBoxSizer(wxHORIZONTAL);
    tables_ = new wxChoice(tableBox->GetStaticBox(), kTablesId);
    editSql_ = new wxButton(tableBox->GetStaticBox(), kEditSqlId, "Edit SQL...");
    tableRow->Add(tables_, 1, wxALL, 4);
    tableRow->Add(editSql_, 0, wxALL, 4);
    tableBox->Add(tableRow, 0, wxEXPAND);
    hint_ = new wxStaticText(tableBox->GetStaticBox(), kHintId, xdb_texts::kMappingHint);
    tableBox->Add(hint_, 0, wxALL, 4);
    preview_ = new wxListCtrl(tableBox->GetStaticBox(), kPreviewId, wxDefaultPosition, wxSize(560, 220),
                              wxLC_REPORT | wxLC_SINGLE_SEL);
    tableBox->Add(preview_, 1, wxEXPAND | wxALL, 4);
    top->Add(tableBox, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

    auto* optionsBox = new wxStaticBoxSizer(wxVERTICAL, this, "Additional Options");
    auto* formatRow = new wxBoxSizer(wxHORIZONTAL);
    autoFormat_ = new wxCheckBox(optionsBox->GetStaticBox(), kAutoFormatId,
                                 "Automatically Format Mobile Numbers for this Country:");
    country_ = new wxChoice(optionsBox->GetStaticBox(), kCountryId);
    dialling_ = new wxTextCtrl(optionsBox->GetStaticBox(), kDiallingId, wxEmptyString, wxDefaultPosition,
                               wxSize(60, -1), wxTE_READONLY);
    formatRow->Add(autoFormat_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    formatRow->Add(country_, 1, wxALL, 4);
    formatRow->Add(dialling_, 0, wxALL, 4);
    optionsBox->Add(formatRow, 0, wxEXPAND);
    auto* hugeRow = new wxBoxSizer(wxHORIZONTAL);
    hugeList_ = new wxCheckBox(optionsBox->GetStaticBox(), kHugeListId, "Treat as a Huge list");
    groupLabel_ = new wxStaticText(optionsBox->GetStaticBox(), 1915,
                                   "Automatically split the list into smaller groups of ");
    groupSize_ =
        new wxTextCtrl(optionsBox->GetStaticBox(), kGroupSizeId, "20000", wxDefaultPosition, wxSize(70, -1));
    groupMax_ = new wxStaticText(optionsBox->GetStaticBox(), 1916, "Contacts (max 20,000)");
    hugeRow->Add(hugeList_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    hugeRow->Add(groupLabel_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    hugeRow->Add(groupSize_, 0, wxALL, 4);
    hugeRow->Add(groupMax_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    optionsBox->Add(hugeRow, 0, wxEXPAND);
    rowCountText_ = new wxStaticText(optionsBox->GetStaticBox(), kRowCountId, wxEmptyString);
    optionsBox->Add(rowCountText_, 0, wxEXPAND | wxALL, 4);
    top->Add(optionsBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    ok_ = new wxButton(this, wxID_OK, "OK");
    buttons->AddStretchSpacer();
    buttons->Add(ok_, 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 4);
    top->Add(buttons, 0, wxEXPAND | wxALL, 4);
    SetSizerAndFit(top);
    CentreOnOwner(this);

    // Bound after all controls exist, since a handler may touch several of them: a click on the
    // huge-list box, for example, also sets the two labels and the size box.
    name_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { NameChanged(); });
    selectFile_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SelectFile(); });
    selectOdbc_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SelectOdbc(); });
    tables_->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { SelectTable(e.GetSelection()); });
    editSql_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EditSql(); });
    BindHeadingClicks(preview_, [this](int column) { ColumnClicked(column); });
    autoFormat_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { AutoFormatClicked(); });
    country_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { CountryChanged(); });
    hugeList_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { HugeListClicked(); });
    // The event is not skipped, so the standard closing of a wxDialog on OK does not run. The
    // dialog stays open until Accept has saved the link and ends it.
    ok_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Accept(); });
}

void CDlgConnectXDB::InitialState() {
    // These controls start disabled, and EnableLinkControls turns them on once a connection is
    // open and FillTables has filled the table list.
    tables_->Disable();
    editSql_->Disable();
    preview_->Disable();
    autoFormat_->Disable();
    country_->Disable();
    hugeList_->Disable();
    ok_->Disable();
    hint_->Hide();
    rowCountText_->Hide();

    originalName_ = definition_.uniqueName;
    // A definition with a name or a connect string is being edited. Together with `originalName_`
    // this lets the source keep its own name without counting as a duplicate, and lets Accept
    // recognise a rename.
    editMode_ = !definition_.uniqueName.empty() || !definition_.connect.empty();
    if (editMode_) {
        name_->ChangeValue(Wx(definition_.uniqueName));
        // A linked file shows as it did when it was chosen, not by the data source
        // name the link keeps for it.
        const std::string file = LinkedFileOf(definition_.connect);
        sourceName_->SetLabel(Wx(std::string(" ").append(file.empty() ? definition_.dataSourceName : file)));
    } else {
        name_->ChangeValue(xdb_texts::kPlaceholder);
        name_->SetFocus();
        name_->SelectAll();
    }
    // ChangeValue sends no text event, so the two Select buttons are set by hand. For a new link
    // the placeholder counts as no name and both stay disabled.
    NameChanged();

    const CSettingsFile& settings = GetSettingsFile();
    // A definition without a data source name is treated as new: the country comes from the
    // settings and automatic formatting starts ticked.
    if (!definition_.dataSourceName.empty()) {
        FillCountryCombo("countries.dat", country_, definition_.diallingCode, definition_.countryCode,
                         hooks_.folders);
        dialling_->ChangeValue(Wx(definition_.diallingCode));
        autoFormat_->SetValue(definition_.autoFormat != 0);
    } else {
        FillCountryCombo("countries.dat", country_, settings.GetCountryCode(), settings.GetCountryShortCode(),
                         hooks_.folders);
        dialling_->ChangeValue(Wx(settings.GetCountryCode()));
        autoFormat_->SetValue(true);
    }
    // The box is still disabled here, so this empties the dialling code again. When FillTables
    // enables the controls, AutoFormatClicked runs once more and CountryChanged brings the code
    // back from the selected country.
    AutoFormatClicked();

    if (!definition_.connect.empty()) {
        std::string error;
        if (!OpenDataSource(definition_.connect, error)) {
            MessageBoxes().Show(std::string(xdb_texts::kUnableToOpen).append(error), BoxIcon::Warning);
            return;
        }
        // FillTables has already selected the stored table or statement, so the preview and the
        // saved column headings return without a choice by the user.
        RefreshPreview();
    }
    groupSize_->ChangeValue(std::to_string(definition_.maxGroupSize));
    hugeList_->SetValue(definition_.hugeList != 0);
    HugeListClicked();
}

// Removes spaces and tabs at both ends, so "  my list " gives "my list". A name of blanks alone
// gives an empty text, which the name check reports as Empty.
std::string CDlgConnectXDB::TrimmedName() const {
    std::string name = Std(name_->GetValue());
    const auto first = name.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = name.find_last_not_of(" \t");
    return name.substr(first, last - first + 1);
}

void CDlgConnectXDB::NameChanged() {
    const std::string name = Std(name_->GetValue());
    // The text is judged as typed. A few spaces therefore enable the buttons, and the check of the
    // trimmed name in SelectFile then turns them down.
    const bool named = !name.empty() && name != xdb_texts::kPlaceholder;
    selectFile_->Enable(named);
    selectOdbc_->Enable(named);
}

// Starts over with another source. Preview, mapping and definition are emptied before the new
// source is opened, so a failed open does not leave the columns of the previous one on show. The
// arguments must not refer into `definition_`, because Reset runs before they are read; SelectOdbc
// passes its own copies.
void CDlgConnectXDB::LinkTo(const std::string& connect, const std::string& dataSourceName,
                            const std::string& shown) {
    // Lets waiting events run, such as the repaint where a closed file dialog stood, before the
    // open blocks the window.
    wxYield();
    EnableLinkControls(false);
    preview_->DeleteAllItems();
    preview_->DeleteAllColumns();
    headers_.clear();
    columnCount_ = 0;
    // FillTables looks at the stored table and custom statement, so those of the previous source
    // have to be gone before OpenDataSource runs.
    definition_.Reset();
    definition_.dataSourceName = dataSourceName;
    definition_.connect = connect;
    sourceName_->SetLabel(Wx(std::string(" ").append(shown.empty() ? dataSourceName : shown)));
    std::string error;
    if (!OpenDataSource(connect, error))
        MessageBoxes().Show(std::string(xdb_texts::kUnableToOpen).append(error), BoxIcon::Warning);
}

bool CDlgConnectXDB::SelectFile() {
    const std::string name = TrimmedName();
    // The name names the snapshot file: it is checked before any file is made.
    const ConnectionNameCheck check =
        CheckConnectionName(name, hooks_.sources, editMode_ ? originalName_ : std::string());
    if (check != ConnectionNameCheck::Ok) {
        MessageBoxes().Show(ConnectionNameMessage(check), BoxIcon::Information);
        name_->SetFocus();
        return false;
    }
    std::string path;
    // A cancelled choice returns before anything changes, so the present link stays as it is.
    if (!hooks_.chooseFile || !hooks_.chooseFile(this, path) || path.empty()) return false;
    const FileLinkPlan plan = PlanFileLink(path, name, hooks_.dataFolder);
    switch (plan.kind) {
        case FileLinkKind::UnsafePath:
            MessageBoxes().Show(xdb_texts::kUnsafePath, BoxIcon::Warning);
            return false;
        case FileLinkKind::Unsupported:
            MessageBoxes().Show(xdb_texts::kCannotLinkDirectly, BoxIcon::Information);
            return false;
        // The copy is made before LinkTo touches the dialog, so a file that cannot be read leaves
        // the present link in place. The refresh in OpenDataSource then normally finds the copy up
        // to date and does not repeat the work.
        case FileLinkKind::Snapshot: {
            wxBusyCursor wait;
            std::string error;
            if (!BuildFileSnapshot(path, plan.snapshotPath, error)) {
                MessageBoxes().Show(std::string(xdb_texts::kFileLinkFailed).append("\n\n").append(error),
                                    BoxIcon::Warning, "Please note");
                return false;
            }
            break;
        }
        case FileLinkKind::Access:
        case FileLinkKind::SQLite:
            break;
    }
    LinkTo(plan.connect, LowerCopy(name), path);
    // LinkTo shows its own error and returns nothing. OpenDataSource closes the old connection
    // first, so an open connection here means that the new link worked.
    return connection_.IsOpen();
}

bool CDlgConnectXDB::SelectOdbc() {
    if (!hooks_.selectOdbc) return false;
    // The hook works on copies, so a cancelled choice leaves the definition untouched.
    std::string connect = definition_.connect;
    std::string dsn = definition_.dataSourceName;
    if (!hooks_.selectOdbc(this, connect, dsn)) return false;
    // When the hook gives no name, the one in the connect string is used in lower case:
    // "dsn=Sales" gives "sales".
    if (dsn.empty()) dsn = LowerCopy(GetConnectValue(connect, "dsn"));
    LinkTo(connect, dsn);
    return connection_.IsOpen();
}

bool CDlgConnectXDB::OpenDataSource(const std::string& connect, std::string& error) {
    wxBusyCursor wait;
    const std::string plain = StripOdbcPrefix(connect);
    // Closed before any check, so that whether the connection is open afterwards tells about this
    // attempt and not about the previous source.
    connection_.Close();
    if (plain.empty()) {
        error = "Unable to open the selected datasource";
        return false;
    }
    // This comes before the driver opens the database: a snapshot whose original has changed is
    // rebuilt while the dialog's own connection is closed. Links to other sources pass through
    // unchanged.
    if (!RefreshFileSnapshot(plain, error)) return false;
    std::string driverText;
    if (!connection_.Open(plain, driverText)) {
        error = OpenFailureText(driverText);
        return false;
    }
    // The quote character depends on the driver. The preview statement and the statement saved by
    // Accept both quote the table name with it.
    quote_ = connection_.IdentifierQuote();
    return FillTables();
}

// Entry 0 is a prompt, which GetSelectedQuery refuses, so no statement runs until something else
// is selected. A stored custom statement takes entry 1 and the tables follow. The result is true
// even when the catalogue is empty or cannot be read, because the connection itself is open.
bool CDlgConnectXDB::FillTables() {
    tables_->Clear();
    tables_->Append(xdb_texts::kNoData);
    int selection = 0;
    std::vector<std::string> names;
    std::string error;
    if (!ListCatalogueTables(connection_, names, error)) {
        MessageBoxes().Show("Unable to read the tables/views", BoxIcon::Information);
    } else if (!names.empty()) {
        tables_->Clear();
        tables_->Append(xdb_texts::kClickToSelect);
        if (!definition_.customSql.empty()) {
            tables_->Append(Wx(CustomSqlEntryText(definition_.customSql)));
            selection = 1;
        }
        for (const std::string& name : names) {
            const int at = tables_->Append(Wx(name));
            // Accept leaves `customSql` in place when a table is chosen, so both can be stored.
            // The table then wins, because this runs after the custom entry was selected.
            if (!definition_.table.empty() && name == definition_.table) selection = at;
        }
    }
    tables_->SetSelection(selection);
    EnableLinkControls(true);
    return true;
}

void CDlgConnectXDB::EnableLinkControls(bool enable) {
    tables_->Enable(enable);
    preview_->Enable(enable);
    ok_->Enable(enable);
    autoFormat_->Enable(enable);
    hugeList_->Enable(enable);
    hint_->Show(enable);
    rowCountText_->Show(enable);
    // Enabled in either case; EditSql returns by itself when the list has no usable selection.
    editSql_->Enable(true);
    // AutoFormatClicked tests whether its box is enabled, so it has to follow the Enable calls
    // above. The two calls bring the country list and the group-size controls into line.
    AutoFormatClicked();
    HugeListClicked();
    // Showing or hiding the two texts changes the space they need, so the sizers have to place
    // everything again.
    Layout();
}

bool CDlgConnectXDB::SelectedStatement(SelectedQuery& out) const {
    const int selection = tables_->GetSelection();
    // wxNOT_FOUND is -1, which the cast below would turn into a huge index.
    if (selection == wxNOT_FOUND) return false;
    return GetSelectedQuery(selection, Std(tables_->GetString(static_cast<unsigned>(selection))), definition_,
                            quote_, out);
}

bool CDlgConnectXDB::SelectTable(int index) {
    wxBusyCursor wait;
    if (index >= 0 && index < static_cast<int>(tables_->GetCount())) tables_->SetSelection(index);
    // The map goes by column number, so it means nothing for another table. It must be cleared
    // before the refresh, where SetHeaderCaptions would lay the old properties over the new
    // columns.
    ClearMapping();
    return RefreshPreview();
}

bool CDlgConnectXDB::RefreshPreview() {
    SelectedQuery query;
    if (!SelectedStatement(query)) return false;
    std::string error;
    const bool ok = FillPreview(preview_, query.statement, false, kPreviewRowLimit, rowCount_, error);
    ShowRowCount();
    SetHeaderCaptions();
    return ok;
}

// Shows column names in one of two ways. With `namesInHeaders` the headings read "[name]" and the
// first row is blank; otherwise the headings read "Unmapped" and the first row holds the names.
// Given at least one column, data therefore starts at row 1 either way.
bool CDlgConnectXDB::FillPreview(wxListCtrl* list, const std::string& statement, bool namesInHeaders,
                                 int rowLimit, long long& rowCount, std::string& error) {
    XDBPreview preview;
    const bool ok = FillXDBPreview(connection_, statement, rowLimit, preview, error);
    // A negative count means that none was obtained, and the caller's `rowCount` keeps its value.
    // Both failure returns come before the list is touched, so the earlier preview stays in view.
    if (preview.rowCount < 0) return false;
    rowCount = preview.rowCount;
    if (!ok) return false;
    list->DeleteAllItems();
    list->DeleteAllColumns();
    for (const std::string& name : preview.columns)
        list->AppendColumn(
            Wx(namesInHeaders ? std::string("[").append(name).append("]") : std::string(kUnmapped)),
            wxLIST_FORMAT_LEFT, 100);
    // The first row holds the names, or stays empty when they are in the headers.
    if (!preview.columns.empty()) list->InsertItem(0, wxEmptyString);
    for (std::size_t c = 0; c < preview.columns.size() && !namesInHeaders; ++c)
        list->SetItem(0, static_cast<long>(c), Wx(std::string("[").append(preview.columns[c]).append("]")));
    for (const auto& row : preview.rows) {
        // The row is inserted empty and then filled cell by cell, since a report list needs the
        // item before its columns can be set.
        const long at = list->InsertItem(list->GetItemCount(), wxEmptyString);
        for (std::size_t c = 0; c < row.size(); ++c) list->SetItem(at, static_cast<long>(c), Wx(row[c]));
    }
    // Each column as wide as its heading or its widest value, within bounds.
    FitListColumns(list, kPreviewColumnMaxWidth);
    // `columnCount_` and `headers_` describe the dialog's own preview, so filling another list
    // must not disturb them. All columns start unmapped; the caller restores a stored map through
    // SetHeaderCaptions.
    if (list == preview_) {
        columnCount_ = static_cast<int>(preview.columns.size());
        headers_.assign(preview.columns.size(), 0);
    }
    return true;
}

void CDlgConnectXDB::ShowRowCount() {
    // A source above the limit has its huge-list box ticked for the user. SetValue sends no event,
    // so the handler is called by hand to enable the size box and take over its value.
    if (rowCount_ > kDefaultMaxGroupSize) {
        hugeList_->SetValue(true);
        HugeListClicked();
    }
    rowCountText_->SetLabel(Wx(missivant::RowCountText(rowCount_)));
}

std::string CDlgConnectXDB::HeaderText(int column) const {
    return GetColumnHeading(preview_, column);
}

int CDlgConnectXDB::ColumnWidth(int column) const {
    return preview_->GetColumnWidth(column);
}

// Changes the visible heading and the entry in `headers_` together, so the two cannot drift apart.
// Property 0 shows "Unmapped" whatever `text` says, and a column outside the preview is ignored.
void CDlgConnectXDB::SetColumnHeader(int column, const std::string& text, int property) {
    if (column < 0 || column >= static_cast<int>(headers_.size())) return;
    SetColumnHeading(preview_, column, property == 0 ? std::string(kUnmapped) : text);
    headers_[static_cast<std::size_t>(column)] = property;
}

// Drops the stored map as well as the headings on show. Clearing the headings alone would let the
// next SetHeaderCaptions bring the old mapping back.
void CDlgConnectXDB::ClearMapping() {
    definition_.columnMap.clear();
    for (std::size_t c = 0; c < headers_.size(); ++c) SetColumnHeader(static_cast<int>(c), kUnmapped, 0);
}

// Lays the stored map over a freshly filled preview. An entry for column 6 is passed over when the
// result has just 4 columns, and the remaining entries still apply.
void CDlgConnectXDB::SetHeaderCaptions() {
    for (const auto& [column, property] : definition_.columnMap)
        if (property != CONTACT_PROPERTY_NONE && column >= 0 && column < static_cast<int>(headers_.size()))
            SetColumnHeader(column, PropertyName(property, customNames_), property);
}

void CDlgConnectXDB::ColumnClicked(int column) {
    if (column < 0 || column >= static_cast<int>(headers_.size()) || !hooks_.chooseField) return;
    std::string text;
    int property = 0;
    if (!hooks_.chooseField(column, HeaderText(column), text, property)) return;
    // Hiding changes the width alone. The column keeps its property in `headers_`, so a mapped
    // column is still collected on OK after it has been hidden.
    if (text == mapping_texts::kHide) {
        preview_->SetColumnWidth(column, 0);
        return;
    }
    // The heading reads as it does when the link is opened again, and shows whole.
    SetColumnHeader(column, property != 0 ? PropertyName(property, customNames_) : text, property);
    FitListColumns(preview_, kPreviewColumnMaxWidth);
}

void CDlgConnectXDB::EditSql() {
    wxBusyCursor wait;
    // Kept for the comparison further down, because FillPreview overwrites `columnCount_`.
    const int columns = columnCount_;
    SelectedQuery query;
    if (!SelectedStatement(query)) return;
    // The first edit starts from the statement of the selected table, so the editor opens with
    // something that runs.
    if (definition_.customSql.empty()) definition_.customSql = query.statement;
    std::string statement = definition_.customSql;
    if (!hooks_.editSql || !hooks_.editSql(*this, statement)) return;
    // An emptied or unchanged statement leaves the table list, the preview and the mapping alone.
    if (statement.empty() || statement == definition_.customSql) return;
    // The table name is cleared along with this, so that FillTables selects the custom entry when
    // the link is opened again.
    definition_.sql = definition_.customSql = statement;
    definition_.table.clear();
    // The old entry is found by its text and not by its place: FillTables puts it second, while
    // the line after this loop appends the new one at the end. Removing it first keeps a single
    // custom entry in the list.
    for (unsigned i = 0; i < tables_->GetCount(); ++i)
        if (Std(tables_->GetString(i)).starts_with("<custom SQL")) {
            tables_->Delete(i);
            break;
        }
    // SetSelection sends no event, so SelectTable does not run and the stored mapping survives.
    // The preview is filled directly below instead.
    tables_->SetSelection(tables_->Append(Wx(CustomSqlEntryText(statement))));
    std::string error;
    FillPreview(preview_, statement, true, kPreviewRowLimit, rowCount_, error);
    ShowRowCount();
    // With the same number of columns, as after a change to a WHERE clause, the stored map is kept
    // and its captions are put back. Going from 5 columns to 4 drops it, since the column numbers
    // may no longer fit.
    if (columns != columnCount_) ClearMapping();
    SetHeaderCaptions();
}

void CDlgConnectXDB::AutoFormatClicked() {
    // The box can be ticked while no source is open. Testing that it is enabled as well keeps the
    // country list off until then.
    if (autoFormat_->IsChecked() && autoFormat_->IsEnabled()) {
        country_->Enable();
        CountryChanged();
    } else {
        country_->Disable();
        dialling_->ChangeValue(wxEmptyString);
    }
}

void CDlgConnectXDB::CountryChanged() {
    const int selection = country_->GetSelection();
    // No selection, or the first entry, leaves the dialling code as it is.
    if (selection <= 0) return;
    // Each entry carries its dialling code as a number; 0 stands for none and shows an empty box.
    const long code = GetComboItemData(country_, static_cast<unsigned>(selection));
    dialling_->ChangeValue(code == 0 ? wxString() : wxString::Format("%ld", code));
}

// Reads the typed group size as well as setting the controls. "50000" or "0" becomes 20000 in both
// the box and the definition, while "500" stays. The box is rewritten just when its text differs.
void CDlgConnectXDB::HugeListClicked() {
    const bool huge = hugeList_->IsChecked();
    groupLabel_->Enable(huge);
    groupMax_->Enable(huge);
    groupSize_->Enable(huge);
    // An unticked box leaves the stored size alone; Accept then puts the default there.
    if (!huge) return;
    const std::string typed = Std(groupSize_->GetValue());
    const int size = ClampGroupSize(typed);
    if (std::to_string(size) != typed) groupSize_->ChangeValue(std::to_string(size));
    definition_.maxGroupSize = size;
}

// Collects into a local map and moves it into the definition after both checks have passed, so a
// rejected mapping leaves the stored one unchanged.
bool CDlgConnectXDB::ValidateMapping() {
    CContactPropertyMap map;
    const MappingCheck check = CollectMapping(headers_, columnCount_, false, map);
    if (check == MappingCheck::Duplicate) {
        MessageBoxes().Show(mapping_texts::kDuplicate, BoxIcon::Information);
        return false;
    }
    if (check == MappingCheck::Insufficient) {
        MessageBoxes().Show(mapping_texts::kInsufficient, BoxIcon::Information);
        return false;
    }
    definition_.columnMap = std::move(map);
    return true;
}

// Name, options, statement and mapping are settled in this order, then the file is written and a
// rename is completed. A false result leaves the dialog open. The options have by then reached the
// definition if a later step failed, and the next OK sets them again.
bool CDlgConnectXDB::Accept() {
    const std::string name = TrimmedName();
    const bool renamed = editMode_ && name != originalName_;
    ConnectionNameCheck check =
        CheckConnectionName(name, hooks_.sources, editMode_ ? originalName_ : std::string());
    // A link file of that name that belongs to no other source listed (say, one that
    // could not be read) is not overwritten either.
    std::error_code ec;
    // A plain edit skips this test, because its own file is expected to be there. The last
    // comparison lets a renamed source through when its new name leads to the file it already has.
    if (check == ConnectionNameCheck::Ok && (!editMode_ || renamed) && !hooks_.dataFolder.empty() &&
        fs::exists(fs::path(hooks_.dataFolder) / MakeLinkFileName(name), ec) &&
        MakeLinkFileName(name) != definition_.fileName)
        check = ConnectionNameCheck::Duplicate;
    if (check != ConnectionNameCheck::Ok) {
        MessageBoxes().Show(ConnectionNameMessage(check), BoxIcon::Information);
        name_->SetFocus();
        return false;
    }
    // A DSN in the connect string takes precedence over the stored data source name. Without
    // either, the lower-case connection name is used.
    const std::string dsn = LowerCopy(GetConnectValue(StripOdbcPrefix(definition_.connect), "dsn"));
    if (!dsn.empty()) definition_.dataSourceName = dsn;
    if (definition_.dataSourceName.empty()) definition_.dataSourceName = LowerCopy(name);

    definition_.autoFormat = autoFormat_->IsChecked() ? 1 : 0;
    definition_.hugeList = hugeList_->IsChecked() ? 1 : 0;
    if (!hugeList_->IsChecked()) definition_.maxGroupSize = kDefaultMaxGroupSize;
    // Reached when the user has unticked the box that ShowRowCount ticked. It is ticked again, and
    // the flag is set by hand because it was copied from the box above, before this correction.
    if (rowCount_ > kDefaultMaxGroupSize && !hugeList_->IsChecked()) {
        ShowRowCount();
        definition_.hugeList = 1;
        std::string notice = xdb_texts::kHugeNotice;
        // Each value replaces the first "%s" still in the text, so the values must stand in the
        // template's order: source, number of contacts, maximum. The counts must match too: with
        // no "%s" left to find, replace would throw.
        for (const std::string& value :
             {definition_.dataSourceName, WithThousands(rowCount_), WithThousands(kDefaultMaxGroupSize)})
            notice.replace(notice.find("%s"), 2, value);
        MessageBoxes().Show(notice, BoxIcon::Information);
    }
    // The size box has no handler of its own, so a number typed since the last click is taken over
    // here.
    HugeListClicked();
    const int selection = country_->GetSelection();
    definition_.countryCode =
        selection == wxNOT_FOUND
            ? std::string()
            : GetTextInBrackets(Std(country_->GetString(static_cast<unsigned>(selection))));
    definition_.diallingCode = Std(dialling_->GetValue());

    SelectedQuery query;
    // Without a table or statement to run there is nothing to save, and the dialog stays open
    // without a message.
    if (!SelectedStatement(query)) return false;
    if (query.custom) {
        definition_.customSql = query.statement;
        definition_.sql = query.statement;
        definition_.table.clear();
    } else {
        definition_.table = query.table;
        // Ordered by every column, so that sub-group ranges keep their rows between loads.
        definition_.sql = BuildTableStatement(query.table, quote_, columnCount_);
    }
    if (!ValidateMapping()) return false;

    // The link file follows the name: a renamed source moves to "<new name>.qxdb", so
    // a later source of the old name never meets its file.
    const std::string oldFile = definition_.fileName;
    // A plain edit keeps its file name; a new or renamed source gets one made from the new name.
    if (definition_.fileName.empty() || renamed) definition_.fileName = MakeLinkFileName(name);
    definition_.uniqueName = name;
    const fs::path path = fs::path(hooks_.dataFolder) / definition_.fileName;
    // After a failed save the old file name is put back. The next attempt then compares against
    // the right file, and a rename still knows which one to remove.
    if (definition_.fileName.empty() || !definition_.SaveToFile(path.string())) {
        definition_.fileName = oldFile;
        MessageBoxes().Show(xdb_texts::kSaveFailed, BoxIcon::Warning);
        return false;
    }
    // The old file goes after the new one has been written, so a failed save cannot leave the
    // source without a link file. When both names are equal the removal is skipped, as it would
    // delete the file just saved.
    if (renamed) {
        if (!oldFile.empty() && oldFile != definition_.fileName)
            fs::remove(fs::path(hooks_.dataFolder) / oldFile, ec);
        if (hooks_.sources != nullptr) {
            // The list still holds the source under its old name, so it is looked up by that. Its
            // name and file name are updated here so that later duplicate checks see the new name;
            // a source not in the list is left to the caller.
            const int at = hooks_.sources->FindIndexByName(originalName_);
            if (at >= 0) {
                CXDBDataSource& entry = hooks_.sources->sources[static_cast<std::size_t>(at)];
                entry.uniqueName = name;
                entry.fileName = definition_.fileName;
            }
        }
    }
    // EndModal is valid just for a dialog shown with ShowModal. When Accept is called on one that
    // is not modal, the result alone reports the success.
    if (IsModal()) EndModal(wxID_OK);
    return true;
}

}  // namespace missivant
