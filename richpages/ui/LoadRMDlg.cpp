/*
 * Shows either the user's templates or the published pages in a one-column list, where a row's
 * text is the name and its item data is the page id or, for templates, an item kind. The caller's
 * settings are read when Initialise fills the list, so they must be in place before ShowModal.
 * Selecting a row runs PreviewRow, which loads the page into the caller's window and leaves
 * placing and showing it to OnShowPreview. Choose copies the selected row into the public result
 * fields, while delete and rename go to the store first and change the row only once it reports
 * success.
 */
#include "richpages/ui/LoadRMDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>

#include <filesystem>

#include "platform/UiServices.h"
#include "richpages/LumicardStore.h"
#include "richpages/PdfPages.h"
#include "richpages/PageTemplates.h"
#include "kit/ui/FrameTabletDlg.h"
#include "kit/ui/WindowFrame.h"
#include "richpages/ui/PreviewPlacement.h"
#include "storage/ResourceLibrary.h"
#include "storage/TextUtils.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {

namespace {

namespace fs = std::filesystem;

// The error_code overload makes a path that can't be read count as missing instead of throwing.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

}  // namespace

// Builds and wires the controls but leaves the list empty, because publishedMode and previewWindow
// are still unset at this point.
CLoadRMDlg::CLoadRMDlg(wxWindow* parent, CLumicardStore& store)
    : wxDialog(parent, IDD, kLoadRmCaption, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      store_(store) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    showPreview_ = new wxCheckBox(this, IDC_SHOW_PREVIEW, "Show Preview", wxDefaultPosition, wxDefaultSize,
                                  wxALIGN_RIGHT);
    sizer->Add(showPreview_, 0, wxALIGN_RIGHT | wxALL, 6);
    list_ = new wxListCtrl(this, IDC_LIST, wxDefaultPosition, wxSize(320, 260),
                           wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxLC_EDIT_LABELS);
    list_->InsertColumn(0, "", wxLIST_FORMAT_LEFT, 300);
    sizer->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_DELETE, "Delete"), 0, wxRIGHT, 6);
    renameButton_ = new wxButton(this, IDC_RENAME, "Rename");
    buttons->Add(renameButton_, 0);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(sizer);
    CentreOnOwner(this);

    Bind(
        wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) { PreviewRow(e.GetIndex()); }, IDC_LIST);
    Bind(
        wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { Choose(); }, IDC_LIST);
    Bind(wxEVT_LIST_END_LABEL_EDIT, &CLoadRMDlg::OnEndLabelEdit, this, IDC_LIST);
    Bind(
        wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnShowPreview(); }, IDC_SHOW_PREVIEW);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Choose(); }, wxID_OK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnDelete(); }, IDC_DELETE);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnRename(); }, IDC_RENAME);
}

// Item data is a long, so the id is cast here and cast back by its readers. Where long has 32
// bits, 0xFFFFFFFF is held as -1 and comes back unchanged.
void CLoadRMDlg::AddRow(const std::string& text, std::uint32_t data) {
    const long row = list_->InsertItem(list_->GetItemCount(), wxString::FromUTF8(text));
    list_->SetItemData(row, static_cast<long>(data));
}

void CLoadRMDlg::Initialise() {
    // A second call returns at once, so calling this before ShowModal neither doubles the rows nor
    // repeats the notice.
    if (initialised_) return;
    initialised_ = true;
    list_->DeleteAllItems();
    if (!publishedMode) {
        renameButton_->Disable();
        for (const PageListRow& row :
             ListPageFiles(store_.RichMessagesFolder(), kLumicardTemplateExt, kUserTemplateItem))
            AddRow(row.text, row.data);
    } else {
        SetTitle(kLoadPublishedCaption);
        // The result is kept until the rows are added, so a failed load still lists whatever
        // entries the store has before the user is told.
        const bool loaded = store_.Load();
        for (const auto& [id, name] : store_.ListEntries()) AddRow(name, id);
        if (!loaded) MessageBoxes().Show(kListIncompleteText, BoxIcon::Information, ProductTitle());
    }
    if (previewWindow != nullptr && previewWindow->IsShown()) showPreview_->SetValue(true);
}

int CLoadRMDlg::ShowModal() {
    Initialise();
    return wxDialog::ShowModal();
}

// A row outside the list gives an empty name, so callers can pass on the -1 that SelectedRow
// returns for no selection and test only for empty.
std::string CLoadRMDlg::RowName(long row) const {
    if (row < 0 || row >= list_->GetItemCount()) return {};
    return TrimBlanks(list_->GetItemText(row).utf8_string());
}

