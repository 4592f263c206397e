// CViewConversation: the conversation with one contact as a column of bubbles,
// drawn with a graphics context over an automatically buffered paint DC: rounded
// bubbles with a status band, the delivered and failed icons, and a dark frame
// around the clicked bubble, whose position and text go to the status bar's
// message pane. The geometry and texts are CConversationLayout's; the items come
// from LoadConversationItems. Its window (the conversation dialog) hosts it.
// UI thread only.
#pragma once

#include <wx/font.h>
#include <wx/printdlg.h>
#include <wx/scrolwin.h>

#include <cstdint>
#include <functional>
#include <string>

#include "kit/ConversationLayout.h"
#include "kit/ConversationLoader.h"

class wxDC;

namespace missivant {

class CViewConversation : public wxScrolledWindow {
public:
    static constexpr int kShowIncoming = 27066;
    static constexpr int kShowOutgoing = 27067;
    static constexpr int kShowBoth = 27068;

    explicit CViewConversation(wxWindow* parent, wxWindowID id = wxID_ANY);

    // Where the click text goes (the main window's status-bar message pane).
    void SetStatusSink(std::function<void(const std::string&)> sink) { statusSink_ = std::move(sink); }
    // The background colour the conversation window chose.
    void SetBackground(const wxColour& colour);

    // Fills the items of `contactId` (the last 50), lays out and repaints; with
    // `shownInboxId`, the Inbox message the conversation was opened from among them.
    void LoadConversation(CSentboxManager& sentbox, CInboxManager& inbox, const std::string& messagesFolder,
                          std::int32_t contactId, const ReplyLinkSuffix& suffix = {},
                          std::int32_t shownInboxId = 0);
    // The same from items already read.
    void SetItems(std::vector<ConversationEntry> items);
    void AddItem(ConversationEntry item);
    void RecalcLayout();
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    void OnShowOutgoing() { SetFilter(CConversationLayout::kOutgoingOnly); }
    void OnShowIncoming() { SetFilter(CConversationLayout::kIncomingOnly); }
    void OnShowBoth() { SetFilter(CConversationLayout::kBoth); }
    // Prints the bubbles (a printer dialog first); false when cancelled or failed.
    bool Print(bool prompt = true);
    // Draws the bubbles onto `dc` (the screen's buffer or a printer).
    void DrawBubbles(wxDC& dc, bool printing);

    const CConversationLayout& GetLayout() const { return layout_; }
    CConversationLayout& GetLayout() { return layout_; }
    std::int32_t GetLastInboxId() const { return lastInboxId_; }

private:
    void SetFilter(int filter);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCommand(wxCommandEvent& event);

    CConversationLayout layout_;
    wxFont font_;
    wxColour background_{255, 255, 255};
    std::function<void(const std::string&)> statusSink_;
    std::int32_t lastInboxId_ = 0;
    bool mouseDown_ = false;
};

}  // namespace missivant
