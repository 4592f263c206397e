// The rules of the kit's generic dialogs, without windows: what the prompt
// dialog shows and how each way of closing it ends (CPromptRules), the look of
// the please-wait box, the static message window's timer and texts, and the
// cancel flag and message of the marquee dialog (CUIProgressState). The wx
// dialogs of kit/ui only wire these up.
#pragma once

#include <cstdint>
#include <string>

#include "platform/UiServices.h"

namespace missivant {

// ---------------------------------------------------------------------------
// CDlgPrompt (dialog 1036)

// Where the prompt's icon comes from: a standard icon, an icon of the resource
// library, or none.
enum class PromptIconSource { None, System, Resource };

// What the prompt dialog shows when it opens.
struct CPromptLayout {
    std::string title;
    std::string heading;  // control 1100
    std::string text;     // control 1101
    std::string checkLabel;
    bool firstButtonShown = true;
    std::string firstButtonCaption;   // button 1
    std::string secondButtonCaption;  // button 2
    PromptIconSource iconSource = PromptIconSource::None;
    BoxIcon systemIcon = BoxIcon::None;
    int resourceIconId = 0;
};

// The ways a prompt can end. Escape and the close box act as button 2.
enum class PromptEnd { FirstButton, SecondButton, Escape, CloseBox };

class CPromptRules {
public:
    static constexpr const char* kAskAgainLabel = "Don't ask me again";
    static constexpr const char* kTellAgainLabel = "Don't tell me again";
    static constexpr const char* kNoticeButton = "&OK";
    // The dialog's own button texts, kept when a caller gives no caption.
    static constexpr const char* kDefaultFirstCaption = "Ok/Yes";
    static constexpr const char* kDefaultSecondCaption = "Cancel/No";

    // The opening: the icon (the system icon when set, else the resource icon when
    // set, else none), the title, the texts and the buttons. A notice hides
    // button 1, and button 2 reads "&OK"; a question captions both buttons.
    static CPromptLayout Layout(const PromptRequest& request);

    // The closing: the check box state is stored first, whichever way the prompt
    // ends; button 1 answers Ok; button 2, Escape and the close box answer Ok in a
    // notice (its only button) and Cancel in a question.
    static PromptResult End(const PromptRequest& request, PromptEnd how, bool checked);
};

// ---------------------------------------------------------------------------
// CDlgPleaseWait (dialog 28051)

// The look of the please-wait box: a vertical gradient, two centred white lines.
struct CPleaseWaitLook {
    static constexpr std::uint32_t kTopColour = 0x0134CD;     // RGB, at the top
    static constexpr std::uint32_t kBottomColour = 0x3265FE;  // RGB, at the bottom
    static constexpr std::uint32_t kTextColour = 0xFFFFFF;
    static constexpr const char* kText = "Please wait...";
    static constexpr int kTextPointSize = 18;
    static constexpr int kSecondLinePointSize = 13;  // the second line is empty
    // Margins of the text stack: left, top, right, bottom.
    static constexpr int kMarginLeft = 0, kMarginTop = 6, kMarginRight = 20, kMarginBottom = 6;
};

// ---------------------------------------------------------------------------
// CDlgStaticMessage (dialog 1116)

struct CStaticMessageRules {
    static constexpr const char* kDefaultText = "Please wait...";
    // Timer 1: each tick brings the window to the top of the z-order.
    static constexpr int kTimerId = 1;
    static constexpr int kRaiseIntervalMs = 500;
};

// ---------------------------------------------------------------------------
// CUIProgressDlg (dialog 1021)

// The state of the marquee dialog: the cancel-requested flag that the Cancel
// button sets (the dialog stays open until its owner destroys it), the message
// and whether Cancel is hidden. Escape and the close box act as Cancel while it
// is shown and do nothing once it is hidden.
class CUIProgressState {
public:
    static constexpr const char* kCaption = "Please wait...";
    static constexpr const char* kDefaultMessage = "Please wait, uploading...";
    // The marquee moves one pulse every this many milliseconds.
    static constexpr int kMarqueeIntervalMs = 50;
    static constexpr int kRange = 100;

    // The opening: cancel-requested cleared (range 0 to 100, position 0).
    void Open() { cancelRequested_ = false; }
    // Cancel, Escape or the close box. True when the request was taken.
    bool RequestCancel();
    void SetMessage(const std::string& text, bool hideCancel);

    bool IsCancelRequested() const { return cancelRequested_; }
    bool IsCancelHidden() const { return hideCancel_; }
    const std::string& GetMessage() const { return message_; }

private:
    bool cancelRequested_ = false;
    bool hideCancel_ = false;
    std::string message_ = kDefaultMessage;
};

}  // namespace missivant
