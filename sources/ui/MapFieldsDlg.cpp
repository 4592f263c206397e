/*
 * Lets the user assign a contact property to each column of an import source, over a preview of
 * its rows. A heading press waits for the mouse release, opens the chooser below that heading and
 * puts the choice into the column's caption and into headers_, which holds one property per
 * column, 0 for unmapped. ReloadPreview resets headers_, so a mapping survives a reload by passing
 * through the engine's settings: Collect, ReloadPreview, then ShowMappedHeaders. Column count,
 * worksheet and column map reach those settings while the dialog is open; the separator and the
 * two check boxes follow when Accept succeeds.
 */
#include "sources/ui/MapFieldsDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>

#include "contacts/ContactsManager.h"
#include "kit/ui/ControlHelpers.h"
#include "kit/ui/WindowFrame.h"
#include "platform/UiServices.h"
#include "platform/ui/WxText.h"
#include "sources/ImportEngine.h"
#include "storage/ResourceLibrary.h"

namespace missivant {

namespace {
// Pixels: both the preview's initial width and the width at which the guidance text wraps, so the
// two line up.
constexpr int kPreviewWidth = 640;

// Waits for the mouse buttons to be up after a heading's press, then reports the
// column. It lives as long as its list.
class CHeadingClickWatch final : public wxTimer {
public:
    // Hooks itself to the list's events. The lambdas capture this, so the object must live on the
    // heap: the destroy handler below frees it with delete.
    CHeadingClickWatch(wxListCtrl* list, std::function<void(int column)> clicked)
        : list_(list), clicked_(std::move(clicked)) {
        // A press just notes the column and starts the repeating timer. A second press before the
        // callback replaces the column, so the latest heading is the one reported.
        list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) {
            column_ = e.GetColumn();
            Start(kPollMs);
        });
        // Destroy events also travel up from child windows, so the sender is compared with the
        // list before anything is freed. Nothing may touch a member after the delete. Destroying
        // the wxTimer base stops a poll still running.
        list->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
            e.Skip();
            if (e.GetEventObject() == list_) delete this;
        });
    }
    // Runs every kPollMs and returns at once while any mouse button is down, leaving the timer
    // running for the next look.
    void Notify() override {
        if (wxGetMouseState().ButtonIsDown(wxMOUSE_BTN_ANY)) return;
        // Stopped before the callback, since that may run a modal dialog: its event loop would
        // keep delivering ticks, and each would call back again.
        Stop();
        clicked_(column_);
    }

private:
    static constexpr int kPollMs = 20;
    // Not owned. It serves to recognise the list's own destroy event.
    wxListCtrl* list_;
    std::function<void(int)> clicked_;
    // The heading last pressed; -1 until the first press.
    int column_ = -1;
};
}  // namespace

void BindHeadingClicks(wxListCtrl* list, std::function<void(int column)> clicked) {
    // No owner keeps this pointer: the watch deletes itself when the list is destroyed.
    new CHeadingClickWatch(list, std::move(clicked));
    // The headings are clicked where they show: they keep above their columns.
    KeepHeadingsInStep(list);
}

wxPoint BelowListHeading(const wxListCtrl* list, int column) {
    // The column's cell in the first row, where the list shows it (scrolled sideways
    // too): the row starts right below the headings.
    wxRect cell;
    // A first row scrolled up out of place, or a list without rows, gives no usable cell; the
    // position is then estimated below.
    if (list->GetItemCount() > 0 && list->GetSubItemRect(0, column, cell) && cell.y > 0)
        return list->ClientToScreen(cell.GetTopLeft());
    int x = 0;
    // Sums the widths of the columns to the left: with widths 100, 120 and 100, column 2 starts at
    // 220. A hidden column adds 0. The count check keeps a column number that is too large from
    // asking for widths that do not exist.
    for (int c = 0; c < column && c < list->GetColumnCount(); ++c) x += list->GetColumnWidth(c);
    // Heading height is taken as one line of text plus 12 pixels of padding.
    return list->ClientToScreen(wxPoint(x, list->GetCharHeight() + 12));
}

