#include "kit/ui/FrameTabletDlg.h"

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/gdicmn.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/webview.h>

#include "gateway/ServiceContext.h"
#include "kit/ui/HtmlCtrl.h"
#include "kit/ui/ResourceBitmap.h"
#include "kit/ui/WindowFrame.h"
#include "richpages/LumicardWorkers.h"
#include "storage/ResourceLibrary.h"

namespace missivant {

const CDpiScale& ScreenDpiScale() {
    static const CDpiScale scale = [] {
        const wxSize ppi = wxGetDisplayPPI();
        return ppi.x > 0 && ppi.y > 0 ? CDpiScale::FromPpi(ppi.x, ppi.y) : CDpiScale(100);
    }();
    return scale;
}

// The preview's browser: a navigation goes through only while the dialog's gate allows it.
class CFrameTabletDlg::Browser final : public CHtmlCtrl {
public:
    Browser(CFrameTabletDlg& owner, wxWindow* parent)
        : CHtmlCtrl(parent, kBrowserId, Options{true, kPhoneUserAgent}), owner_(owner) {}

protected:
    bool OnBeforeNavigate(const std::string& url) override {
        // The engine's own empty start page is no user's navigation.
        if (url == "about:blank") return true;
        if (!owner_.gate_.MayNavigate()) return false;
        owner_.gate_.OnNavigationStarted(url);
        return true;
    }
    void OnNavigationComplete(const std::string& url) override { owner_.gate_.OnNavigated(url); }
    void OnDocumentLoaded(const std::string& url) override {
        if (url != "about:blank") owner_.OnDocumentComplete();
    }

private:
    CFrameTabletDlg& owner_;
};

CFrameTabletDlg::CFrameTabletDlg(wxWindow* parent, const CDpiScale& scale)
    : CDialogSK(parent, kDialogId, "Illustrative Smartphone Preview", wxDefaultPosition, wxSize(380, 720),
                wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      scale_(scale) {
    EnableEasyMove(true);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    title_ = new wxStaticText(this, kTitleStaticId, "Smartphone Preview");
    subtitle_ = new wxStaticText(this, kSubtitleStaticId, "(illustrative)");
    sizer->Add(title_, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 8);
    sizer->Add(subtitle_, 0, wxALIGN_CENTER_HORIZONTAL);
    browser_ = new Browser(*this, this);
    sizer->Add(browser_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 30);
    sizer->Add(new wxButton(this, kCloseId, "Close"), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 12);
    SetSizer(sizer);

    // The phone frame from the resource library; without it the two captions say what this is.
    const bool framed = SetBitmap(ResourceBitmap(GetResourceLibrary().LoadPng(kPhoneFrameImage)));
    title_->Show(!framed);
    subtitle_->Show(!framed);
    SetStyle(kSkinStretched);
    Layout();

    Bind(wxEVT_BUTTON, &CFrameTabletDlg::OnCloseButton, this, kCloseId);
    Bind(wxEVT_CLOSE_WINDOW, &CFrameTabletDlg::OnCloseWindow, this);
    NavigateBlank(false);
}

void CFrameTabletDlg::NavigateAsPhone(const std::string& url, bool show) {
    gate_.AllowNext();
    browser_->Navigate(url);
    // Shown while a modal window runs, the preview is not among the windows it disabled.
    if (show) Enable();
    Show(show);
}

void CFrameTabletDlg::NavigateBlank(bool show) {
    NavigateAsPhone(GetServiceContext().GetResourceUrl("BLANK.HTM"), show);
}

bool CFrameTabletDlg::ShowPreviewPage(const std::string& style, const std::string& body,
                                      const std::string& footer, const std::string& richMessagesFolder,
                                      const std::string& commonDataFolder, const std::string& baseUrl) {
    const std::string path =
        ShowLumicardPreview(style, body, footer, richMessagesFolder, commonDataFolder, baseUrl);
    if (path.empty()) return false;
    NavigateAsPhone("file://" + path, true);
    return true;
}

void CFrameTabletDlg::OnDocumentComplete() {
    if (zoom_ == 0) zoom_ = 45;
    const int zoom = scale_.GetPhonePreviewZoom();
    if (wxWebView* web = browser_->GetWebView()) web->SetZoomFactor(zoom / 100.0f);
    documentComplete_ = true;
}

bool CFrameTabletDlg::Show(bool show) {
    if (GtkWidget* widget = GetHandle(); widget != nullptr && GTK_IS_WINDOW(widget)) {
        if (show) {
            // The preview is modeless beside modal windows (the Lumi-card editor, its
            // assistant): in a window group of its own, a modal window's input grab, which
            // holds only inside its group, leaves the preview's Close button and its close
            // box (the window manager's close request) working. Set at each showing: the
            // toolkit and the browser engine put the window back in the common group, and
            // a preview owned by a modal dialog (the new-page options) starts in its group.
            GtkWindow* window = GTK_WINDOW(widget);
            GtkWindowGroup* current = gtk_window_get_group(window);
            GList* members = gtk_window_group_list_windows(current);
            const bool alone =
                current != gtk_window_get_group(nullptr) && members != nullptr && members->next == nullptr;
            g_list_free(members);
            if (!alone) {
                GtkWindowGroup* group = gtk_window_group_new();
                gtk_window_group_add_window(group, window);
                g_object_unref(group);
            }
        } else {
            // A hidden preview keeps no input grab: the modal window beside it takes the input again.
            gtk_grab_remove(widget);
        }
    }
    const bool wasShown = IsShown();
    const bool changed = CDialogSK::Show(show);
    // Shown while a modal window runs, the toolkit gives the preview that window's input
    // grab; the preview keeps none, or the modal window beside it would take no click.
    if (GtkWidget* widget = GetHandle(); show && widget != nullptr && gtk_widget_has_grab(widget))
        gtk_grab_remove(widget);
    if (show && !wasShown && framePending_) MoveScreenFrame(this, frameAt_);
    if (show) framePending_ = false;
    return changed;
}

void CFrameTabletDlg::PlaceFrame(const wxPoint& at) {
    MoveScreenFrame(this, at);
    frameAt_ = at;
    framePending_ = !IsShown();
}

void CFrameTabletDlg::OnCloseButton(wxCommandEvent& /*event*/) {
    Hide();
}

void CFrameTabletDlg::OnCloseWindow(wxCloseEvent& event) {
    if (event.CanVeto()) {
        event.Veto();
        Hide();
        return;
    }
    Destroy();
}

}  // namespace missivant
