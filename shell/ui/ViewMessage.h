// CViewMessage: the message pane below the folder lists: a header band (who and
// when; a double click collapses it to 5 pixels and back) above the read-only
// body, built from the styled runs of kit/MessageBody.h. A received reply
// is shown with the sent message it answers. The pane also prints a report of the
// shown message (IMessagePanePrinter, for the sent item results dialog too) and
// carries the Sent Items toolbar (34011, 34014, 34012), whose commands go to the
// Sent Items view through a callback.
//
// Made once by the main frame with the profile's data folder and a contact
// lookup. UI thread only.
#pragma once

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gateway/InboxRow.h"
#include "gateway/MessagePanePrinter.h"
#include "gateway/OutboxRow.h"
#include "gateway/SentboxRow.h"
#include "kit/MessageBody.h"
#include "kit/MessagePane.h"

class wxRichTextCtrl;
class wxToolBar;
class wxFrame;
class wxPrintPreview;

namespace missivant {

class IContactLookup;

class CViewMessage : public wxPanel, public IMessagePane, public IMessagePanePrinter {
public:
    static constexpr int kToolbarHeight = 30;
    static constexpr int kCmdDeliveryReport = 34011;
    static constexpr int kCmdRichPageReport = 34012;
    static constexpr int kCmdRichPageSample = 34014;

    CViewMessage(wxWindow* parent, std::string dataFolder, IContactLookup& contacts,
                 wxWindowID id = wxID_ANY);

    void SetContactLookup(IContactLookup& contacts) { contacts_ = &contacts; }
    void SetDataFolder(std::string folder) { dataFolder_ = std::move(folder); }
    // Runs the toolbar's Sent Items commands (34011, 34012, 34014).
    void SetSentItemsCommand(std::function<void(int)> run) { sentItemsCommand_ = std::move(run); }

    // IMessagePane.
    void ShowMessage(const CInboxRow* received, const CSentboxRow* sent, bool toolbar) override;
    void ShowOutboxRow(const COutboxRow* row, bool toolbar) override;
    void ShowNoMessage() override;
    void PrintShown() override { Print(); }
    void PreviewShown() override { PrintPreview(); }

    // IMessagePanePrinter.
    bool IsAvailable() override { return true; }
    void SetSkipRecipientResults(bool skip) override { keepRecipients_ = skip; }
    void ClearRecipientLines() override { recipients_.clear(); }
    void AddRecipientLine(const std::string& line) override { recipients_.push_back(line); }
    int GetRecipientLineCount() override { return static_cast<int>(recipients_.size()); }
    void SetShownMessageKind(int kind) override { kind_ = kind; }
    std::string GetShownMessageText() override { return bodyText_; }
    void ShowSentRow(const CSentboxRow& row) override { ShowMessage(nullptr, &row, toolbarShown_); }
    void Print() override;
    void PrintPreview() override;

    // Writes the report of the shown message to a PDF; the page count, -1 on failure.
    int ExportPdf(const std::string& path);
    // The preview frame PrintPreview opened last (tests, closing).
    wxFrame* GetLastPreview() const { return lastPreview_.get(); }
    // Pages of the preview shown last (0 when its frame is closed).
    int GetLastPreviewPageCount() const;

    void SetToolbarVisible(bool visible);
    bool IsToolbarVisible() const { return toolbarShown_; }
    // Fills the recipient lines of the shown outbox, draft or sent message.
    void LoadRecipientResults();
    void ToggleHeader();
    bool IsExpanded() const { return expanded_; }
    int HeaderHeight() const;

    const MessageHeader& GetHeader() const { return header_; }
    int GetShownKind() const { return kind_; }
    const std::vector<std::string>& GetRecipientLines() const { return recipients_; }
    wxRichTextCtrl* GetBody() const { return body_; }

private:
    void SetBody(const StyledBody& body);
    void Layout2();
    void OnPaint(wxPaintEvent& event);
    void OnDoubleClick(wxMouseEvent& event);
    // Prepares the recipient lines before printing (unless kept).
    void PrepareRecipients();

    std::string dataFolder_;
    IContactLookup* contacts_;
    std::function<void(int)> sentItemsCommand_;
    wxRichTextCtrl* body_ = nullptr;
    wxToolBar* toolbar_ = nullptr;
    MessageHeader header_;
    std::string bodyText_;
    bool expanded_ = true;
    bool toolbarShown_ = false;
    bool keepRecipients_ = false;
    int kind_ = kShownReceived;
    CInboxRow inboxRow_;
    COutboxRow outboxRow_;
    CSentboxRow sentRow_;
    bool hasInbox_ = false, hasOutbox_ = false, hasSent_ = false;
    std::vector<std::string> recipients_;
    wxWeakRef<wxFrame> lastPreview_;
    wxPrintPreview* lastPreviewObject_ = nullptr;  // owned by lastPreview_
};

}  // namespace missivant
