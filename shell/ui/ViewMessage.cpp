/*
 * Keeps a copy of the message last shown and turns it into both the screen view and a report.
 * ShowMessage and ShowOutboxRow store the row, set the flag that says which stored row is valid,
 * derive the header and body texts and lay the pane out again. Print, PrintPreview and ExportPdf
 * first run PrepareRecipients, then freeze that state in a MessageReportInput and hand it to one
 * shared layout function. The shown kind can also be changed from outside, so code that reads a
 * stored row checks both the kind and that row's flag.
 */
#include "shell/ui/ViewMessage.h"

#include <wx/artprov.h>
#include <wx/dcbuffer.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/settings.h>
#include <wx/toolbar.h>

#include <optional>

#include "gateway/ContactLookup.h"
#include "gateway/StatusTexts.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "platform/ui/WxText.h"
#include "kit/ListIds.h"
#include "kit/MessageListRows.h"
#include "kit/MessageReport.h"
#include "kit/ui/ReportPrintout.h"

namespace missivant {

namespace {
// Kinds without a case of their own, the received one included, fall through to "Inbox".
const char* FolderName(int kind) {
    switch (kind) {
        case kShownOutbox:
            return "Outbox";
        case kShownSent:
            return "Sent Items";
        case kShownDraft:
            return "Drafts";
        default:
            return "Inbox";
    }
}
}  // namespace

// Keeps only a pointer to contacts, so the lookup must outlive the pane or be replaced through
// SetContactLookup. The child windows are created before the handlers that use them are bound and
// before ShowNoMessage, which clears the body.
CViewMessage::CViewMessage(wxWindow* parent, std::string dataFolder, IContactLookup& contacts, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE),
      dataFolder_(std::move(dataFolder)),
      contacts_(&contacts) {
    // wxAutoBufferedPaintDC requires this style; OnPaint then has to clear the whole background
    // itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    body_ = new wxRichTextCtrl(this, wxID_ANY, wxEmptyString, wxPoint(10, 10), wxDefaultSize,
                               wxRE_MULTILINE | wxRE_READONLY | wxBORDER_NONE);
    toolbar_ = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL | wxTB_FLAT);
    toolbar_->SetToolBitmapSize(wxSize(16, 16));
    toolbar_->AddTool(kCmdDeliveryReport, "Report",
                      wxArtProvider::GetBitmap(wxART_REPORT_VIEW, wxART_TOOLBAR),
                      "Open the Text Message delivery report.");
    toolbar_->AddSeparator();
    toolbar_->AddTool(kCmdRichPageSample, "Sample", wxArtProvider::GetBitmap(wxART_FIND, wxART_TOOLBAR),
                      "View a sample of this Lumi-card");
    toolbar_->AddTool(kCmdRichPageReport, "Status", wxArtProvider::GetBitmap(wxART_LIST_VIEW, wxART_TOOLBAR),
                      "Open the Lumi-card status report");
    toolbar_->Realize();
    // Matches the initial toolbarShown_ of false; later changes go through SetToolbarVisible so
    // that flag and window stay in step.
    toolbar_->Hide();
    for (int cmd : {kCmdDeliveryReport, kCmdRichPageReport, kCmdRichPageSample})
        Bind(
            wxEVT_TOOL,
            [this](wxCommandEvent& e) {
                if (sentItemsCommand_) {
                    wxBusyCursor wait;
                    sentItemsCommand_(e.GetId());
                }
            },
            cmd);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { body_->Copy(); }, listids::kCmdCopy);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { body_->SelectAll(); }, listids::kCmdSelectAll);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(body_->HasSelection()); }, listids::kCmdCopy);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(!body_->IsEmpty()); }, listids::kCmdSelectAll);
    Bind(wxEVT_PAINT, &CViewMessage::OnPaint, this);
    Bind(wxEVT_LEFT_DCLICK, &CViewMessage::OnDoubleClick, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent&) { Layout2(); });
    // Focus events do not propagate to the parent, so they are bound on the body itself. The
    // repaint lets OnPaint change the band's outline colour, and Skip leaves the control's own
    // focus handling working.
    body_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        Refresh();
        e.Skip();
    });
    body_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        Refresh();
        e.Skip();
    });
    ShowNoMessage();
}

int CViewMessage::HeaderHeight() const {
    // Expanded, the band takes 35 pixels, or 35 + 30 = 65 with the toolbar above the two text
    // lines.
    return expanded_ ? 35 + (toolbarShown_ ? kToolbarHeight : 0) : 5;
}

void CViewMessage::Layout2() {
    const wxSize size = GetClientSize();
    if (toolbarShown_) toolbar_->SetSize(0, 0, size.GetWidth(), kToolbarHeight);
    const int h = HeaderHeight();
    // The body starts 10 pixels below the band: with a band of 65 and a client height of 300 it
    // sits at y 75 and is 225 high. The clamp to 0 matters while the pane is very small, when the
    // subtraction would go negative.
    body_->SetSize(10, h + 10, std::max(0, size.GetWidth() - 10), std::max(0, size.GetHeight() - h - 10));
    Refresh();
}

