/*
 * Exercises the message pane inside a real wxFrame: what the header and body hold for a reply, how
 * the header height moves the body, and how many pages a report gives as a PDF and as a preview.
 * The fixture builds a new frame and pane for each test, and the tests read results back through
 * the pane's getters and, for the PDF, from the bytes on disk. The preview is a window of its own
 * that the pane merely hands out, so it is taken down separately.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/richtext/richtextctrl.h>

#include <fstream>
#include <sstream>
#include <string>

#include "gateway/ContactLookup.h"
#include "gateway/InboxRow.h"
#include "gateway/SentboxRow.h"
#include "shell/ui/ViewMessage.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// 20251 whole days of 86400 seconds, so midnight UTC on 12 June 2025; the header test expects
// 00:00:00, the time with no zone offset.
constexpr std::int64_t kThursday = 1749686400;

class ViewMessageTest : public testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "pane", wxDefaultPosition, wxSize(600, 400));
        pane = new CViewMessage(frame, dir.path().string(), lookup);
        frame->Show();
    }
    void TearDown() override {
        // The preview is reached through the pane, so it is destroyed before the frame that was
        // given to the pane as its parent. It is null in tests that open no preview.
        if (pane->GetLastPreview()) pane->GetLastPreview()->Destroy();
        frame->Destroy();
    }
    // The text names one number whatever count is passed, so Sent(40) claims 40 recipients and the
    // PDF test adds their lines itself.
    static CSentboxRow Sent(int recipients) {
        CSentboxRow s;
        s.messageId = 40;
        s.serverMessageId = 777;
        s.messageText = "want {some}?";
        s.recipientsText = "447700900123";
        s.recipientCount = recipients;
        s.statusSummaryCode = 8;
        s.timeStamp = kThursday;
        return s;
    }

    test::TempDir dir;
    CNullContactLookup lookup;
    wxFrame* frame = nullptr;
    CViewMessage* pane = nullptr;
};

TEST_F(ViewMessageTest, ReplyShowsTheSentMessageInBlueWithBoldLabels) {
    CInboxRow in;
    in.messageId = 2;
    in.senderNumber = "447700900123";
    // A backslash and an n, two characters, not a line break; the pane is expected to turn them
    // into one.
    in.messageText = "yes\\nplease";
    in.timeStamp = kThursday;
    const CSentboxRow sent = Sent(1);
    pane->ShowMessage(&in, &sent, false);
    EXPECT_EQ(pane->GetHeader().firstLabel, "From:");
    EXPECT_EQ(pane->GetHeader().secondValue, "Thr 2025/06/12 00:00:00");
    const std::string text = pane->GetBody()->GetValue().utf8_string();
    // rfind limited to position 0 can match at the start alone, which makes this a prefix test.
    EXPECT_EQ(text.rfind("yes\nplease\n\n\t----", 0), 0u) << text;
    const long sentAt = pane->GetBody()->GetValue().Find("want {some}?");
    ASSERT_GT(sentAt, 0);
    wxRichTextAttr attr;
    ASSERT_TRUE(pane->GetBody()->GetStyle(sentAt + 1, attr));
    EXPECT_EQ(attr.GetTextColour(), wxColour(0, 0, 160));
    const long labelAt = pane->GetBody()->GetValue().Find("Sent:");
    wxRichTextAttr labelAttr;
    ASSERT_TRUE(pane->GetBody()->GetStyle(labelAt + 1, labelAttr));
    EXPECT_EQ(labelAttr.GetFontWeight(), wxFONTWEIGHT_BOLD);
    wxRichTextAttr plainAttr;
    // "Sent:" is five characters, so offset 6 lies past the bold label, in the plain text after
    // it.
    ASSERT_TRUE(pane->GetBody()->GetStyle(labelAt + 6, plainAttr));
    EXPECT_NE(plainAttr.GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(pane->GetShownMessageText(), "yes\nplease");

    pane->ShowNoMessage();
    EXPECT_EQ(pane->GetHeader().firstValue, "No message selected");
    EXPECT_TRUE(pane->GetBody()->IsEmpty());
}

TEST_F(ViewMessageTest, DoubleClickingTheHeaderCollapsesAndRestoresIt) {
    EXPECT_EQ(pane->HeaderHeight(), 35);
    pane->ToggleHeader();
    EXPECT_EQ(pane->HeaderHeight(), 5);
    // The body starts 10 below the header: 5 gives 15 here, and 65 with the toolbar gives 75.
    EXPECT_EQ(pane->GetBody()->GetPosition().y, 15);
    pane->ToggleHeader();
    EXPECT_EQ(pane->HeaderHeight(), 35);
    pane->SetToolbarVisible(true);
    EXPECT_EQ(pane->HeaderHeight(), 65);
    EXPECT_EQ(pane->GetBody()->GetPosition().y, 75);
}

TEST_F(ViewMessageTest, PdfExportAndPreviewHaveTheComputedPageCount) {
    const CSentboxRow sent = Sent(40);
    pane->ShowSentRow(sent);
    EXPECT_EQ(pane->GetShownKind(), 3);
    pane->SetSkipRecipientResults(true);
    pane->ClearRecipientLines();
    for (int i = 0; i < 40; ++i) pane->AddRecipientLine("(4477009000" + std::to_string(i) + ") : Delivered");
    const std::string pdf = (dir.path() / "report.pdf").string();
    const int pages = pane->ExportPdf(pdf);
    EXPECT_EQ(pages, 2);
    std::ifstream file(pdf, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    const std::string content = bytes.str();
    ASSERT_EQ(content.rfind("%PDF", 0), 0u);
    int count = 0;
    // The search also hits "/Type /Pages", the node of the page tree, so those 12 characters are
    // compared and left out of the count.
    for (std::size_t at = content.find("/Type /Page"); at != std::string::npos;
         at = content.find("/Type /Page", at + 1))
        if (content.compare(at, 12, "/Type /Pages") != 0) ++count;
    EXPECT_EQ(count, pages);

    pane->PrintPreview();
    ASSERT_NE(pane->GetLastPreview(), nullptr);
    // wxYield lets pending events run between two looks at the count; the check after the wait
    // gives the verdict.
    test::WaitUntil([&] {
        if (pane->GetLastPreviewPageCount() == 2) return true;
        pane->GetLastPreview()->Update();
        wxYield();
        return pane->GetLastPreviewPageCount() == 2;
    });
    EXPECT_EQ(pane->GetLastPreviewPageCount(), 2);
}

}  // namespace
}  // namespace missivant