CDlgFieldSel::CDlgFieldSel(wxWindow* parent, const std::string& current,
                           const std::vector<std::string>& customNames, const wxPoint& under)
    : wxDialog(parent, wxID_ANY, "Map Field"), choices_(FieldChoices(customNames)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    list_ = new wxListBox(this, kListId);
    for (const auto& [text, property] : choices_) list_->Append(Wx(text));
    // The current choice shows selected, also where the heading names its field as the
    // mapping shows it ("Mobile No" for "Mobile Number").
    for (std::size_t i = 0; i < choices_.size(); ++i)
        if (const auto& [text, property] = choices_[i];
            text == current || (property != 0 && PropertyName(property, customNames) == current))
            list_->SetSelection(static_cast<int>(i));
    sizer->Add(list_, 1, wxEXPAND | wxALL, 4);
    // Every choice in view, within the screen's height.
    const int display = wxDisplay::GetFromWindow(parent != nullptr ? parent : this);
    // A window on no display gives wxNOT_FOUND (-1), which becomes display 0.
    const wxRect area = wxDisplay(static_cast<unsigned>(std::max(0, display))).GetClientArea();
    const int rowHeight = GetCharHeight() + 12;
    // Leaves four rows' height of the screen free. With 28 pixel rows and a 1040 pixel area the
    // limit is 928: 30 choices need 848 and all show, 40 would need 1128 and the list scrolls.
    const int listHeight =
        std::min(static_cast<int>(choices_.size()) * rowHeight + 8, area.height - 4 * rowHeight);
    list_->SetMinSize(wxSize(std::max(220, list_->GetBestSize().x), listHeight));
    SetSizerAndFit(sizer);
    KeepPlaceWhenShown(this);
    // Keeps the whole dialog on the display. With the area's right edge at 1919 and a dialog 240
    // wide, a heading at x 1800 moves it to 1679. The inner max keeps the upper bound from falling
    // below the lower, which std::clamp does not allow; a dialog larger than the area starts at
    // its left or top edge.
    if (under != wxDefaultPosition) {
        const wxSize size = GetSize();
        Move(std::clamp(under.x, area.x, std::max(area.x, area.GetRight() - size.x)),
             std::clamp(under.y, area.y, std::max(area.y, area.GetBottom() - size.y)));
    } else {
        CentreOnParent();
    }
    list_->SetFocus();
    if (list_->GetSelection() != wxNOT_FOUND) list_->EnsureVisible(list_->GetSelection());
    // Only the user's own choice ends the dialog: a click on an item, or Enter or a
    // double click (the list's activation). A selection alone is no choice: the
    // toolkit selects the first row by itself while the dialog is being shown, before
    // its modal loop runs, and ending the dialog then would leave it modal but hidden.
    list_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent& e) { Choose(e.GetSelection()); });
    // The arrow, page, Home and End keys move from the row shown selected, which Enter
    // (the activation above) then chooses. Left to the toolkit, they moved a keyboard
    // cursor of its own that stayed on the first row while the current choice showed
    // selected.
    list_->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) { MoveSelection(e); });
    // The release is passed on so that the list box finishes its own handling, and Choose is
    // queued to run after this event, so the dialog does not end inside its list's mouse handler.
    // The row comes from the pointer, not from the selection; a release below the last row chooses
    // nothing.
    list_->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
        e.Skip();
        const int index = list_->HitTest(e.GetPosition());
        if (index != wxNOT_FOUND) CallAfter([this, index] { Choose(index); });
    });
}

// Moves the selection without choosing: SetSelection sends no event, so the dialog stays open.
// Keys handled here are not skipped, which keeps the toolkit from moving as well; all others go on
// to it.
void CDlgFieldSel::MoveSelection(wxKeyEvent& e) {
    constexpr int kPage = 8;
    const int last = static_cast<int>(list_->GetCount()) - 1;
    const int at = list_->GetSelection();
    int next = at;
    switch (e.GetKeyCode()) {
    case WXK_DOWN:
    // With nothing selected, up, down and both page keys start at the first row.
    case WXK_NUMPAD_DOWN: next = at == wxNOT_FOUND ? 0 : at + 1; break;
    case WXK_UP:
    case WXK_NUMPAD_UP: next = at == wxNOT_FOUND ? 0 : at - 1; break;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN: next = at == wxNOT_FOUND ? 0 : at + kPage; break;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP: next = at == wxNOT_FOUND ? 0 : at - kPage; break;
    case WXK_HOME:
    case WXK_NUMPAD_HOME: next = 0; break;
    case WXK_END:
    case WXK_NUMPAD_END: next = last; break;
    default: e.Skip(); return;
    }
    // An empty list has last at -1, and std::clamp needs an upper bound no lower than 0.
    if (last < 0) return;
    // Stops at the ends instead of wrapping: among 20 rows, page down from row 15 gives 23 and
    // lands on 19; page up from row 3 gives -5 and lands on 0.
    next = std::clamp(next, 0, last);
    list_->SetSelection(next);
    list_->EnsureVisible(next);
}

