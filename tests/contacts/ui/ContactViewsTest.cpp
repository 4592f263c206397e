// The contact list windows over real stores: a 20,000-row view stays virtual, the
// group view and the Groups view fill, sort, walk and delete; the drag data round
// trip; the two small views.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <memory>

#include "contacts/ContactStores.h"
#include "contacts/ui/ContactViews.h"
#include "platform/UiServices.h"
#include "storage/ISAMFile.h"
#include "storage/SettingsFile.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

class ContactViewsTest : public testing::Test {
protected:
    void SetUp() override {
        GetSettingsFile().Clear(true);
        GetSettingsFile().SetCountryCode("44");
        SetMessageBoxes(&boxes);
        frame = new wxFrame(nullptr, wxID_ANY, "views");
    }
    void TearDown() override {
        // The views are children of this frame, which owns and deletes them; the tests do not
        // delete them.
        frame->Destroy();
        // Destroy only queues a top-level window for deletion. Idle processing carries it out
        // here, so the views are gone before the stores they refer to are closed.
        wxTheApp->ProcessIdle();
        // The drag data test opens no stores, so Close also has to cope with stores that were not
        // opened.
        stores.Close();
        SetMessageBoxes(nullptr);
        GetSettingsFile().Clear(true);
    }
    // A contacts file of `n` contacts written in one go, then the stores opened.
    void OpenWith(int n) {
        // Building the file directly avoids one store update per contact, which matters at 20,000.
        // The stores must still be closed at this point, as they read the file when they open.
        std::string bytes;
        for (int i = 0; i < n; ++i) {
            CContactEntry entry;
            entry.SetMobileNumber("0" + std::to_string(700000000 + i));
            // The id has to be settled before it is noted in ids and before the record is made, or
            // the two would disagree.
            entry.UpdateContactID();
            // Names count down as the position goes up: with n = 5 the file starts with "Person 5"
            // and ends with "Person 1". File order and name order are therefore opposite, and a
            // test can tell which one a view shows.
            entry.SetDisplayName("Person " + std::to_string(n - i));
            ids.push_back(entry.GetContactID());
            const auto& r = entry.ToRecord();
            bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
        }
        CISAMFile f;
        ASSERT_TRUE(f.Open(dir.path().string(), CContactsFile::kFileName, true));
        if (!bytes.empty()) f.Append(bytes.data(), bytes.size());
        f.Close();
        ASSERT_TRUE(stores.Open(dir.path().string()));
    }
    // Members and member count are stored separately, so both are written. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    std::uint32_t AddGroup(const std::string& name, const std::vector<std::uint32_t>& members) {
        CGroupEntry g;
        g.SetGroupID(stores.Groups().NextGroupID());
        g.SetName(name);
        EXPECT_TRUE(stores.Groups().AddGroup(g));
        EXPECT_TRUE(stores.Groups().ReplaceMembers(g.GetGroupID(), members));
        // With true the number replaces the count instead of being added: the groups test later
        // sets 10 on a group of 2 and reads back 10, not 12.
        EXPECT_TRUE(
            stores.Groups().AdjustGroupMemberCount(g.GetGroupID(), static_cast<int>(members.size()), true));
        return g.GetGroupID();
    }

    test::TempDir dir;
    test::ScriptedBoxes boxes;
    CContactStores stores;
    std::vector<std::uint32_t> ids;
    wxFrame* frame = nullptr;
    std::shared_ptr<CContactViewHooks> hooks = std::make_shared<CContactViewHooks>();
};

TEST_F(ContactViewsTest, TwentyThousandContactsStayAVirtualList) {
    OpenWith(20000);
    auto* view = new CViewContacts(frame, stores, hooks, nullptr);
    view->LoadContacts();
    EXPECT_TRUE(view->IsLoaded());
    EXPECT_TRUE(view->HasFlag(wxLC_VIRTUAL));
    // The qualified call asks the control itself for its rows, the next line asks the view. The
    // two must agree.
    EXPECT_EQ(view->wxListCtrl::GetItemCount(), 20000);
    EXPECT_EQ(view->GetItemCount(), 20000);
    EXPECT_EQ(GetSettingsFile().GetContactItemCount(), 20000);
    // Above 1000 the previous count leaves the file order.
    EXPECT_EQ(view->GetItemText(0, 3), "Person 20000");
}

