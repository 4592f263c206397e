#include "kit/ui/HtmlCtrl.h"

#include <dlfcn.h>
#include <wx/filesys.h>
#include <wx/popupwin.h>
#include <wx/sizer.h>
#include <wx/sstream.h>
#include <wx/webview.h>

#include <cstdlib>
#include <memory>

#include "res/HtmlPages.h"
#include "kit/BrowserRules.h"

namespace missivant {

wxDEFINE_EVENT(EVT_HTML_DOCUMENT_LOADED, wxCommandEvent);

namespace {

ResourcePageProvider& Provider() {
    static ResourcePageProvider provider;
    return provider;
}

std::string PageNameOf(const std::string& url) {
    std::string name = url;
    const std::size_t query = name.find_first_of("?#");
    if (query != std::string::npos) name.resize(query);
    const std::size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

class CResourceSchemeHandler final : public wxWebViewHandler {
public:
    CResourceSchemeHandler() : wxWebViewHandler(kResourceScheme) {}

    wxFSFile* GetFile(const wxString& uri) override {
        std::string html;
        const std::string url = uri.utf8_string();
        if (!ServeResourcePage(url, html)) return nullptr;
        // The string stream keeps its own UTF-8 copy of the page.
        auto* stream = new wxStringInputStream(wxString::FromUTF8(html));
        return new wxFSFile(stream, uri, "text/html; charset=utf-8", wxEmptyString, wxDateTime::Now());
    }
};

// The hidden window whose browser holds the process's "res" scheme for the whole
// run. It is no top-level window, so it never keeps the program running.
class CSchemeHostFrame final : public wxPopupWindow {
public:
    CSchemeHostFrame() : wxPopupWindow(nullptr) {
        web_ = wxWebView::New();
        web_->RegisterHandler(wxSharedPtr<wxWebViewHandler>(new CResourceSchemeHandler));
        web_->Create(this, wxID_ANY, "about:blank");
    }

private:
    wxWebView* web_ = nullptr;
};

CSchemeHostFrame*& SchemeHost() {
    static CSchemeHostFrame* host = nullptr;
    return host;
}

// JavaScript on or off through the engine's own settings (looked up at run time,
// so nothing but wx is linked).
void SetJavaScriptEnabled(wxWebView* web, bool enabled) {
    using GetSettings = void* (*)(void*);
    using SetEnable = void (*)(void*, int);
    static auto getSettings =
        reinterpret_cast<GetSettings>(dlsym(RTLD_DEFAULT, "webkit_web_view_get_settings"));
    static auto setEnable =
        reinterpret_cast<SetEnable>(dlsym(RTLD_DEFAULT, "webkit_settings_set_enable_javascript"));
    void* native = web->GetNativeBackend();
    if (!getSettings || !setEnable || !native) return;
    if (void* settings = getSettings(native)) setEnable(settings, enabled ? 1 : 0);
}

// Whether the engine runs the page's scripts; `fallback` when it cannot be asked.
bool GetJavaScriptEnabled(wxWebView* web, bool fallback) {
    using GetSettings = void* (*)(void*);
    using GetEnable = int (*)(void*);
    static auto getSettings =
        reinterpret_cast<GetSettings>(dlsym(RTLD_DEFAULT, "webkit_web_view_get_settings"));
    static auto getEnable =
        reinterpret_cast<GetEnable>(dlsym(RTLD_DEFAULT, "webkit_settings_get_enable_javascript"));
    void* native = web != nullptr ? web->GetNativeBackend() : nullptr;
    if (!getSettings || !getEnable || !native) return fallback;
    void* settings = getSettings(native);
    return settings != nullptr ? getEnable(settings) != 0 : fallback;
}

}  // namespace

bool CHtmlCtrl::IsJavaScriptEnabled() const {
    return GetJavaScriptEnabled(web_, javascript_);
}

void SetResourcePageProvider(ResourcePageProvider provider) {
    Provider() = std::move(provider);
}

bool ServeResourcePage(const std::string& url, std::string& html) {
    if (Provider() && Provider()(url, html)) return true;
    const std::string_view page = res::FindHtmlPage(PageNameOf(url));
    if (page.empty()) return false;
    html.assign(page);
    return true;
}

void PrepareBrowserEngine() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    // With accelerated compositing the engine hands the window finished frames, and
    // where it has no GPU buffers to share (a plain X server) it keeps too little of
    // the last frame: the part of a pane uncovered when a dialog or a menu closes
    // stayed in the window's background colour until the page drew anew. Drawn
    // without compositing, the view repaints any uncovered part from its own backing
    // store at once. The program's pages need nothing that compositing alone draws.
    // A value the user set is kept.
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
}

void EnsureResourceScheme() {
    PrepareBrowserEngine();
    if (SchemeHost() != nullptr || !wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) return;
    SchemeHost() = new CSchemeHostFrame();
    SchemeHost()->Bind(wxEVT_DESTROY, [](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == SchemeHost()) SchemeHost() = nullptr;
        event.Skip();
    });
}

