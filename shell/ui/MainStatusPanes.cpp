/*
 * Splits a status bar into five fields and routes each text, icon and visibility change to its
 * field. Create must run first to bind the bar; until then the text setters do nothing, while pane
 * visibility is remembered for it to apply. Visibility changes recompute the widths, move the icon
 * over its field and repaint the bar. Mouse input goes the other way: a position is mapped to a
 * field, then to a command id, which is queued on the top-level window.
 */
#include "shell/ui/MainStatusPanes.h"

#include <wx/artprov.h>
#include <wx/menu.h>
#include <wx/statbmp.h>
#include <wx/statusbr.h>

#include "res/ArtTable.h"
#include "res/Commands.h"

namespace missivant {
namespace {

// The fixed panes take 180 + 150 + 160 + 32 = 522 pixels, so a bar 1000 wide leaves roughly 478 to
// the stretching message pane, less borders.
constexpr int kStatusLineWidth = 180;
constexpr int kUserWidth = 150;
constexpr int kCreditsWidth = 160;
constexpr int kConnectionWidth = 32;
constexpr int kIconSize = 16;

wxBitmap IconOf(int id) {
    const auto art = res::ArtIdFor(id);
    return wxArtProvider::GetBitmap(wxString(art.data(), art.size()), wxART_OTHER,
                                    wxSize(kIconSize, kIconSize));
}

// Text that is not valid UTF-8 comes out as an empty string.
wxString Utf8(const char* text) {
    return wxString::FromUTF8(text);
}

}  // namespace

void CMainStatusBar::DoUpdateStatusText(int field) {
    wxRect rect;
    if (GetFieldRect(field, rect) && (rect.width <= 0 || rect.height <= 0)) return;
    wxStatusBar::DoUpdateStatusText(field);
}

// A failed icon load returns false with the five fields already in place, and a repeat call is
// then refused because bar_ is set.
bool CMainStatusPanes::Create(wxStatusBar* bar) {
    if (!bar || bar_ || bar->GetFieldsCount() > 1) return false;
    bar_ = bar;
    bar->SetFieldsCount(kFieldCount);
    ApplyWidths();
    for (int field = 0; field < kFieldCount; ++field) bar->SetStatusText(wxEmptyString, field);
    if (!busy_.IsOk()) busy_ = IconOf(res::IDI_BUSY);
    if (!idle_.IsOk()) idle_ = IconOf(res::IDI_IDLE);
    icon_ = new wxStaticBitmap(bar, res::ID_PANE_CONNECTION, idle_);
    PlaceIcon();
    bar->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        PlaceIcon();
    });
    bar->Bind(wxEVT_LEFT_UP, &CMainStatusPanes::OnClick, this);
    bar->Bind(wxEVT_RIGHT_UP, &CMainStatusPanes::OnRightClick, this);
    bar->Bind(wxEVT_MOTION, &CMainStatusPanes::OnMotion, this);
    // The bitmap is a child window covering part of the field, so clicks on it do not reach the
    // bar's own handler.
    icon_->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { RunPaneCommand(res::ID_PANE_CONNECTION); });
    return busy_.IsOk() && idle_.IsOk() && icon_ != nullptr;
}

// A width of -1 stretches. Pane 0 needs both statusLineShown_ and its absence from hidden_ to get
// room, since the hidden set is applied last.
void CMainStatusPanes::ApplyWidths() {
    int widths[kFieldCount] = {statusLineShown_ ? kStatusLineWidth : 0, -1, kUserWidth, kCreditsWidth,
                               kConnectionWidth};
    for (const int field : hidden_)
        if (field >= 0 && field < kFieldCount) widths[field] = 0;
    bar_->SetStatusWidths(kFieldCount, widths);
    if (icon_) icon_->Show(!IsPaneHidden(kConnection));
}

// Out-of-range fields are dropped, so hidden_ holds only valid indexes.
void CMainStatusPanes::SetHiddenPanes(const std::set<int>& fields) {
    hidden_.clear();
    for (const int field : fields)
        if (field >= 0 && field < kFieldCount) hidden_.insert(field);
    if (!bar_) return;
    ApplyWidths();
    PlaceIcon();
    bar_->Refresh();
}

void CMainStatusPanes::TogglePane(int field) {
    if (field < 0 || field >= kFieldCount) return;
    // Works on a copy: SetHiddenPanes clears hidden_ before reading its argument, so passing
    // hidden_ itself would lose every entry.
    std::set<int> fields = hidden_;
    if (!fields.erase(field)) fields.insert(field);
    SetHiddenPanes(fields);
    if (sink_) sink_(hidden_);
}

