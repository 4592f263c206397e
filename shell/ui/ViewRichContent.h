// The HTML panes of the main window.
//
// CViewRichContent (view 15, content 2): the home and information pane. It shows
// the program's own pages ("res://<module>/<NAME>": the home page, the signed-out
// page, the external-source and Outlook pages), filled in C++ before loading; its
// "app:<word>" links run program commands through CLinkCommandDispatcher; http,
// https and mailto links open in the user's browser; everything else is refused.
// JavaScript is off: the pages need none.
//
// CViewRichMessageContent (content 3): the Lumi-card preview. Exactly one document
// loads per request; no link inside a preview is followed. JavaScript is off.
// UI thread only.
#pragma once

#include <functional>
#include <string>

#include "shell/LinkWords.h"
#include "shell/RichContentPages.h"
#include "kit/BrowserRules.h"
#include "kit/ui/HtmlCtrl.h"
#include "shell/ui/HomePages.h"
#include "shell/ui/ManagedView.h"

namespace missivant {

// What the panes need of the program.
struct RichPaneServices {
    // Runs a main-window command through the frame's command route.
    std::function<void(int command)> runCommand;
    // The link actions that are not commands.
    std::function<void(LinkAction action, int command)> runAction;
    // Opens an address in the user's browser.
    std::function<bool(const std::string& url)> openUrl;
    // "res://<module>/<name>" of a page (default: the service context's).
    std::function<std::string(const std::string& page)> resourceUrl;
    // The resource library's page of that name, when it has one.
    LibraryPageSource libraryPage;
    // The state of the external sources and the Outlook link for a page mode (default: none loaded).
    std::function<RichPageState(int mode, int sourceIndex, int groupIndex)> pageState;
};

class CViewRichContent final : public CHtmlCtrl,
                               public IManagedView,
                               public IHomePages,
                               private ILinkCommandTarget {
public:
    CViewRichContent(wxWindow* parent, RichPaneServices services);
    ~CViewRichContent() override;

    // IHomePages.
    void ShowHome() override;
    void ShowLoggedOut() override;
    void ShowPage(int mode, const std::string& page) override;
    void ShowXdbRoot();
    void ShowXdbSource(int sourceIndex);
    void ShowXdbGroup(int sourceIndex, int groupIndex);

    int GetMode() const { return mode_; }
    // The page asked for last ("HOME.HTM", ...).
    const std::string& GetPageName() const { return page_; }
    // The address shown last (with the pane's query).
    const std::string& GetPageUrl() const { return url_; }
    // The HTML served for that address (its placeholders filled).
    std::string GetPageHtml() const;

    // IManagedView.
    bool IsLoaded() override { return true; }
    void Load() override {}
    int GetItemCount() override { return kNotAList; }

protected:
    bool OnBeforeNavigate(const std::string& url) override;
    void OnAppCmd(const std::string& command) override;

private:
    void RunCommand(int command) override;
    void RunAction(LinkAction action, int command) override;
    void Show(const std::string& page);

    RichPaneServices services_;
    CLinkCommandDispatcher dispatcher_;
    int mode_ = page_mode::kNone;
    int sourceIndex_ = -1;
    int groupIndex_ = -1;
    std::string page_;
    std::string url_;
};

class CViewRichMessageContent final : public CHtmlCtrl, public IManagedView {
public:
    CViewRichMessageContent(wxWindow* parent,
                            std::function<std::string(const std::string& page)> resourceUrl = {});

    // Shows the preview file at `path` (one document), or the blank page when empty.
    void ShowPreview(const std::string& path);
    void ShowBlank();
    bool IsNavigationBlocked() const { return gate_.IsBlocked(); }

    bool IsLoaded() override { return true; }
    void Load() override {}
    int GetItemCount() override { return kNotAList; }

protected:
    bool OnBeforeNavigate(const std::string& url) override;
    void OnDocumentLoaded(const std::string& url) override;

private:
    std::function<std::string(const std::string& page)> resourceUrl_;
    CSingleDocumentGate gate_;
};

// The address of a program page through the service context.
std::string DefaultResourceUrl(const std::string& page);

}  // namespace missivant
