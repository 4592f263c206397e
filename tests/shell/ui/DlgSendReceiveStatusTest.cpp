/*
 * Drives the status window over an event manager that holds a notification and a service error,
 * and checks what its controls show, how it ends and which events are left. Some tests build the
 * window and send it events directly. Others go through a modal call, which blocks until the
 * window ends, so a one-shot timer is armed first and its handler does the looking and the closing
 * from inside the modal loop. The event manager is shared by the fixture and the window, and its
 * order of events is the order of the rows.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gateway/ContactLookup.h"
#include "gateway/EventItem.h"
#include "shell/ui/DlgSendReceiveStatus.h"
#include "platform/UiServices.h"
#include "shell/EventManager.h"

namespace missivant {
namespace {

// Gives the control `id` cast to T, or null once the failure is recorded. EXPECT is used because
// the ASSERT macros return without a value and so cannot stand in a function that returns one.
template <class T>
T* Find(wxWindow* dlg, int id) {
    auto* window = dynamic_cast<T*>(dlg->FindWindow(id));
    EXPECT_NE(window, nullptr) << id;
    return window;
}

// Knows one number only, matched by its calculated id. That match is what puts " (Anna Smith)"
// behind the number in the expected descriptions.
class OneContact final : public IContactLookup {
public:
    bool FindContact(std::uint32_t id, CContactEntry& entry) override {
        if (id != CContactEntry::CalcContactID("447700900123")) return false;
        entry.SetDisplayName("Anna Smith");
        return true;
    }
};

CEventItem Event(int kind, int code, const char* type, const char* description, const char* advice) {
    CEventItem item;
    item.kind = kind;
    item.code = code;
    item.type = type;
    item.description = description;
    item.advice = advice;
    return item;
}

class DlgSendReceiveStatusTest : public ::testing::Test {
protected:
    // The order matters: the notification becomes row 0 and the error row 1. Calling this again
    // adds two more events, so the list has to be emptied first.
    void SetUp() override {
        events.Add(Event(kEventNotification, 0, "Inbox", "2 new messages", "Nothing to do."));
        events.Add(
            Event(kEventServiceError, 24, "Outbox", "Invalid number: 447700900123", "Check the number."));
    }
    void TearDown() override {
        // wx destroys windows queued for deletion during idle processing, so this gives them the
        // chance to go before the next test starts.
        wxTheApp->ProcessIdle();
        wxTheApp->ProcessIdle();
    }
    CEventManager events;
    OneContact contacts;
};

TEST_F(DlgSendReceiveStatusTest, ListsTheEventsWithTheirIconsAndTheFirstAdvice) {
    CDlgSendReceiveStatus dlg(nullptr, events, contacts);
    EXPECT_EQ(dlg.GetTitle(), "Missivant Information");
    EXPECT_EQ(dlg.GetId(), 1076);
    auto* list = Find<wxListCtrl>(&dlg, CDlgSendReceiveStatus::IDC_EVENT_LIST);
    ASSERT_EQ(list->GetColumnCount(), 3);
    const char* names[] = {"No", "Type", "Description"};
    const int widths[] = {65, 90, 325};
    for (int i = 0; i < 3; ++i) {
        wxListItem column;
        // GetColumn fills in only the fields named by the mask; without it the text would not be
        // fetched.
        column.SetMask(wxLIST_MASK_TEXT);
        ASSERT_TRUE(list->GetColumn(i, column));
        EXPECT_EQ(column.GetText(), names[i]);
        EXPECT_EQ(list->GetColumnWidth(i), widths[i]);
    }
    ASSERT_EQ(list->GetItemCount(), 2);
    // Code 0 leaves the cell empty, while code 24 is shown with a leading blank.
    EXPECT_EQ(list->GetItemText(0, 0), "");
    EXPECT_EQ(list->GetItemText(1, 0), " 24");
    EXPECT_EQ(list->GetItemText(1, 1), "Outbox");
    EXPECT_EQ(list->GetItemText(1, 2), "Invalid number: 447700900123 (Anna Smith)");
    wxListItem item;
    // GetItem reads the row from the id and the wanted fields from the mask, so both are set
    // before the call.
    item.SetId(1);
    item.SetMask(wxLIST_MASK_IMAGE);
    ASSERT_TRUE(list->GetItem(item));
    EXPECT_EQ(item.GetImage(), CSendReceiveStatus::kErrorIcon);
    EXPECT_EQ(list->GetItemData(1), 1);
    // No row has been chosen yet, so this is the advice of the first event.
    EXPECT_EQ(Find<wxTextCtrl>(&dlg, CDlgSendReceiveStatus::IDC_ADVICE)->GetValue(), "Nothing to do.");
    EXPECT_EQ(Find<wxButton>(&dlg, CDlgSendReceiveStatus::IDOK_BUTTON)->GetLabel(), "OK");
}

// The description window opened by a double click on `row` of `dlg`, looked at while
// it is shown (by `look`) and then ended with OK.
void DoubleClickRow(CDlgSendReceiveStatus& dlg, long row, const std::function<void(wxDialog&)>& look) {
    auto* list = Find<wxListCtrl>(&dlg, CDlgSendReceiveStatus::IDC_EVENT_LIST);
    list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    bool seen = false;
    wxTimer timer;
    // Runs inside the description window's modal loop. The locals captured by reference are still
    // alive then, because ProcessEvent below does not return before that loop ends.
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* box = dynamic_cast<CEventDescriptionDlg*>(window);
            // Passes over the status window itself and a description window whose modal loop has
            // not started, since EndModal is valid only while a window is modal.
            if (box == nullptr || !box->IsModal()) continue;
            seen = true;
            look(*box);
            box->EndModal(wxID_OK);
            return;
        }
        timer.StartOnce(20);  // not open yet
    });
    // Has to be armed before the event is sent, as the sending call blocks once the description
    // window opens.
    timer.StartOnce(20);
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    activated.m_itemIndex = row;
    activated.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(activated);
    // If no description window opens, ProcessEvent returns at once and `seen` is still false, so
    // the test fails here instead of passing unnoticed.
    EXPECT_TRUE(seen);
}

TEST_F(DlgSendReceiveStatusTest, ChoosingARowShowsItsAdviceAndADoubleClickItsDescription) {
    CDlgSendReceiveStatus dlg(nullptr, events, contacts);
    dlg.Show();
    auto* list = Find<wxListCtrl>(&dlg, CDlgSendReceiveStatus::IDC_EVENT_LIST);
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // Called directly, so the check does not depend on whether setting the state from code also
    // sends a selection event.
    dlg.OnRowSelected(1);
    EXPECT_EQ(Find<wxTextCtrl>(&dlg, CDlgSendReceiveStatus::IDC_ADVICE)->GetValue(), "Check the number.");
    DoubleClickRow(dlg, 1, [&](wxDialog& box) {
        EXPECT_EQ(Find<wxTextCtrl>(&box, CEventDescriptionDlg::IDC_TEXT)->GetValue(),
                  "Invalid number: 447700900123 (Anna Smith)");
        EXPECT_EQ(box.GetParent(), &dlg);
    });
}

// A description with a word longer than any line (a service's answer without
// blanks) and many lines still opens a window that fits on a 1366 x 768 screen,
// centred on the status window, with the whole text in it.
TEST_F(DlgSendReceiveStatusTest, ALongDescriptionOpensAWindowThatFitsTheScreen) {
    // The first line has 24 + 600 = 624 characters, and 80 more lines follow, so both the width
    // and the height limit are put to the test.
    std::string description = "Communications failure: " + std::string(600, 'x');
    for (int i = 0; i < 80; ++i) description += "\nline " + std::to_string(i) + " of the service's answer";
    events.Add(Event(kEventServiceError, 7, "Outbox", description.c_str(), "Try again later."));
    CDlgSendReceiveStatus dlg(nullptr, events, contacts);
    // The status window in the middle of a 1366 x 768 screen.
    dlg.Move(683 - dlg.GetSize().x / 2, 384 - dlg.GetSize().y / 2);
    dlg.Show();
    const wxRect owner = dlg.GetScreenRect();
    // Row 2, because the fixture's two events take rows 0 and 1.
    DoubleClickRow(dlg, 2, [&](wxDialog& box) {
        const wxRect shown = box.GetScreenRect();
        EXPECT_LE(shown.width, CEventDescriptionDlg::kMaxTextWidth + 120);
        EXPECT_LE(shown.height, CEventDescriptionDlg::kMaxTextHeight + 160);
        EXPECT_TRUE(wxRect(0, 0, 1366, 768).Contains(shown)) << shown.x << "," << shown.y << " " << shown.width
                                                             << "x" << shown.height;
        // Centres are compared with a tolerance of 2 pixels because halving an odd size drops half
        // a pixel: 401 / 2 gives 200.
        EXPECT_NEAR(shown.x + shown.width / 2, owner.x + owner.width / 2, 2);
        EXPECT_NEAR(shown.y + shown.height / 2, owner.y + owner.height / 2, 2);
        EXPECT_EQ(Find<wxTextCtrl>(&box, CEventDescriptionDlg::IDC_TEXT)->GetValue().utf8_string(),
                  description);
    });
}

TEST_F(DlgSendReceiveStatusTest, OkEmptiesTheEventListAndEscapeLeavesIt) {
    struct Case {
        int button;  // pressed while the window is shown
        int endId;
        int eventsLeft;
    };
    const Case cases[] = {{CDlgSendReceiveStatus::IDOK_BUTTON, CDlgSendReceiveStatus::IDOK_BUTTON, 0},
                          {wxID_CANCEL, wxID_CANCEL, 2}};
    for (const auto& c : cases) {
        // Each case starts from exactly two events. Without this the first pass would have four,
        // the fixture's own two and the two added again.
        events.RemoveAll();
        SetUp();
        // Neither 0 nor 1, so a handler that never ran cannot be taken for a flag that was read.
        int flagWhileShown = -1;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            // ShowModalFor creates the window itself, so the handler can reach it only by its id.
            auto* dlg = dynamic_cast<wxDialog*>(wxWindow::FindWindowById(CDlgSendReceiveStatus::IDD));
            ASSERT_NE(dlg, nullptr);
            flagWhileShown = events.IsStatusDialogOpen();
            if (c.button == wxID_CANCEL) {
                // What Escape and the close box send.
                wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
                dlg->GetEventHandler()->ProcessEvent(cancel);
            } else {
                auto* ok = dlg->FindWindow(c.button);
                wxCommandEvent pressed(wxEVT_BUTTON, c.button);
                // The press is sent to the button and travels up to the dialog as command events
                // do; the cancel above goes to the dialog directly.
                pressed.SetEventObject(ok);
                ok->GetEventHandler()->ProcessEvent(pressed);
            }
        });
        timer.StartOnce(50);
        EXPECT_EQ(CDlgSendReceiveStatus::ShowModalFor(nullptr, events, contacts), c.endId);
        EXPECT_EQ(flagWhileShown, 1);
        EXPECT_EQ(events.IsStatusDialogOpen(), 0);
        EXPECT_EQ(events.GetCount(), c.eventsLeft);
    }
}

TEST_F(DlgSendReceiveStatusTest, TheDescriptionColumnGrowsWithTheWindow) {
    CDlgSendReceiveStatus dlg(nullptr, events, contacts);
    auto* list = Find<wxListCtrl>(&dlg, CDlgSendReceiveStatus::IDC_EVENT_LIST);
    const wxSize size = dlg.GetSize();
    // Only the event carries the new size; the dialog itself is not resized. The 100 extra pixels
    // all go to the last column: 325 + 100 = 425.
    wxSizeEvent grown(wxSize(size.x + 100, size.y), dlg.GetId());
    grown.SetEventObject(&dlg);
    dlg.GetEventHandler()->ProcessEvent(grown);
    EXPECT_EQ(list->GetColumnWidth(2), 425);
}

}  // namespace
}  // namespace missivant

namespace missivant {
namespace {

TEST_F(DlgSendReceiveStatusTest, TheEscapeKeyAndTheCloseBoxEndTheWindowLeavingTheEvents) {
    for (const bool escape : {true, false}) {
        bool stillOpen = false;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            auto* dlg = dynamic_cast<wxDialog*>(wxWindow::FindWindowById(CDlgSendReceiveStatus::IDD));
            ASSERT_NE(dlg, nullptr);
            if (escape) {
                // A dialog gets the char hook event before the focused control sees the key, which
                // is where Escape is handled.
                wxKeyEvent key(wxEVT_CHAR_HOOK);
                key.m_keyCode = WXK_ESCAPE;
                key.SetEventObject(dlg);
                dlg->GetEventHandler()->ProcessEvent(key);
            } else {
                dlg->Close();
            }
            // Read after the key or the close was handled: a window that has ended is no longer
            // modal.
            stillOpen = dlg->IsModal();
            if (stillOpen) dlg->EndModal(-1);  // end the test's modal loop either way
        });
        timer.StartOnce(50);
        EXPECT_EQ(CDlgSendReceiveStatus::ShowModalFor(nullptr, events, contacts), wxID_CANCEL)
            << (escape ? "Escape" : "close box");
        EXPECT_FALSE(stillOpen) << (escape ? "Escape" : "close box");
        // The events are not added again between the passes, so 2 in the second pass also shows
        // that the first removed nothing.
        EXPECT_EQ(events.GetCount(), 2);
    }
}

}  // namespace
}  // namespace missivant
