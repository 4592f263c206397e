// CFrameTabletDlg (dialog 1059 "Illustrative Smartphone Preview"): a rich page
// shown inside a phone frame as a phone's browser shows it. Its users make it once,
// modeless and hidden, and reuse it: only the program's own navigations go through
// (with the phone's User-Agent), the zoom follows the screen scale, and Close (the
// button or the caption's box) only hides it. UI thread only.
#pragma once

#include <string>

#include "kit/BrowserRules.h"
#include "kit/DpiScale.h"
#include "kit/ui/DialogSK.h"

class wxStaticText;

namespace missivant {

class CHtmlCtrl;

// The screen scale of this run, read once from the display's pixels per inch.
const CDpiScale& ScreenDpiScale();

class CFrameTabletDlg : public CDialogSK {
public:
    static constexpr int kDialogId = 1059;
    static constexpr int kBrowserId = 1950;
    static constexpr int kCloseId = 267;
    static constexpr int kTitleStaticId = 1915;
    static constexpr int kSubtitleStaticId = 1916;
    static constexpr int kPhoneFrameImage = 28068;

    // `scale`: the screen scale (ScreenDpiScale() unless a test says otherwise).
    explicit CFrameTabletDlg(wxWindow* parent, const CDpiScale& scale = ScreenDpiScale());

    // The program's own navigation: allowed once, with the phone's User-Agent; then shown or hidden.
    void NavigateAsPhone(const std::string& url, bool show);
    void NavigateBlank(bool show);
    // Writes the preview page of a rich page (style, body, footer) and shows it; false when not written.
    // `baseUrl` (non-empty): where the page's relative addresses start.
    bool ShowPreviewPage(const std::string& style, const std::string& body, const std::string& footer,
                         const std::string& richMessagesFolder, const std::string& commonDataFolder,
                         const std::string& baseUrl = {});

    bool Show(bool show = true) override;
    // Puts the top-left corner of the preview's frame (the window manager's title bar
    // and borders) at `at` on the screen; while hidden, again when next shown: a
    // window manager may show a window again where it was when it was hidden.
    void PlaceFrame(const wxPoint& at);

    CHtmlCtrl* GetBrowser() const { return browser_; }
    bool IsDocumentComplete() const { return documentComplete_; }
    int GetZoom() const { return zoom_; }
    bool HasPhoneFrame() const { return HasBitmap(); }
    // Whether a navigation about to start would go through (the gate's state).
    bool IsProgramNavigation() const { return gate_.MayNavigate(); }

private:
    class Browser;
    void OnCloseButton(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnDocumentComplete();

    CDpiScale scale_;
    CNavigationGate gate_;
    CHtmlCtrl* browser_ = nullptr;
    wxStaticText* title_ = nullptr;
    wxStaticText* subtitle_ = nullptr;
    bool documentComplete_ = false;
    bool framePending_ = false;
    wxPoint frameAt_;
    int zoom_ = 0;
};

}  // namespace missivant
