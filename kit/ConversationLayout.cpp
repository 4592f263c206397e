/*
 * Turns a list of conversation entries into placed bubbles and answers clicks against them.
 * SetItems or AddItem fills items_, and Layout then copies the entries that pass the filter into
 * shown_ with their rectangles. Clicks, frames and the click text read shown_, so Layout must run
 * after the items, filter or width change. Indexes given out by Click refer to shown_, not items_.
 */
#include "kit/ConversationLayout.h"

#include <algorithm>
#include <cstdio>

namespace missivant {

ConversationEntry ConversationEntry::Make(int direction, std::string text, std::string timeText,
                                          std::int32_t messageId, int status) {
    ConversationEntry entry;
    entry.direction = direction;
    entry.text = std::move(text);
    entry.timeText = std::move(timeText);
    entry.messageId = messageId;
    entry.status = status;
    entry.fillColour =
        direction == kConversationIncoming ? ConvColour{185, 220, 240} : ConvColour{194, 231, 216};
    return entry;
}

void CFixedTextMeasurer::Measure(const std::string& text, int maxWidth, int& width, int& height) {
    // Greedy word wrap over blanks and line breaks, in characters.
    const int perLine = std::max(1, maxWidth / std::max(1, charWidth_));
    int lines = 0;
    int widest = 0;
    std::size_t start = 0;
    // The test includes text.size() so that empty text counts as one line and a trailing line
    // break adds an empty one.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        int column = 0;
        ++lines;
        std::size_t i = start;
        while (i < end) {
            std::size_t wordEnd = text.find(' ', i);
            if (wordEnd == std::string::npos || wordEnd > end) wordEnd = end;
            const int word = static_cast<int>(wordEnd - i);
            const int needed = column == 0 ? word : column + 1 + word;
            // A word at the start of a line is never wrapped, however long, so the width may
            // exceed maxWidth. With 10 characters per line, "hello world" needs 5 + 1 + 5 = 11 and
            // takes two lines.
            if (column > 0 && needed > perLine) {
                ++lines;
                column = word;
            } else {
                column = needed;
            }
            widest = std::max(widest, column);
            i = wordEnd + 1;
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    width = widest * charWidth_;
    height = lines * lineHeight_;
}

std::string ConversationStatusText(int status) {
    switch (status) {
        case 0:
        case 1:
            return "Waiting for delivery report";
        case 2:
            return "In progress";
        case 3:
            return "Invalid data";
        case 4:
            return "HTTP Error";
        case 5:
            return "API Error";
        case 6:
            return "File Error";
        case 7:
            return "Insufficient Data";
        case 8:
            return "Delivered to mobile";
        case 9:
            return "Failed";
        case 10:
            return "Status Unkown";
        case 11:
            return "No report";
        case 12:
            return "Upstream";
        case 18:
            return "Undefined result";
        case 19:
            return "Scheduled message";
        case -1:
            return "Status undefind";
        default:
            return {};
    }
}

int ConversationStatusIcon(int status) {
    if (status == 8) return 1;
    if ((status >= 3 && status <= 7) || status == 9 || status == 18) return 2;
    return 0;
}

void CConversationLayout::SetItems(std::vector<ConversationEntry> items) {
    // Entries are dropped from the front: of 53, the first 3 go.
    if (items.size() > kConversationMaxItems)
        items.erase(items.begin(), items.end() - static_cast<std::ptrdiff_t>(kConversationMaxItems));
    items_ = std::move(items);
    // The shown copies and the click index belong to the old items; nothing is shown until the
    // next Layout.
    shown_.clear();
    clicked_ = -1;
}

void CConversationLayout::UpdateStatus(std::int32_t messageId, int status) {
    for (auto& item : items_)
        if (item.messageId == messageId) item.status = status;
    // shown_ holds copies, so they are updated too and the new status is there without another
    // Layout.
    for (auto& item : shown_)
        if (item.messageId == messageId) item.status = status;
}

// Changes items_ only; the shown copy takes the new status at the next Layout.
bool CConversationLayout::UpdateFirstStatus(std::int32_t messageId, int status) {
    for (auto& item : items_)
        if (item.messageId == messageId) {
            item.status = status;
            return true;
        }
    return false;
}

void CConversationLayout::Layout(int width, ITextMeasurer& measurer) {
    shown_.clear();
    shown_.reserve(std::min<std::size_t>(items_.size() + 50, 2 * items_.size() + 50));
    int y = 10;
    int previous = 0;
    const bool both = filter_ == kBoth;
    // The wrap width, which is also the least bubble width. A client width of 400 gives 165 with
    // both directions and 340 with one; it never falls below 50.
    const int m = std::max(50, both ? width / 2 - 35 : width - 60);
    for (const auto& item : items_) {
        if (!both && item.direction != filter_) continue;
        int measuredWidth = 0;
        int h = 0;
        measurer.Measure(item.text, m, measuredWidth, h);
        // Short text still gets the full width m, while a long unbroken word widens its bubble.
        const int w = std::max(measuredWidth, m);
        int top = y;
        // The text starts 5 below the top and the 18-pixel time band closes the bubble:
        // a bubble is tall enough for both, 55 at least.
        int bottom = y + std::max(55, 5 + h + 18 + 2);
        // When the direction changes, the bubble moves up 25. As y already lies 13 below the
        // previous bubble, it starts 12 above that one's bottom, which works because the two
        // directions sit in different columns. A `previous` of 0 means no bubble has been placed
        // yet.
        if (previous != 0 && item.direction != previous) {
            top -= 25;
            bottom -= 25;
        }
        ConversationEntry copy = item;
        // Incoming bubbles take the right column only when both directions show. At width 400 with
        // m and w both 165, they span 200 to 375 and outgoing ones 10 to 185; either way the
        // bubble is w + 10 wide.
        if (item.direction == kConversationIncoming && both)
            copy.rect = {m + 35, top, m + w + 45, bottom};
        else
            copy.rect = {10, top, w + 20, bottom};
        shown_.push_back(std::move(copy));
        // Continues from the shifted bottom, so a move up carries over to the bubbles below.
        y = bottom + 13;
        previous = item.direction;
    }
    scrollWidth_ = std::max(10, width - 25);
    scrollHeight_ = y + 40;
    // A narrower filter can leave fewer bubbles than the clicked index.
    if (clicked_ >= static_cast<int>(shown_.size())) clicked_ = -1;
}

int CConversationLayout::Click(int x, int y) {
    pressed_ = true;
    pressX_ = x;
    pressY_ = y;
    clicked_ = -1;
    // Where rectangles overlap, the earlier bubble wins.
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        if (shown_[i].rect.Contains(x, y)) {
            clicked_ = static_cast<int>(i);
            break;
        }
    }
    return clicked_;
}

std::string CConversationLayout::ClickText() const {
    if (clicked_ < 0 || clicked_ >= static_cast<int>(shown_.size())) return {};
    char head[64];
    std::snprintf(head, sizeof head, "Conversation item %d of %d : ", clicked_ + 1,
                  static_cast<int>(shown_.size()));
    // The message text is appended outside the buffer, so its length is not limited by `head`.
    return head + shown_[static_cast<std::size_t>(clicked_)].text;
}

// Tests the remembered point rather than the clicked index, so after a new Layout the frame goes
// to whichever bubble then lies under that point.
bool CConversationLayout::IsFramed(std::size_t index) const {
    return pressed_ && index < shown_.size() && shown_[index].rect.Contains(pressX_, pressY_);
}

std::string CConversationLayout::BandText(const ConversationEntry& item) {
    std::string text = item.timeText;
    if (item.direction == kConversationOutgoing) text += " - " + ConversationStatusText(item.status);
    // The size test counts bytes, but the loop counts characters, so text over 20 bytes with 20 or
    // fewer characters stays whole.
    if (item.rect.Width() < 255 && text.size() > 20) {
        // 20 characters, never cutting a UTF-8 sequence.
        std::size_t cut = 0;
        int count = 0;
        while (cut < text.size() && count < 20) {
            // Steps over one lead byte; the continuation bytes, of the form 10xxxxxx, are then
            // taken with it as one character.
            ++cut;
            while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
            ++count;
        }
        text.resize(cut);
    }
    return text;
}

}  // namespace missivant
