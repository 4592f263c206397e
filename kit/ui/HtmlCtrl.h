// CHtmlCtrl: the program's one browser host over wxWebView (WebKitGTK). The page
// never shows a context menu; an "app:" address is handed to OnAppCmd and never
// navigated; every other navigation asks OnBeforeNavigate; when a document has
// loaded, OnDocumentLoaded runs and the parent gets EVT_HTML_DOCUMENT_LOADED.
//
// The "res" scheme (the program's own pages) is served for the whole process by
// one handler: WebKit binds a scheme once per web context, so the handler lives
// on a hidden host (no top-level window) that outlasts every pane. Each
// "res://<module>/<NAME>" address is answered by the installed page provider.
// UI thread only.
#pragma once

#include <wx/event.h>
#include <wx/panel.h>

#include <functional>
#include <string>

class wxWebView;
class wxWebViewEvent;

namespace missivant {

wxDECLARE_EVENT(EVT_HTML_DOCUMENT_LOADED, wxCommandEvent);

// Answers a "res:" address with the page's HTML; false when there is no such page.
using ResourcePageProvider = std::function<bool(const std::string& url, std::string& html)>;
// Installs the provider of the "res" scheme (null: the program's embedded pages).
void SetResourcePageProvider(ResourcePageProvider provider);
// The HTML the "res" scheme serves for `url` (the provider, else the embedded page).
bool ServeResourcePage(const std::string& url, std::string& html);
// Settles how the browser engine draws; it must run before the process's first
// browser is made (the program's start does it, and so does EnsureResourceScheme).
void PrepareBrowserEngine();
// Registers the "res" scheme once for the process (done by every CHtmlCtrl).
void EnsureResourceScheme();

// How a browser host is made.
struct HtmlCtrlOptions {
    bool javascript = true;  // off where the page needs none
    std::string userAgent;   // empty: the engine's own
};

class CHtmlCtrl : public wxPanel {
public:
    using Options = HtmlCtrlOptions;

    CHtmlCtrl(wxWindow* parent, wxWindowID id, const Options& options);
    CHtmlCtrl(wxWindow* parent, wxWindowID id = wxID_ANY) : CHtmlCtrl(parent, id, Options{}) {}
    ~CHtmlCtrl() override;

    // Takes the place of the static placeholder `controlId` of `parent` (its
    // rectangle and id; the placeholder is destroyed); nullptr when there is none.
    static CHtmlCtrl* CreateFromStatic(int controlId, wxWindow* parent, const Options& options = {});

    wxWebView* GetWebView() const { return web_; }
    void Navigate(const std::string& url);
    // The address of the document shown.
    std::string GetCurrentUrl() const;
    // Whether the engine runs the page's scripts (asked of the engine itself).
    bool IsJavaScriptEnabled() const;
    // The number of documents loaded so far (tests wait on it).
    int GetLoadCount() const { return loads_; }

protected:
    // Called for each navigation that is not "app:"; false cancels it. Default: true.
    virtual bool OnBeforeNavigate(const std::string& url);
    // The text after "app:". Default: nothing.
    virtual void OnAppCmd(const std::string& command);
    virtual void OnDocumentLoaded(const std::string& url);

private:
    void OnNavigating(wxWebViewEvent& event);
    void OnNavigated(wxWebViewEvent& event);
    void OnLoaded(wxWebViewEvent& event);

    wxWebView* web_ = nullptr;
    bool javascript_ = true;
    int loads_ = 0;

protected:
    // Called when a navigation has completed (before its document loads).
    virtual void OnNavigationComplete(const std::string& /*url*/) {}
};

}  // namespace missivant
