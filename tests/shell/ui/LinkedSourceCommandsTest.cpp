// The frame's commands over the linked sources' options: "Options..." of the external
// sources and of the Outlook menu open the settings dialog on their own start-up
// page alone, as the application registers those pages.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/treectrl.h>

#include <functional>

#include "account/AccountTestSupport.h"
#include "account/ProfileManager.h"
#include "account/ui/ConfigMainDlg.h"
#include "platform/UiServices.h"
#include "res/Commands.h"
#include "shell/ProfileSession.h"
#include "shell/ui/FrameSession.h"
#include "shell/ui/LinkedSourcePages.h"
#include "shell/ui/MainFrame.h"
#include "support/ScriptedBoxes.h"

namespace missivant::test {
namespace {

class LinkedSourceCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxes(&boxes);
        RegisterLinkedSourcePages();
        frame = new CMainFrame();
        frame->Attach(std::make_unique<CFrameSession>(*frame, session));
        frame->Show();
        wxTheApp->Yield(true);
    }
    void TearDown() override {
        frame->Destroy();
        wxTheApp->ProcessIdle();
        RegisterConfigPage(ConfigPageId::OutlookContacts, {});
        RegisterConfigPage(ConfigPageId::ExternalDatabases, {});
        SetMessageBoxes(nullptr);
    }
    // Runs the command; the settings dialog it opens is looked at, then cancelled.
    void RunAndInspect(int command, const std::function<void(CConfigMainDlg&)>& inspect) {
        bool seen = false;
        std::function<void()> answer = [&] {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<CConfigMainDlg*>(window); dialog && dialog->IsModal()) {
                    seen = true;
                    inspect(*dialog);
                    dialog->EndModal(wxID_CANCEL);
                    return;
                }
            wxTheApp->CallAfter(answer);  // not shown yet
        };
        wxTheApp->CallAfter(answer);
        frame->RunCommand(command);
        EXPECT_TRUE(seen) << command;
    }

    ScopedXdgHome home;
    ScriptedBoxes boxes;
    CProfileManager profiles;
    CProfileSession session{profiles};
    CMainFrame* frame = nullptr;
};

TEST_F(LinkedSourceCommandsTest, OptionsOpenTheirOwnStartupPageAlone) {
    const struct {
        int command;
        ConfigPageId page;
    } cases[] = {{res::ID_EXTERNAL_DB_OPTIONS, ConfigPageId::ExternalDatabases},
                 {res::ID_OUTLOOK_OPTIONS, ConfigPageId::OutlookContacts}};
    for (const auto& c : cases)
        RunAndInspect(c.command, [&](CConfigMainDlg& dialog) {
            CConfigPagePanel* page = dialog.GetPagePanel(c.page);
            ASSERT_NE(page, nullptr);
            EXPECT_NE(dynamic_cast<CConfigStartupFlagPage*>(page), nullptr);
            EXPECT_TRUE(page->IsShown());
            EXPECT_FALSE(dialog.GetTree()->IsShown());
        });
}

}  // namespace
}  // namespace missivant::test
