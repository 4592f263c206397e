// What the folder list views' window tests share: a profile folder with the
// settings of an open profile, a UI dispatcher on the test's thread, a fixed
// clock, scripted message boxes, recording folder views and message pane, and
// a frame to put the view in.
#pragma once

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gateway/FakeBoxViews.h"
#include "platform/Clock.h"
#include "platform/Dispatcher.h"
#include "kit/MessagePane.h"
#include "support/ProfileSettings.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"

namespace missivant::test {

// A message pane that notes what it is asked to show, print and preview.
class RecordingPane : public IMessagePane {
public:
    std::vector<std::string> calls;
    void ShowMessage(const CInboxRow* in, const CSentboxRow* sent, bool) override {
        calls.push_back("message " + std::to_string(in ? in->messageId : 0) + " " +
                        std::to_string(sent ? sent->messageId : 0));
    }
    void ShowOutboxRow(const COutboxRow* row, bool) override {
        calls.push_back("outbox " + std::to_string(row ? row->messageId : 0));
    }
    void ShowNoMessage() override { calls.push_back("none"); }
    void PrintShown() override { calls.push_back("print"); }
    void PreviewShown() override { calls.push_back("preview"); }
};

class FolderViewFixture : public testing::Test {
protected:
    static constexpr std::int64_t kNow = 1750000000;  // Sun 2025/06/15 15:06:40 UTC

    void SetUp() override {
        ui.AdoptCurrentThread();
        SetClock(&clock);
        SetMessageBoxes(&boxes);
        frame = new wxFrame(nullptr, wxID_ANY, "views");
    }
    // Destroys the frame; the test closes its folder managers after it.
    void TearDown() override {
        frame->Destroy();
        SetMessageBoxes(nullptr);
        SetClock(nullptr);
    }

    TempDir dir;
    std::filesystem::path profile = dir / "anna";
    ScopedProfileSettings settings{profile};
    QueueDispatcher ui;
    ScopedUiDispatcher scope{&ui};
    FixedClock clock{kNow};
    ScriptedBoxes boxes;
    FakeBoxViews views;
    wxFrame* frame = nullptr;
};

}  // namespace missivant::test
