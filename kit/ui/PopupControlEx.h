// CXTPPopupControlEx: the small notice that slides up at the bottom right of
// the screen when messages arrive while the main window is hidden. A borderless
// stay-on-top window of its own (desktop notifications offer no link and no
// layout): a bold title, the message text that each notice replaces, a link
// with id kLinkId, the program's icon and a close button, each at its place.
// It fades in to kShownAlpha over kFadeMs where the desktop can make windows
// transparent, stays kShowMs and fades out. What the link does is the owner's
// (SetOnItemClick). UI thread only.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <functional>

class wxHyperlinkCtrl;
class wxStaticBitmap;
class wxStaticText;
class wxBitmapButton;

namespace missivant {

class CXTPPopupControlEx : public wxFrame {
public:
    static constexpr int kWidth = 329;
    static constexpr int kHeight = 74;
    static constexpr int kShowMs = 7000;
    static constexpr int kFadeMs = 500;
    static constexpr int kShownAlpha = 200;
    static constexpr int kLinkId = 1;
    static constexpr int kStepMs = 50;

    // `icon` is the program's large icon (may be invalid: then no icon shows).
    CXTPPopupControlEx(wxWindow* owner, const wxString& title, const wxString& text, const wxString& link,
                       const wxBitmap& icon, const wxBitmap& closeIcon);
    ~CXTPPopupControlEx() override;

    // Called with the item's id when an item with an id above 0 is clicked; the
    // popup closes afterwards.
    void SetOnItemClick(std::function<void(int id)> onClick) { onClick_ = std::move(onClick); }

    // Replaces the message item's text and shows the popup at the bottom right
    // of the display's work area.
    void ShowWithText(const wxString& text);
    // Closes (hides) the popup at once.
    void ClosePopup();
    // The item click (public for the window tests).
    void OnItemClick(int id);

    wxString GetMessageText() const;
    wxHyperlinkCtrl* GetLink() const { return link_; }
    // The alpha the popup was last given (255 when it is not faded).
    int GetAlpha() const { return alpha_; }

private:
    enum class Phase { Hidden, FadingIn, Shown, FadingOut };
    void OnTick(wxTimerEvent& event);
    void SetAlpha(int alpha);
    void SetMessage(const wxString& text);

    std::function<void(int)> onClick_;
    wxStaticText* title_ = nullptr;
    wxStaticText* message_ = nullptr;
    wxString messageText_;
    wxHyperlinkCtrl* link_ = nullptr;
    wxStaticBitmap* icon_ = nullptr;
    wxBitmapButton* close_ = nullptr;
    wxTimer timer_;
    Phase phase_ = Phase::Hidden;
    int elapsedMs_ = 0;
    int alpha_ = 255;
};

}  // namespace missivant
