/*
 * Shows how a sent message fared, as a whole and for each recipient, and prints or previews a
 * report on it. Open creates the modeless window and shows it once ShowMessage has loaded the
 * message; ShowMessage ends in LoadResults, which fetches the rows for the chosen filter and
 * brings list, labels and print options up to date. results_ keeps the rows, their order and the
 * print scope. List items share their index with its rows, so FillList must follow each load or
 * sort. OnClose hides the window, tells its owner and destroys it.
 */
#include "gateway/ui/SentItemResultsDlg.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <optional>

#include "gateway/ContactLookup.h"
#include "gateway/MessagePanePrinter.h"
#include "gateway/SentboxManager.h"
#include "gateway/ui/ResourceBitmap.h"
#include "platform/ui/WxText.h"
#include "kit/ui/ControlHelpers.h"
#include "storage/SettingsFile.h"

namespace missivant {
namespace {

// The status images: the resource library's strip (14 pixels per image, magenta
// transparent), else stock images of the same meaning (failed, delivered, other).
wxImageList* MakeStatusImages() {
    const wxBitmap strip =
        ResourceBitmap(GetResourceLibrary().LoadBitmap(CSentItemResultsDlg::IDB_STATUS_IMAGES));
    // All three status images must be there: at 14 pixels each the strip has to be at least 42
    // wide, otherwise the stock images are used.
    if (strip.IsOk() && strip.GetWidth() >= 3 * CSentItemResultsDlg::kStatusImageWidth) {
        auto* images = new wxImageList(CSentItemResultsDlg::kStatusImageWidth, strip.GetHeight(), true, 1);
        // Add cuts the strip into images of the list's width, turning magenta into the mask, and
        // gives -1 on failure. The list is then dropped and the stock images take over.
        if (images->Add(strip, wxColour(255, 0, 255)) >= 0) return images;
        delete images;
    }
    const wxSize size(16, 16);
    auto* images = new wxImageList(size.x, size.y, true, 1);
    // The order counts, because rows refer to their image by index: 0 failed, 1 delivered, 2
    // other.
    images->Add(wxArtProvider::GetBitmap(wxART_ERROR, wxART_LIST, size));
    images->Add(wxArtProvider::GetBitmap(wxART_TICK_MARK, wxART_LIST, size));
    images->Add(wxArtProvider::GetBitmap(wxART_QUESTION, wxART_LIST, size));
    return images;
}

void SetButtonIcon(wxButton* button, int id) {
    const wxBitmap icon = ResourceBitmap(GetResourceLibrary().LoadIcon(id));
    // Without a usable icon the button keeps its text alone.
    if (icon.IsOk()) button->SetBitmap(icon);
}

}  // namespace

// Lookup and printer start as null objects, so contacts_ and pane_ can be dereferenced before a
// real one is set. The constructor loads no message; the window stays without rows until
// ShowMessage.
CSentItemResultsDlg::CSentItemResultsDlg(wxWindow* parent)
    : wxDialog(parent, IDD, kCaption, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      contacts_(&CNullContactLookup::Instance()),
      pane_(&CNullMessagePanePrinter::Instance()) {
    auto* top = new wxBoxSizer(wxVERTICAL);

    top->Add(
        new wxStaticText(this, IDC_EXPLANATION,
                         "The status of the overall message envelope is shown below, followed by the table "
                         "which shows the status of each individual mobile recipient."),
        0, wxEXPAND | wxALL, 8);

    envelopeGroup_ = new wxStaticBox(this, IDC_ENVELOPE_GROUP, "Overall Message Envelope Status");
    auto* envelope = new wxStaticBoxSizer(envelopeGroup_, wxHORIZONTAL);
    statusIcon_ = new wxStaticBitmap(envelopeGroup_, IDC_STATUS_ICON,
                                     ResourceBitmap(GetResourceLibrary().LoadIcon(IDI_ENVELOPE_STATUS)));
    envelopeStatus_ = new wxStaticText(envelopeGroup_, IDC_ENVELOPE_STATUS, wxEmptyString);
    envelope->Add(statusIcon_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    envelope->Add(envelopeStatus_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    top->Add(envelope, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    auto* statusesBox = new wxStaticBox(this, IDC_STATUSES_GROUP, "Individual Mobile Statuses ");
    auto* statuses = new wxStaticBoxSizer(statusesBox, wxVERTICAL);
    auto* filterRow = new wxBoxSizer(wxHORIZONTAL);
    filterRow->Add(new wxStaticText(statusesBox, wxID_ANY, "Show results for:"), 0,
                   wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    filter_ = new wxChoice(statusesBox, IDC_FILTER);
    filterRow->Add(filter_, 1, wxALIGN_CENTER_VERTICAL);
    statuses->Add(filterRow, 0, wxEXPAND | wxALL, 4);
    list_ = new wxListCtrl(statusesBox, IDC_RESULT_LIST, wxDefaultPosition, wxSize(470, 220),
                           wxLC_REPORT | wxLC_SINGLE_SEL);
    statuses->Add(list_, 1, wxEXPAND | wxALL, 4);
    top->Add(statuses, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    auto* printBox = new wxStaticBox(this, IDC_PRINT_GROUP, "Message Report Print Options");
    auto* printOptions = new wxStaticBoxSizer(printBox, wxVERTICAL);
    totals_ = new wxStaticText(this, IDC_TOTALS, "Total Recipients:");
    // wxRB_GROUP opens a new group and the next radio button joins it, so choosing one clears the
    // other.
    printAll_ = new wxRadioButton(printBox, IDC_PRINT_ALL, "Print for all Contacts in the list above",
                                  wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    printSelected_ = new wxRadioButton(printBox, IDC_PRINT_SELECTED, "Only print for the selected Contact ");
    auto* printButtons = new wxBoxSizer(wxHORIZONTAL);
    print_ = new wxButton(printBox, IDC_PRINT, "Print...");
    preview_ = new wxButton(printBox, IDC_PREVIEW, "Preview...");
    printButtons->Add(print_, 0, wxRIGHT, 6);
    printButtons->Add(preview_, 0);
    printOptions->Add(printAll_, 0, wxALL, 3);
    printOptions->Add(printSelected_, 0, wxALL, 3);
    printOptions->Add(printButtons, 0, wxALL, 3);
    close_ = new wxButton(this, IDC_CLOSE, "&Close");
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(totals_, 0, wxBOTTOM, 6);
    left->Add(printOptions, 0, wxEXPAND);
    bottom->Add(left, 1, wxEXPAND);
    bottom->Add(close_, 0, wxALIGN_BOTTOM | wxLEFT, 8);
    top->Add(bottom, 0, wxEXPAND | wxALL, 8);

    // The images have to exist before InitResultList hands them to the list.
    images_ = MakeStatusImages();
    InitResultList();
    // The index of an entry is what LoadResults passes on as the filter, so the entries keep the
    // order of kFilterTexts.
    for (const char* text : CSentItemResults::kFilterTexts) filter_->Append(text);
    filter_->SetSelection(0);
    envelopeGroup_->SetLabel(Wx(results_.GetEnvelopeCaption()));
    SetButtonIcon(print_, IDI_PRINT);
    SetButtonIcon(preview_, IDI_PREVIEW);
    printAll_->SetValue(true);

    SetSizerAndFit(top);
    CentreOnOwner(this);

    // Bound after the controls have their starting values, so the handlers answer to what happens
    // from here on.
    filter_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnFilterChanged(); });
    list_->Bind(wxEVT_LIST_ITEM_SELECTED, &CSentItemResultsDlg::OnListSelected, this);
    list_->Bind(wxEVT_LIST_COL_CLICK, &CSentItemResultsDlg::OnListColumnClick, this);
    printAll_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { results_.SetPrintAll(true); });
    printSelected_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { results_.SetPrintAll(false); });
    print_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPrint(); });
    preview_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPreview(); });
    close_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnClose(); });
    Bind(wxEVT_CLOSE_WINDOW, &CSentItemResultsDlg::OnCloseWindow, this);
    // Escape acts as a press of the Close button and so ends in OnClose as well.
    SetEscapeId(IDC_CLOSE);
}

