// What the engine asks of the user interface, as interfaces: the progress
// display, message boxes and questions. The program installs wx
// implementations; headless code and tests get silent defaults (or fakes).
#pragma once

#include <string>

namespace missivant {

// The one modeless progress display of the program (used on the UI thread only).
class IProgressDisplay {
public:
    virtual ~IProgressDisplay() = default;
    // Shows the display with `text` and `steps` steps (0 = no bar).
    virtual void Show(const std::string& text, int steps) = 0;
    // Moves the bar to `step` (0 keeps the current step); an empty `text` keeps the
    // current text. Shows the display first when it is not up.
    virtual void Update(int step, const std::string& text = {}) = 0;
    virtual void Close() = 0;
    virtual bool IsShown() const = 0;
};

// Icons and answers of message boxes.
enum class BoxIcon { None, Information, Warning, Error, Question };
enum class BoxAnswer { Ok, Cancel, Yes, No };

// A question or a notice that carries a check box which stops it from being
// asked again (the program's prompt dialog). The asking code keeps the check
// box's state in a setting and reads it before it asks.
struct PromptRequest {
    std::string caption;        // window title; empty: the product title
    std::string heading;        // upper text, beside the icon
    std::string text;           // lower text
    std::string okCaption;      // question: caption of the first button ("&Yes", ...)
    std::string cancelCaption;  // question: caption of the second button ("&No", ...)
    int resourceIconId = 0;     // an icon of the resource library (shown 32 x 32); 0: none
    // A standard icon; takes precedence over the resource icon. None: not set.
    BoxIcon systemIcon = BoxIcon::None;
    // A notice: one "&OK" button and the check box "Don't tell me again". A
    // question has two buttons and the check box "Don't ask me again".
    bool informMode = false;
};

// How a prompt ended: Ok (the first button, or the only button of a notice) or
// Cancel, and whether its check box was ticked, whichever way it was closed.
struct PromptResult {
    BoxAnswer answer = BoxAnswer::Cancel;
    bool checked = false;
};

class IMessageBoxes {
public:
    virtual ~IMessageBoxes() = default;
    // A message box captioned with the product title (or `caption` when given).
    virtual void Show(const std::string& text, BoxIcon icon, const std::string& caption = {}) = 0;
    // A yes/no question; `yesDefault` picks the default button.
    virtual BoxAnswer AskYesNo(const std::string& text, bool yesDefault = true,
                               const std::string& caption = {}) = 0;
    virtual BoxAnswer AskYesNoCancel(const std::string& text, const std::string& caption = {}) = 0;
    // An OK/Cancel question; answers Ok or Cancel. Implementations that do not
    // show it answer Cancel.
    virtual BoxAnswer AskOkCancel(const std::string& /*text*/, BoxIcon /*icon*/ = BoxIcon::Question,
                                  const std::string& /*caption*/ = {}) {
        return BoxAnswer::Cancel;
    }
    // The prompt dialog. Implementations without one show a notice as a plain
    // information box (answer Ok) and ask a question as an OK/Cancel box; the check
    // box then stays clear.
    virtual PromptResult Prompt(const PromptRequest& request);

    // The heading and the text of a prompt as one box text (a blank line between).
    static std::string PromptBoxText(const PromptRequest& request);
};

// The installed implementations; never null (silent defaults when none is installed:
// the progress display does nothing, boxes are not shown and questions answer No).
IProgressDisplay& Progress();
IMessageBoxes& MessageBoxes();
void SetProgressDisplay(IProgressDisplay* display);
void SetMessageBoxes(IMessageBoxes* boxes);

// Closes the progress display when it goes out of scope (every failure path closes it).
class ProgressGuard {
public:
    ProgressGuard(const std::string& text, int steps) { Progress().Show(text, steps); }
    ~ProgressGuard() {
        if (active_) Progress().Close();
    }
    // Leave the display up (a caller that shows several steps under one display).
    void Release() { active_ = false; }
    ProgressGuard(const ProgressGuard&) = delete;
    ProgressGuard& operator=(const ProgressGuard&) = delete;

private:
    bool active_ = true;
};

}  // namespace missivant