TEST_F(ContactViewsTest, SmallListsAreSortedAndWalkTheirSelection) {
    OpenWith(5);
    auto* view = new CViewContacts(frame, stores, hooks, nullptr);
    view->LoadContacts();
    // "Person 5" is first in the file, so this row shows that the load sorted by name.
    EXPECT_EQ(view->GetItemText(0, 3), "Person 1");
    EXPECT_EQ(view->GetColumnCount(), 11);
    view->SelectOnly(1);
    // The view's contact count covers the selected rows, here 1 of 5.
    EXPECT_EQ(view->GetContactCount(), 1);
    CContactEntry picked;
    ASSERT_TRUE(view->GetFirstContact(picked));
    EXPECT_EQ(picked.DisplayName(), "Person 2");
    CContactEntry reread;
    ASSERT_TRUE(view->GetSelectedContact(reread));
    EXPECT_EQ(reread.GetContactID(), picked.GetContactID());
    EXPECT_EQ(view->GetSelectedContactIds(), std::vector<std::uint32_t>{picked.GetContactID()});
    // This takes the row off the list only; the stored contact remains, as the count at the end
    // shows.
    EXPECT_TRUE(view->RemoveContact(picked));
    EXPECT_EQ(view->wxListCtrl::GetItemCount(), 4);
    EXPECT_TRUE(view->UpdateCustomColumnTitles({"A", "B", "C", "D", "E"}));

    // Deleting two selected contacts asks with the count and empties them from the store.
    view->SelectOnly(0);
    // SelectOnly dropped any earlier selection; this adds a second row to it.
    view->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // Answers are queued before the command, because the question is asked and answered inside it.
    boxes.answers.push_back(BoxAnswer::Yes);
    view->DeleteSelectedContacts();
    ASSERT_FALSE(boxes.asked.empty());
    EXPECT_EQ(boxes.asked.back(), "You have selected 2 contacts for deletion. Continue?");
    // Five contacts were stored. RemoveContact left the store alone, so the two deletions leave 3.
    EXPECT_EQ(stores.Contacts().GetIndex().GetCount(), 3);
}

TEST_F(ContactViewsTest, GroupViewShowsLiveMembers) {
    OpenWith(4);
    // 999999 stands for a member whose contact does not exist. The group counts three members, but
    // the view lists two.
    const std::uint32_t team = AddGroup("Team", {ids[0], ids[2], 999999});
    auto* view = new CViewContactsGroup(frame, stores, hooks, nullptr);
    // The registered name is how the view finds its group, so it must be set before loading.
    view->SetRegisteredName("Team");
    view->LoadGroupContacts();
    EXPECT_TRUE(view->IsLoaded());
    EXPECT_EQ(view->GetGroupId(), team);
    EXPECT_EQ(view->wxListCtrl::GetItemCount(), 2);
    // A group that is gone: an empty, loaded view.
    auto* orphan = new CViewContactsGroup(frame, stores, hooks, nullptr);
    orphan->SetRegisteredName("Nobody");
    orphan->LoadGroupContacts();
    EXPECT_TRUE(orphan->IsLoaded());
    EXPECT_EQ(orphan->wxListCtrl::GetItemCount(), 0);
}

TEST_F(ContactViewsTest, ALargeGroupFillsItsRowsWhenShownAndBeforeASort) {
    OpenWith(1200);
    AddGroup("Large", ids);
    auto* view = new CViewContactsGroup(frame, stores, hooks, nullptr);
    view->SetRegisteredName("Large");
    view->LoadGroupContacts();
    EXPECT_EQ(view->wxListCtrl::GetItemCount(), 1200);
    // A row is bare until its texts are needed, which keeps loading a large group cheap. Asking
    // for one text fills the row, and it stays filled in the model.
    EXPECT_TRUE(CContactRows::IsBare(view->Model().GetRow(5)));
    EXPECT_EQ(view->GetItemText(5, 3), "Person 1195");  // member order, filled when asked
    EXPECT_FALSE(CContactRows::IsBare(view->Model().GetRow(5)));
    // A header click is made by hand and sent through the view's own event handler, as the control
    // would do.
    wxListEvent click(wxEVT_LIST_COL_CLICK, view->GetId());
    click.SetEventObject(view);
    click.m_col = 3;
    view->GetEventHandler()->ProcessEvent(click);
    // Work posted by the click runs here, before the sort is checked.
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
    EXPECT_EQ(view->Model().GetSortColumn(), 3);
    EXPECT_TRUE(view->Model().IsSortAscending());
    EXPECT_EQ(view->GetItemText(0, 3), "Person 1");
    // Names sort as text, so "Person 10" comes before "Person 2".
    EXPECT_EQ(view->GetItemText(1, 3), "Person 10");
    // No text of this last row was asked for, so the sort must have filled it. Sorting bare rows
    // would compare names that had not been read.
    EXPECT_FALSE(CContactRows::IsBare(view->Model().GetRow(1199)));
}

