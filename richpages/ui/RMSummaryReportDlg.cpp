/*
 * Shows which recipients of a sent message have read it, as a list with envelope images and a pie
 * chart. FillRows() builds rows_ from the stored recipients, then RefreshReport() starts a worker
 * on a block of copied data, and its callback takes the events through ApplyEvents() to the rows
 * and the chart. While retrieval_ is set the dialog's own controls are disabled and a timer
 * watches for Cancel and the deadline; each end of a retrieval goes through DropRetrieval().
 * sentRow and batch are read from Open() on, so they must be set before it. Export and group
 * assignment receive the dialog itself as the contact collection.
 */
#include "richpages/ui/RMSummaryReportDlg.h"

#include <wx/bitmap.h>
#include <wx/busyinfo.h>
#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/richmsgdlg.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <cmath>

#include "contacts/ContactStores.h"
#include "contacts/SearchSeams.h"
#include "contacts/ui/GroupAssignmentDlg.h"
#include "gateway/SentboxRow.h"
#include "platform/UiServices.h"
#include "kit/ui/ControlHelpers.h"
#include "kit/ui/UIProgressDlg.h"
#include "storage/FileUtils.h"

namespace missivant {

namespace {

// Shared by the list images, the pie slices and the legend, so a colour means the same in all
// three.
const wxColour kReadColour(76, 145, 65);
const wxColour kUnreadColour(214, 96, 77);

// The two list images (16 x 16): an opened and a closed envelope.
wxBitmap EnvelopeBitmap(bool read) {
    wxBitmap bitmap(16, 16, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(read ? kReadColour : kUnreadColour));
    dc.SetBrush(wxBrush(read ? wxColour(220, 240, 215) : wxColour(250, 225, 220)));
    dc.DrawRectangle(1, 4, 14, 10);
    // The opened envelope has a flap rising from the box's top edge at y 4 to y 0; the closed one
    // has just the fold down to y 10.
    if (read) {
        dc.DrawLine(1, 4, 8, 0);
        dc.DrawLine(8, 0, 15, 4);
        dc.DrawLine(1, 4, 8, 9);
        dc.DrawLine(8, 9, 15, 4);
    } else {
        dc.DrawLine(1, 4, 8, 10);
        dc.DrawLine(8, 10, 15, 4);
    }
    // The bitmap must leave the memory DC before the image list or a button can use it.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

}  // namespace

// --- The chart ---------------------------------------------------------------------

CReadReportChartPanel::CReadReportChartPanel(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(260, 260)) {
    // wxAutoBufferedPaintDC requires this style; OnPaint() then has to clear the background
    // itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Until the first report both points hold 10.
    chart_.readValue = 10;
    chart_.unreadValue = 10;
    Bind(wxEVT_PAINT, &CReadReportChartPanel::OnPaint, this);
}

void CReadReportChartPanel::SetChart(const ReadReportChart& chart) {
    chart_ = chart;
    Refresh();
}

void CReadReportChartPanel::OnPaint(wxPaintEvent& /*event*/) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    // Without a graphics context the panel stays blank but has been cleared.
    if (!gc) return;
    const wxSize size = GetClientSize();
    wxFont titleFont = GetFont();
    titleFont.SetWeight(wxFONTWEIGHT_BOLD);
    gc->SetFont(titleFont, GetForegroundColour());
    double tw = 0, th = 0;
    gc->GetTextExtent(kReadReportChartTitle, &tw, &th);
    gc->DrawText(kReadReportChartTitle, (size.x - tw) / 2, 4);

