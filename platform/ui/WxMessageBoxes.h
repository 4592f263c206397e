// The program's message boxes on wxWidgets: captioned with the product title
// (string 25005) unless a caption is given. Called from a worker thread, a box
// is shown on the UI thread through SendToUi; when that is cancelled (the
// program is closing) nothing is shown and a question answers No / Cancel.
// Prompts are rich message boxes with a check box; the UI kit derives
// WxPromptBoxes, which shows the program's own prompt dialog instead.
#pragma once

#include <functional>
#include <string>

#include "platform/UiServices.h"

class wxWindow;

namespace missivant {

// The window a box belongs to: the shown top-level window (dialog or frame) of the
// window with the keyboard focus, else the active top-level window, else the
// application's main window; a window disabled by the one in front of it (a modal
// dialog, or a compose window disabling the others while it builds a message) owns
// none, and the last window that still takes input does. A box parented elsewhere
// could open behind the window the user is in while holding the keyboard.
wxWindow* BoxOwnerFor(wxWindow* focus);
// BoxOwnerFor the window that has the focus now.
wxWindow* BoxOwner();

class WxMessageBoxes : public IMessageBoxes {
public:
    // `productTitle` captions every box shown without a caption of its own.
    explicit WxMessageBoxes(std::string productTitle) : productTitle_(std::move(productTitle)) {}

    void Show(const std::string& text, BoxIcon icon, const std::string& caption = {}) override;
    BoxAnswer AskYesNo(const std::string& text, bool yesDefault = true,
                       const std::string& caption = {}) override;
    BoxAnswer AskYesNoCancel(const std::string& text, const std::string& caption = {}) override;
    BoxAnswer AskOkCancel(const std::string& text, BoxIcon icon = BoxIcon::Question,
                          const std::string& caption = {}) override;
    PromptResult Prompt(const PromptRequest& request) override;

    // The wx style bits of an icon (wxICON_*), and the answer of a wx dialog result.
    static long IconStyle(BoxIcon icon);
    static BoxAnswer AnswerOf(int wxResult);

protected:
    // Runs `box` on the UI thread; `cancelled` is the answer when it cannot run.
    BoxAnswer OnUiThread(const std::function<int()>& box, BoxAnswer cancelled);
    std::string CaptionOr(const std::string& caption) const;

private:
    std::string productTitle_;
};

}  // namespace missivant