// An index out of range still ends the dialog with OK but leaves chosenText as it was, normally
// empty. That is why chooseField tests the text besides the return code.
void CDlgFieldSel::Choose(int index) {
    if (index >= 0 && index < static_cast<int>(choices_.size())) {
        chosenText = choices_[static_cast<std::size_t>(index)].first;
        chosenProperty = choices_[static_cast<std::size_t>(index)].second;
    }
    // EndModal is valid just while a modal loop runs. Without one, the return code alone carries
    // the result.
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}

CDlgMapFieldsByRow::CDlgMapFieldsByRow(wxWindow* parent, CImportEngine& engine)
    : wxDialog(parent, wxID_ANY, "Map Fields", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      engine_(engine),
      customNames_(CContactsManager::GetCustomFieldTitles()) {
    // A reference to the engine's live settings, not a copy: what FillWorksheetList and
    // ReloadPreview write below is seen through it.
    const CIWizInfo& info = engine_.Settings();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* guidance = new wxStaticText(this, 1081, mapping_texts::kGuidance);
    guidance->Wrap(kPreviewWidth);
    sizer->Add(guidance, 0, wxALL | wxEXPAND, 6);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* sepLabel = new wxStaticText(this, 1417, "Column Separator:");
    separator_ = new wxComboBox(this, kSeparatorId);
    auto* sheetLabel = new wxStaticText(this, 1419, "Worksheet to Import:");
    worksheet_ = new wxChoice(this, kWorksheetId);
    row->Add(sepLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    row->Add(separator_, 0, wxRIGHT, 12);
    row->Add(sheetLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    row->Add(worksheet_, 1);
    sizer->Add(row, 0, wxALL | wxEXPAND, 6);
    preview_ = new wxListCtrl(this, kPreviewId, wxDefaultPosition, wxSize(kPreviewWidth, 300), wxLC_REPORT);
    sizer->Add(preview_, 1, wxALL | wxEXPAND, 6);
    sizer->Add(new wxStaticText(this, wxID_ANY, mapping_texts::kPreviewNote), 0, wxLEFT | wxRIGHT, 6);
    auto* options = new wxStaticBoxSizer(wxVERTICAL, this, "Options");
    ignoreFirstRow_ =
        new wxCheckBox(options->GetStaticBox(), kIgnoreFirstRowId, "Ignore First Row (column names)");
    generateNames_ = new wxCheckBox(options->GetStaticBox(), kGenerateNamesId,
                                    "Automatically generate First Name, Surname and Display Name ");
    options->Add(ignoreFirstRow_, 0, wxALL, 3);
    options->Add(generateNames_, 0, wxALL, 3);
    sizer->Add(options, 0, wxALL | wxEXPAND, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kBestGuessId, "Best Guess"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, kResetId, "Reset"), 0, wxRIGHT, 4);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    sizer->Add(buttons, 0, wxALL | wxEXPAND, 6);
    SetSizerAndFit(sizer);
    // Within the screen, over its parent.
    const int display = wxDisplay::GetFromWindow(parent ? parent : this);
    const wxRect area = wxDisplay(static_cast<unsigned>(std::max(0, display))).GetClientArea();
    wxSize size = GetSize();
    // Shrinks each dimension to the display where needed and enlarges neither: 700 x 1100 on a
    // 1920 x 1040 area becomes 700 x 1040.
    size.DecTo(area.GetSize());
    SetSize(size);
    CentreOnOwner(this);

    // The controls take their values before the first ReloadPreview, which reads the separator and
    // the check box from them and not from the settings.
    ignoreFirstRow_->SetValue(info.firstRowHoldsNames);
    generateNames_->SetValue(info.generateNames);
    for (const std::string& item : SeparatorItems(info.separator)) separator_->Append(Wx(item));
    separator_->SetSelection(SeparatorItemIndex(info.separator));
    const bool text = info.importType == IMPORT_TYPE_TEXT;
    const bool workbook = info.importType == IMPORT_TYPE_WORKBOOK;
    sepLabel->Show(text);
    separator_->Show(text);
    sheetLabel->Show(workbook);
    worksheet_->Show(workbook);
    // The list is filled for workbooks alone, and before the preview, which needs the workbook
    // open. A failure is reported but the dialog still opens. openError_ adds the reason when
    // opening the file failed; it is empty when no workbook object could be made or no sheet was
    // listed.
    if (workbook && !FillWorksheetList())
        MessageBoxes().Show(openError_.empty() ? std::string(mapping_texts::kNoWorksheets)
                                               : std::string(mapping_texts::kNoWorksheets) + "\n\n" + openError_,
                            BoxIcon::Warning, ProductTitle());
    // This order matters: ReloadPreview builds the columns as unmapped, then the stored mapping is
    // laid over them.
    ReloadPreview();
    ShowMappedHeaders();

    // A replaceable member, so the choice can be supplied without showing a dialog. False, on
    // cancel or an empty text, leaves the column as it was.
    chooseField = [this](int column, const std::string& current, std::string& text, int& property) {
        CDlgFieldSel dialog(this, current, customNames_, BelowHeading(column));
        if (dialog.ShowModal() != wxID_OK || dialog.chosenText.empty()) return false;
        text = dialog.chosenText;
        property = dialog.chosenProperty;
        return true;
    };
    // Handlers are bound after the first load, so nothing set above can reload the preview through
    // them.
    BindHeadingClicks(preview_, [this](int column) { ColumnClicked(column); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { BestGuess(); }, kBestGuessId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Reset(); }, kResetId);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // The event is not skipped, so wxDialog's own OK handling does not run, and a refused
            // mapping leaves the dialog open.
            if (Accept()) {
                if (IsModal())
                    EndModal(wxID_OK);
                else
                    SetReturnCode(wxID_OK);
            }
        },
        wxID_OK);
    separator_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { SeparatorChanged(); });
    separator_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { SeparatorChanged(); });
    ignoreFirstRow_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { IgnoreFirstRowClicked(); });
    worksheet_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { WorksheetChanged(); });
}

