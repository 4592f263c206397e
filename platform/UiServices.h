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