void CSentItemResultsDlg::InitResultList() {
    // AssignImageList, unlike SetImageList, makes the list control the owner, which deletes the
    // images with itself. They must not be deleted here.
    list_->AssignImageList(images_, wxIMAGE_LIST_SMALL);
    list_->InsertColumn(0, kNameColumn, wxLIST_FORMAT_LEFT, kNameWidth);
    list_->InsertColumn(1, kNumberColumn, wxLIST_FORMAT_LEFT, kNumberWidth);
    list_->InsertColumn(2, kStatusColumn, wxLIST_FORMAT_LEFT, kStatusWidth);
}

// The window lives on the heap and destroys itself in OnClose, so the returned pointer is good
// only until then. It keeps a pointer to `contacts`, which must outlive it. Null means the message
// could not be loaded.
CSentItemResultsDlg* CSentItemResultsDlg::Open(wxWindow* parent, CSentboxManager& manager,
                                               std::int32_t messageId, std::int32_t position,
                                               IContactLookup& contacts) {
    auto* dlg = new CSentItemResultsDlg(parent);
    // The lookup has to be in place before ShowMessage, whose LoadResults already uses it.
    dlg->SetContactLookup(&contacts);
    if (!dlg->ShowMessage(manager, messageId, position)) {
        dlg->Destroy();
        return nullptr;
    }
    dlg->Show();
    return dlg;
}

