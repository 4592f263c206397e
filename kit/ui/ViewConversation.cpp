/*
 * Keeps a conversation's bubbles laid out for the current window width and draws them to the
 * screen or a printed page. A change of items or filter goes into layout_ and then through
 * Refresh, which measures everything again before it asks for a repaint. Painting and printing
 * meet in DrawBubbles, which works from the rectangles the last RecalcLayout left behind, so a
 * layout has to come before a drawing. Changes that leave the geometry alone, such as the
 * background colour or a click, call the base class's Refresh and skip the measuring.
 */
#include "kit/ui/ViewConversation.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/graphics.h>
#include <wx/print.h>

#include <memory>
#include <vector>

namespace missivant {

namespace {

wxColour ToWx(const ConvColour& c) {
    return wxColour(c.r, c.g, c.b);
}

// Greedy word wrap of `text` within `maxWidth` by the widths `dc` measures; a
// word wider than the width stands on a line of its own.
std::vector<wxString> WrapLines(wxDC& dc, const wxString& text, int maxWidth) {
    // The escape '\0' turns escaping off in wxSplit, so backslashes in a message stay as typed. A
    // blank paragraph still yields one empty line, which keeps the gap between paragraphs.
    std::vector<wxString> lines;
    for (const wxString& paragraph : wxSplit(text, '\n', '\0')) {
        wxString line;
        for (const wxString& word : wxSplit(paragraph, ' ', '\0')) {
            const wxString candidate = line.empty() ? word : line + " " + word;
            // With maxWidth 100, "aa" 40 wide and "aa bb" 110 wide, "aa" is pushed and "bb" starts
            // the next line. An empty line skips the test, so a too wide first word does not push
            // an empty line ahead of itself.
            if (!line.empty() && dc.GetTextExtent(candidate).x > maxWidth) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

// Lends the layout the text widths of a DC. It holds only a reference, so the DC must outlive it
// and must already have its font selected.
class CDcTextMeasurer final : public ITextMeasurer {
public:
    explicit CDcTextMeasurer(wxDC& dc) : dc_(dc) {}
    void Measure(const std::string& text, int maxWidth, int& width, int& height) override {
        width = 0;
        height = 0;
        for (const wxString& line : WrapLines(dc_, wxString::FromUTF8(text), maxWidth)) {
            // An empty string has no height of its own; a space stands in so that a blank line
            // takes up a full line.
            const wxSize size = dc_.GetTextExtent(line.empty() ? wxString(" ") : line);
            width = std::max(width, size.x);
            height += size.y;
        }
    }

private:
    wxDC& dc_;
};

// The delivered (a tick on green) and failed (a cross on red) icons, 16 x 16.
void DrawStatusIcon(wxGraphicsContext& gc, int icon, double x, double y) {
    // Only 1 gives the tick; any other value gives the cross, so the caller must leave out 0,
    // which means no icon.
    const bool delivered = icon == 1;
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(wxBrush(delivered ? wxColour(46, 160, 67) : wxColour(200, 40, 40)));
    gc.DrawEllipse(x, y, 16, 16);
    gc.SetPen(wxPen(*wxWHITE, 2));
    if (delivered) {
        gc.StrokeLine(x + 4, y + 8, x + 7, y + 11);
        gc.StrokeLine(x + 7, y + 11, x + 12, y + 5);
    } else {
        gc.StrokeLine(x + 5, y + 5, x + 11, y + 11);
        gc.StrokeLine(x + 11, y + 5, x + 5, y + 11);
    }
}

// Prints the whole conversation as a single page, scaled down or up to fit between the margins.
class CConversationPrintout final : public wxPrintout {
public:
    explicit CConversationPrintout(CViewConversation& view) : wxPrintout("Conversation"), view_(view) {}
    bool OnPrintPage(int page) override {
        if (page != 1) return false;
        wxDC* dc = GetDC();
        if (dc == nullptr) return false;
        // The size must match the background rectangle DrawBubbles fills when printing, including
        // the extra 25 pixels of width, or the page would be scaled for a different area than the
        // one drawn.
        FitThisSizeToPageMargins(
            wxSize(view_.GetLayout().ScrollWidth() + 25, view_.GetLayout().ScrollHeight()),
            *GetPageSetupData());
        view_.DrawBubbles(*dc, true);
        return true;
    }
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override {
        *minPage = *maxPage = *from = *to = 1;
    }
    wxPageSetupDialogData* GetPageSetupData() {
        // Static, so the pointer handed out stays valid after the call.
        static wxPageSetupDialogData data;
        return &data;
    }

private:
    CViewConversation& view_;
};

}  // namespace

CViewConversation::CViewConversation(wxWindow* parent, wxWindowID id)
    : wxScrolledWindow(parent, id, wxDefaultPosition, wxDefaultSize,
                       wxVSCROLL | wxHSCROLL | wxFULL_REPAINT_ON_RESIZE),
      font_(wxFontInfo(10).FaceName("Liberation Sans")) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);  // painting covers the whole client area
    // Ten pixels to a scroll unit in both directions; without a rate the virtual size set in
    // RecalcLayout would not scroll.
    SetScrollRate(10, 10);
    Bind(wxEVT_PAINT, &CViewConversation::OnPaint, this);
    Bind(wxEVT_SIZE, &CViewConversation::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &CViewConversation::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CViewConversation::OnLeftUp, this);
    // One range binding covers all three commands, since kShowOutgoing lies between the two ends.
    Bind(wxEVT_MENU, &CViewConversation::OnCommand, this, kShowIncoming, kShowBoth);
}

void CViewConversation::SetBackground(const wxColour& colour) {
    background_ = colour;
    wxScrolledWindow::Refresh(false);
}

void CViewConversation::LoadConversation(CSentboxManager& sentbox, CInboxManager& inbox,
                                         const std::string& messagesFolder, std::int32_t contactId,
                                         const ReplyLinkSuffix& suffix, std::int32_t shownInboxId) {
    ConversationLoadResult loaded =
        LoadConversationItems(sentbox, inbox, messagesFolder, contactId, suffix, shownInboxId);
    lastInboxId_ = loaded.lastInboxId;
    SetItems(std::move(loaded.items));
}

void CViewConversation::SetItems(std::vector<ConversationEntry> items) {
    layout_.SetItems(std::move(items));
    Refresh();
}

void CViewConversation::AddItem(ConversationEntry item) {
    layout_.AddItem(std::move(item));
    Refresh();
}

// Measures with the same font that DrawBubbles uses; a different one would make the texts overflow
// or underfill their bubbles. The virtual size follows the layout so the scroll bars match it.
void CViewConversation::RecalcLayout() {
    wxClientDC dc(this);
    dc.SetFont(font_);
    CDcTextMeasurer measurer(dc);
    layout_.Layout(GetClientSize().x, measurer);
    SetVirtualSize(layout_.ScrollWidth(), layout_.ScrollHeight());
}

void CViewConversation::Refresh(bool eraseBackground, const wxRect* rect) {
    RecalcLayout();
    wxScrolledWindow::Refresh(eraseBackground, rect);
}

void CViewConversation::SetFilter(int filter) {
    layout_.SetFilter(filter);
    Refresh();
}

void CViewConversation::OnCommand(wxCommandEvent& event) {
    switch (event.GetId()) {
        case kShowOutgoing:
            OnShowOutgoing();
            break;
        case kShowIncoming:
            OnShowIncoming();
            break;
        // The bound range lets through only three ids, so this is kShowBoth.
        default:
            OnShowBoth();
            break;
    }
}

void CViewConversation::DrawBubbles(wxDC& dc, bool printing) {
    dc.SetFont(font_);
    if (!printing) {
        dc.SetBackground(wxBrush(background_));
        dc.Clear();
    }
    std::unique_ptr<wxGraphicsContext> gc;
    // The graphics context has a separate Create for each kind of DC, so the real type is looked
    // up here. The buffered paint DC counts as a window or a memory DC, depending on whether the
    // platform buffers by itself. For another kind no bubbles are drawn.
    if (auto* window = dynamic_cast<wxWindowDC*>(&dc))
        gc.reset(wxGraphicsContext::Create(*window));
    else if (auto* memory = dynamic_cast<wxMemoryDC*>(&dc))
        gc.reset(wxGraphicsContext::Create(*memory));
    else if (auto* printer = dynamic_cast<wxPrinterDC*>(&dc))
        gc.reset(wxGraphicsContext::Create(*printer));
    if (!gc) return;
    gc->SetFont(font_, *wxBLACK);
    if (printing) {
        gc->SetBrush(wxBrush(background_));
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->DrawRectangle(0, 0, layout_.ScrollWidth() + 25, layout_.ScrollHeight());
    }
    const auto& shown = layout_.Shown();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const ConversationEntry& item = shown[i];
        const ConvRect& r = item.rect;
        // Pen and brush are set anew for each bubble because the status icon and the click frame
        // of the previous one change them.
        wxPen outline(wxColour(128, 128, 128), 1, wxPENSTYLE_DOT);
        gc->SetPen(outline);
        gc->SetBrush(wxBrush(ToWx(item.bandColour)));
        gc->DrawRoundedRectangle(r.left, r.top, r.Width(), r.Height(), 7);
        gc->SetBrush(wxBrush(ToWx(item.fillColour)));
        // The body is painted over the full bubble and leaves the lowest 18 pixels in the band
        // colour: a bubble 60 high gets a body of 42. The max keeps a very low bubble from a
        // negative height.
        gc->DrawRoundedRectangle(r.left, r.top, r.Width(), std::max(0, r.Height() - 18), 7);

        if (const int icon = ConversationStatusIcon(item.status); icon != 0)
            DrawStatusIcon(*gc, icon, r.right - 20, r.bottom - 16);

        gc->SetFont(font_, ToWx(item.textColour));
        double y = r.top + 5;
        // Lines are broken by screen measurements even when printing, as in RecalcLayout, so
        // printer metrics do not move the breaks. The 10 pixels are the 5 of margin on each side.
        wxClientDC measure(this);
        measure.SetFont(font_);
        for (const wxString& line : WrapLines(measure, wxString::FromUTF8(item.text), r.Width() - 10)) {
            gc->DrawText(line, r.left + 5, y);
            double w = 0, h = 0;
            gc->GetTextExtent(line.empty() ? wxString(" ") : line, &w, &h);
            y += h;
        }
        gc->SetFont(font_, ToWx(item.bandTextColour));
        gc->DrawText(wxString::FromUTF8(CConversationLayout::BandText(item)), r.left + 5, r.bottom - 16);

        // Drawn last and with a transparent brush, so the frame lies over the bubble without
        // hiding its text.
        if (layout_.IsFramed(i)) {
            gc->SetPen(wxPen(wxColour(55, 55, 55), 3));
            gc->SetBrush(*wxTRANSPARENT_BRUSH);
            gc->DrawRoundedRectangle(r.left, r.top, r.Width(), r.Height(), 7);
        }
    }
}

void CViewConversation::OnPaint(wxPaintEvent& /*event*/) {
    wxAutoBufferedPaintDC dc(this);
    // Shifts the DC's origin by the scroll position, which lets DrawBubbles use layout coordinates
    // unchanged.
    DoPrepareDC(dc);
    DrawBubbles(dc, false);
}

void CViewConversation::OnSize(wxSizeEvent& event) {
    // No repaint is requested here: wxFULL_REPAINT_ON_RESIZE already causes one.
    RecalcLayout();
    event.Skip();
}

void CViewConversation::OnLeftDown(wxMouseEvent& event) {
    mouseDown_ = true;
    // Bubble rectangles are in unscrolled coordinates: scrolled down by 200 pixels, a click at y
    // 30 becomes 230.
    const wxPoint point = CalcUnscrolledPosition(event.GetPosition());
    layout_.Click(point.x, point.y);
    if (statusSink_) statusSink_(layout_.ClickText());
    wxScrolledWindow::Refresh(false);
}

void CViewConversation::OnLeftUp(wxMouseEvent& event) {
    mouseDown_ = false;
    event.Skip();
}

bool CViewConversation::Print(bool prompt) {
    wxPrinter printer;
    // The printer does not take ownership of the printout, so it can live on the stack for the
    // length of the call.
    CConversationPrintout printout(*this);
    return printer.Print(this, &printout, prompt);
}

}  // namespace missivant
