#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/MessageReport.h"

namespace missivant {
namespace {

// Every character is 6 units wide; lines are 14 units high.
class FixedMeasure : public ITextMeasure {
public:
    int TextWidth(int, std::string_view text) override { return static_cast<int>(text.size()) * 6; }
    int LineHeight(int) override { return 14; }
};

constexpr int kRight = 800;
constexpr int kBottom = -1050;

std::vector<std::string> Texts(const ReportPage& page) {
    std::vector<std::string> v;
    for (const auto& item : page.items)
        if (item.kind == ReportItem::Text) v.push_back(item.text);
    return v;
}

bool Has(const ReportPage& page, const std::string& text) {
    for (const auto& t : Texts(page))
        if (t == text) return true;
    return false;
}

const ReportItem* Find(const ReportPage& page, const std::string& text) {
    for (const auto& item : page.items)
        if (item.kind == ReportItem::Text && item.text == text) return &item;
    return nullptr;
}

TEST(MessageReportTest, WrapBreaksAtWordsAndCutsLongWords) {
    FixedMeasure m;
    EXPECT_EQ(WrapText("aa bb cc", 30, kFontMessage, m), (std::vector<std::string>{"aa bb", "cc"}));
    EXPECT_EQ(WrapText("abcdefghijkl", 30, kFontMessage, m),
              (std::vector<std::string>{"abcde", "fghij", "kl"}));
    EXPECT_EQ(WrapText("a\n\nb", 30, kFontMessage, m), (std::vector<std::string>{"a", "", "b"}));
}

TEST(MessageReportTest, OutboxMessageIsOnePageWithoutRecipientList) {
    MessageReportInput in;
    in.folderName = "Outbox";
    in.kind = 2;
    in.firstLabel = "To:";
    in.firstValue = "447700900123";
    in.secondLabel = "Date:";
    in.secondValue = "Thr 2025/06/12 00:00:00";
    in.messageText = "hello there";
    in.recipientCount = 1;
    in.messageId = 3000000000u;
    in.printedAt = "Sun 2025/06/15 15:06:40";
    FixedMeasure m;
    const auto pages = LayoutMessageReport(in, kRight, kBottom, m);
    ASSERT_EQ(pages.size(), 1u);
    const ReportPage& p = pages[0];
    EXPECT_TRUE(Has(p, "Missivant Message Report : Outbox"));
    EXPECT_TRUE(Has(p, "This message has not yet been sent:"));
    EXPECT_FALSE(Has(p, "Message Recipient List:"));
    const ReportItem* number = Find(p, "Page 1 of 1");
    ASSERT_NE(number, nullptr);
    EXPECT_TRUE(number->alignRight);
    EXPECT_EQ(number->x, kRight - 25);
    EXPECT_EQ(number->y, -75);
    const ReportItem* text = Find(p, "hello there");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->x, 60);
    EXPECT_EQ(text->y, -250);
    // The footer names this message only, unsigned, without batch id or status.
    EXPECT_TRUE(Has(
        p, "Internal Message ID: 3000000000, Date/Time this report was printed: Sun 2025/06/15 15:06:40"));
    int boxes = 0;
    for (const auto& item : p.items)
        if (item.kind == ReportItem::Box) {
            ++boxes;
            EXPECT_EQ(item.x, 30);
            EXPECT_EQ(item.y, -225);
            EXPECT_EQ(item.y2, -250 - 14 - 25);
        }
    EXPECT_EQ(boxes, 1);
}

MessageReportInput SentTo(int recipients) {
    MessageReportInput in;
    in.folderName = "Sent Items";
    in.kind = 3;
    in.firstLabel = "To:";
    in.firstValue = "447700900123";
    in.secondLabel = "Date:";
    in.statusText = "Delivered to all mobiles";
    in.messageText = "hi";
    in.recipientCount = recipients;
    for (int i = 0; i < recipients; ++i)
        in.recipientLines.push_back(" (4477009" + std::to_string(i) + ") : ok");
    in.messageId = 9;
    in.batchId = 123;
    in.summaryCode = 8;
    return in;
}

TEST(MessageReportTest, SentMessageToSeveralRecipientsFollowsThePagination) {
    FixedMeasure m;
    struct Case {
        int recipients;
        std::size_t pages;
    } cases[] = {{5, 1}, {33, 1}, {34, 2}, {76, 2}, {77, 3}};
    for (const auto& c : cases) {
        const auto pages = LayoutMessageReport(SentTo(c.recipients), kRight, kBottom, m);
        ASSERT_EQ(pages.size(), c.pages) << c.recipients;
        EXPECT_TRUE(Has(pages[0], "Message to " + std::to_string(c.recipients) + " recipients"));
        EXPECT_TRUE(Has(pages[0], "447700900123 ... [see recipient list below]"));
        int lines = 0;
        for (const auto& page : pages) {
            EXPECT_TRUE(Has(page, "Message Recipient List:"));
            for (const auto& item : page.items)
                if (item.kind == ReportItem::Text && item.text.rfind(" (4477009", 0) == 0) {
                    ++lines;
                    EXPECT_GT(item.y, kBottom + 50) << "over the footer";
                }
            EXPECT_TRUE(Has(page,
                            "Internal Message ID: 9, Server Message ID = 123, Status: 8, Date/Time this "
                            "report was printed: "));
        }
        EXPECT_EQ(lines, c.recipients);
    }
}

TEST(MessageReportTest, MessageTallerThanAPageContinues) {
    MessageReportInput in = SentTo(1);
    in.recipientLines.clear();
    in.messageText.clear();
    for (int i = 0; i < 150; ++i) in.messageText += "line" + std::to_string(i) + "\n";
    FixedMeasure m;
    const auto pages = LayoutMessageReport(in, kRight, kBottom, m);
    ASSERT_GE(pages.size(), 3u);
    int lines = 0;
    for (const auto& page : pages)
        for (const auto& item : page.items)
            if (item.kind == ReportItem::Text && item.text.rfind("line", 0) == 0) {
                ++lines;
                EXPECT_GT(item.y - 14, kBottom + 50);
            }
    EXPECT_EQ(lines, 150);
    EXPECT_TRUE(
        Has(pages.back(), "Page " + std::to_string(pages.size()) + " of " + std::to_string(pages.size())));
}

}  // namespace
}  // namespace missivant
