/*
 * Formats folder-tree labels and passes view work to the UI thread, skipping the thread switch
 * when there are no real views.
 */
#include "gateway/BoxViews.h"

#include "platform/Dispatcher.h"

namespace missivant {

std::string FormatFolderLabel(const std::string& name, int count) {
    if (count == 0) return name;
    return name + " (" + std::to_string(count) + ")";
}

CNullBoxViews& CNullBoxViews::Instance() {
    static CNullBoxViews views;
    return views;
}

void RunOnViews(IBoxViews* views, const std::function<void(IBoxViews&)>& fn) {
    if (views == nullptr || views == &CNullBoxViews::Instance()) return;
    // Capturing by reference relies on SendToUi waiting, since fn and views belong to this call.
    SendToUi([&] { fn(*views); });
}

}  // namespace missivant
