/*
 * Opens a print preview over a private copy of the messages. The collection is read once to its
 * end, and the copy is then offered through the same interface, so the layout function can run
 * later, and more than once, without the caller's collection.
 */
#include "kit/ui/ReportManager.h"

#include <memory>
#include <vector>

#include "gateway/MessageSummary.h"
#include "kit/MessageListReport.h"
#include "kit/ui/ReportPrintout.h"

namespace missivant {

namespace {

class CopiedMessages : public IQVRXMessageCollection {
public:
    explicit CopiedMessages(std::vector<CMessageSummary> items) : items_(std::move(items)) {}
    bool GetFirstMessage(CMessageSummary& s) override {
        // Rewinds the cursor, so every pass that starts here sees all the messages again.
        next_ = 0;
        return GetNextMessage(s);
    }
    bool GetNextMessage(CMessageSummary& s) override {
        if (next_ >= items_.size()) return false;
        s = items_[next_++];
        return true;
    }

private:
    std::vector<CMessageSummary> items_;
    std::size_t next_ = 0;
};

}  // namespace

bool CReportManager::PreviewMessageReport(IQVRXMessageCollection* messages, wxWindow* parent) {
    if (!messages) return false;
    std::vector<CMessageSummary> items;
    CMessageSummary s;
    for (bool ok = messages->GetFirstMessage(s); ok; ok = messages->GetNextMessage(s)) items.push_back(s);
    auto copied = std::make_shared<CopiedMessages>(std::move(items));
    // Both printouts hold a copy of this function; the shared pointer keeps one set of messages
    // alive until the last copy goes.
    ReportLayoutFn layout = [copied](ITextMeasure& m, int right, int bottom) {
        return LayoutMessageListReport(*copied, right, bottom, m);
    };
    // The first printout draws the preview, the second prints from it. wxPrintPreview owns both,
    // so deleting it on failure frees them too.
    auto* preview =
        new wxPrintPreview(new CReportPrintout("Messages", layout), new CReportPrintout("Messages", layout));
    if (!preview->IsOk()) {
        delete preview;
        return false;
    }
    auto* frame =
        new wxPreviewFrame(preview, parent ? wxGetTopLevelParent(parent) : nullptr, "Print Preview");
    frame->Initialize();
    frame->Show();
    lastPreview_ = frame;
    return true;
}

}  // namespace missivant
