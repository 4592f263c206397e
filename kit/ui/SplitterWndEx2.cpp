/*
 * Keeps both panes in panes_ whether shown or not, while the wx base class knows only the windows
 * on display. Hiding a pane stores the sash position in firstSize_, and Resplit uses it to bring
 * both panes back. Init must come before the other pane operations, since they rely on panes_.
 */
#include "kit/ui/SplitterWndEx2.h"

#include <algorithm>

namespace missivant {

CXTSplitterWndEx2::CXTSplitterWndEx2(wxWindow* parent, wxWindowID id, bool vertical)
    : wxSplitterWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxSP_3D | wxSP_LIVE_UPDATE),
      vertical_(vertical) {
    SetSashGravity(0.0);  // the second pane takes what the window gains or loses
    Bind(wxEVT_SPLITTER_SASH_POS_CHANGING, &CXTSplitterWndEx2::OnSashChanging, this);
    // A double click on the sash must not unsplit: the panes are hidden only on request.
    Bind(wxEVT_SPLITTER_DOUBLECLICKED, [](wxSplitterEvent& event) { event.Veto(); });
}

void CXTSplitterWndEx2::Init(wxWindow* first, wxWindow* second, int firstSize) {
    panes_[0] = first;
    panes_[1] = second;
    firstSize_ = firstSize;
    Resplit();
}

void CXTSplitterWndEx2::SetPaneMinimum(int pane, int size) {
    minimum_[pane] = size;
    // The base class has one minimum for both panes, so it gets the smaller: with 200 and 80 it
    // gets 80, and OnSashChanging holds the 200. At least 1, because with 0 a drag to the edge
    // would unsplit the window.
    SetMinimumPaneSize(std::max(1, std::min(minimum_[0], minimum_[1])));
}

void CXTSplitterWndEx2::Resplit() {
    if (vertical_)
        SplitVertically(panes_[0], panes_[1], firstSize_);
    else
        SplitHorizontally(panes_[0], panes_[1], firstSize_);
}

void CXTSplitterWndEx2::OnSashChanging(wxSplitterEvent& event) {
    const int extent = vertical_ ? GetClientSize().x : GetClientSize().y;
    int pos = event.GetSashPosition();
    // With an extent of 1000, minimums of 200 and 300 and a sash of 5, the position stays within
    // 200 to 695. Without room for both minimums it is left as it came.
    if (extent > minimum_[0] + minimum_[1]) {
        pos = std::max(pos, minimum_[0]);
        pos = std::min(pos, extent - minimum_[1] - GetSashSize());
    }
    event.SetSashPosition(pos);
}

bool CXTSplitterWndEx2::IsPaneShown(int pane) const {
    if (IsSplit()) return true;
    // An unsplit splitter keeps its remaining window as window 1, even when that is pane 1.
    return GetWindow1() == panes_[pane];
}

void CXTSplitterWndEx2::ShowPane(int pane, bool show) {
    if (show == IsPaneShown(pane)) return;
    if (!show) {
        // Read before Unsplit, which gives up the sash position. When only one pane is left,
        // Unsplit does nothing and that pane stays.
        if (IsSplit()) firstSize_ = GetSashPosition();
        Unsplit(panes_[pane]);
        return;
    }
    panes_[pane]->Show();
    Resplit();
}

int CXTSplitterWndEx2::GetFirstPaneSize() const {
    if (IsSplit()) return GetSashPosition();
    return IsPaneShown(0) ? (vertical_ ? GetClientSize().x : GetClientSize().y) : 0;
}

void CXTSplitterWndEx2::SetFirstPaneSize(int size) {
    // While a pane is hidden the size is just kept for the next split.
    firstSize_ = size;
    if (IsSplit()) SetSashPosition(size);
}

wxWindow* CXTSplitterWndEx2::ReplaceView(int pane, const std::function<wxWindow*(wxWindow* parent)>& create) {
    wxWindow* made = create ? create(this) : nullptr;
    if (!made) return nullptr;
    return SwitchView(pane, made);
}

wxWindow* CXTSplitterWndEx2::SwitchView(int pane, wxWindow* window) {
    wxWindow* old = panes_[pane];
    if (window == old || !window) return old;
    if (window->GetParent() != this) window->Reparent(this);
    // Asked before panes_ changes, because the answer depends on the old window.
    const bool shown = IsPaneShown(pane);
    if (old) {
        // A hidden pane's window is not held by the base class, so there is nothing to replace
        // there.
        if (shown && (IsSplit() || GetWindow1() == old)) ReplaceWindow(old, window);
        old->Hide();
        // A pane id of the program's own goes to the new window; generated ids stay put.
        if (const wxWindowID id = old->GetId(); id > 0) {
            // Cleared first, so that two children never share the id and a search by id finds the
            // new window.
            old->SetId(0);
            window->SetId(id);
        }
    }
    panes_[pane] = window;
    window->Show(shown);
    SizeWindows();
    return old;
}

}  // namespace missivant
