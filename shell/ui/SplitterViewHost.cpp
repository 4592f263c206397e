/*
 * Stacks a list view over a content view in one splitter and shows or hides the lower row on
 * request. The setters swap a view in place when its predecessor is on screen, and otherwise leave
 * it to Apply, which brings the splitter in line with `list_`, `content_` and `contentWanted_`.
 * `contentHeight_` carries the lower row's height across the times it is hidden. Views have to be
 * created as children of GetViewParent.
 */
#include "shell/ui/SplitterViewHost.h"

#include <wx/splitter.h>

#include <algorithm>

namespace missivant {

CSplitterViewHost::CSplitterViewHost(wxWindow* parent)
    : splitter_(new wxSplitterWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxSP_LIVE_UPDATE | wxSP_3DSASH)) {
    splitter_->SetName("ViewSplitter");
    splitter_->SetMinimumPaneSize(0);
    splitter_->SetSashGravity(1.0);  // the list row takes what the window gains
}

wxWindow* CSplitterViewHost::GetViewParent() {
    return splitter_;
}

void CSplitterViewHost::SetListView(wxWindow* view) {
    if (view == list_) return;
    wxWindow* old = list_;
    list_ = view;
    if (old != nullptr && splitter_->GetWindow1() == old) {
        // Replacing in place keeps the split and the sash position.
        splitter_->ReplaceWindow(old, view);
        view->Show();
        old->Hide();
    } else {
        Apply();
    }
}

void CSplitterViewHost::SetContentView(wxWindow* view) {
    if (view == content_) return;
    wxWindow* old = content_;
    content_ = view;
    if (old != nullptr && splitter_->IsSplit() && splitter_->GetWindow2() == old) {
        splitter_->ReplaceWindow(old, view);
        view->Show();
        old->Hide();
    } else {
        if (old != nullptr) old->Hide();
        // Hidden first, so a view set while the row is not wanted does not appear; Apply shows it
        // if it is.
        view->Hide();
        Apply();
    }
}

// Can be called at any time and in any order with the setters: it does nothing until there is a
// list view, and leaves an existing split alone.
void CSplitterViewHost::Apply() {
    if (list_ == nullptr) return;
    if (contentWanted_ && content_ != nullptr) {
        if (splitter_->IsSplit()) return;
        if (splitter_->GetWindow1() != list_) {
            if (splitter_->GetWindow1() != nullptr) splitter_->GetWindow1()->Hide();
            splitter_->Initialize(list_);
        }
        list_->Show();
        content_->Show();
        // A negative position counts from the bottom edge. With a height of 150 and a sash of 5 it
        // is -155, which leaves 150 for the content row.
        splitter_->SplitHorizontally(list_, content_, -(contentHeight_ + splitter_->GetSashSize()));
    } else {
        if (splitter_->IsSplit()) {
            // Read before Unsplit, since the height is reported as 0 once the split is gone.
            contentHeight_ = std::max(GetContentRowHeight(), 0);
            splitter_->Unsplit(splitter_->GetWindow2());
        }
        if (splitter_->GetWindow1() != list_) {
            if (splitter_->GetWindow1() != nullptr) splitter_->GetWindow1()->Hide();
            splitter_->Initialize(list_);
        }
        list_->Show();
        if (content_ != nullptr) content_->Hide();
    }
}

void CSplitterViewHost::ShowContentRow(bool show) {
    contentWanted_ = show;
    Apply();
}

bool CSplitterViewHost::IsContentRowShown() {
    return splitter_->IsSplit();
}

int CSplitterViewHost::GetContentRowHeight() {
    if (!splitter_->IsSplit()) return 0;
    const int total = splitter_->GetClientSize().GetHeight();
    // In a client height of 600 with the sash at 400 and 5 thick, the content row has 195.
    return std::max(total - splitter_->GetSashPosition() - splitter_->GetSashSize(), 0);
}

void CSplitterViewHost::SetRowHeights(int listRow, int contentRow, int minimum) {
    splitter_->SetMinimumPaneSize(minimum);
    // Kept even when the row is hidden, so the next split uses it.
    contentHeight_ = std::max(contentRow, minimum);
    if (!splitter_->IsSplit()) return;
    const int total = splitter_->GetClientSize().GetHeight();
    // The list row takes what the window has beyond the content row's height
    // (`listRow` is its height in a window just big enough for both).
    int sash = total - splitter_->GetSashSize() - contentHeight_;
    // Without a client height yet, the subtraction would go negative, so the list row's own height
    // is used.
    if (total <= 0) sash = listRow;
    splitter_->SetSashPosition(std::max(sash, minimum));
    splitter_->UpdateSize();
}

}  // namespace missivant
