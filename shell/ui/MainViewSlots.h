// IMainViewSlots: how the view manager and the navigation pane get into the main
// window. The frame's outer splitter holds the navigation column and the inner
// splitter; the inner splitter holds the list row above the content row. A
// window put into a slot must have the slot's parent (GetNavigationParent /
// GetRowParent); the old window comes back hidden, not destroyed, so views can
// be switched back and forth. Commands go to the active view first (the list
// row's window unless one was set), then the frame, then the application.
#pragma once

class wxWindow;

namespace missivant {

class IMainViewSlots {
public:
    virtual ~IMainViewSlots() = default;

    virtual wxWindow* GetNavigationParent() = 0;
    virtual wxWindow* GetRowParent() = 0;

    // Each returns the window that was in the slot (hidden), or null.
    virtual wxWindow* SetNavigationWindow(wxWindow* window) = 0;
    virtual wxWindow* SetListWindow(wxWindow* window) = 0;
    virtual wxWindow* SetContentWindow(wxWindow* window) = 0;
    virtual wxWindow* GetListWindow() const = 0;
    virtual wxWindow* GetContentWindow() const = 0;

    // Shows or hides the content row (the list row then fills the column).
    virtual void ShowContentRow(bool show) = 0;
    virtual bool IsContentRowShown() const = 0;

    // The window that gets commands first; null = the list row's window.
    virtual void SetActiveView(wxWindow* view) = 0;
    // The view id of the current list view (the enable rules of some commands use it).
    virtual void SetCurrentViewId(int viewId) = 0;
};

}  // namespace missivant
