// The context menu of a folder list: commands above the toolkit's menu id range are
// carried by stand-in ids, whose events reach the command's own handlers.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <vector>

#include "kit/FolderListModel.h"
#include "kit/ListIds.h"
#include "kit/ui/XTListViewEx.h"

namespace missivant {
namespace {

class XTListViewExTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "List");
        list = new CXTListViewEx(frame, InboxListTable(), 0);
        frame->Show();
    }
    void TearDown() override {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    void Select(int menuId) {
        wxCommandEvent click(wxEVT_MENU, menuId);
        click.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(click);
    }
    wxFrame* frame = nullptr;
    CXTListViewEx* list = nullptr;
};

TEST_F(XTListViewExTest, HighCommandsGoInTheMenuUnderStandInsThatRunTheCommand) {
    std::vector<int> ran;
    for (const int command : {listids::kCmdReply, listids::kCmdCopy, 2500})
        list->Bind(
            wxEVT_MENU, [&ran, command](wxCommandEvent&) { ran.push_back(command); }, command);
    list->Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(false); }, listids::kCmdReply);

    wxMenu menu;
    const wxMenuItem* reply = list->AppendCommand(menu, listids::kCmdReply, "&Reply");
    auto* sub = new wxMenu;
    const wxMenuItem* copy = list->AppendCommand(*sub, listids::kCmdCopy, "Copy");
    menu.AppendSubMenu(sub, "More");
    const wxMenuItem* low = list->AppendCommand(menu, 2500, "Low");
    ASSERT_NE(reply, nullptr);
    EXPECT_LT(reply->GetId(), CXTListViewEx::kMenuIdLimit);
    EXPECT_EQ(reply->GetId(), listids::kCmdReply - CXTListViewEx::kMenuIdOffset);
    EXPECT_LT(copy->GetId(), CXTListViewEx::kMenuIdLimit);
    EXPECT_EQ(low->GetId(), 2500);  // a command in the range keeps its id

    // The items take their commands' state and run their commands.
    menu.UpdateUI(list);
    EXPECT_FALSE(menu.IsEnabled(reply->GetId()));
    EXPECT_TRUE(menu.IsEnabled(low->GetId()));
    Select(reply->GetId());
    Select(copy->GetId());
    Select(low->GetId());
    EXPECT_EQ(ran, (std::vector<int>{listids::kCmdReply, listids::kCmdCopy, 2500}));

    // An id no menu of the list stands for is left to whoever handles it.
    bool passedOn = false;
    list->Bind(
        wxEVT_MENU, [&](wxCommandEvent&) { passedOn = true; }, 7);
    Select(7);
    EXPECT_TRUE(passedOn);
    EXPECT_EQ(ran.size(), 3u);
}

}  // namespace
}  // namespace missivant
