#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>

#include "shell/ui/MainFrame.h"

namespace missivant {
namespace {

TEST(MainFrame, ShowsProductTitleAndCloses) {
    auto* frame = new CMainFrame();
    frame->Show();
    wxTheApp->Yield(true);
    EXPECT_EQ(frame->GetTitle(), "Missivant");
    EXPECT_TRUE(frame->IsShown());
    EXPECT_TRUE(frame->Close(true));
    wxTheApp->ProcessIdle();  // deletes the frame
    EXPECT_EQ(wxTopLevelWindows.GetCount(), 0u);
}

}  // namespace
}  // namespace missivant
