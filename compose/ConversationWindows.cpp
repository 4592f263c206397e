/*
 * Keeps the list of open conversation windows and passes new bubbles and status changes on to
 * them. Open creates a window through the factory, which must be set beforehand, and Close takes
 * it off the list and destroys it. Bubbles are matched to windows by contact id, status changes by
 * message id. The list holds plain pointers, so a destroyed window must not stay in it.
 */
#include "compose/ConversationWindows.h"

#include <algorithm>
#include <array>

namespace missivant {

void CConversationItem::SetOutgoing() {
    direction = kOutgoing;
    frameColour = {128, 128, 128};
    bubbleColour = {194, 231, 216};
    footerTextColour = {255, 255, 255};
    textColour = {0, 0, 0};
}

void CConversationItem::SetIncoming() {
    direction = kIncoming;
    frameColour = {128, 128, 128};
    bubbleColour = {185, 220, 240};
    footerTextColour = {255, 255, 255};
    textColour = {0, 0, 0};
}

ConversationEntry CConversationItem::ToEntry() const {
    ConversationEntry entry;
    entry.text = text;
    entry.timeText = timeLabel;
    // Anything but kIncoming, kNew included, is shown as outgoing.
    entry.direction = direction == kIncoming ? kConversationIncoming : kConversationOutgoing;
    entry.messageId = messageId;
    entry.status = status;
    entry.bandColour = frameColour;
    entry.fillColour = bubbleColour;
    entry.bandTextColour = footerTextColour;
    entry.textColour = textColour;
    entry.rect = rect;
    return entry;
}

ConvColour ConversationBackgroundColour(int openBefore) {
    static constexpr std::array<ConvColour, 10> kColours = {{
        {255, 255, 255},
        {0, 152, 225},
        {200, 208, 192},
        {200, 128, 64},
        {254, 227, 216},
        {254, 244, 216},
        {226, 252, 209},
        {207, 254, 223},
        {208, 240, 253},
        {201, 207, 252},
    }};
    // In C++ the remainder of a negative number is negative, hence the added 10: -3 gives 7, and
    // 12 gives 2.
    const int index = ((openBefore % 10) + 10) % 10;
    return kColours[static_cast<std::size_t>(index)];
}

IConversationWindow* CConversationWindows::Open(const CConversationFilter& filter, wxWindow* parent) {
    if (!factory_) return nullptr;
    IConversationWindow* window = factory_(*this, parent);
    if (window == nullptr) return nullptr;
    // Counted before the window joins the list, so the first one gets entry 0 of the colours.
    const int openBefore = GetCount();
    windows_.push_back(window);
    window->SetFilter(filter);
    window->SetBackgroundColor(ConversationBackgroundColour(openBefore));
    window->ShowWindow();
    return window;
}

void CConversationWindows::Close(IConversationWindow* window) {
    for (std::size_t i = windows_.size(); i-- > 0;) {
        IConversationWindow* entry = windows_[i];
        if (window != nullptr && entry != window) continue;
        // Erased before it is destroyed, because DestroyWindow deletes the object. Walking
        // backwards keeps the indexes still to be visited valid after each erase.
        windows_.erase(windows_.begin() + static_cast<std::ptrdiff_t>(i));
        entry->DestroyWindow();
        if (window != nullptr) break;
    }
    if (statusPane_) statusPane_(std::string());
}

int CConversationWindows::AddItem(const CConversationItem& item) {
    // A copy of the list: a window may not leave it while it takes the item, but the
    // walk must not depend on that.
    const std::vector<IConversationWindow*> windows = windows_;
    for (IConversationWindow* window : windows)
        if (window->GetContactId() == item.contactId) window->AppendItem(item);
    return 0;
}

void CConversationWindows::UpdateItemStatus(std::int32_t messageId, int status) {
    const std::vector<IConversationWindow*> windows = windows_;
    // The results are ignored and the walk goes on after a hit, as several windows may show the
    // same message.
    for (IConversationWindow* window : windows) window->SetItemStatus(messageId, status);
}

}  // namespace missivant