// Reads the box's text, not its selected item, so a separator typed by hand counts as well as a
// listed one.
std::uint8_t CDlgMapFieldsByRow::GetSeparator() const {
    return SeparatorOfText(separator_->GetValue().utf8_string());
}

// Reuses the engine's workbook if it has one, otherwise creates one and hands it over; from then
// on the engine owns it and book is a borrowed pointer. False means that no sheet can be offered.
bool CDlgMapFieldsByRow::FillWorksheetList() {
    wxBusyCursor wait;
    CIWizInfo& info = engine_.Settings();
    if (!engine_.GetWorkbook()) {
        std::unique_ptr<IWorkbook> book = CreateWorkbookForFile(info.filePath);
        if (!book) return false;
        engine_.SetWorkbook(std::move(book));
    }
    IWorkbook* book = engine_.GetWorkbook();
    std::string error;
    if (!book->IsOpen() && !book->Open(info.filePath, error)) {
        // The error is kept for the constructor's message. book must not be used after
        // CloseWorkbook.
        openError_ = error;
        engine_.CloseWorkbook();
        return false;
    }
    worksheet_->Clear();
    for (int i = 1; i <= book->GetWorksheetCount(); ++i)
        if (book->SelectWorksheet(i)) worksheet_->Append(Wx(book->GetWorksheetName()));
    if (worksheet_->IsEmpty()) return false;
    // Worksheet numbers count from 1 and list items from 0, so number 2 selects item 1. A stored
    // number below 1 becomes 1.
    if (info.worksheetIndex < 1) info.worksheetIndex = 1;
    worksheet_->SetSelection(std::min(info.worksheetIndex, static_cast<int>(worksheet_->GetCount())) - 1);
    return true;
}

