/*
 * Lays a message out in one downward pass: the title and head go at fixed heights, WrapText breaks
 * the body into measured lines, and these fill one box per page until none are left. Where the
 * last box ends decides whether the recipient list can share page 1 or needs a fresh page. Page
 * numbers and footers come last, because the page total is known only then.
 */
#include "kit/MessageReport.h"

#include <algorithm>

#include "kit/MessageBody.h"
#include "kit/PrintPagination.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

// Takes the length of a UTF-8 character from its lead byte, 0xC3 giving 2 and 0xE2 giving 3, and
// clips it to the bytes left, so a sequence broken off at the end cannot carry a caller past it.
// `i` must be below s.size().
std::size_t CharLength(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    return std::min(n, s.size() - i);
}

// `cut` is set only when text remains after the limit: 75 characters with a limit of 75 come back
// whole, 76 lose the last one.
std::string CutChars(const std::string& text, std::size_t chars, bool& cut) {
    std::size_t i = 0, n = 0;
    while (i < text.size() && n < chars) {
        i += CharLength(text, i);
        ++n;
    }
    cut = i < text.size();
    return text.substr(0, i);
}

ReportItem TextAt(int font, int x, int y, std::string text, bool right = false) {
    ReportItem item;
    item.kind = ReportItem::Text;
    item.font = font;
    item.x = x;
    item.y = y;
    item.text = std::move(text);
    item.alignRight = right;
    return item;
}

ReportItem Rule(int x, int y, int x2) {
    ReportItem item;
    item.kind = ReportItem::Rule;
    item.x = x;
    item.y = y;
    item.x2 = x2;
    item.y2 = y;
    return item;
}

ReportItem Box(int x, int y, int x2, int y2) {
    ReportItem item;
    item.kind = ReportItem::Box;
    item.x = x;
    item.y = y;
    item.x2 = x2;
    item.y2 = y2;
    return item;
}

}  // namespace

ReportFontStyle CPrintFontSet::Style(int font) {
    switch (font) {
        case kFontTitle:
            return {18, true};
        case kFontLabel:
            return {14, true};
        case kFontValue:
            return {14, false};
        case kFontMessage:
            return {12, false};
        default:
            return {8, false};
    }
}

// A word joins the current line while the measured whole still fits. Empty text gives one empty
// line, and a trailing newline gives an empty last line, so "a\n" becomes "a" and "".
std::vector<std::string> WrapText(std::string_view text, int width, int font, ITextMeasure& measure) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        std::string_view para =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        std::string line;
        std::size_t i = 0;
        if (para.empty()) lines.emplace_back();
        while (i < para.size()) {
            std::size_t wordEnd = para.find(' ', i);
            if (wordEnd == std::string_view::npos) wordEnd = para.size();
            std::string_view word = para.substr(i, wordEnd - i);
            // Repeated spaces inside a line survive, since an empty word still adds one, but
            // spaces that begin a paragraph are dropped while the line is empty.
            std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
            if (measure.TextWidth(font, candidate) <= width) {
                line = std::move(candidate);
            } else {
                if (!line.empty()) lines.push_back(std::move(line));
                line.clear();
                // A word wider than the line is cut by characters.
                std::string piece;
                for (std::size_t k = 0; k < word.size();) {
                    const std::size_t n = CharLength(word, k);
                    std::string next = piece + std::string(word.substr(k, n));
                    // A piece takes its first character whatever its width, so the loop moves on
                    // even when `width` is too small for one character.
                    if (!piece.empty() && measure.TextWidth(font, next) > width) {
                        lines.push_back(std::move(piece));
                        piece = std::string(word.substr(k, n));
                    } else {
                        piece = std::move(next);
                    }
                    k += n;
                }
                line = std::move(piece);
            }
            i = wordEnd < para.size() ? wordEnd + 1 : wordEnd;
        }
        if (!line.empty()) lines.push_back(std::move(line));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

std::string ReportFooterText(const MessageReportInput& in) {
    std::string s = "Internal Message ID: " + FormatULong(in.messageId);
    if (in.batchId != 0) s += ", Server Message ID = " + FormatULong(in.batchId);
    if (in.kind == kShownSent) s += ", Status: " + std::to_string(in.summaryCode);
    s += ", Date/Time this report was printed: " + in.printedAt;
    return s;
}