    const double legendHeight = 2 * (th + 6);
    const double top = th + 12;
    // The circle takes the smaller of the free width and height. In a 260 x 260 panel with a title
    // 16 high, legendHeight is 44 and top is 28, so min(240, 178) / 2 gives 89. The lower bound of
    // 10 keeps the radius positive in a very small panel.
    const double radius = std::max(10.0, std::min(size.x - 20.0, size.y - top - legendHeight - 10) / 2);
    const double cx = size.x / 2.0, cy = top + radius;
    const double total = chart_.readValue + chart_.unreadValue;
    if (total <= 0) {
        // No recipient: an empty circle, never a slice of a division by zero.
        gc->SetPen(wxPen(wxColour(160, 160, 160)));
        gc->SetBrush(wxBrush(wxColour(235, 235, 235)));
        gc->DrawEllipse(cx - radius, cy - radius, 2 * radius, 2 * radius);
    } else {
        double start = 20.0 * M_PI / 180.0;  // the pie's rotation
        for (const auto& [value, colour] :
             {std::pair{chart_.readValue, kReadColour}, std::pair{chart_.unreadValue, kUnreadColour}}) {
            // An empty slice would still draw its white outline as a line across the pie.
            if (value <= 0) continue;
            if (value >= total) {
                // The whole pie: a circle, without the radius a closed slice would draw
                // where the empty slice lies.
                gc->SetPen(wxPen(*wxWHITE, 1));
                gc->SetBrush(wxBrush(colour));
                gc->DrawEllipse(cx - radius, cy - radius, 2 * radius, 2 * radius);
                // A value that reaches the total leaves nothing for the other slice.
                break;
            }
            // The share of the full circle in radians. With 3 read and 1 unread the first slice
            // sweeps 270 degrees, from 20 to 290, and the second the remaining 90.
            const double sweep = value / total * 2 * M_PI;
            wxGraphicsPath path = gc->CreatePath();
            path.MoveToPoint(cx, cy);
            // The path starts at the centre, so the arc is joined to it by one radius and
            // CloseSubpath() draws the other.
            path.AddArc(cx, cy, radius, start, start + sweep, true);
            path.CloseSubpath();
            gc->SetPen(wxPen(*wxWHITE, 1));
            gc->SetBrush(wxBrush(colour));
            gc->FillPath(path);
            gc->StrokePath(path);
            start += sweep;
        }
    }
    gc->SetFont(GetFont(), GetForegroundColour());
    // The legend is drawn for an empty pie too. Its rows use the height of the bold title: with
    // 16, the squares are 12 wide and the rows 22 apart, as reserved in legendHeight.
    double y = cy + radius + 8;
    for (const auto& [text, colour] :
         {std::pair{chart_.readText, kReadColour}, std::pair{chart_.unreadText, kUnreadColour}}) {
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(wxBrush(colour));
        gc->DrawRectangle(10, y + 2, th - 4, th - 4);
        gc->DrawText(wxString::FromUTF8(text), 10 + th + 2, y);
        y += th + 6;
    }
}

// --- The dialog --------------------------------------------------------------------

struct CRMSummaryReportDlg::Retrieval {
    // Shared with the worker, so the block stays alive for a thread that is still running after
    // the dialog has dropped the retrieval.
    std::shared_ptr<ReportBlock> block;
    // Not owned through this pointer: DropRetrieval() ends it with Destroy(), the way wxWidgets
    // expects for a top-level window.
    CUIProgressDlg* progress = nullptr;
    // A steady clock, so a change of the system time neither cuts the wait short nor extends it.
    std::chrono::steady_clock::time_point deadline;
};

CRMSummaryReportDlg::CRMSummaryReportDlg(wxWindow* parent, ReadReportEnvironment environment)
    : wxDialog(parent, IDD, kReadReportCaption, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      env_(std::move(environment)),
      contacts_(
          rows_, [this] { return SelectedRows(); },
          [this](std::uint32_t id, CContactEntry& out) {
              return env_.stores != nullptr && env_.stores->Contacts().FindContactByID(id, out, true);
          },
          [this] { return askMissingContacts ? askMissingContacts() : false; }),
      retrievalTimer_(this) {
    // These three are the default actions. They are looked up when used, so a replacement set
    // after construction takes effect, and an empty one turns the action off; an empty question
    // counts as "no".
    askMissingContacts = [this] { return AskMissingDefault(); };
    runExport = [](IQVRXContactCollection* contacts) { SearchExporter().ExportContacts(contacts); };
    runAssignment = [this](IQVRXContactCollection* contacts) {
        if (env_.stores == nullptr) return;
        CContactGroupAssignmentDlg dlg(this, *env_.stores, contacts);
        dlg.ShowModal();
    };
    BuildControls();
    Bind(wxEVT_TIMER, &CRMSummaryReportDlg::OnRetrievalTick, this, retrievalTimer_.GetId());
    Bind(wxEVT_CLOSE_WINDOW, &CRMSummaryReportDlg::OnCloseWindow, this);
}

CRMSummaryReportDlg::~CRMSummaryReportDlg() {
    // Stops the timer and cancels the worker while the members are still alive, since the callback
    // captures `this`.
    DropRetrieval();
}

void CRMSummaryReportDlg::BuildControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    list_ = new wxListCtrl(this, IDC_LIST, wxDefaultPosition, wxSize(460, 320), wxLC_REPORT);
    icons_ = std::make_unique<wxImageList>(16, 16, true, 2);
    // The order fixes the image numbers: 0 is read, 1 is unread, and ReadReportRow::image must
    // follow it. SetImageList() leaves the ownership with icons_.
    icons_->Add(EnvelopeBitmap(true));
    icons_->Add(EnvelopeBitmap(false));
    list_->SetImageList(icons_.get(), wxIMAGE_LIST_SMALL);
    // ShowRows() addresses these columns by position: 0 name, 1 number, 2 time.
    list_->AppendColumn("Contact Display Name", wxLIST_FORMAT_LEFT, 130);
    list_->AppendColumn("Mobile Number", wxLIST_FORMAT_LEFT, 90);
    list_->AppendColumn("Date/Time Read", wxLIST_FORMAT_LEFT, 220);
    body->Add(list_, 1, wxEXPAND | wxALL, 6);
    chart_ = new CReadReportChartPanel(this, IDC_CHART);
    body->Add(chart_, 0, wxEXPAND | wxALL, 6);
    top->Add(body, 1, wxEXPAND);

    struct ButtonSpec {
        int id;
        const char* label;
    };
    const ButtonSpec specs[] = {{IDC_SELECT_UNREAD, "Select 'Unread'"},
                                {IDC_SELECT_READ, "Select 'Read'"},
                                {IDC_SELECT_ALL, "Select All"},
                                {IDC_UNSELECT_ALL, "Unselect All"},
                                {IDC_MANAGE, "Manage Selected"},
                                {IDC_EXPORT, "Export Selected"},
                                {IDC_REFRESH, "Refresh"}};
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (const ButtonSpec& spec : specs) {
        auto* button = new wxButton(this, spec.id, spec.label);
        if (spec.id == IDC_SELECT_UNREAD) button->SetBitmap(EnvelopeBitmap(false));
        if (spec.id == IDC_SELECT_READ) button->SetBitmap(EnvelopeBitmap(true));
        buttons_.push_back(button);
        row->Add(button, 0, wxRIGHT, 4);
    }
    row->AddStretchSpacer();
    // Needs no handler here: wxDialog itself ends the dialog for a wxID_OK button.
    row->Add(new wxButton(this, wxID_OK, "Close"), 0);
    top->Add(row, 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(top);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { SelectRows(ReportSelection::Unread); }, IDC_SELECT_UNREAD);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { SelectRows(ReportSelection::Read); }, IDC_SELECT_READ);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { SelectRows(ReportSelection::All); }, IDC_SELECT_ALL);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { SelectRows(ReportSelection::None); }, IDC_UNSELECT_ALL);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnManageSelected(); }, IDC_MANAGE);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnExportSelected(); }, IDC_EXPORT);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // The missing-contacts question may be asked again after a refresh.
            contacts_.ResetMissingQuestion();
            RefreshReport();
        },
        IDC_REFRESH);
}

