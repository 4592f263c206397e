// The frame's rule commands open the rules dialogs over the inbox manager: the
// list dialog for 32869 and 33098, the properties dialog on a new rule for
// 33097, whose OK appends the rule to the live rules and saves them.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <filesystem>

#include "gateway/InboxManager.h"
#include "gateway/ui/InboxGroupRulePropertiesDlg.h"
#include "gateway/ui/InboxGroupRulesDlg.h"
#include "platform/Dispatcher.h"
#include "shell/ui/RulesCommands.h"
#include "storage/SettingsFile.h"
#include "support/ProfileSettings.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// Drives each modal dialog from a timer, because the call that opens one does not return until it
// is closed. A test therefore calls WhenShown first and the command second, and the action passed
// in must close the dialog. The message boxes are replaced before the inbox opens and restored
// after it closes.
class RulesCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxes(&boxes);
        inbox.SetFolder(profile.string());
        ASSERT_TRUE(inbox.Open(CInboxFile::kFileName));
    }
    void TearDown() override {
        inbox.Close();
        SetMessageBoxes(nullptr);
        // Idle processing deletes windows still waiting for destruction, so none carries over into
        // the next test.
        wxTheApp->ProcessIdle();
    }
    // Runs `act` on the dialog `id` once it is shown.
    template <typename Act>
    void WhenShown(int id, Act act) {
        timer.Bind(wxEVT_TIMER, [id, act, this](wxTimerEvent&) {
            auto* dialog = dynamic_cast<wxDialog*>(wxWindow::FindWindowById(id));
            // The window can exist before its modal loop runs, so the check repeats every 20 ms
            // until the dialog can be ended like a modal one.
            if (dialog == nullptr || !dialog->IsModal()) {
                timer.StartOnce(20);
                return;
            }
            seen = true;
            act(dialog);
        });
        timer.StartOnce(50);
    }
    // The handler runs before this returns, as the event climbs from the button to the dialog. The
    // dialog must have a child with this id.
    static void Press(wxWindow* dialog, int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(dialog->FindWindow(id));
        dialog->FindWindow(id)->GetEventHandler()->ProcessEvent(event);
    }

    test::ScriptedBoxes boxes;
    test::TempDir dir;
    // Declaration order matters: the path needs the temporary directory, and the settings need the
    // path.
    std::filesystem::path profile = dir / "anna";
    test::ScopedProfileSettings settings{profile, ""};
    CInboxManager inbox;
    wxTimer timer;
    // Shows that the action ran, so a command that returns without showing its dialog fails the
    // test.
    bool seen = false;
};

TEST_F(RulesCommandsTest, ManageRulesOpensTheRulesList) {
    WhenShown(CInboxGroupRulesDlg::IDD, [](wxDialog* dialog) { Press(dialog, wxID_CANCEL); });
    EXPECT_EQ(RunInboxRulesDialog(nullptr, inbox, nullptr), wxID_CANCEL);
    EXPECT_TRUE(seen);
}

TEST_F(RulesCommandsTest, ANewRuleConfirmedIsAppendedAndSaved) {
    WhenShown(CInboxGroupRulePropertiesDlg::IDD, [](wxDialog* dialog) {
        auto* properties = dynamic_cast<CInboxGroupRulePropertiesDlg*>(dialog);
        // Starting from the current values keeps the fields not set here.
        CInboxRuleFormValues values = properties->GetValues();
        values.name = "Stop words";
        values.matchText = "STOP";
        values.action = 3;  // delete the message
        properties->SetValues(values);
        Press(dialog, wxID_OK);
    });
    EXPECT_TRUE(RunNewInboxRuleDialog(nullptr, inbox, nullptr));
    EXPECT_TRUE(seen);
    ASSERT_EQ(inbox.GetRules().GetCount(), 1);
    EXPECT_EQ(inbox.GetRules().GetRules()[0].name, "Stop words");
    EXPECT_TRUE(std::filesystem::exists(inbox.GetRulesPath()));
    // The saved file gives the rule back.
    inbox.GetRules().RemoveAll();
    // The list was just emptied, so the count of 1 below comes from the file.
    ASSERT_TRUE(inbox.LoadRules());
    EXPECT_EQ(inbox.GetRules().GetCount(), 1);
}

TEST_F(RulesCommandsTest, ACancelledNewRuleChangesNothing) {
    WhenShown(CInboxGroupRulePropertiesDlg::IDD, [](wxDialog* dialog) { Press(dialog, wxID_CANCEL); });
    EXPECT_FALSE(RunNewInboxRuleDialog(nullptr, inbox, nullptr));
    EXPECT_EQ(inbox.GetRules().GetCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(inbox.GetRulesPath()));
}

}  // namespace
}  // namespace missivant
