/*
 * Places a message collection's texts on pages in one walk, with y growing more negative down the
 * page, so a spot is too low once it falls below the limit. A running y is shared by the small
 * helpers that open a page and add a text to the last one. Page breaks are decided first per
 * message and then per line, and the footers are added after the walk.
 */
#include "kit/MessageListReport.h"

#include <algorithm>

#include "gateway/MessageSummary.h"
#include "storage/TextUtils.h"

namespace missivant {

std::vector<ReportPage> LayoutMessageListReport(IQVRXMessageCollection& messages, int right, int bottom,
                                                ITextMeasure& measure) {
    std::vector<ReportPage> pages;
    const int limit = bottom + 50;
    // A measured height of zero would put all lines at one y, so each line moves down by at least
    // 1.
    const int lh = std::max(1, measure.LineHeight(kFontValue));
    int y = 0;
    bool onPage = false;  // a page is open and holds at least one message
    auto openPage = [&](int top) {
        pages.emplace_back();
        y = top - 20;
    };
    auto text = [&](int x, int at, std::string s) {
        ReportItem item;
        item.font = kFontValue;
        item.x = x;
        item.y = at;
        item.text = std::move(s);
        pages.back().items.push_back(std::move(item));
    };
    CMessageSummary summary;
    for (bool ok = messages.GetFirstMessage(summary); ok; ok = messages.GetNextMessage(summary)) {
        // Text starts at x 60 and leaves 60 at the right: with `right` 2000 it wraps at 1880 and
        // ends by 1940.
        const std::vector<std::string> lines =
            WrapText(TrimBlanks(summary.message), right - 120, kFontValue, measure);
        // The "To: " line counts too: three text lines at height 40 need 160.
        const int needed = lh * (1 + static_cast<int>(lines.size()));
        if (pages.empty())
            openPage(-315);
        else if (onPage && y - needed < limit)
            openPage(-120);  // the message begins the next page
        onPage = true;
        text(25, y, "To: " + summary.to);
        y -= lh;
        for (const std::string& line : lines) {
            if (y - lh < limit) openPage(-120);  // a text taller than the page continues
            text(60, y, line);
            y -= lh;
        }
        ReportItem rule;
        rule.kind = ReportItem::Rule;
        rule.x = 25;
        rule.y = y;
        rule.x2 = right - 25;
        rule.y2 = y;
        pages.back().items.push_back(rule);
        y -= 20;
    }
    for (ReportPage& page : pages) {
        ReportItem rule;
        rule.kind = ReportItem::Rule;
        rule.x = 25;
        rule.y = limit;
        rule.x2 = right - 25;
        rule.y2 = limit;
        page.items.push_back(rule);
        ReportItem footer;
        footer.font = kFontSmall;
        footer.x = 25;
        footer.y = limit - 20;
        footer.text = "REPOT FOOTER";
        page.items.push_back(footer);
    }
    return pages;
}

}  // namespace missivant