// Runs once, also when ShowModal() follows a direct call. The rows are filled first because
// ApplyEvents() later marks rows that already exist, and so the recipients are visible while the
// report is still being fetched.
void CRMSummaryReportDlg::Open() {
    if (opened_) return;
    opened_ = true;
    CentreOnOwner(this);
    FillRows();
    RefreshReport();
}

int CRMSummaryReportDlg::ShowModal() {
    Open();
    return wxDialog::ShowModal();
}

// Without a sent row the list is simply empty. The lookup returns false for an unknown id or when
// there are no stores, and leaves `name` untouched then.
void CRMSummaryReportDlg::FillRows() {
    rows_.clear();
    if (sentRow != nullptr) {
        const std::vector<std::string> numbers =
            ReadBatchRecipients(env_.messagesFolder, MakeBatchFileName(sentRow->SideFileBaseName()));
        rows_ = BuildReadReportRows(numbers, [this](std::uint32_t id, std::string& name) {
            CContactEntry entry;
            if (env_.stores == nullptr || !env_.stores->Contacts().FindContactByID(id, entry, false))
                return false;
            name = entry.GetDisplayName();
            return true;
        });
    }
    ShowRows();
}

// Rows are inserted again only when their number has changed; otherwise images, numbers and times
// are updated in place, which keeps the selection and the scroll position. Names are written on
// insertion alone, so an equal count is taken to mean the same recipients in the same order. List
// index and rows_ index must stay equal, because the selection methods rely on it.
void CRMSummaryReportDlg::ShowRows() {
    list_->Freeze();
    const bool rebuild = list_->GetItemCount() != static_cast<int>(rows_.size());
    if (rebuild) list_->DeleteAllItems();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const ReadReportRow& row = rows_[i];
        const long index = static_cast<long>(i);
        if (rebuild) list_->InsertItem(index, wxString::FromUTF8(row.displayName), row.image);
        list_->SetItemImage(index, row.image);
        list_->SetItem(index, 1, wxString::FromUTF8(row.mobileNumber));
        list_->SetItem(index, 2, wxString::FromUTF8(row.timeText));
        // Stores the contact id itself as the item's data, not a pointer, so there is nothing to
        // free.
        list_->SetItemPtrData(index, static_cast<wxUIntPtr>(row.contactId));
    }
    list_->Thaw();
}