std::vector<ReportPage> LayoutMessageReport(const MessageReportInput& in, int right, int bottom,
                                            ITextMeasure& measure) {
    const int footerRule = bottom + 50;
    // With a height of zero or less, y would never move down and no page would fill up.
    const int lh = std::max(1, measure.LineHeight(kFontMessage));
    std::vector<ReportPage> pages(1);

    // Page 1: title and head.
    ReportPage& first = pages[0];
    // `first` refers into `pages`, so it must not be used after the first emplace_back below,
    // which may move the pages.
    first.items.push_back(
        TextAt(kFontTitle, 25, -75, LoadStringOrDefault(25005) + " Message Report : " + in.folderName));
    std::string value = in.firstValue;
    if (in.kind != kShownReceived) {
        bool cut = false;
        std::string shortened = CutChars(value, 75, cut);
        // Several recipients get the ellipsis even when the value was short enough to stay whole.
        if (cut || in.recipientCount > 1)
            value = shortened + (in.kind == kShownSent ? " ... [see recipient list below]" : " ... ");
    }
    first.items.push_back(TextAt(kFontLabel, 25, -120, in.firstLabel));
    first.items.push_back(TextAt(kFontValue, 75, -120, value));
    first.items.push_back(TextAt(kFontLabel, 25, -140, in.secondLabel));
    first.items.push_back(TextAt(kFontValue, 75, -140, in.secondValue));
    if (in.kind == kShownSent) {
        first.items.push_back(TextAt(kFontLabel, 25, -160, "Status: "));
        first.items.push_back(TextAt(kFontValue, 75, -160, in.statusText));
    }

    // The message on its grey box, continued on the next pages when it is taller.
    std::string heading;
    if (in.kind == kShownReceived)
        heading = "Message from " + in.firstValue;
    else if (in.kind == kShownSent)
        heading = in.recipientCount > 1 ? "Message to " + std::to_string(in.recipientCount) + " recipients"
                                        : "Message to " + in.firstValue;
    else
        heading = "This message has not yet been sent:";
    first.items.push_back(TextAt(kFontLabel, 25, -200, heading));
    // The text starts at 60 and may reach right - 60, which leaves 30 units inside the box on both
    // sides.
    const std::vector<std::string> lines =
        WrapText(TrimBlanks(in.messageText), right - 120, kFontMessage, measure);
    int y = -250;
    std::size_t page = 0;
    std::size_t next = 0;
    int boxBottom = y;
    while (true) {
        const int top = y;
        std::vector<ReportItem> texts;
        while (next < lines.size() && (y - lh >= footerRule + 45 || texts.empty())) {
            texts.push_back(TextAt(kFontMessage, 60, y, lines[next++]));
            y -= lh;
        }
        boxBottom = y;
        auto& items = pages[page].items;
        // The box height is known only once the lines are placed, yet the box goes into the items
        // before them, so that drawing in item order puts the text on top of the fill.
        items.push_back(Box(30, top + 25, right - 30, y - 25));
        items.insert(items.end(), texts.begin(), texts.end());
        if (next >= lines.size()) break;
        pages.emplace_back();
        ++page;
        y = -145;
    }

    // The recipient list.
    if (in.recipientCount > 1 && !in.recipientLines.empty()) {
        CPrintPagination pagination;
        pagination.Calculate(bottom, static_cast<int>(in.recipientLines.size()));
        std::size_t r = 0;
        bool onMessagePage = page == 0;
        int take = onMessagePage ? pagination.firstPageLines : pagination.laterPageLines;
        int ry = boxBottom - 45;
        // Below a longer message fewer lines fit than the pagination assumes.
        if (onMessagePage) take = std::min(take, (ry - 20 - (footerRule + 10)) / 20 + 1);
        // With no room for a single line the heading moves to a new page too; laterPageLines is at
        // least 1, so the loop below always advances.
        if (!onMessagePage || take <= 0) {
            pages.emplace_back();
            ++page;
            ry = -120;
            take = pagination.laterPageLines;
        }
        while (r < in.recipientLines.size()) {
            auto& items = pages[page].items;
            items.push_back(TextAt(kFontLabel, 25, ry, "Message Recipient List:"));
            int ly = ry - 20;
            for (int k = 0; k < take && r < in.recipientLines.size(); ++k, ly -= 20)
                items.push_back(TextAt(kFontValue, 25, ly, in.recipientLines[r++]));
            if (r >= in.recipientLines.size()) break;
            pages.emplace_back();
            ++page;
            ry = -120;
            take = pagination.laterPageLines;
        }
    }

    // Every page: page number, rules and the footer.
    const int count = static_cast<int>(pages.size());
    const std::string footer = ReportFooterText(in);
    for (int i = 0; i < count; ++i) {
        auto& items = pages[static_cast<std::size_t>(i)].items;
        items.push_back(TextAt(kFontValue, right - 25, -75,
                               "Page " + std::to_string(i + 1) + " of " + std::to_string(count), true));
        items.push_back(Rule(25, -100, right - 25));
        items.push_back(Rule(25, footerRule, right - 25));
        items.push_back(TextAt(kFontSmall, 25, footerRule - 20, footer));
    }
    return pages;
}

}  // namespace missivant