// Rebuilds columns and rows from the source and sets every column back to unmapped and visible.
// The column map in the settings is not touched, so callers that want to keep the mapping run
// Collect before and ShowMappedHeaders after; Reset does neither and so clears what is shown.
void CDlgMapFieldsByRow::ReloadPreview() {
    wxBusyCursor wait;
    CIWizInfo& info = engine_.Settings();
    preview_->ClearAll();
    headers_.clear();
    columnNames_.clear();
    PreviewTable table;
    if (info.importType == IMPORT_TYPE_TEXT) {
        table = LoadTextPreview(info.filePath, GetSeparator(), ignoreFirstRow_->GetValue());
        // An error does not end the reload: the code below still runs with whatever the table
        // holds, so headers_ and the columns stay in step.
        if (!table.error.empty())
            MessageBoxes().Show(
                table.error,
                table.error == mapping_texts::kCannotOpen ? BoxIcon::Information : BoxIcon::Warning,
                ProductTitle());
    } else if (info.importType == IMPORT_TYPE_WORKBOOK) {
        if (IWorkbook* book = engine_.GetWorkbook(); book && book->IsOpen()) {
            table = LoadWorkbookPreview(*book, info.worksheetIndex, ignoreFirstRow_->GetValue());
            if (!table.error.empty()) MessageBoxes().Show(table.error, BoxIcon::Warning, ProductTitle());
        }
    } else if (info.importType != IMPORT_TYPE_ADDRESS_BOOK &&
               info.importType != IMPORT_TYPE_CONTACT_FOLDERS) {
        MessageBoxes().Show("Warning. Unknown import type.", BoxIcon::Warning, ProductTitle());
    }
    // Collect and ShowMappedHeaders take the column count from the settings, so it must match the
    // columns built here.
    info.columnCount = table.columnCount;
    columnNames_ = table.columnNames;
    // One entry per column, 0 meaning unmapped; list columns and headers_ share their index.
    headers_.assign(static_cast<std::size_t>(table.columnCount), 0);
    for (int j = 0; j < table.columnCount; ++j)
        preview_->InsertColumn(j, UnmappedCaption(j + 1), wxLIST_FORMAT_LEFT, 100);
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        // InsertItem fills column 0, so the loop below starts at 1. A row without cells still gets
        // its line, with an empty text.
        const long item =
            preview_->InsertItem(static_cast<long>(r), Wx(table.rows[r].empty() ? "" : table.rows[r][0]));
        for (std::size_t c = 1; c < table.rows[r].size(); ++c)
            preview_->SetItem(item, static_cast<int>(c), Wx(table.rows[r][c]));
    }
    // Each column as wide as its heading or its widest value, within bounds.
    for (int j = 0; j < table.columnCount; ++j) {
        // Each autosize call overwrites the width set by the one before, so both are measured
        // first and the larger is then set within 100 to 260. Values of 310 and a heading of 90
        // give 260; 40 and 80 give 100.
        preview_->SetColumnWidth(j, wxLIST_AUTOSIZE);
        const int values = preview_->GetColumnWidth(j);
        preview_->SetColumnWidth(j, wxLIST_AUTOSIZE_USEHEADER);
        const int heading = preview_->GetColumnWidth(j);
        preview_->SetColumnWidth(j, std::clamp(std::max(values, heading), 100, 260));
    }
}

// Expects columns fresh from ReloadPreview: it writes the mapped ones and skips zeros, so it would
// not clear an older heading. Both sizes bound the loop, in case the map and the preview differ in
// length.
void CDlgMapFieldsByRow::ShowMappedHeaders() {
    const CIWizInfo& info = engine_.Settings();
    const std::vector<int> mapped = HeadersOfMap(info.columnMap, info.columnCount);
    for (std::size_t i = 0; i < mapped.size() && i < headers_.size(); ++i)
        if (mapped[i] != 0)
            SetColumnHeader(static_cast<int>(i), PropertyName(mapped[i], customNames_), mapped[i]);
}

// Changes caption and property together, so that what the user sees is what Collect reads.
// Property 0 with an empty text brings back the numbered unmapped caption: column 2 gets the one
// for number 3. A column out of range is ignored.
void CDlgMapFieldsByRow::SetColumnHeader(int column, const std::string& text, int property) {
    if (column < 0 || column >= static_cast<int>(headers_.size())) return;
    SetColumnHeading(preview_, column, property == 0 && text.empty() ? UnmappedCaption(column + 1) : text);
    headers_[static_cast<std::size_t>(column)] = property;
}

std::string CDlgMapFieldsByRow::HeaderText(int column) const {
    return GetColumnHeading(preview_, column);
}

wxPoint CDlgMapFieldsByRow::BelowHeading(int column) const {
    return BelowListHeading(preview_, column);
}

bool CDlgMapFieldsByRow::IsFirstRowIgnored() const {
    return ignoreFirstRow_->GetValue();
}