void CRMSummaryReportDlg::RefreshReport() {
    // One retrieval at a time: a second request while one runs is ignored.
    if (retrieval_) return;
    if (batch == nullptr) {
        // Without a batch record nothing can be asked: the rows stay without image and time.
        chart_->SetChart(MakeReadReportChart({}));
        return;
    }
    StartRetrieval();
}

// Copies the fields the worker needs into the block, so the thread does not have to touch the
// dialog or `batch`. The deadline counts from here, not from the moment the worker begins.
void CRMSummaryReportDlg::StartRetrieval() {
    auto block = std::make_shared<ReportBlock>();
    block->account = env_.account;
    block->connection = env_.connection;
    block->batch.richMessageID = batch->richMessageID;
    block->batch.sequenceNo = batch->sequenceNo;
    block->batch.messageID = batch->messageID;
    block->batch.attached = batch->attached;
    block->hasBatch = true;
    retrieval_ = std::make_unique<Retrieval>();
    retrieval_->block = block;
    retrieval_->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(retrievalWaitMs);
    retrieval_->progress = new CUIProgressDlg(this);
    retrieval_->progress->SetMessage(kReadReportWaitText, false);
    retrieval_->progress->StartMarquee();
    retrieval_->progress->Show();
    for (wxWindow* child : GetChildren())
        if (!child->IsTopLevel()) child->Disable();
    ++retrievals_;
    worker_.Start<ReportBlock>(block, FetchLumicardReport, [this](ReportBlock& b) {
        // Comparing the blocks also catches an answer that comes late: if the first retrieval was
        // cancelled and a second one runs, retrieval_ is set but holds another block.
        if (!retrieval_ || retrieval_->block.get() != &b) return;  // a dropped retrieval
        errorText_ = b.errorText;
        // Only a result of 1 counts as success; on any other the rows and the chart keep what they
        // showed before.
        const bool ok = b.result == 1;
        if (ok) ApplyEvents(b.events);
        RetrievalEnded(ok);
    });
    // Checks for Cancel and the deadline every 50 ms; the worker's answer does not depend on this
    // timer.
    retrievalTimer_.Start(50);
}

void CRMSummaryReportDlg::OnRetrievalTick(wxTimerEvent& /*event*/) {
    if (!retrieval_) {
        retrievalTimer_.Stop();
        return;
    }
    const bool cancelled = retrieval_->progress != nullptr && retrieval_->progress->IsCancelRequested();
    const bool late = std::chrono::steady_clock::now() > retrieval_->deadline;
    if (!cancelled && !late) return;
    // The worker runs on to its end; its result is dropped and never reaches the rows.
    worker_.Cancel();
    // Cancel is tested before lateness, so a user who cancelled gets no failure message even if
    // the deadline has passed as well.
    if (cancelled) {
        DropRetrieval();
        return;
    }
    RetrievalEnded(false);
}

