// IViewHost: what the view manager needs of the main window: the two rows of
// the inner splitter (row 0 the list view, row 1 the content view), showing and
// hiding the content row, its height, and the status-bar texts that follow a
// view switch. The main frame implements it over its splitter and status bar;
// CSplitterViewHost is the implementation over a wxSplitterWindow.
#pragma once

class wxWindow;

namespace missivant {

class IViewHost {
public:
    virtual ~IViewHost() = default;

    // The window the views are created in (the splitter).
    virtual wxWindow* GetViewParent() = 0;
    // Puts `view` into the list row / the content row; the window there before is
    // hidden (never destroyed).
    virtual void SetListView(wxWindow* view) = 0;
    virtual void SetContentView(wxWindow* view) = 0;
    virtual wxWindow* GetListView() = 0;
    virtual wxWindow* GetContentView() = 0;
    // Shows or hides the content row (hidden, the list row takes the whole height).
    virtual void ShowContentRow(bool show) = 0;
    virtual bool IsContentRowShown() = 0;
    // The content row's height in pixels (0 while hidden).
    virtual int GetContentRowHeight() = 0;
    // Gives the rows these heights (each at least `minimum`) and lays them out.
    virtual void SetRowHeights(int listRow, int contentRow, int minimum) = 0;

    // After a list view switch: the id now shown and its window (the frame routes
    // commands to it and enables some commands by the id).
    virtual void SetCurrentListView(int /*viewId*/, wxWindow* /*view*/) {}

    // The status bar: the item count of the view shown, the status line, the
    // message pane; and the ribbon's first tab (the home page).
    virtual void ShowStatusItemCount(int /*count*/) {}
    virtual void ShowStatusLine(bool /*show*/) {}
    virtual void ClearStatusMessage() {}
    virtual void SelectFirstRibbonTab() {}
};

}  // namespace missivant
