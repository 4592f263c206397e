/*
 * Opens a print preview from a small in-memory message collection and checks that a null
 * collection gives no preview. The collection is destroyed before the preview is updated, so
 * drawing it must not reach back to the source.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <vector>

#include "gateway/MessageSummary.h"
#include "kit/MessageListReport.h"
#include "kit/ui/ReportManager.h"

namespace missivant {
namespace {

class TwoMessages : public IQVRXMessageCollection {
public:
    int next = 0;
    bool GetFirstMessage(CMessageSummary& s) override {
        next = 0;
        return GetNextMessage(s);
    }
    bool GetNextMessage(CMessageSummary& s) override {
        if (next >= 2) return false;
        s.to = "4477009001" + std::to_string(next);
        // The increment comes last, so the number and the text of one message share an index:
        // "message 0" goes with the number ending in 0.
        s.message = "message " + std::to_string(next++);
        return true;
    }
};

TEST(ReportManagerTest, PreviewOpensForACollectionAndNotForNone) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner");
    CReportManager reports;
    EXPECT_FALSE(reports.PreviewMessageReport(nullptr, frame));
    EXPECT_EQ(reports.GetLastPreview(), nullptr);
    {
        TwoMessages messages;  // gone before the preview draws: the report keeps copies
        ASSERT_TRUE(reports.PreviewMessageReport(&messages, frame));
    }
    ASSERT_NE(reports.GetLastPreview(), nullptr);
    reports.GetLastPreview()->Update();
    wxYield();
    reports.GetLastPreview()->Destroy();
    frame->Destroy();
    wxYield();
}

}  // namespace
}  // namespace missivant
