// CConversationLayout: the conversation view's bubbles without a window. It keeps
// the items of one conversation (at most the last 50 after a load), the direction
// filter and the last click, and lays the shown items out for a client width
// through a text measurer (word wrap in the view's font), so the geometry, the
// filters, the status texts and icons and the band text are tested headless.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace missivant {

struct ConvRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const ConvRect&) const = default;
};

struct ConvColour {
    unsigned char r = 0, g = 0, b = 0;
    bool operator==(const ConvColour&) const = default;
};

inline constexpr int kConversationOutgoing = 1;
inline constexpr int kConversationIncoming = 2;
inline constexpr std::size_t kConversationMaxItems = 50;

// One bubble.
struct ConversationEntry {
    std::string text;
    std::string timeText;  // the band's time
    int direction = kConversationOutgoing;
    std::int32_t messageId = 0;
    int status = 0;
    ConvColour bandColour{128, 128, 128};
    ConvColour fillColour{194, 231, 216};
    ConvColour bandTextColour{255, 255, 255};
    ConvColour textColour{0, 0, 0};
    ConvRect rect;  // set by the layout

    // An entry of that direction with its colours (outgoing green-blue, incoming blue).
    static ConversationEntry Make(int direction, std::string text, std::string timeText,
                                  std::int32_t messageId, int status);
};

// Measures text word-wrapped within a width; a single long word may come out wider.
class ITextMeasurer {
public:
    virtual ~ITextMeasurer() = default;
    virtual void Measure(const std::string& text, int maxWidth, int& width, int& height) = 0;
};

// A measurer for tests and benchmarks: each character `charWidth` wide, lines of
// `lineHeight`, words wrapped at blanks.
class CFixedTextMeasurer final : public ITextMeasurer {
public:
    CFixedTextMeasurer(int charWidth, int lineHeight) : charWidth_(charWidth), lineHeight_(lineHeight) {}
    void Measure(const std::string& text, int maxWidth, int& width, int& height) override;

private:
    int charWidth_;
    int lineHeight_;
};

// The status text of a delivery status ("" for a status that has none).
std::string ConversationStatusText(int status);
// The icon a status draws: 1 delivered, 2 failed, 0 none.
int ConversationStatusIcon(int status);
inline constexpr int kConversationDeliveredIcon = 10019;
inline constexpr int kConversationFailedIcon = 10018;
inline constexpr char kConversationClickText[] = "Conversation item %d of %d : %s";

class CConversationLayout {
public:
    enum Filter : int { kBoth = 0, kOutgoingOnly = 1, kIncomingOnly = 2 };

    // Replaces the items, keeping the last 50.
    void SetItems(std::vector<ConversationEntry> items);
    // Appends one item (a message sent or received while the window is open).
    void AddItem(ConversationEntry item) { items_.push_back(std::move(item)); }
    // Sets the status of every item of a sent message.
    void UpdateStatus(std::int32_t messageId, int status);
    // Sets the status of the first item of that message only; false when none has it.
    bool UpdateFirstStatus(std::int32_t messageId, int status);
    const std::vector<ConversationEntry>& Items() const { return items_; }

    void SetFilter(int filter) { filter_ = filter; }
    int GetFilter() const { return filter_; }

    // Rebuilds the shown items for the filter and client width `width`.
    void Layout(int width, ITextMeasurer& measurer);
    const std::vector<ConversationEntry>& Shown() const { return shown_; }
    int ScrollWidth() const { return scrollWidth_; }
    int ScrollHeight() const { return scrollHeight_; }

    // A left press at (x, y) in view coordinates: the index of the first shown item
    // that contains it, -1 between bubbles. The point is remembered for the frame.
    int Click(int x, int y);
    int GetClicked() const { return clicked_; }
    // The status-bar text of the clicked item; empty when none.
    std::string ClickText() const;
    // Whether the remembered press lies inside shown item `index` (its frame is drawn).
    bool IsFramed(std::size_t index) const;

    // The band text of a shown item: its time, " - " and the status text for an
    // outgoing one; the first 20 characters only when the bubble is narrower than 255.
    static std::string BandText(const ConversationEntry& item);

private:
    std::vector<ConversationEntry> items_;
    std::vector<ConversationEntry> shown_;
    int filter_ = kBoth;
    int scrollWidth_ = 10;
    int scrollHeight_ = 0;
    int clicked_ = -1;
    bool pressed_ = false;
    int pressX_ = -1, pressY_ = -1;
};

}  // namespace missivant
