// CMainStatusPanes: the five panes of the main window's status bar and one call
// per pane. Field order: the status line (pane 0, where list views show their
// item counts), the message pane (8000, stretching), the user name (8001), the
// credits (8002) and the connection icon (8003, a bitmap inside the field). A
// click on 8001, 8002 or 8003 sends that pane's id as a command to the bar's
// frame. A right click on the bar offers a menu of the panes to show and hide;
// the frame keeps the choice (SetPaneChoiceSink). A plain member of the main
// frame; the bar belongs to the frame. UI thread only.
#pragma once

#include <wx/bitmap.h>
#include <wx/statusbr.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

class wxStaticBitmap;
class wxMenu;
class wxMouseEvent;

namespace missivant {

// The main window's status bar. A field with no room (a hidden pane, width 0,
// or the stretching pane of a very narrow window) is not redrawn when its text
// changes: its rectangle, less the field's borders, has a negative size, which
// the toolkit's drawing refuses with a warning on the standard error. The text is
// kept and shown once the field has room again (the bar is then redrawn whole).
class CMainStatusBar : public wxStatusBar {
public:
    CMainStatusBar(wxWindow* parent, wxWindowID id, long style, const wxString& name)
        : wxStatusBar(parent, id, style, name) {}

protected:
    void DoUpdateStatusText(int field) override;
};

class CMainStatusPanes {
public:
    static constexpr const char* kUserTip = "Username";
    static constexpr const char* kCreditsTip = "Number of credits availble to use";
    static constexpr int kMessageMinWidth = 250;

    // Field index of each pane (a hidden status line keeps its index, width 0).
    enum Field { kStatusLine = 0, kMessage, kUser, kCredits, kConnection, kFieldCount };

    // Adds the five panes to `bar`. False, adding nothing, when the bar already
    // has its panes (a second call) or more than one field; true when the two
    // icons were loaded and the connection pane exists.
    bool Create(wxStatusBar* bar);

    void SetBusy();
    void SetIdle();
    bool IsBusyShown() const { return busyShown_; }
    // The bitmap the connection pane shows now.
    wxBitmap GetConnectionBitmap() const;

    // Text of the message pane; nothing happens for a null text or before Create.
    void SetMessageText(const char* text);
    // Text of the user pane, same rule.
    void SetUserText(const char* text);
    // Text of the credits pane; a null text empties it.
    void SetCreditsText(const char* text);
    // Shows or hides the status line.
    void ShowStatusLine(bool show);
    bool IsStatusLineShown() const { return statusLineShown_; }

    // The panes the user hid (fields); a hidden pane keeps its index, width 0.
    void SetHiddenPanes(const std::set<int>& fields);
    const std::set<int>& GetHiddenPanes() const { return hidden_; }
    bool IsPaneHidden(int field) const { return hidden_.count(field) != 0; }
    // Shows a hidden pane or hides a shown one, and tells the sink.
    void TogglePane(int field);
    // Told the hidden panes after each change from the bar's menu.
    void SetPaneChoiceSink(std::function<void(const std::set<int>&)> sink) { sink_ = std::move(sink); }
    // The bar's menu: one check item per pane (item id kPaneMenuBase + field).
    static constexpr int kPaneMenuBase = 8100;
    std::unique_ptr<wxMenu> BuildPaneMenu() const;
    static const char* PaneName(int field);

    // The pane command of a field (8001..8003), 0 for the others.
    static int CommandOfField(int field);
    // The pane command under a point of the bar; 0 when none.
    int CommandAt(const wxPoint& point) const;
    wxStatusBar* GetBar() const { return bar_; }

private:
    void ApplyWidths();
    void PlaceIcon();
    void OnClick(wxMouseEvent& event);
    void OnRightClick(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void RunPaneCommand(int command);

    wxStatusBar* bar_ = nullptr;
    wxStaticBitmap* icon_ = nullptr;
    wxBitmap busy_;
    wxBitmap idle_;
    bool busyShown_ = false;
    bool statusLineShown_ = true;
    std::set<int> hidden_;
    std::function<void(const std::set<int>&)> sink_;
};

}  // namespace missivant