CHtmlCtrl::CHtmlCtrl(wxWindow* parent, wxWindowID id, const Options& options)
    : wxPanel(parent, id), javascript_(options.javascript) {
    if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) return;  // an empty pane
    EnsureResourceScheme();
    web_ = wxWebView::New();
    web_->Create(this, wxID_ANY, "about:blank");
    web_->EnableContextMenu(false);
    if (!options.userAgent.empty()) web_->SetUserAgent(wxString::FromUTF8(options.userAgent));
    if (!javascript_) SetJavaScriptEnabled(web_, false);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(web_, 1, wxEXPAND);
    SetSizer(sizer);
    web_->Bind(wxEVT_WEBVIEW_NAVIGATING, &CHtmlCtrl::OnNavigating, this);
    web_->Bind(wxEVT_WEBVIEW_NAVIGATED, &CHtmlCtrl::OnNavigated, this);
    web_->Bind(wxEVT_WEBVIEW_LOADED, &CHtmlCtrl::OnLoaded, this);
    // A navigation that failed has ended too.
    web_->Bind(wxEVT_WEBVIEW_ERROR, &CHtmlCtrl::OnNavigated, this);
}

CHtmlCtrl::~CHtmlCtrl() = default;

CHtmlCtrl* CHtmlCtrl::CreateFromStatic(int controlId, wxWindow* parent, const Options& options) {
    wxWindow* placeholder = parent != nullptr ? parent->FindWindow(controlId) : nullptr;
    if (placeholder == nullptr) return nullptr;
    const wxRect rect = placeholder->GetRect();
    wxSizer* sizer = placeholder->GetContainingSizer();
    auto* control = new CHtmlCtrl(parent, wxID_ANY, options);
    if (sizer != nullptr) sizer->Replace(placeholder, control);
    placeholder->Destroy();
    control->SetId(controlId);
    control->SetSize(rect);
    control->Show();
    return control;
}

void CHtmlCtrl::Navigate(const std::string& url) {
    if (web_ != nullptr) web_->LoadURL(wxString::FromUTF8(url));
}

std::string CHtmlCtrl::GetCurrentUrl() const {
    return web_ != nullptr ? web_->GetCurrentURL().utf8_string() : std::string();
}

bool CHtmlCtrl::OnBeforeNavigate(const std::string& /*url*/) {
    return true;
}

void CHtmlCtrl::OnAppCmd(const std::string& /*command*/) {}

void CHtmlCtrl::OnDocumentLoaded(const std::string& /*url*/) {}

void CHtmlCtrl::OnNavigating(wxWebViewEvent& event) {
    const std::string url = event.GetURL().utf8_string();
    std::string command;
    if (SplitAppCommand(url, command)) {
        event.Veto();
        OnAppCmd(command);
        return;
    }
    if (!OnBeforeNavigate(url)) event.Veto();
}

void CHtmlCtrl::OnNavigated(wxWebViewEvent& event) {
    OnNavigationComplete(event.GetURL().utf8_string());
}

void CHtmlCtrl::OnLoaded(wxWebViewEvent& event) {
    const std::string url = event.GetURL().utf8_string();
    ++loads_;
    OnDocumentLoaded(url);
    if (wxWindow* parent = GetParent()) {
        wxCommandEvent notice(EVT_HTML_DOCUMENT_LOADED, GetId());
        notice.SetEventObject(this);
        notice.SetString(event.GetURL());
        wxPostEvent(parent, notice);
    }
}

}  // namespace missivant