void CViewMessage::SetToolbarVisible(bool visible) {
    // Set before Layout2, which reads the flag directly and through HeaderHeight.
    toolbarShown_ = visible;
    toolbar_->Show(visible);
    Layout2();
}

void CViewMessage::ToggleHeader() {
    expanded_ = !expanded_;
    Layout2();
}

void CViewMessage::OnDoubleClick(wxMouseEvent& event) {
    if (event.GetY() < HeaderHeight()) ToggleHeader();
}

void CViewMessage::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    const int top = toolbarShown_ ? kToolbarHeight : 0;
    const int h = HeaderHeight();
    const bool focused = FindFocus() == body_;
    dc.SetPen(wxPen(wxSystemSettings::GetColour(focused ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_BTNSHADOW)));
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    // With the toolbar shown and the header expanded, this draws from y 30 with height 65 - 30 =
    // 35; collapsed, it is a strip of 5 pixels at the top.
    dc.DrawRectangle(0, expanded_ ? top : 0, GetClientSize().GetWidth(), expanded_ ? h - top : h);
    if (!expanded_) return;
    wxFont normal = GetFont();
    wxFont bold = normal.Bold();
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    dc.SetFont(bold);
    dc.DrawText(Wx(header_.firstLabel), 4, top + 4);
    dc.DrawText(Wx(header_.secondLabel), 4, top + 18);
    dc.SetFont(normal);
    dc.DrawText(Wx(header_.firstValue), 75, top + 4);
    dc.DrawText(Wx(header_.secondValue), 75, top + 18);
}

void CViewMessage::SetBody(const StyledBody& body) {
    // Holds back redrawing until Thaw, so the pane does not flicker while the runs are written one
    // by one.
    body_->Freeze();
    body_->Clear();
    for (const StyledRun& run : body.runs) {
        wxRichTextAttr attr;
        if (run.bold) attr.SetFontWeight(wxFONTWEIGHT_BOLD);
        if (run.sentColour) attr.SetTextColour(wxColour(0, 0, 160));
        const bool styled = run.bold || run.sentColour;
        // Each BeginStyle needs its EndStyle, or the style would carry over into the following
        // runs.
        if (styled) body_->BeginStyle(attr);
        // Line breaks as newlines (WriteText keeps them as paragraph breaks).
        body_->WriteText(Wx(run.text));
        if (styled) body_->EndStyle();
    }
    body_->SetInsertionPoint(0);
    body_->Thaw();
}

// Either pointer may be null. The rows are copied, so the caller's need not live on. When both are
// given the kind stays received, and reports then take their ids from the inbox row.
void CViewMessage::ShowMessage(const CInboxRow* received, const CSentboxRow* sent, bool toolbar) {
    kind_ = kShownReceived;
    recipients_.clear();
    hasInbox_ = received != nullptr;
    hasSent_ = sent != nullptr;
    hasOutbox_ = false;
    if (received) inboxRow_ = *received;
    if (sent) sentRow_ = *sent;
    if (!received && sent) kind_ = kShownSent;
    header_ = HeaderFor(received, sent, *contacts_);
    const StyledBody body = BodyFor(received, sent, dataFolder_);
    // The plain text used by reports and GetShownMessageText; with both rows present it holds only
    // the received message's text, although BodyFor gets both.
    bodyText_ = received ? ReceivedDisplayText(*received) : (sent ? SentDisplayText(*sent, dataFolder_) : "");
    SetBody(body);
    expanded_ = true;
    SetToolbarVisible(toolbar);
}

void CViewMessage::ShowOutboxRow(const COutboxRow* row, bool toolbar) {
    if (!row) {
        ShowNoMessage();
        return;
    }
    outboxRow_ = *row;
    hasOutbox_ = true;
    hasInbox_ = hasSent_ = false;
    recipients_.clear();
    header_ = HeaderForOutbox(*row);
    bodyText_ = OutboxDisplayText(*row, dataFolder_);
    StyledBody body;
    body.runs.push_back({bodyText_});
    SetBody(body);
    expanded_ = true;
    SetToolbarVisible(toolbar);
    kind_ = row->draftFlag != 0 ? kShownDraft : kShownOutbox;
}

// Leaves kind_ and the stored rows as they were; the cleared flags are what keep
// LoadRecipientResults and ReportInput from using them.
void CViewMessage::ShowNoMessage() {
    header_ = MessageHeader();
    hasInbox_ = hasSent_ = hasOutbox_ = false;
    bodyText_.clear();
    body_->Clear();
    Layout2();
}

void CViewMessage::LoadRecipientResults() {
    // Cleared before the kind is checked, so a received or empty pane ends up with no lines.
    recipients_.clear();
    std::string base;
    int count = 0;
    if ((kind_ == kShownOutbox || kind_ == kShownDraft) && hasOutbox_) {
        base = outboxRow_.SideFileBaseName();
        count = outboxRow_.recipientCount;
    } else if (kind_ == kShownSent && hasSent_) {
        base = sentRow_.SideFileBaseName();
        count = sentRow_.recipientCount;
    } else {
        return;
    }
    // Declared outside the if so that the guard lasts until the lines are loaded; 100 recipients
    // show no progress, 101 do.
    std::optional<ProgressGuard> progress;
    if (count > 100) progress.emplace("Loading results...", count);
    LoadRecipientLines(dataFolder_, base, *contacts_, recipients_);
}

