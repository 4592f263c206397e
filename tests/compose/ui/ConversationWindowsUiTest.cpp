// The reminder and the conversation windows on Xvfb: the reminder opens with its
// texts, presets and pickers kept in step, and sends; a conversation window opens
// through the registry with its title, counter and history, Return sends, the
// toolbar prompts reach the status pane, Escape closes and closing the last window
// empties the status pane.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/stattext.h>
#include <wx/timectrl.h>
#include <wx/toolbar.h>

#include <filesystem>

#include "compose/ui/ConversationViewDlg.h"
#include "compose/ui/DlgRemindMe.h"
#include "compose/ui/RichEditCtrlEx.h"
#include "contacts/ContactStores.h"
#include "gateway/InboxManager.h"
#include "gateway/OutboxManager.h"
#include "gateway/SentboxManager.h"
#include "gateway/ServiceContext.h"
#include "gateway/ServiceContextSource.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "kit/ui/ViewConversation.h"
#include "storage/ContactEntry.h"
#include "storage/FileUtils.h"
#include "storage/InboxFile.h"
#include "storage/OutboxFile.h"
#include "storage/SentboxFile.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"
#include "tests/compose/ui/ComposeWindowFixture.h"

namespace missivant {
namespace {

// The expected texts and times below are derived from this instant: it gives the "15:06:40" on a
// sent bubble and makes 16h00 the first preset still ahead, so changing it means recomputing those
// values.
constexpr std::int64_t kNow = 1'750'000'000;  // Sun 2025/06/15 15:06:40 UTC

// The key event is handed straight to the window's handlers, so its effect can be checked on the
// next line without running an event loop or giving the window focus.
void Key(wxWindow* window, int key) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = key;
    event.SetEventObject(window);
    window->ProcessWindowEvent(event);
}

// Text as if typed: the editor's change notice follows.
void Type(CRichEditCtrlEx* editor, const std::u16string& text) {
    editor->SetUnicodeText(text);
    wxCommandEvent changed(wxEVT_TEXT, editor->GetId());
    changed.SetEventObject(editor);
    editor->ProcessWindowEvent(changed);
}

// Each test gets a fresh temporary profile with one contact, Anna, and real stores and mailboxes
// opened on it. The clock, message boxes, settings and context source are process-wide, so
// TearDown has to put back whatever SetUp installs.
class ConversationWindowsUiTest : public testing::Test {
protected:
    void SetUp() override {
        SetClock(&clock);
        data = MakeTestProfile(dir);
        GetSettingsFile().SetCountryCode("44");
        SetMessageBoxes(&boxes);
        GetServiceContext().SetSource(&contextSource);  // the settings' long-message limits
        // The stores and mailboxes must be open before a window is made, since the factory hands
        // out pointers to them. A failed assertion here skips the test body, but TearDown still
        // runs.
        ASSERT_TRUE(stores.Open(data));
        outbox.SetFolder(data);
        sent.SetFolder(data);
        inbox.SetFolder(data);
        ASSERT_TRUE(outbox.Open(COutboxFile::kFileName));
        ASSERT_TRUE(sent.Open(CSentboxFile::kFileName));
        ASSERT_TRUE(inbox.Open(CInboxFile::kFileName));
        CContactEntry entry;
        entry.SetDisplayName("Anna");
        entry.SetMobileNumber("447700900001");
        entry.SetInternational(true);
        // The id is updated once name and number are filled in, and is kept in anna so that tests
        // can open a conversation by contact.
        entry.UpdateContactID();
        ASSERT_TRUE(stores.Contacts().AddContact(entry, true));
        anna = entry.GetContactID();
        // The registry's pane text and the windows' own status messages land in the same list, so
        // a test sees them in the order they arrive.
        registry.SetStatusPane([this](const std::string& text) { pane.push_back(text); });
        ConversationWindowHooks hooks;
        hooks.checkInbox = [this] { ++checks; };
        hooks.statusMessage = [this](const std::string& text) { pane.push_back(text); };
        // The services are built anew on each call and hold plain pointers to fixture members, so
        // no window may outlive the fixture.
        registry.SetWindowFactory(MakeConversationWindowFactory(
            [this]() -> std::optional<ConversationServices> {
                ConversationServices s;
                s.outbox = &outbox;
                s.sentbox = &sent;
                s.inbox = &inbox;
                s.stores = &stores;
                s.dataFolder = data;
                return s;
            },
            hooks));
    }
    void TearDown() override {
        // Windows go first because they use the mailboxes and stores closed below, and because
        // closing the last one writes to pane. The idle pass then deletes windows whose
        // destruction wxWidgets has put off.
        registry.Close();
        wxTheApp->ProcessIdle();
        outbox.Close();
        sent.Close();
        inbox.Close();
        stores.Close();
        // The boxes, the context source and the clock are fixture members, so the global pointers
        // to them are cleared before the fixture is destroyed.
        SetMessageBoxes(nullptr);
        GetServiceContext().SetSource(nullptr);
        // Settings outlive a single test; without this, the concatenation limits or the sound
        // switch of one would change the counter and toolbar checks of another.
        GetSettingsFile().Clear(true);
        SetClock(nullptr);
    }
    // The filter carries only id and number, no name, so "Anna" in a title has to come from the
    // store. The result is null if the registry returns no window or one of another type, so
    // callers check it.
    CConversationViewDlg* Open(std::uint32_t id, const std::string& number) {
        CConversationFilter filter;
        filter.contactId = id;
        filter.contact.SetMobileNumber(number);
        filter.contact.SetInternational(true);
        return dynamic_cast<CConversationViewDlg*>(registry.Open(filter, nullptr));
    }