long CLoadRMDlg::SelectedRow() const {
    return list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

// Template mode looks for the archive file first and falls back to the plain HTML file. If neither
// exists, or the archive can't be loaded, the preview window keeps its content and visibility.
void CLoadRMDlg::PreviewRow(long row) {
    const std::string name = RowName(row);
    // Set before the early returns, so it follows the selection even when nothing can be
    // previewed.
    previewedName = name;
    if (name.empty() || previewWindow == nullptr) return;
    const std::string& rich = store_.RichMessagesFolder();
    std::string file;
    bool archive = true;
    if (publishedMode) {
        file = MakeLumicardPagePath(rich, name);
    } else {
        file = MakeLumicardTemplatePath(rich, name);
        if (!FileExists(file)) {
            file = MakeLumicardTemplateHtmlPath(rich, name);
            archive = false;
        }
    }
    if (!FileExists(file)) return;
    if (archive) {
        CLumicard page;
        if (!page.LoadFromFile(file)) return;
        previewWindow->ShowPreviewPage(page.styleBlock, PageBodyForDisplay(page.pageHtml, rich), std::string(), rich,
                                       store_.CommonDataFolder());
    } else {
        previewWindow->NavigateAsPhone("file://" + file, showPreview_->GetValue());
    }
    // Ticks the box only until the window has been placed. After that the user's own choice holds:
    // with the box cleared, selecting a row loads the page but the window stays hidden.
    if (!previewPlaced) showPreview_->SetValue(true);
    OnShowPreview();
}

void CLoadRMDlg::OnShowPreview() {
    if (previewWindow == nullptr) return;
    // Placing happens once, so later calls only show or hide the window and leave it where the
    // user moved it.
    if (!previewPlaced) {
        const wxRect rect = ScreenFrameRect(this);
        // GetRight is the last column inside the frame, hence the 1: a frame at left 100 and 400
        // wide ends at 499, and 500 is passed on.
        const ScreenPoint at = PlacePageListPreview(rect.GetRight() + 1, rect.GetTop());
        PlacePreviewInsideTheScreen(previewWindow, this, wxPoint(at.x, at.y), 10, -140);
        previewPlaced = true;
    }
    previewWindow->Show(showPreview_->GetValue());
}

bool CLoadRMDlg::Choose() {
    const long row = SelectedRow();
    const std::string name = RowName(row);
    if (name.empty()) return false;
    selectedName = name;
    selectedId = static_cast<std::uint32_t>(list_->GetItemData(row));
    // EndModal is valid only while a modal loop runs; otherwise the return code alone records the
    // result.
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
    return true;
}

void CLoadRMDlg::OnDelete() {
    const long row = SelectedRow();
    if (row < 0) return;
    if (publishedMode) {
        const std::string text = list_->GetItemText(row).utf8_string();
        const auto id = static_cast<std::uint32_t>(list_->GetItemData(row));
        // An id of 0 is not a valid page, as in FinishRename, so the store is never asked to
        // delete it.
        if (text.empty() || id == 0) return;
        if (MessageBoxes().AskYesNo("Delete " + text, true, kDeleteLumicardCaption) != BoxAnswer::Yes) return;
        if (store_.Delete(id, text)) {
            list_->DeleteItem(row);
            if (previewWindow != nullptr) previewWindow->Hide();
        }
        return;
    }
    const std::string name = RowName(row);
    if (name.empty()) return;
    if (MessageBoxes().AskYesNo("Delete " + name, true, kDeleteLumicardCaption) != BoxAnswer::Yes) return;
    const std::string file = MakeLumicardTemplatePath(store_.RichMessagesFolder(), name);
    // A template sharing images with those the caller passed in is kept, and the user is told why.
    // With no such images the template isn't read at all.
    if (!messageImages.empty()) {
        CLumicard tmpl;
        if (tmpl.LoadFromFile(file) && TemplateSharesImages(tmpl, messageImages)) {
            MessageBoxes().Show(kTemplateInUseText, BoxIcon::Information, ProductTitle());
            return;
        }
    }
    // The store removes only files inside the RichMessages folder that no other page uses.
    if (FileExists(file) && store_.DeletePageFiles(file)) {
        list_->DeleteItem(row);
        // The window may still show the deleted template, so it is blanked while staying shown or
        // hidden as it was.
        if (previewWindow != nullptr) previewWindow->NavigateBlank(previewWindow->IsShown());
    }
    if (list_->GetItemCount() == 0 && previewWindow != nullptr) previewWindow->Hide();
}

void CLoadRMDlg::OnRename() {
    if (!publishedMode) return;
    const long row = SelectedRow();
    if (row >= 0) list_->EditLabel(row);
}

// Vetoing stops the control from writing the typed text itself, so the row still holds the old
// name when FinishRename reads it.
void CLoadRMDlg::OnEndLabelEdit(wxListEvent& event) {
    if (event.IsEditCancelled()) return;
    // The row's text is set here, to the new name or back to the old one.
    event.Veto();
    const long row = event.GetIndex();
    const std::string text = event.GetLabel().utf8_string();
    // Deferred until the control has finished this event, because FinishRename may open a message
    // box and sets the row's text. The row can be gone by then, so FinishRename checks its range
    // again.
    CallAfter([this, row, text] { FinishRename(row, text); });
}

bool CLoadRMDlg::FinishRename(long row, const std::string& text) {
    if (row < 0 || row >= list_->GetItemCount()) return false;
    const wxString oldText = list_->GetItemText(row);
    const auto id = static_cast<std::uint32_t>(list_->GetItemData(row));
    if (id == 0) {
        MessageBoxes().Show(kInvalidLumicardIdText, BoxIcon::Warning, ProductTitle());
        list_->SetItemText(row, oldText);
        return false;
    }
    const std::string newName = TrimBlanks(CleanRenamedPageName(text));
    const std::string oldName = RowName(row);  // the row still shows the old name
    // A name left empty by cleaning and trimming never reaches the store; it ends in the same
    // message as a rename the store refuses.
    if (newName.empty() || !store_.Rename(oldName, newName, id)) {
        MessageBoxes().Show(kChangesNotSavedText, BoxIcon::None, ProductTitle());
        list_->SetItemText(row, oldText);
        return false;
    }
    list_->SetItemText(row, wxString::FromUTF8(newName));
    previewedName = newName;
    return true;
}

// Leaves name and id untouched unless a page was chosen. The 32-bit id is widened, so it is never
// negative.
bool ChoosePublishedLumicard(wxWindow* parent, CLumicardStore& store, CFrameTabletDlg* preview,
                             std::string& name, std::int64_t& id) {
    CLoadRMDlg dialog(parent, store);
    dialog.publishedMode = true;
    dialog.previewWindow = preview;
    if (dialog.ShowModal() != wxID_OK || dialog.selectedName.empty()) return false;
    name = dialog.selectedName;
    id = dialog.selectedId;
    return true;
}

}  // namespace missivant
