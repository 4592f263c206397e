// The frame's entry point for the view commands: 32774 twice restores the
// content row and its check mark follows, 32874 is enabled only in the contacts
// and external-source views, web commands reach the launcher, the rules
// commands need an open inbox, and other commands are left to the frame.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/splitter.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/ViewIds.h"
#include "shell/ui/FrameViewCommands.h"
#include "shell/ui/SplitterViewHost.h"
#include "shell/ui/ViewManager.h"

namespace missivant {
namespace {

class Launcher final : public ILauncher {
public:
    bool OpenUrl(const std::string& url) override {
        urls.push_back(url);
        return true;
    }
    bool OpenFolder(const std::string&) override { return true; }
    std::vector<std::string> urls;
};

class Host final : public IFrameCommandsHost {
public:
    bool IsProfileOpen() override { return false; }
    bool IsRegistered() override { return false; }
    std::string GetUserName() override { return "ann"; }
    std::string GetPassword() override { return {}; }
    CInternetSettings GetConnectionSettings() override { return {}; }
    std::string GetApiHost() override { return "api.example.com"; }
    std::string GetDataFolder() override { return {}; }
    std::string GetAppFolder() override { return {}; }
    void EnsureLoggedIn() override {}
};

TEST(FrameViewCommands, PreviewPaneStatesAndWebCommands) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "commands");
    CSplitterViewHost viewHost(frame);
    CViewManager views(viewHost);
    Host host;
    Launcher launcher;
    CFrameViewCommands commands(frame, views, host, launcher);
    frame->SetClientSize(800, 600);
    frame->Show();
    wxTheApp->Yield(true);

    views.SwitchAppView(1);
    viewHost.GetSplitter()->UpdateSize();
    const int height = viewHost.GetContentRowHeight();
    bool enabled = false;
    bool checked = false;
    ASSERT_TRUE(commands.GetState(command_id::kTogglePreviewPane, enabled, checked));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(commands.Execute(command_id::kTogglePreviewPane));
    EXPECT_FALSE(viewHost.IsContentRowShown());
    commands.GetState(command_id::kTogglePreviewPane, enabled, checked);
    EXPECT_FALSE(checked);
    EXPECT_TRUE(commands.Execute(command_id::kTogglePreviewPane));
    viewHost.GetSplitter()->UpdateSize();
    EXPECT_TRUE(viewHost.IsContentRowShown());
    EXPECT_EQ(viewHost.GetContentRowHeight(), height);
    commands.GetState(command_id::kTogglePreviewPane, enabled, checked);
    EXPECT_TRUE(checked);

    for (const int view : {1, 6, 9, 11, 15}) {
        views.SwitchAppView(view, "source");
        ASSERT_TRUE(commands.GetState(command_id::kContactAction, enabled, checked));
        EXPECT_EQ(enabled, view == 6 || view == 11) << view;
    }
    EXPECT_FALSE(commands.Execute(command_id::kContactAction));  // the frame runs it

    EXPECT_TRUE(commands.Execute(command_id::kFaq));
    EXPECT_TRUE(commands.Execute(command_id::kWebSite));
    EXPECT_EQ(launcher.urls.size(), 2u);

    // Without an open inbox the rules commands are disabled and do nothing.
    ASSERT_TRUE(commands.GetState(command_id::kNewInboxRule, enabled, checked));
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(commands.Execute(command_id::kNewInboxRule));

    ASSERT_TRUE(commands.GetState(command_id::kMoveToFolder, enabled, checked));
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(commands.Handles(command_id::kEditTreeGroup));
    EXPECT_FALSE(commands.Execute(command_id::kEditTreeGroup));

    frame->Destroy();
    wxTheApp->ProcessIdle();
}

}  // namespace
}  // namespace missivant