    FixedClock clock{kNow};
    test::TempDir dir;
    std::string data;
    test::ScriptedBoxes boxes;
    ProfileServiceContextSource contextSource;
    CContactStores stores;
    COutboxManager outbox;
    CSentboxManager sent;
    CInboxManager inbox;
    CConversationWindows registry;
    std::vector<std::string> pane;
    std::uint32_t anna = 0;
    int checks = 0;
};

TEST_F(ConversationWindowsUiTest, TheReminderOpensWithItsPresetsAndSendsToTheOwnNumber) {
    GetSettingsFile().SetValue(settings_keys::kCellPhoneNo, "07700 900555");
    RemindMeServices services;
    services.outbox = &outbox;
    services.stores = &stores;
    services.dataFolder = data;
    auto* dialog = new CDlgRemindMe(nullptr, services);
    EXPECT_EQ(dialog->GetTitle(), "Remind Me");
    EXPECT_EQ(dialog->GetSendButton()->GetLabel(), "&Send");
    EXPECT_TRUE(dialog->GetSendButton()->IsEnabled());
    // One custom entry, then today's hours 16 to 23 (8), then tomorrow's hours 1 to 23 (23), which
    // makes 32.
    ASSERT_EQ(dialog->GetWhen()->GetCount(), 1u + 8u + 23u);
    EXPECT_EQ(dialog->GetWhen()->GetString(0), "<Custom Date/Time>");
    EXPECT_EQ(dialog->GetWhen()->GetSelection(), 1);
    EXPECT_EQ(dialog->GetWhen()->GetString(1), "Today 16h00");
    // Taking 6 minutes 40 seconds off 15:06:40 gives 15:00:00, and the added hour gives 16:00:00,
    // the time of the preselected entry.
    EXPECT_EQ(dialog->GetPickedTime(), std::optional<std::int64_t>(kNow - 6 * 60 - 40 + 3600));

    // A preset sets both pickers; a picker changed by hand selects the custom entry.
    dialog->GetWhen()->SetSelection(9);  // Tomorrow 01h00
    dialog->ChoosePreset(9);
    EXPECT_EQ(dialog->GetPickedTime(), std::optional<std::int64_t>(*MakeDeliveryTime(2025, 6, 16, 1, 0, 0)));
    dialog->GetDatePicker()->SetValue(wxDateTime(20, wxDateTime::Jun, 2025));
    dialog->OnPickerChanged();
    EXPECT_EQ(dialog->GetWhen()->GetSelection(), 0);
    // Only the date was changed, so the 01:00 set by the preset has to survive.
    EXPECT_EQ(dialog->GetPickedTime(), std::optional<std::int64_t>(*MakeDeliveryTime(2025, 6, 20, 1, 0, 0)));

    Type(dialog->GetBody(), u"Call the dentist");
    // The text has 16 characters, and 160 - 16 = 144.
    EXPECT_EQ(dialog->GetCounter()->GetLabel(), "144 characters available");
    EXPECT_FALSE(dialog->ShowTip(wxPoint(5, 5)));  // text typed: no tip
    dialog->OnSend();
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_EQ(outbox.GetQueue().GetCount(), 1);
    EXPECT_EQ(dialog->GetLogic().GetRow().scheduledTime, *MakeDeliveryTime(2025, 6, 20, 1, 0, 0));
    EXPECT_TRUE(boxes.shown.empty());
    // The dialog was created with new and is not owned by the registry, so the test destroys it
    // itself; the idle pass carries out the deferred deletion.
    dialog->Destroy();
    wxTheApp->ProcessIdle();
}

TEST_F(ConversationWindowsUiTest, ReturnSendsToEveryWindowOfTheContactAndEscapeCloses) {
    // Six joined parts of 153 characters each give the 918 shown by the empty counter.
    GetSettingsFile().SetConcatenationEnabled(1);
    GetSettingsFile().SetConcatenationMaxParts(6);
    CConversationViewDlg* first = Open(anna, "447700900001");
    // A second request for the same contact must give a second window instead of raising the
    // first; the count of 1 after one Escape confirms it.
    CConversationViewDlg* second = Open(anna, "447700900001");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetTitle(), "Conversation with Anna (447700900001)");
    EXPECT_TRUE(first->IsShown());
    EXPECT_EQ(first->GetCounter()->GetLabel(), "0 used, 918 characters available");
    EXPECT_TRUE(first->GetToolBar()->GetToolState(CConversationViewDlg::ID_TOGGLE_SOUND));
    EXPECT_NE(first->GetView(), nullptr);