void CViewMessage::PrepareRecipients() {
    // Reloading would wipe lines a caller added with AddRecipientLine, hence the keepRecipients_
    // test. Outbox and draft lines are not loaded here; a report of those prints what recipients_
    // already holds.
    if (!keepRecipients_ && kind_ == kShownSent) LoadRecipientResults();
}

namespace {

ReportLayoutFn MakeLayout(MessageReportInput in) {
    // Captures the input by value because the preview calls the layout after PrintPreview has
    // returned, and the pane may show another message by then.
    return [in](ITextMeasure& m, int right, int bottom) { return LayoutMessageReport(in, right, bottom, m); };
}

}  // namespace

// Texts and recipient lines are filled in for every kind; ids, counts and status only when the
// kind and its flag agree, otherwise they keep their defaults.
static MessageReportInput ReportInput(const CViewMessage& pane, int kind, const CInboxRow& in,
                                      const COutboxRow& out, const CSentboxRow& sent, bool hasIn, bool hasOut,
                                      bool hasSent, const std::string& text) {
    MessageReportInput r;
    r.kind = kind;
    r.folderName = FolderName(kind);
    const MessageHeader& h = pane.GetHeader();
    r.firstLabel = h.firstLabel;
    r.firstValue = h.firstValue;
    r.secondLabel = h.secondLabel;
    r.secondValue = h.secondValue;
    r.messageText = text;
    r.recipientLines = pane.GetRecipientLines();
    if (kind == kShownReceived && hasIn) {
        r.messageId = static_cast<std::uint32_t>(in.messageId);
        r.recipientCount = 1;
    } else if ((kind == kShownOutbox || kind == kShownDraft) && hasOut) {
        r.messageId = static_cast<std::uint32_t>(out.messageId);
        r.batchId = out.serverMessageId;
        r.recipientCount = out.recipientCount;
    } else if (kind == kShownSent && hasSent) {
        r.messageId = static_cast<std::uint32_t>(sent.messageId);
        r.batchId = sent.serverMessageId;
        r.summaryCode = sent.statusSummaryCode;
        r.statusText = GetSentStatusSummaryText(sent);
        // Takes the larger figure: a row count of 3 with 5 loaded lines gives 5.
        r.recipientCount = std::max<int>(sent.recipientCount, static_cast<int>(r.recipientLines.size()));
    }
    r.printedAt = FormatDayDateTime(GetClock().Now());
    return r;
}

void CViewMessage::Print() {
    PrepareRecipients();
    const MessageReportInput in = ReportInput(*this, kind_, inboxRow_, outboxRow_, sentRow_, hasInbox_,
                                              hasOutbox_, hasSent_, bodyText_);
    wxPrinter printer;
    CReportPrintout printout("Message Report", MakeLayout(in));
    // The printout can live on the stack because Print returns only when printing is done; true
    // brings up the print dialog first.
    printer.Print(this, &printout, true);
}

void CViewMessage::PrintPreview() {
    PrepareRecipients();
    const MessageReportInput in = ReportInput(*this, kind_, inboxRow_, outboxRow_, sentRow_, hasInbox_,
                                              hasOutbox_, hasSent_, bodyText_);
    // wxPrintPreview takes ownership of both printouts, one for the screen and one for printing
    // from the preview, so they must be separate objects.
    auto* preview = new wxPrintPreview(new CReportPrintout("Message Report", MakeLayout(in)),
                                       new CReportPrintout("Message Report", MakeLayout(in)));
    if (!preview->IsOk()) {
        // No frame owns the preview yet, so it is deleted here, and its printouts go with it.
        delete preview;
        return;
    }
    auto* frame = new wxPreviewFrame(preview, wxGetTopLevelParent(this), "Print Preview");
    // Initialize builds the frame's canvas and controls and has to come before Show.
    frame->Initialize();
    frame->Show();
    lastPreview_ = frame;
    lastPreviewObject_ = preview;
}

int CViewMessage::GetLastPreviewPageCount() const {
    // The weak reference is tested first: it turns null when the frame is destroyed, whereas the
    // raw preview pointer is never reset and would dangle.
    return lastPreview_ && lastPreviewObject_ ? lastPreviewObject_->GetMaxPage() : 0;
}

int CViewMessage::ExportPdf(const std::string& path) {
    PrepareRecipients();
    const MessageReportInput in = ReportInput(*this, kind_, inboxRow_, outboxRow_, sentRow_, hasInbox_,
                                              hasOutbox_, hasSent_, bodyText_);
    // Shares MakeLayout with Print and PrintPreview, so a change to the report layout reaches all
    // three.
    return WriteReportPdf(path, MakeLayout(in));
}

}  // namespace missivant