bool CSentItemResultsDlg::ShowMessage(CSentboxManager& manager, std::int32_t messageId,
                                      std::int32_t position) {
    // The message shown so far is kept and put back when the new one cannot be read, so a failed
    // call leaves the window showing what it did.
    CSentboxRow previous = results_.Message();
    // Starting from an empty row keeps fields of the earlier message from being mixed into the new
    // one.
    results_.Message() = CSentboxRow();
    results_.Message().messageId = messageId;
    results_.Message().SetRecordPosition(position);
    if (!results_.ReloadMessage(manager)) {
        results_.Message() = previous;
        return false;
    }
    LoadResults();
    return true;
}

void CSentItemResultsDlg::SetContactLookup(IContactLookup* contacts) {
    // Null is replaced by the null object, because LoadResults dereferences the pointer without a
    // test. Names already in the list change only with the next load.
    contacts_ = contacts ? contacts : &CNullContactLookup::Instance();
}

void CSentItemResultsDlg::SetMessagePane(IMessagePanePrinter* pane) {
    pane_ = pane ? pane : &CNullMessagePanePrinter::Instance();
}

void CSentItemResultsDlg::LoadResults() {
    list_->DeleteAllItems();
    // A folder set in dataFolder_ takes precedence over the one from the settings file.
    const std::string folder = dataFolder_.empty() ? GetSettingsFile().GetDataFolder() : dataFolder_;
    // This comes before the texts below, which are all taken from the results it loads.
    results_.Load(folder, filter_->GetSelection(), *contacts_);
    FillList();
    totals_->SetLabel(Wx(results_.GetTotalsText()));
    ApplyPrintScope();
    envelopeStatus_->SetLabel(Wx(results_.GetEnvelopeStatusText()));
    envelopeGroup_->SetLabel(Wx(results_.GetEnvelopeCaption()));
    // The new labels may differ in length from the old ones, so the sizers have to place them
    // again.
    Layout();
}

void CSentItemResultsDlg::FillList() {
    // Drawing is held back until Thaw, so a long list does not flicker row by row.
    list_->Freeze();
    list_->DeleteAllItems();
    long index = 0;
    // Items are inserted in row order from 0, which is what lets SelectedRow serve as an index
    // into the rows.
    for (const auto& row : results_.GetRows()) {
        const long item = list_->InsertItem(index++, Wx(row.displayText), row.image);
        list_->SetItem(item, 1, Wx(row.number));
        list_->SetItem(item, 2, Wx(row.statusText));
        list_->SetItemData(item, row.recipientKey);
    }
    FitListColumns(list_);
    list_->Thaw();
}

