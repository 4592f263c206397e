/*
 * Exercises a two-pane splitter whose panes can be swapped, replaced by a factory, hidden and
 * shown again. A swapped-out window stays alive as a hidden window and can be put back later. The
 * sash position is remembered while a pane is hidden, and dragging is limited by a minimum for
 * each pane.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "kit/ui/SplitterWndEx2.h"

namespace missivant {
namespace {

TEST(SplitterWndEx2, SwitchBackAndForthKeepsBothAliveAndOneVisible) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "t", wxDefaultPosition, wxSize(600, 400));
    auto* splitter = new CXTSplitterWndEx2(frame, wxID_ANY, false);
    auto* top = new wxPanel(splitter, 101);
    auto* bottom = new wxPanel(splitter, 102);
    splitter->Init(top, bottom, 200);
    frame->Show();
    auto* other = new wxPanel(splitter, wxID_ANY);
    // The return value is the window that was replaced, which the caller may switch in again, as
    // happens below.
    EXPECT_EQ(splitter->SwitchView(1, other), bottom);
    EXPECT_EQ(other->GetId(), 102);  // the old window's id goes to the new one
    EXPECT_EQ(bottom->GetId(), 0);
    EXPECT_FALSE(bottom->IsShown());
    EXPECT_TRUE(other->IsShown());
    EXPECT_EQ(splitter->SwitchView(1, bottom), other);
    EXPECT_TRUE(bottom->IsShown());
    EXPECT_FALSE(other->IsShown());
    EXPECT_EQ(splitter->GetWindow2(), bottom);

    // ReplaceView makes the new window; a factory that makes none changes nothing.
    EXPECT_EQ(splitter->ReplaceView(0, [](wxWindow*) -> wxWindow* { return nullptr; }), nullptr);
    EXPECT_EQ(splitter->GetPane(0), top);
    wxWindow* made = nullptr;
    // The factory's window is stored in made so that it can be compared with the pane, since
    // ReplaceView returns the old window, top.
    EXPECT_EQ(splitter->ReplaceView(0, [&](wxWindow* parent) { return made = new wxPanel(parent); }), top);
    EXPECT_EQ(splitter->GetWindow1(), made);
    EXPECT_FALSE(top->IsShown());

    // Hiding row 1 unsplits; showing it splits again at the kept position.
    splitter->ShowPane(1, false);
    EXPECT_FALSE(splitter->IsSplit());
    EXPECT_FALSE(splitter->IsPaneShown(1));
    splitter->SwitchView(1, other);  // switched while hidden: stays hidden
    EXPECT_FALSE(other->IsShown());
    splitter->ShowPane(1, true);
    EXPECT_TRUE(splitter->IsSplit());
    // The pane comes back with the window switched in while it was hidden, not with the one that
    // was visible before.
    EXPECT_EQ(splitter->GetWindow2(), other);
    EXPECT_EQ(splitter->GetSashPosition(), 200);
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(SplitterWndEx2, DraggingTheSashKeepsEachPaneMinimum) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "t", wxDefaultPosition, wxSize(600, 400));
    // With true the panes stand side by side, so positions and minimums are measured along the
    // width; the first test passes false and gets rows.
    auto* splitter = new CXTSplitterWndEx2(frame, wxID_ANY, true);
    splitter->SetPaneMinimum(0, 100);
    splitter->SetPaneMinimum(1, 50);
    splitter->Init(new wxPanel(splitter), new wxPanel(splitter), 200);
    frame->Show();
    wxTheApp->Yield(true);
    const int width = splitter->GetClientSize().x;
    ASSERT_GT(width, 200);
    // Sends the event wx raises while a sash is dragged and reads the position back, because a
    // handler may change it. No mouse is needed.
    auto drag = [&](int pos) {
        wxSplitterEvent event(wxEVT_SPLITTER_SASH_POS_CHANGING, splitter);
        event.SetSashPosition(pos);
        splitter->GetEventHandler()->ProcessEvent(event);
        return event.GetSashPosition();
    };
    // Position 10 would leave the first pane under its minimum of 100, so it is raised to 100,
    // while 150 suits both panes. The last drag would leave the second pane 5 or less, so the sash
    // must stop at least 50 before the right edge.
    EXPECT_EQ(drag(10), 100);
    EXPECT_EQ(drag(150), 150);
    EXPECT_LE(drag(width - 5), width - 50);
    // Hiding the first column leaves 0 for it; showing it again restores the size.
    splitter->ShowPane(0, false);
    EXPECT_EQ(splitter->GetFirstPaneSize(), 0);
    splitter->ShowPane(0, true);
    EXPECT_EQ(splitter->GetFirstPaneSize(), 200);
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

}  // namespace
}  // namespace missivant
