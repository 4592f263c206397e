// CDlgMapFieldsByRow: the field mapping dialog over a preview of the source's first
// 25 rows. The property of each column is kept in a vector beside the list's
// columns (a hidden column has width 0 and keeps its property). CDlgFieldSel: the
// small list of properties a header click opens; it ends on the user's choice.
// The rules live in sources/FieldMapping.h. UI thread only.
#pragma once

#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

#include "sources/FieldMapping.h"

class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxListBox;
class wxListCtrl;
class wxListEvent;

namespace missivant {

class CImportEngine;

// A click on one of `list`'s headings calls `clicked` with its column once the mouse
// button is up again. The list reports the press; a chooser opened from there would
// take the release, as a click on whatever row lay under the pointer.
void BindHeadingClicks(wxListCtrl* list, std::function<void(int column)> clicked);
// The screen point below column `column`'s heading of `list`, at its left edge: where
// the field chooser of a clicked heading opens.
wxPoint BelowListHeading(const wxListCtrl* list, int column);

class CDlgFieldSel final : public wxDialog {
public:
    static constexpr int kListId = 1214;
    // `under` (when given): the screen point the chooser opens below (a heading's
    // bottom left); it stays inside the screen.
    CDlgFieldSel(wxWindow* parent, const std::string& current, const std::vector<std::string>& customNames,
                 const wxPoint& under = wxDefaultPosition);
    // The choice (item index) ends the dialog with OK.
    void Choose(int index);
    std::string chosenText;
    int chosenProperty = 0;

private:
    void MoveSelection(wxKeyEvent& e);

    wxListBox* list_;
    std::vector<std::pair<std::string, int>> choices_;
};

class CDlgMapFieldsByRow final : public wxDialog {
public:
    static constexpr int kPreviewId = 1212, kIgnoreFirstRowId = 1213, kGenerateNamesId = 1600,
                         kSeparatorId = 1073, kWorksheetId = 1075, kBestGuessId = 610, kResetId = 621;

    CDlgMapFieldsByRow(wxWindow* parent, CImportEngine& engine);

    // A header's choice; the default opens CDlgFieldSel. True with the text and
    // property when the user chose.
    std::function<bool(int column, const std::string& current, std::string& text, int& property)> chooseField;

    void ColumnClicked(int column);
    void BestGuess();
    void Reset() { ReloadPreview(); }
    void SeparatorChanged() { ReloadPreview(); }
    void IgnoreFirstRowClicked();
    void WorksheetChanged();
    // OK: collects and checks the mapping; false (dialog kept) when refused.
    bool Accept();

    void SetColumnHeader(int column, const std::string& text, int property);
    const std::vector<int>& Headers() const { return headers_; }
    std::string HeaderText(int column) const;
    // The screen point below column `column`'s heading, at its left edge.
    wxPoint BelowHeading(int column) const;
    // The file's first row as the preview last read it (the headings when it holds them).
    const std::vector<std::string>& ColumnNames() const { return columnNames_; }
    bool IsFirstRowIgnored() const;
    int ColumnWidth(int column) const;
    int RowCount() const;
    std::uint8_t GetSeparator() const;
    wxListCtrl* Preview() const { return preview_; }

private:
    void ReloadPreview();
    void ShowMappedHeaders();
    bool FillWorksheetList();
    MappingCheck Collect(bool report);

    CImportEngine& engine_;
    std::vector<std::string> customNames_;
    wxListCtrl* preview_;
    wxCheckBox* ignoreFirstRow_;
    wxCheckBox* generateNames_;
    wxComboBox* separator_;
    wxChoice* worksheet_;
    std::vector<int> headers_;
    std::vector<std::string> columnNames_;
    std::string openError_;  // why the workbook could not be opened
};

}  // namespace missivant
