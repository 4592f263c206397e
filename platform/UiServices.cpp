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
