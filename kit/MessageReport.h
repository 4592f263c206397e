// The message report of the message pane, laid out without a window: every page
// as positioned texts, rules and filled boxes in hundredths of an inch with y
// growing upwards (positions below the top of the printable area are negative).
// The printout only draws the items. Text widths come from an ITextMeasure (the
// printer's device context; a fixed-width fake in tests).
//
// Page 1 carries the title and the head; every page the page number, a rule and
// the footer with the reported message's own ids. The message text sits on a
// grey box; a text taller than a page continues on the next pages. The recipient
// list (more than one recipient) follows with the line counts of
// CPrintPagination; after a message that needed several pages it starts on a
// page of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace missivant {

// The five fonts of the report (CPrintFontSet): heights in page units.
enum ReportFont : int { kFontTitle = 0, kFontLabel, kFontValue, kFontMessage, kFontSmall, kFontCount };

struct ReportFontStyle {
    int height;
    bool bold;
};

// The program's report fonts, on a sans face metric-compatible with Arial.
class CPrintFontSet {
public:
    static constexpr const char* kFaceName = "Liberation Sans";
    static ReportFontStyle Style(int font);
};

class ITextMeasure {
public:
    virtual ~ITextMeasure() = default;
    virtual int TextWidth(int font, std::string_view text) = 0;
    virtual int LineHeight(int font) = 0;
};

struct ReportItem {
    enum Kind { Text, Rule, Box } kind = Text;
    int font = kFontValue;
    int x = 0, y = 0;    // text: top left (or top right when alignRight); rule/box: one corner
    int x2 = 0, y2 = 0;  // rule: other end; box: opposite corner
    bool alignRight = false;
    std::string text;
};

struct ReportPage {
    std::vector<ReportItem> items;
};

struct MessageReportInput {
    std::string folderName;  // "Inbox", "Outbox", "Sent Items" or "Drafts"
    int kind = 1;            // MessageKind
    std::string firstLabel, firstValue, secondLabel, secondValue;
    std::string statusText;   // sent messages
    std::string messageText;  // as shown
    int recipientCount = 0;
    std::vector<std::string> recipientLines;
    std::uint32_t messageId = 0;
    std::uint32_t batchId = 0;
    int summaryCode = 0;
    std::string printedAt;
};

// Word-wraps `text` (paragraphs at "\n") into lines no wider than `width`; a word
// wider than the line is cut by characters.
std::vector<std::string> WrapText(std::string_view text, int width, int font, ITextMeasure& measure);

// The footer line: the message's own ids, unsigned; batch id and status only
// where they apply (batch id once the service gave one, status for sent messages).
std::string ReportFooterText(const MessageReportInput& in);

// Pages of the report for a printable area whose right edge is `right` and bottom
// `bottom` (top 0, left 0).
std::vector<ReportPage> LayoutMessageReport(const MessageReportInput& in, int right, int bottom,
                                            ITextMeasure& measure);

}  // namespace missivant
