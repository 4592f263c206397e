// CSplitterViewHost: IViewHost over a horizontal wxSplitterWindow that it
// creates in `parent`: window 1 is the list row, window 2 the content row. A
// hidden content row is unsplit; it comes back at the height it had. The
// status-bar calls do nothing (the frame's host overrides them).
#pragma once

#include "shell/ui/ViewHost.h"

class wxSplitterWindow;

namespace missivant {

class CSplitterViewHost : public IViewHost {
public:
    explicit CSplitterViewHost(wxWindow* parent);

    wxSplitterWindow* GetSplitter() const { return splitter_; }

    wxWindow* GetViewParent() override;
    void SetListView(wxWindow* view) override;
    void SetContentView(wxWindow* view) override;
    wxWindow* GetListView() override { return list_; }
    wxWindow* GetContentView() override { return content_; }
    void ShowContentRow(bool show) override;
    bool IsContentRowShown() override;
    int GetContentRowHeight() override;
    void SetRowHeights(int listRow, int contentRow, int minimum) override;

private:
    void Apply();

    wxSplitterWindow* splitter_;
    wxWindow* list_ = nullptr;
    wxWindow* content_ = nullptr;
    bool contentWanted_ = true;
    int contentHeight_ = 150;  // the content row's height to come back at
};

}  // namespace missivant
