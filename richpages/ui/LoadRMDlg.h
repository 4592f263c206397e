// CLoadRMDlg (dialog 1078 "Select Quorvex Lumi-card Template"): the list of the
// user's page templates (template mode) or of the published Lumi-cards (published
// mode). Selecting a row previews it in the caller's phone preview; Delete removes
// the entry through the page store (only files inside the profile's RichMessages
// folder go); Rename edits a published Lumi-card's name in place, and a rename
// that fails puts the old name back into the row. UI thread only.
//
// The caller sets previewWindow, publishedMode and (template mode) messageImages,
// then runs ShowModal; wxID_OK hands back selectedName and selectedId.
#pragma once

#include <wx/dialog.h>
#include <wx/listctrl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "richpages/Lumicard.h"

class wxCheckBox;
class wxButton;

namespace missivant {

class CFrameTabletDlg;
class CLumicardStore;

class CLoadRMDlg : public wxDialog {
public:
    enum {
        IDD = 1078,
        IDC_SHOW_PREVIEW = 1052,
        IDC_LIST = 1602,
        IDC_DELETE = 631,
        IDC_RENAME = 632,
    };

    // `store` is the open profile's page store (its folders name the files).
    CLoadRMDlg(wxWindow* parent, CLumicardStore& store);

    // Fills the list (what ShowModal does first; tests call it alone).
    void Initialise();
    int ShowModal() override;

    // Previews row `row` as a selection does.
    void PreviewRow(long row);
    void OnShowPreview();
    // OK and double click: false when no non-empty row is selected (the dialog stays).
    bool Choose();
    void OnDelete();
    // Starts the in-place edit of the selected row.
    void OnRename();
    // The end of an in-place edit of `row` with `text`; false when nothing was renamed
    // (the row then shows the old name again).
    bool FinishRename(long row, const std::string& text);

    wxListCtrl* GetList() const { return list_; }
    wxCheckBox* GetShowPreviewCheck() const { return showPreview_; }
    wxButton* GetRenameButton() const { return renameButton_; }
    // The trimmed text of `row`.
    std::string RowName(long row) const;
    long SelectedRow() const;

    CFrameTabletDlg* previewWindow = nullptr;  // the caller's; not owned
    std::string selectedName;
    std::vector<CHtmlImageProperties> messageImages;
    bool publishedMode = false;
    bool previewPlaced = false;
    std::uint32_t selectedId = 0;
    std::string previewedName;

private:
    void AddRow(const std::string& text, std::uint32_t data);
    void OnEndLabelEdit(wxListEvent& event);

    CLumicardStore& store_;
    wxListCtrl* list_ = nullptr;
    wxCheckBox* showPreview_ = nullptr;
    wxButton* renameButton_ = nullptr;
    bool initialised_ = false;
};

// Runs the list of published Lumi-cards over `parent` (previews in `preview`, when
// given). True with the chosen page's name and id; false when cancelled.
bool ChoosePublishedLumicard(wxWindow* parent, CLumicardStore& store, CFrameTabletDlg* preview,
                             std::string& name, std::int64_t& id);

}  // namespace missivant
