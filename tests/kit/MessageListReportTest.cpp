#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gateway/MessageSummary.h"
#include "kit/MessageListReport.h"

namespace missivant {
namespace {

class FixedMeasure : public ITextMeasure {
public:
    int TextWidth(int, std::string_view text) override { return static_cast<int>(text.size()) * 6; }
    int LineHeight(int) override { return 14; }
};

class FakeMessages : public IQVRXMessageCollection {
public:
    std::vector<CMessageSummary> items;
    std::size_t next = 0;
    bool GetFirstMessage(CMessageSummary& s) override {
        next = 0;
        return GetNextMessage(s);
    }
    bool GetNextMessage(CMessageSummary& s) override {
        if (next >= items.size()) return false;
        s = items[next++];
        return true;
    }
    void Add(std::string to, std::string text) {
        CMessageSummary s;
        s.to = std::move(to);
        s.message = std::move(text);
        items.push_back(s);
    }
};

int Count(const std::vector<ReportPage>& pages, const std::string& prefix) {
    int n = 0;
    for (const auto& p : pages)
        for (const auto& i : p.items)
            if (i.kind == ReportItem::Text && i.text.rfind(prefix, 0) == 0) ++n;
    return n;
}

TEST(MessageListReportTest, OneShortMessageIsOnePage) {
    FakeMessages m;
    m.Add("447700900123", "  hello  ");
    FixedMeasure measure;
    const auto pages = LayoutMessageListReport(m, 800, -1050, measure);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Count(pages, "To: 447700900123"), 1);
    EXPECT_EQ(Count(pages, "hello"), 1);
    EXPECT_EQ(Count(pages, "REPOT FOOTER"), 1);
    const ReportItem& to = pages[0].items[0];
    EXPECT_EQ(to.x, 25);
    EXPECT_EQ(to.y, -335);
}

TEST(MessageListReportTest, EmptyCollectionMakesNoPage) {
    FakeMessages m;
    FixedMeasure measure;
    EXPECT_TRUE(LayoutMessageListReport(m, 800, -1050, measure).empty());
}

TEST(MessageListReportTest, OverflowingMessagesBeginTheNextPageAndLongTextsContinue) {
    FakeMessages m;
    // Appended piece by piece: GCC 12 at -O3 takes "literal + string" for an overlapping copy (-Wrestrict).
    for (int i = 0; i < 30; ++i) {
        const std::string number = std::to_string(i);
        m.Add(std::string("n").append(number), std::string("text ").append(number));
    }
    std::string tall;
    for (int i = 0; i < 120; ++i) tall.append("row").append(std::to_string(i)).append("\n");
    m.Add("tall", tall);
    FixedMeasure measure;
    const auto pages = LayoutMessageListReport(m, 800, -1050, measure);
    ASSERT_GE(pages.size(), 3u);
    EXPECT_EQ(Count(pages, "To: n"), 30);
    EXPECT_EQ(Count(pages, "row"), 120);
    for (const auto& p : pages) {
        EXPECT_EQ(Count({p}, "REPOT FOOTER"), 1);
        for (const auto& i : p.items)
            if (i.kind == ReportItem::Text && i.font != kFontSmall) {
                EXPECT_GE(i.y - 14, -1000) << i.text;
            }
    }
}

}  // namespace
}  // namespace missivant
