/*
 * Holds the installed progress display and message boxes in two atomic pointers that fall back to
 * silent defaults, so the accessors can dereference them unchecked. It also gives IMessageBoxes a
 * base Prompt built from Show and AskOkCancel, which serves implementations that have no prompt
 * dialog of their own. Installed objects are not owned or deleted here.
 */
#include "platform/UiServices.h"

#include <atomic>

namespace missivant {
namespace {

class NullProgress final : public IProgressDisplay {
public:
    void Show(const std::string&, int) override { shown_ = true; }
    void Update(int, const std::string&) override {}
    void Close() override { shown_ = false; }
    bool IsShown() const override { return shown_; }

private:
    // Follows Show and Close although nothing is drawn, so code that asks IsShown gets a
    // consistent answer.
    bool shown_ = false;
};

class NullBoxes final : public IMessageBoxes {
public:
    void Show(const std::string&, BoxIcon, const std::string&) override {}
    BoxAnswer AskYesNo(const std::string&, bool, const std::string&) override { return BoxAnswer::No; }
    BoxAnswer AskYesNoCancel(const std::string&, const std::string&) override { return BoxAnswer::Cancel; }
};

NullProgress g_nullProgress;
NullBoxes g_nullBoxes;
std::atomic<IProgressDisplay*> g_progress{&g_nullProgress};
std::atomic<IMessageBoxes*> g_boxes{&g_nullBoxes};

}  // namespace

std::string IMessageBoxes::PromptBoxText(const PromptRequest& request) {
    if (request.heading.empty()) return request.text;
    if (request.text.empty()) return request.heading;
    return request.heading + "\n\n" + request.text;
}

PromptResult IMessageBoxes::Prompt(const PromptRequest& request) {
    const std::string text = PromptBoxText(request);
    // An icon set by the caller wins; otherwise a notice gets the information icon and a question
    // the question icon.
    const BoxIcon icon = request.systemIcon != BoxIcon::None ? request.systemIcon
                         : request.informMode                ? BoxIcon::Information
                                                             : BoxIcon::Question;
    PromptResult result;
    if (request.informMode) {
        Show(text, icon, request.caption);
        result.answer = BoxAnswer::Ok;
    } else {
        // Every answer but Ok is folded into Cancel. The silent boxes inherit an AskOkCancel that
        // returns Cancel, so a question nobody sees is declined.
        result.answer =
            AskOkCancel(text, icon, request.caption) == BoxAnswer::Ok ? BoxAnswer::Ok : BoxAnswer::Cancel;
    }
    return result;
}

IProgressDisplay& Progress() {
    return *g_progress.load();
}
IMessageBoxes& MessageBoxes() {
    return *g_boxes.load();
}
void SetProgressDisplay(IProgressDisplay* display) {
    g_progress = display ? display : &g_nullProgress;
}
void SetMessageBoxes(IMessageBoxes* boxes) {
    g_boxes = boxes ? boxes : &g_nullBoxes;
}

}  // namespace missivant