const char* CMainStatusPanes::PaneName(int field) {
    switch (field) {
        case kStatusLine:
            return "Item Count";
        case kMessage:
            return "Status Message";
        case kUser:
            return "User Name";
        case kCredits:
            return "Credits";
        case kConnection:
            return "Connection";
        default:
            return "";
    }
}

std::unique_ptr<wxMenu> CMainStatusPanes::BuildPaneMenu() const {
    auto menu = std::make_unique<wxMenu>();
    for (int field = 0; field < kFieldCount; ++field) {
        menu->AppendCheckItem(kPaneMenuBase + field, Utf8(PaneName(field)));
        menu->Check(kPaneMenuBase + field, !IsPaneHidden(field));
    }
    return menu;
}

void CMainStatusPanes::OnRightClick(wxMouseEvent& event) {
    if (!bar_) return;
    auto menu = BuildPaneMenu();
    // The item id gives back the field: 8103 - 8100 = 3, the credits pane. PopupMenu returns only
    // after the menu closes, so the local menu outlives its use.
    menu->Bind(wxEVT_MENU, [this](wxCommandEvent& chosen) { TogglePane(chosen.GetId() - kPaneMenuBase); });
    bar_->PopupMenu(menu.get(), event.GetPosition());
}

void CMainStatusPanes::PlaceIcon() {
    if (!bar_ || !icon_) return;
    wxRect rect;
    if (!bar_->GetFieldRect(kConnection, rect)) return;
    const wxSize size = icon_->GetBestSize();
    // Centres the icon: a 16-pixel bitmap in a 32-pixel rectangle starts 8 pixels in.
    icon_->SetPosition(wxPoint(rect.x + (rect.width - size.x) / 2, rect.y + (rect.height - size.y) / 2));
}

void CMainStatusPanes::SetBusy() {
    busyShown_ = true;
    if (icon_) icon_->SetBitmap(busy_);
}

void CMainStatusPanes::SetIdle() {
    busyShown_ = false;
    if (icon_) icon_->SetBitmap(idle_);
}

wxBitmap CMainStatusPanes::GetConnectionBitmap() const {
    return icon_ ? icon_->GetBitmap() : wxBitmap();
}

// A null leaves the old text standing, unlike SetCreditsText, where it clears the pane.
void CMainStatusPanes::SetMessageText(const char* text) {
    if (!bar_ || !text) return;
    bar_->SetStatusText(Utf8(text), kMessage);
}

void CMainStatusPanes::SetUserText(const char* text) {
    if (!bar_ || !text) return;
    bar_->SetStatusText(Utf8(text), kUser);
}

void CMainStatusPanes::SetCreditsText(const char* text) {
    if (!bar_) return;
    bar_->SetStatusText(text ? Utf8(text) : wxString(), kCredits);
}

void CMainStatusPanes::ShowStatusLine(bool show) {
    statusLineShown_ = show;
    if (!bar_) return;
    ApplyWidths();
    PlaceIcon();
    bar_->Refresh();
}

// Zero means no command, which OnClick relies on to ignore the first two panes.
int CMainStatusPanes::CommandOfField(int field) {
    switch (field) {
        case kUser:
            return res::ID_PANE_USER;
        case kCredits:
            return res::ID_PANE_CREDITS;
        case kConnection:
            return res::ID_PANE_CONNECTION;
        default:
            return 0;
    }
}

int CMainStatusPanes::CommandAt(const wxPoint& point) const {
    if (!bar_) return 0;
    for (int field = 0; field < kFieldCount; ++field) {
        wxRect rect;
        if (bar_->GetFieldRect(field, rect) && rect.Contains(point)) return CommandOfField(field);
    }
    return 0;
}

void CMainStatusPanes::OnClick(wxMouseEvent& event) {
    event.Skip();
    if (const int command = CommandAt(event.GetPosition())) RunPaneCommand(command);
}

void CMainStatusPanes::OnMotion(wxMouseEvent& event) {
    event.Skip();
    const int command = CommandAt(event.GetPosition());
    const wxString tip = command == res::ID_PANE_USER      ? wxString(kUserTip)
                         : command == res::ID_PANE_CREDITS ? wxString(kCreditsTip)
                                                           : wxString();
    // Motion events come in streams, so the tip is replaced only when the pointer reaches a pane
    // with a different one.
    if (bar_->GetToolTipText() != tip) bar_->SetToolTip(tip);
}

void CMainStatusPanes::RunPaneCommand(int command) {
    wxWindow* frame = bar_ ? wxGetTopLevelParent(bar_) : nullptr;
    if (!frame) return;
    wxCommandEvent event(wxEVT_MENU, command);
    event.SetEventObject(bar_);
    // Queues a copy of the event, so the command runs after the current mouse handler has
    // returned.
    frame->GetEventHandler()->AddPendingEvent(event);
}

}  // namespace missivant