    // One character more than a single 160-character message holds, so the text is split into
    // parts of 153: it reaches part 2, and 918 - 161 leaves 757.
    Type(first->GetEditor(), std::u16string(161, u'a'));
    EXPECT_EQ(first->GetCounter()->GetLabel(), "Part 2 of 6, 161 used, 757 characters available.");
    Type(first->GetEditor(), u"See you at 8");
    Key(first, WXK_RETURN);
    EXPECT_TRUE(first->GetEditor()->GetUnicodeText().empty());
    EXPECT_EQ(outbox.GetQueue().GetCount(), 1);
    // Sending from the first window must add the bubble to both, exactly once in each.
    for (CConversationViewDlg* w : {first, second}) {
        const auto& items = w->GetView()->GetLayout().Items();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].text, "See you at 8");
        EXPECT_EQ(items[0].timeText, "Sun 2025/06/15 15:06:40");
    }
    // The delivery report's status reaches the first bubble of that message.
    registry.UpdateItemStatus(first->GetView()->GetLayout().Items()[0].messageId, 8);
    EXPECT_EQ(second->GetView()->GetLayout().Items()[0].status, 8);

    // The sound button flips the setting; the toolbar's prompts go to the status pane.
    first->OnToggleSound();
    // The setting is worded negatively: 1 means no sound, so the button is then up.
    EXPECT_EQ(GetSettingsFile().GetInt(settings_keys::kDontPlayInboxConversationSound), 1);
    EXPECT_FALSE(first->GetToolBar()->GetToolState(CConversationViewDlg::ID_TOGGLE_SOUND));
    wxCommandEvent enter(wxEVT_TOOL_ENTER, first->GetToolBar()->GetId());
    // For this event wxWidgets carries the id of the tool under the mouse in the event's integer,
    // while the event id is the toolbar's.
    enter.SetInt(CConversationViewDlg::ID_SHOW_INCOMING);
    first->GetToolBar()->ProcessWindowEvent(enter);
    EXPECT_EQ(pane.back(), "Show incoming messages");
    wxCommandEvent check(wxEVT_BUTTON, CConversationViewDlg::IDC_CHECK_INBOX);
    first->ProcessWindowEvent(check);
    EXPECT_EQ(checks, 1);

    // Escape closes; the last window closed empties the pane.
    Key(second, WXK_ESCAPE);
    EXPECT_EQ(registry.GetCount(), 1);
    // Earlier prompts are dropped so that the final comparison proves closing the last window
    // writes exactly one text, an empty one.
    pane.clear();
    Key(first, WXK_ESCAPE);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(registry.GetCount(), 0);
    EXPECT_EQ(pane, std::vector<std::string>{""});
}

TEST_F(ConversationWindowsUiTest, ASenderWhoIsNoContactIsTitledWithTheNumber) {
    CConversationViewDlg* window = Open(ContactIdFromNumber("447700900999"), "447700900999");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetTitle(), "Conversation with 447700900999");
    // The text is set without a change notice, so OnSend has to judge the editor's content itself.
    window->GetEditor()->SetUnicodeText(u"   ");
    window->OnSend();  // spaces only: nothing said, nothing queued
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(outbox.GetQueue().GetCount(), 0);
}

}  // namespace
}  // namespace missivant
