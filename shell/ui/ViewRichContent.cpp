/*
 * Shows the program's own pages and the card previews, and decides which navigations may go ahead.
 * For the home pane, each display fills a page template, stores the HTML in a map shared by the
 * panes under a fresh address, and then navigates there; the resource page provider answers the
 * load from that map. The preview pane stores nothing: it opens a file or the blank page directly
 * and lets a gate limit what loads per request.
 */
#include "shell/ui/ViewRichContent.h"

#include <wx/utils.h>

#include <map>

#include "gateway/ServiceContext.h"
#include "res/HtmlPages.h"
#include "shell/LumicardPreview.h"

namespace missivant {

namespace {

// The filled pages the panes asked for, by their address; the "res" scheme serves them.
std::map<std::string, std::string>& ServedPages() {
    // Built on first use and shared by all home panes, so each pane must take its own entry out
    // again.
    static std::map<std::string, std::string> pages;
    return pages;
}

void InstallServedPages() {
    // The provider is set once per process, however many panes are made. It matches the whole
    // address, query included, and returns false for one that is not in the map.
    static bool installed = false;
    if (installed) return;
    installed = true;
    SetResourcePageProvider([](const std::string& url, std::string& html) {
        const auto it = ServedPages().find(url);
        if (it == ServedPages().end()) return false;
        html = it->second;
        return true;
    });
}

}  // namespace

std::string DefaultResourceUrl(const std::string& page) {
    return GetServiceContext().GetResourceUrl(page);
}

CViewRichContent::CViewRichContent(wxWindow* parent, RichPaneServices services)
    : CHtmlCtrl(parent, wxID_ANY, Options{false, {}}), services_(std::move(services)), dispatcher_(*this) {
    InstallServedPages();
    if (!services_.resourceUrl) services_.resourceUrl = DefaultResourceUrl;
}

CViewRichContent::~CViewRichContent() {
    // The map outlives the pane, so its last page would otherwise stay there until the program
    // ends.
    if (!url_.empty()) ServedPages().erase(url_);
}

void CViewRichContent::ShowHome() {
    mode_ = page_mode::kNone;
    sourceIndex_ = groupIndex_ = -1;
    Show(page_name::kHome);
}

void CViewRichContent::ShowLoggedOut() {
    mode_ = page_mode::kNone;
    sourceIndex_ = groupIndex_ = -1;
    Show(page_name::kLoggedOut);
}

void CViewRichContent::ShowPage(int mode, const std::string& page) {
    mode_ = mode;
    // Other modes keep the indexes from the last source or group shown, and Show passes them to
    // the page state callback.
    if (mode == page_mode::kExternalRoot) sourceIndex_ = groupIndex_ = -1;
    Show(page);
}

void CViewRichContent::ShowXdbRoot() {
    mode_ = page_mode::kExternalRoot;
    sourceIndex_ = groupIndex_ = -1;
    Show(page_name::kExternalRoot);
}

void CViewRichContent::ShowXdbSource(int sourceIndex) {
    mode_ = page_mode::kExternalSource;
    sourceIndex_ = sourceIndex;
    groupIndex_ = -1;
    Show(page_name::kExternalSource);
}

void CViewRichContent::ShowXdbGroup(int sourceIndex, int groupIndex) {
    mode_ = page_mode::kExternalGroup;
    sourceIndex_ = sourceIndex;
    groupIndex_ = groupIndex;
    Show(page_name::kExternalGroup);
}

std::string CViewRichContent::GetPageHtml() const {
    const auto it = ServedPages().find(url_);
    return it == ServedPages().end() ? std::string() : it->second;
}

void CViewRichContent::Show(const std::string& page) {
    page_ = page;
    std::string source = LoadRichPageSource(page, services_.libraryPage);
    const std::string base = services_.resourceUrl(page);
    // By now the page name has already changed, while the address and the served HTML are still
    // those of the earlier page.
    if (source.empty() || base.empty()) return;  // no such page: the pane stays as it was
    RichPageState state;
    if (services_.pageState) state = services_.pageState(mode_, sourceIndex_, groupIndex_);
    // Set after the callback, so the state carries the pane's mode whatever the callback returned,
    // or when there is none.
    state.mode = mode_;
    // The counter makes each display a new address, even for the same page: a query ending in ".1"
    // is followed by one ending in ".2". The pane's own pointer in front keeps panes apart.
    static unsigned long serial = 0;
    const std::string url = base + "?pane=" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "." +
                            std::to_string(++serial);
    // The old entry must go before url_ is overwritten, since url_ is the only record of its key.
    // Each pane thus holds at most one page in the map.
    if (!url_.empty()) ServedPages().erase(url_);
    url_ = url;
    // The HTML has to be in the map before navigating, because the load asks the provider for it.
    ServedPages()[url_] = FillRichPage(std::move(source), state);
    Navigate(url_);
}

bool CViewRichContent::OnBeforeNavigate(const std::string& url) {
    switch (ClassifyNavigation(url).kind) {
        case missivant::NavigationKind::Internal:
            return true;
        case missivant::NavigationKind::External:
            // The pane itself refuses an external link in either case; without an openUrl service
            // the click does nothing.
            if (services_.openUrl) services_.openUrl(url);
            return false;
        default:
            return false;
    }
}

void CViewRichContent::OnAppCmd(const std::string& command) {
    wxBusyCursor wait;
    dispatcher_.Dispatch(command);
}

void CViewRichContent::RunCommand(int command) {
    if (services_.runCommand) services_.runCommand(command);
}

void CViewRichContent::RunAction(LinkAction action, int command) {
    if (services_.runAction) services_.runAction(action, command);
}

CViewRichMessageContent::CViewRichMessageContent(
    wxWindow* parent, std::function<std::string(const std::string& page)> resourceUrl)
    : CHtmlCtrl(parent, wxID_ANY, Options{false, {}}), resourceUrl_(std::move(resourceUrl)) {
    // The default has to be in place before ShowBlank, which calls resourceUrl_ at once.
    if (!resourceUrl_) resourceUrl_ = DefaultResourceUrl;
    ShowBlank();
}

void CViewRichMessageContent::ShowPreview(const std::string& path) {
    if (path.empty()) {
        ShowBlank();
        return;
    }
    // The gate is opened for a new request before navigating, because OnBeforeNavigate asks it
    // whether the load may go ahead.
    gate_.BeginRequest();
    Navigate(FileUrlOf(path));
}

void CViewRichMessageContent::ShowBlank() {
    gate_.BeginRequest();
    Navigate(resourceUrl_(page_name::kBlank));
}

// Two conditions must hold: the gate still admits a document for this request, and the address is
// an internal one. External links are dropped here, not passed to the browser as the home pane
// does.
bool CViewRichMessageContent::OnBeforeNavigate(const std::string& url) {
    return gate_.MayNavigate() && ClassifyNavigation(url).kind == missivant::NavigationKind::Internal;
}

void CViewRichMessageContent::OnDocumentLoaded(const std::string& url) {
    // An empty document is not reported to the gate, so it does not count as the one requested.
    if (url != "about:blank") gate_.OnLoaded();
}

}  // namespace missivant
