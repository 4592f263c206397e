// CRichViewFactory: makes the HTML panes and the Lumi-card list for the view
// manager: view 15 (the home page) and content 2 (CViewRichContent), view 20
// (CViewRichMessages) and content 3 (CViewRichMessageContent, its preview). The
// link words run the frame's commands; other links open in the user's browser.
// UI thread only.
#pragma once

#include <functional>
#include <string>

#include "shell/ui/ViewRichContent.h"

class wxWindow;

namespace missivant {

class CViewManager;
class ILumicardStoreSeam;

class CRichViewFactory {
public:
    CRichViewFactory(CViewManager& views, RichPaneServices services);

    // The store the Lumi-card list works over (default: the null seam, loaded and empty).
    void SetLumicardStore(ILumicardStoreSeam* store);
    // Signs a preview of a page without a sender of its own.
    void SetAccountNameSource(std::function<std::string()> name) { accountName_ = std::move(name); }
    void SetStatusSink(std::function<void(const std::string&)> sink) { statusSink_ = std::move(sink); }

    wxWindow* MakeListView(wxWindow* parent, int id);
    wxWindow* MakeContentView(wxWindow* parent, int contentId);

    // Shows the preview of Lumi-card `name` in content view 3 (the blank page when it cannot).
    void PreviewLumicard(const std::string& name);

private:
    CViewManager& views_;
    RichPaneServices services_;
    ILumicardStoreSeam* store_;
    std::function<std::string()> accountName_;
    std::function<void(const std::string&)> statusSink_;
};

}  // namespace missivant