TEST_F(ContactViewsTest, GroupsViewLoadsSortsAndDeletes) {
    OpenWith(3);
    const std::uint32_t nine = AddGroup("Nine", {ids[0]});
    AddGroup("Ten", {ids[0], ids[1]});
    // Nine has one real member, but the count is forced to 9, and Ten's to 10. As text "10" would
    // sort before "9", so the order below proves a numeric sort.
    stores.Groups().AdjustGroupMemberCount(nine, 9, true);
    CGroupEntry ten;
    ASSERT_TRUE(stores.Groups().FindGroupByName("Ten", ten));
    stores.Groups().AdjustGroupMemberCount(ten.GetGroupID(), 10, true);
    auto* view = new CViewGroups(frame, stores, hooks);
    view->Load();
    EXPECT_EQ(view->wxListCtrl::GetItemCount(), 2);
    view->SortByColumn(2, true);  // counts sort as numbers
    EXPECT_EQ(view->GetItemText(0, 1), "Nine");
    EXPECT_EQ(view->GetItemText(1, 2), "10");

    // Renaming in place to another group's name (letter case aside) is refused.
    EXPECT_FALSE(view->EndRename(0, "TEN", false));
    // A free name is accepted, and the row shows it without a reload.
    EXPECT_TRUE(view->EndRename(0, "Nine Lives", false));
    EXPECT_EQ(view->GetItemText(0, 1), "Nine Lives");

    view->SelectOnly(0);
    CGroupEntry selected;
    ASSERT_TRUE(view->GetSelectedGroup(selected));
    EXPECT_EQ(selected.GetName(), "Nine Lives");
    boxes.answers.push_back(BoxAnswer::Yes);
    // With false only the group goes, as the question says; the contact count below confirms it.
    EXPECT_TRUE(view->DeleteSelectedGroups(false));
    EXPECT_EQ(
        boxes.asked.back(),
        "The selected Group is about to be deleted.\n\nThe Contacts in this Group will not be deleted.\n\n"
        "Continue?");
    CGroupEntry gone;
    EXPECT_FALSE(stores.Groups().FindGroupByName("Nine Lives", gone));
    EXPECT_EQ(stores.Contacts().GetIndex().GetCount(), 3);  // the contacts stay
}

TEST_F(ContactViewsTest, DragDataRoundTripAndSmallViews) {
    std::vector<CContactEntry> contacts(2);
    contacts[0].SetContactID(1700900001);
    contacts[0].SetMobileNumber("07700900001");
    contacts[0].SetDisplayName("Tab\there");
    // This contact has no number or name, so empty fields must survive the trip too.
    contacts[1].SetContactID(1700900002);
    // Starts at a value other than the one sent, so Inbox below can only come from the payload.
    DragSource source = DragSource::Contacts;
    std::vector<CContactEntry> back;
    ASSERT_TRUE(DecodeDragPayload(EncodeDragPayload(DragSource::Inbox, contacts), source, back));
    EXPECT_EQ(source, DragSource::Inbox);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].GetContactID(), 1700900001u);
    EXPECT_EQ(back[0].GetMobileNumber(), "07700900001");
    // The trip is not exact for a tab: it comes back as a space.
    EXPECT_EQ(back[0].DisplayName(), "Tab here");
    EXPECT_FALSE(DecodeDragPayload("nonsense", source, back));

    auto* purged = new CViewPurgedContacts(frame);
    // This view reports that nothing was loaded and stays unloaded.
    EXPECT_FALSE(purged->LoadContacts());
    EXPECT_FALSE(purged->IsLoaded());
    // Nothing is checked from here on: the test passes if sizing and repainting return without a
    // crash.
    auto* interact = new CViewInteract(frame);
    interact->SetSize(600, 100);
    interact->Refresh();
    interact->Update();
}

}  // namespace
}  // namespace missivant