// Undoes StartRetrieval() and may be called when nothing is running, as the destructor and the
// close handler do. It must release the controls on each path, or the dialog would stay disabled.
void CRMSummaryReportDlg::DropRetrieval() {
    retrievalTimer_.Stop();
    worker_.Cancel();
    if (retrieval_ && retrieval_->progress != nullptr) retrieval_->progress->Destroy();
    retrieval_.reset();
    for (wxWindow* child : GetChildren())
        if (!child->IsTopLevel()) child->Enable();
}

void CRMSummaryReportDlg::RetrievalEnded(bool ok) {
    // Must come before the message box: the box runs its own event loop, and with the timer still
    // going the passed deadline would end the same retrieval again and open another box.
    DropRetrieval();
    if (!ok) MessageBoxes().Show(kReadReportFailedText, BoxIcon::Warning, kReadReportCaption);
}

// Reads the recipients again and passes them with the events, then shows the updated rows and
// takes the chart from the returned counts, so list and pie come from the same pass.
void CRMSummaryReportDlg::ApplyEvents(const std::map<std::uint32_t, CRMEventItem>& events) {
    std::vector<std::string> numbers;
    if (sentRow != nullptr)
        numbers = ReadBatchRecipients(env_.messagesFolder, MakeBatchFileName(sentRow->SideFileBaseName()));
    const ReadReportCounts counts = ApplyReadEvents(rows_, numbers, events);
    ShowRows();
    chart_->SetChart(MakeReadReportChart(counts));
}

std::vector<int> CRMSummaryReportDlg::SelectedRows() const {
    // The indices are used as indices into rows_, so the list must not be sorted on its own.
    return SelectedListRows(list_);
}

// Replaces the selection rather than adding to it: rows outside the chosen kind are deselected.
// With 5 rows of which 2 are unread, Unread selects 2, clears 3 and returns 2. The loop stops at
// the shorter of the two lengths.
int CRMSummaryReportDlg::SelectRows(ReportSelection which) {
    wxBusyCursor wait;
    const std::vector<bool> selected = SelectReportRows(rows_, which);
    int count = 0;
    for (std::size_t i = 0; i < selected.size() && static_cast<int>(i) < list_->GetItemCount(); ++i) {
        // The state mask limits the change to the selected flag and leaves the focused row as it
        // is.
        list_->SetItemState(static_cast<long>(i), selected[i] ? wxLIST_STATE_SELECTED : 0,
                            wxLIST_STATE_SELECTED);
        count += selected[i] ? 1 : 0;
    }
    return count;
}

// Unlike OnManageSelected(), this passes an empty selection on without a message. The reset lets
// each export ask anew about missing contacts.
void CRMSummaryReportDlg::OnExportSelected() {
    contacts_.ResetMissingQuestion();
    if (runExport) runExport(this);
}

void CRMSummaryReportDlg::OnManageSelected() {
    // Checked first, so the assignment dialog does not open for an empty selection.
    if (SelectedRows().empty()) {
        MessageBoxes().Show(kReadReportNothingSelected, BoxIcon::Information, kReadReportCaption);
        return;
    }
    contacts_.ResetMissingQuestion();
    if (runAssignment) runAssignment(this);
}

bool CRMSummaryReportDlg::AskMissingDefault() {
    wxRichMessageDialog dlg(this, kMissingContactsMain, kMissingContactsTitle,
                            wxYES_NO | wxICON_INFORMATION | wxCENTRE);
    dlg.SetExtendedMessage(wxString::FromUTF8(kMissingContactsContent));
    dlg.ShowDetailedText(kMissingContactsDetails);
    // "Cancel" is the relabelled No button; both it and closing the box make the result false.
    dlg.SetYesNoLabels("&Yes", "Cancel");
    return dlg.ShowModal() == wxID_YES;
}

// Null when no retrieval runs. The pointer should not be kept, because DropRetrieval() destroys
// the window.
CUIProgressDlg* CRMSummaryReportDlg::GetProgress() const {
    return retrieval_ ? retrieval_->progress : nullptr;
}

void CRMSummaryReportDlg::OnCloseWindow(wxCloseEvent& event) {
    // Closing during a retrieval drops it first, so no late answer or timer tick acts on the
    // closed dialog.
    DropRetrieval();
    event.Skip();
}

}  // namespace missivant