// Brings the radio buttons in line with results_. SetValue raises no radio event, so the handlers
// that write the scope back to results_ are not set off by it.
void CSentItemResultsDlg::ApplyPrintScope() {
    printSelected_->Enable(results_.IsOnlySelectedEnabled());
    if (results_.IsPrintAll())
        printAll_->SetValue(true);
    else
        printSelected_->SetValue(true);
}

int CSentItemResultsDlg::SelectedRow() const {
    // -1 when nothing is selected; the print calls pass that on unchanged.
    return static_cast<int>(list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

void CSentItemResultsDlg::OnFilterChanged() {
    // Close and the filter are disabled and the list is hidden while the rows are replaced, so
    // neither control can be used halfway through. They come back in reverse order.
    close_->Disable();
    filter_->Disable();
    list_->Hide();
    LoadResults();
    list_->Show();
    filter_->Enable();
    close_->Enable();
}

void CSentItemResultsDlg::OnListSelected(wxListEvent& event) {
    // OnHeaderClick sets this flag while it restores the selection after a sort.
    if (reselecting_) return;
    OnResultItemChanged(event.GetIndex());
}

void CSentItemResultsDlg::OnResultItemChanged(long item) {
    // An item that is no longer selected is not counted as a choice.
    if (item < 0 || list_->GetItemState(item, wxLIST_STATE_SELECTED) == 0) return;
    // The results take note of the choice first; ApplyPrintScope then shows the print scope that
    // follows from it.
    results_.OnRowSelected();
    ApplyPrintScope();
}

void CSentItemResultsDlg::OnListColumnClick(wxListEvent& event) {
    OnHeaderClick(event.GetColumn());
}

void CSentItemResultsDlg::OnHeaderClick(int column) {
    // A click beyond the last column is reported as column -1 and sorts nothing.
    if (column < 0) return;
    // The list is refilled in the new order; the chosen recipient stays chosen, so
    // that "Only print for the selected Contact " still prints it.
    const int selected = SelectedRow();
    const auto& rows = results_.GetRows();
    // A copy rather than an index, since sorting moves the rows: a recipient chosen at row 2 may
    // stand at row 0 afterwards and is found again by its content.
    std::optional<SentItemResultRow> chosen;
    if (selected >= 0 && selected < static_cast<int>(rows.size()))
        chosen = rows[static_cast<std::size_t>(selected)];
    // The results decide the direction, and the arrow in the header shows what they answer.
    const bool ascending = results_.SortByHeaderClick(column);
    list_->ShowSortIndicator(column, ascending);
    // Refilling deletes the items and with them the selection, which is why it has to be set again
    // below.
    FillList();
    if (!chosen) return;
    const auto at = std::find(rows.begin(), rows.end(), *chosen);
    if (at == rows.end()) return;
    const long item = static_cast<long>(at - rows.begin());
    // Selecting it again is no choice of the user's: the print option stays as it is.
    reselecting_ = true;
    list_->SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    reselecting_ = false;
    // The chosen recipient may have moved far down the list, so it is scrolled into view.
    list_->EnsureVisible(item);
}

void CSentItemResultsDlg::OnPrint() {
    // The last argument tells printing (false) from preview (true); both use the same selection
    // and the scope held in results_.
    results_.Print(*pane_, SelectedRow(), false);
}

void CSentItemResultsDlg::OnPreview() {
    results_.Print(*pane_, SelectedRow(), true);
}

void CSentItemResultsDlg::OnClose() {
    // Destroy on a top-level window is usually carried out later, in idle time, so another close
    // can still arrive; the flag keeps onClosed_ from being called twice.
    if (closing_) return;
    closing_ = true;
    Hide();
    // Called while the window still exists, so the owner can let go of its pointer before Destroy.
    if (onClosed_) onClosed_();
    Destroy();
}

// The caption's close box takes the same way as the button. The event is not skipped, so the
// dialog's standard close handling does not run on top of it.
void CSentItemResultsDlg::OnCloseWindow(wxCloseEvent&) {
    OnClose();
}

}  // namespace missivant
