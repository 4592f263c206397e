// CXTSplitterWndEx2: a two-pane splitter whose panes can be swapped while the
// program runs. The main window uses two: the outer one (navigation | the inner
// one) and the inner one (list row above, content row below). ReplaceView makes
// a new window for a pane and hands back the old one hidden, not destroyed;
// SwitchView puts an existing window in. Hiding the second pane unsplits the
// splitter; showing it splits again at the last position. Each pane has a
// minimum size that dragging the sash keeps. UI thread only.
#pragma once

#include <wx/splitter.h>

#include <functional>

namespace missivant {

class CXTSplitterWndEx2 : public wxSplitterWindow {
public:
    // `vertical`: panes side by side (columns); otherwise one above the other (rows).
    CXTSplitterWndEx2(wxWindow* parent, wxWindowID id, bool vertical);

    // Puts the two panes in and splits at `firstSize` pixels.
    void Init(wxWindow* first, wxWindow* second, int firstSize);
    // Minimum size of pane 0 or 1 when the sash is dragged.
    void SetPaneMinimum(int pane, int size);

    wxWindow* GetPane(int pane) const { return panes_[pane]; }

    // Makes a new window for `pane` with `create` (its parent is this splitter);
    // the new one takes the old one's id, the old one gets id 0 and is hidden.
    // Returns the old window, or null when `create` made none (nothing changes).
    wxWindow* ReplaceView(int pane, const std::function<wxWindow*(wxWindow* parent)>& create);
    // Puts `window` (a child of this splitter) into `pane`; returns the old one,
    // hidden. Putting the window that is already there changes nothing.
    wxWindow* SwitchView(int pane, wxWindow* window);

    // Shows or hides pane `pane` (the other one then fills the splitter).
    void ShowPane(int pane, bool show);
    bool IsPaneShown(int pane) const;
    // Size of pane 0 along the split (0 while it is hidden).
    int GetFirstPaneSize() const;
    void SetFirstPaneSize(int size);

private:
    void OnSashChanging(wxSplitterEvent& event);
    void Resplit();

    bool vertical_;
    wxWindow* panes_[2] = {nullptr, nullptr};
    int minimum_[2] = {0, 0};
    int firstSize_ = 0;
};

}  // namespace missivant