// Gives 0 for a column hidden in ColumnClicked, until ReloadPreview creates the columns anew.
int CDlgMapFieldsByRow::ColumnWidth(int column) const {
    return preview_->GetColumnWidth(column);
}

// Counts the rows shown in the preview, not those of the whole source.
int CDlgMapFieldsByRow::RowCount() const {
    return preview_->GetItemCount();
}

void CDlgMapFieldsByRow::ColumnClicked(int column) {
    if (column < 0 || column >= static_cast<int>(headers_.size())) return;
    std::string text;
    int property = 0;
    // The chooser gets at most the first 30 characters of the heading. Without a chooser, or when
    // it returns false, nothing changes.
    if (!chooseField || !chooseField(column, HeaderText(column).substr(0, 30), text, property)) return;
    // Hiding leaves headers_ alone, so a mapped column that is hidden still takes part in Collect.
    if (text == mapping_texts::kHide)
        preview_->SetColumnWidth(column, 0);
    else  // the heading reads as it does when the mapping is shown again
        SetColumnHeader(column, property != 0 ? PropertyName(property, customNames_) : text, property);
}

// Guesses from the first row's names and the properties already set. The namespace is spelled out
// because this method hides the free function of the same name.
void CDlgMapFieldsByRow::BestGuess() {
    const std::vector<int> guessed = missivant::BestGuess(columnNames_, headers_, customNames_);
    // Columns whose property stays the same are skipped and keep their present caption.
    for (std::size_t i = 0; i < guessed.size() && i < headers_.size(); ++i)
        if (guessed[i] != headers_[i])
            SetColumnHeader(static_cast<int>(i), PropertyName(guessed[i], customNames_), guessed[i]);
    Collect(false);
    // A first row whose texts were taken for headings is no contact: it is left out.
    const std::vector<int> byName =
        missivant::BestGuess(columnNames_, std::vector<int>(columnNames_.size(), 0), customNames_);
    if (!ignoreFirstRow_->GetValue() &&
        std::any_of(byName.begin(), byName.end(), [](int p) { return p != 0; })) {
        // SetValue sends no check box event, so the click handler is called directly. It reloads
        // without the first row and restores the mapping, and the report below then reads the
        // rebuilt headers_.
        ignoreFirstRow_->SetValue(true);
        IgnoreFirstRowClicked();
    }
    MessageBoxes().Show(GuessReport(headers_), BoxIcon::Information, ProductTitle());
}

// Collect has to come first: it saves the user's choices to the settings before ReloadPreview
// zeroes headers_, and ShowMappedHeaders brings them back.
void CDlgMapFieldsByRow::IgnoreFirstRowClicked() {
    Collect(false);
    ReloadPreview();
    ShowMappedHeaders();
}

// Nothing is collected here, so the new sheet shows the mapping last stored in the settings, not
// choices made since. The list item plus 1 is the worksheet number.
void CDlgMapFieldsByRow::WorksheetChanged() {
    engine_.Settings().worksheetIndex = worksheet_->GetSelection() + 1;
    ReloadPreview();
    ShowMappedHeaders();
}

// Checks headers_ and passes the settings' column map to be filled from them. A duplicate is
// always reported; too few fields just when report is true, because the calls made while the user
// is still mapping pass false.
MappingCheck CDlgMapFieldsByRow::Collect(bool report) {
    CIWizInfo& info = engine_.Settings();
    const MappingCheck check =
        CollectMapping(headers_, info.columnCount, generateNames_->GetValue(), info.columnMap);
    if (check == MappingCheck::Duplicate)
        MessageBoxes().Show(mapping_texts::kDuplicate, BoxIcon::Information, ProductTitle());
    else if (check == MappingCheck::Insufficient && report)
        MessageBoxes().Show(mapping_texts::kInsufficient, BoxIcon::Information, ProductTitle());
    return check;
}

bool CDlgMapFieldsByRow::Accept() {
    // A refused mapping returns before the options below are stored, so the settings keep their
    // earlier separator and check box values.
    if (Collect(true) != MappingCheck::Ok) return false;
    CIWizInfo& info = engine_.Settings();
    info.firstRowHoldsNames = ignoreFirstRow_->GetValue();
    info.generateNames = generateNames_->GetValue();
    info.separator = GetSeparator();
    return true;
}

}  // namespace missivant
