/*
 * Drives CSearchActions over a filled result list and checks what deleting, editing, undeleting,
 * replying and forwarding do to the stores, the list and the message boxes. A test fills the
 * stores, runs a search into the shared model, selects rows and then calls an action, with queued
 * box answers steering the yes/no questions. Two recorders stand where the search window and the
 * compose windows would be and note calls as strings, so expectations are plain text comparisons.
 * The message tests start from five fixed messages, and later steps of a test build on rows that
 * earlier steps changed.
 */
#include <gtest/gtest.h>

#include "contacts/SearchActions.h"
#include "contacts/SearchFixture.h"
#include "contacts/SearchSeams.h"

namespace missivant::test {
namespace {

using namespace search;
using namespace searchcmd;

// Notes each refresh or delivery request in call order, so a test can also prove that nothing was
// asked of the window by finding the list empty.
class RecordingHost : public ISearchActionHost {
public:
    std::vector<std::string> calls;
    // Lets a test do the work of a real refresh, such as running the search again. Left empty, a
    // refresh is just recorded.
    std::function<void()> onRefresh;
    void Refresh() override {
        calls.push_back("Refresh");
        // Calling an empty std::function throws, hence the check for tests that set no callback.
        if (onRefresh) onRefresh();
    }
    void ShowDeliveryStatus(const CSentboxRow& row) override {
        calls.push_back("Delivery " + std::to_string(row.messageId));
    }
    bool IsDeletedItemsLoaded() override { return false; }
};

// Turns each compose request into one string that holds the opener and its arguments. Two contacts
// with the flag set become "New 2 pers", and outbox message 22 becomes "Pers 22" or "Ext 22"
// depending on the dialog chosen.
class RecordingOpeners : public ISearchComposeOpeners {
public:
    std::vector<std::string> calls;
    bool IsAvailable() const override { return true; }
    void NewMessageToContacts(IQVRXContactCollection* c, bool p) override {
        calls.push_back("New " + std::to_string(c->GetContactCount()) + (p ? " pers" : ""));
    }
    void OpenMessageInPersComposeDlg(const COutboxRow& r) override {
        calls.push_back("Pers " + std::to_string(r.messageId));
    }
    void OpenSearchResultInExtComposeDlg(const COutboxRow& r) override {
        calls.push_back("Ext " + std::to_string(r.messageId));
    }
    void ReplyOrForwardMessage(int mode, const std::string& sender, const std::string& text) override {
        calls.push_back("Mode " + std::to_string(mode) + " " + sender + " " + text);
    }
};

class SearchActionsTest : public SearchFixture {
protected:
    void SetUp() override {
        SearchFixture::SetUp();
        // The registered pointer refers to a member of this fixture, so TearDown must take it back
        // before the fixture is destroyed.
        SetSearchComposeOpeners(&openers);
    }
    void TearDown() override {
        SetSearchComposeOpeners(nullptr);
        SearchFixture::TearDown();
    }
    // Builds a fresh object for each call. Whatever has to carry over from one action to the next
    // therefore lives in the model, the stores or the host, not in CSearchActions.
    CSearchActions Actions() {
        return CSearchActions(model, {&stores, &inbox, &outbox, &sent, &views}, host);
    }
    // Finds rows by itemData, which holds the contact or message id, so it still works after rows
    // moved or were deleted. An id that is not in the list leaves nothing selected.
    void SelectOnly(std::uint32_t id) {
        model.DeselectAll();
        for (int i = 0; i < model.GetRowCount(); ++i)
            if (model.GetRow(i).itemData == id) model.SetSelected(i, true);
    }
    // "Contains" with an empty text matches any display name, which makes this a search for every
    // contact in the scope.
    CSearchFilterParameters AllContacts() {
        return Filter(kTypeContacts, kCritDisplayName, kOpContains, "", kScopeAllBooks);
    }

    RecordingHost host;
    RecordingOpeners openers;
};

// Ten is the largest count that is still handled contact by contact: ten ContactRemoved notices,
// no view reload and no refresh of the window. The next test takes the step to eleven.
TEST_F(SearchActionsTest, DeletingUpToTenContactsCleansEachUp) {
    const auto group = AddGroup("Team");
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 10; ++i) {
        // Starting the suffix at 10 keeps the numbers equally long: i = 0 gives 447700900110 and i
        // = 9 gives 447700900119.
        ids.push_back(Add("4477009001" + std::to_string(10 + i), "C" + std::to_string(i)));
        ASSERT_TRUE(groups().UpdateGroupMembership(group, ids.back(), true));
    }
    const auto keep = Add("447700900999", "Keep");
    Run(AllContacts());
    model.SelectAll();
    // Eleven rows exist, ten in the group plus "Keep". Taking row 0 out leaves exactly ten
    // selected.
    model.SetSelected(0, false);
    // The id is read from the model because the test does not rely on which contact the search
    // puts first.
    const std::uint32_t unselected = model.GetRow(0).itemData;
    boxes.answers = {BoxAnswer::Yes};
    Actions().DeleteContacts();
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0], "You are about to delete 10 Contacts.\n\nContinue?");
    EXPECT_EQ(model.GetRowCount(), 1);
    EXPECT_EQ(model.GetRow(0).itemData, unselected);
    EXPECT_EQ(listener.Count("ContactRemoved"), 10);
    EXPECT_EQ(listener.Count("ReloadContactsView"), 0);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(contacts().GetIndex().GetCount(), 1);
    // If the spared row is "Keep", all ten members are gone and the group is empty. If it is one
    // of the ten, that one must still be a member.
    EXPECT_EQ(Members(group).size(), unselected == keep ? 0u : 1u);
    EXPECT_TRUE(boxes.shown.empty());
}

// One contact more than in the previous test switches to the bulk path, which rebuilds the stores,
// reloads the groups view once and asks the host for a refresh.
TEST_F(SearchActionsTest, DeletingElevenContactsRebuildsTheStoresAndSearchesAgain) {
    const auto group = AddGroup("Team");
    for (int i = 0; i < 11; ++i) {
        const auto id = Add("4477009001" + std::to_string(10 + i), "C" + std::to_string(i));
        ASSERT_TRUE(groups().UpdateGroupMembership(group, id, true));
    }
    const auto filter = AllContacts();
    Run(filter);
    model.SelectAll();
    // Runs the same search from within Refresh, so the row count checked below reflects the
    // rebuilt stores. The lambda holds filter by reference, which works because filter lives until
    // the test ends.
    host.onRefresh = [&] { Run(filter); };
    boxes.answers = {BoxAnswer::Yes};
    Actions().DeleteContacts();
    // No contact view was ever opened: the stores are rebuilt all the same.
    EXPECT_EQ(host.calls, std::vector<std::string>{"Refresh"});
    EXPECT_EQ(contacts().GetIndex().GetCount(), 0);
    EXPECT_EQ(contacts().GetContacts().GetContactCount(), 0);
    EXPECT_TRUE(Members(group).empty());
    EXPECT_EQ(model.GetRowCount(), 0);
    EXPECT_EQ(listener.Count("ReloadGroupsView"), 1);
    EXPECT_TRUE(boxes.shown.empty());
}

// Contacts from a linked source are read-only here. They are counted in the question but stay in
// the list, while the internal ones are deleted.
TEST_F(SearchActionsTest, MixedDeleteRemovesOnlyTheInternalContacts) {
    const auto ann = Add("447700900111", "Ann");
    const auto bob = Add("447700900222", "Bob");
    CContactEntry ext;
    ext.SetMobileNumber("447700900333");
    ext.SetDisplayName("Ext");
    // The id has to be set before the next line, which uses it as the map key under which the
    // source hands out the contact.
    ext.UpdateContactID();
    linked.sources.push_back({"Crm", false, {{ext.GetContactID(), ext}}, {}, {}});
    Run(AllContacts());
    ASSERT_EQ(model.GetRowCount(), 3);
    model.SelectAll();
    boxes.answers = {BoxAnswer::Yes};
    Actions().DeleteContacts();
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(
        boxes.asked[0],
        "2 Contacts are ready for deletion.\n1 Contact is read-only and cannot be deleted.\n\nDelete 2 "
        "Contacts Now?");
    EXPECT_EQ(Ids(), std::vector<std::uint32_t>{ext.GetContactID()});
    EXPECT_FALSE(contacts().HasContact(ann));
    EXPECT_FALSE(contacts().HasContact(bob));

    // Only the read-only one chosen: refused.
    model.SelectAll();
    // The row left over from the first delete is the read-only one, so the action ends in a notice
    // instead of a question.
    Actions().DeleteContacts();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, "The selected Contact is Read-Only and cannot be deleted.");
    // Nothing chosen.
    model.DeselectAll();
    Actions().DeleteContacts();
    EXPECT_EQ(boxes.shown.back().first,
              "No Contacts have been selected.\n\nSelect one of more Contacts, then try again.");
}

// The search covers the Outlook scope, where the found contact has Ann's id but no file position.
// Deleting it must fail with a report and must not reach the internal contact with the same id.
TEST_F(SearchActionsTest, AContactWithoutARecordIsNotDeleted) {
    const auto ann = Add("447700900111", "Ann");
    CContactEntry outlook;
    ASSERT_TRUE(contacts().GetContacts().Lookup(ann, outlook));
    // Lookup filled this copy from the stored contact, including its position. Overwriting that
    // with -1 makes it a contact without a record.
    outlook.SetFilePosition(-1);
    linked.folders.push_back({true, {{ann, outlook}}});
    Run(Filter(kTypeContacts, kCritDisplayName, kOpContains, "", kScopeOutlook));
    model.SelectAll();
    boxes.answers = {BoxAnswer::Yes};
    Actions().DeleteContacts();
    EXPECT_TRUE(contacts().HasContact(ann));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(
        boxes.shown[0].first,
        "Not all selected contacts were deleted.\n\nSelected for deletion:1\nDeleted:0\n\nPlease contact "
        "support if error persist");
}

// Adds five messages that differ in what may be done with them: 1 is sent, 2 sent and deleted, 11
// received, 21 queued, 22 a draft with the batch flag. SetUp checks their order because tests use
// row numbers, for example row 1 for message 2.
class SearchMessageActionsTest : public SearchActionsTest {
protected:
    void SetUp() override {
        SearchActionsTest::SetUp();
        AddSent(Sent(1, "Ann", "sent", kDay));
        CSentboxRow gone = Sent(2, "Bob", "gone", kDay);
        gone.deletedFlag = 1;
        AddSent(gone);
        AddInbox(Inbox(11, "447700900111", "got", kDay));
        AddOutbox(Outbox(21, "Eve", "queued", kDay));
        COutboxRow draft = Outbox(22, "Fay", "draft", kDay);
        draft.draftFlag = 1;
        draft.batchFlag = 1;
        AddOutbox(draft);
        // The rows must be added before this call, which writes them to the box files and then
        // opens the managers on those files.
        OpenBoxes();
        Run(Filter(kTypeMessages, kCritMessageText, kOpContains, "", kScopeEverything));
        ASSERT_EQ(Ids(), (std::vector<std::uint32_t>{1, 2, 11, 21, 22}));
    }
    // Reads the row back from the manager's file rather than from the result list, to prove what
    // was stored. Row must be named by the caller and Manager is deduced. An unknown id records a
    // test failure and still returns a row, so the caller carries on.
    template <class Row, class Manager>
    Row Stored(Manager& m, std::uint32_t id) {
        Row row;
        auto file = &m.GetFile();
        for (bool ok = file->ReadFirstRow(row); ok; ok = file->ReadNextRow(row))
            if (static_cast<std::uint32_t>(row.messageId) == id) return row;
        ADD_FAILURE() << id;
        return row;
    }
};

// The box of a message decides its commands: outbox messages can be edited, inbox messages
// answered, sent ones asked for their delivery status. Undelete needs the deleted flag as well, as
// message 2 shows.
TEST_F(SearchMessageActionsTest, EnableRulesFollowTheFirstMessage) {
    struct Case {
        std::uint32_t id;
        bool edit, reply, delivery, undelete;
    } cases[] = {
        {1, false, false, true, false},  {2, false, false, true, true},   {11, false, true, false, false},
        {21, true, false, false, false}, {22, true, false, false, false},
    };
    for (const Case& c : cases) {
        SelectOnly(c.id);
        auto actions = Actions();
        EXPECT_EQ(actions.IsEnabled(kEditMessage), c.edit) << c.id;
        EXPECT_EQ(actions.IsEnabled(kReply), c.reply) << c.id;
        EXPECT_EQ(actions.IsEnabled(kViewDeliveryStatus), c.delivery) << c.id;
        EXPECT_EQ(actions.IsEnabled(kUndelete), c.undelete) << c.id;
        EXPECT_TRUE(actions.IsEnabled(kForward));
        EXPECT_TRUE(actions.IsEnabled(kDelete));
    }
    // Forward was enabled for each message on its own, so the refusal here comes from having five
    // selected. Message 1 leads the list, and a sent message cannot be answered in any case.
    model.SelectAll();
    EXPECT_FALSE(Actions().IsEnabled(kForward));
    EXPECT_FALSE(Actions().IsEnabled(kReply));
}

// The result list is a snapshot, so editing has to look at the stored row first. Message 22 opens
// in one dialog and 21 in the other, and once 21 is marked as sent no third dialog opens.
TEST_F(SearchMessageActionsTest, EditOpensTheStoredRowUnlessItChangedMeanwhile) {
    SelectOnly(22);
    Actions().EditMessage();
    SelectOnly(21);
    Actions().EditMessage();
    EXPECT_EQ(openers.calls, (std::vector<std::string>{"Pers 22", "Ext 21"}));

    // The send thread sent message 21 meanwhile.
    {
        // The row is read and written back under one lock, which the end of the block releases
        // before EditMessage runs.
        auto lock = outbox.Lock();
        COutboxRow row = Stored<COutboxRow>(outbox, 21);
        row.sentFlag = 1;
        row.serverMessageId = 77;
        ASSERT_TRUE(outbox.GetFile().UpdateRow(row));
    }
    boxes.answers = {BoxAnswer::Yes};
    Actions().EditMessage();
    EXPECT_EQ(boxes.asked,
              std::vector<std::string>{
                  "This message has already been sent.\n\nWould you like to refresh this view?"});
    EXPECT_EQ(openers.calls.size(), 2u);
    EXPECT_EQ(host.calls, std::vector<std::string>{"Refresh"});
}

// After an undelete the list row no longer shows the stored state. It is marked dirty instead of
// being reloaded, and the user is offered a refresh, which this test declines twice.
TEST_F(SearchMessageActionsTest, UndeleteMarksTheRowDirtyAndASecondUndeleteSkipsIt) {
    SelectOnly(2);
    boxes.answers = {BoxAnswer::No, BoxAnswer::No};
    Actions().UndeleteMessages();
    EXPECT_EQ(Stored<CSentboxRow>(sent, 2).deletedFlag, 0);
    const int row = 1;
    EXPECT_EQ(model.GetCell(row, resultcol::kDeleted), "");
    EXPECT_EQ(model.GetCell(row, resultcol::kDirty), "1");
    EXPECT_EQ(views.calls.back(), "InsertSent 2");
    ASSERT_EQ(boxes.asked.size(), 1u);

    const auto before = views.calls.size();
    Actions().UndeleteMessages();
    // No further view call means the second undelete left the dirty row alone.
    EXPECT_EQ(views.calls.size(), before);
    EXPECT_EQ(boxes.asked.size(), 2u);  // out of date: the refresh question again
    // A dirty row asks to refresh before showing its delivery status.
    Actions().ViewDeliveryStatus();
    EXPECT_EQ(boxes.asked.back(),
              "The Search result window is out of date.\n\nWould you like to refresh this view?");
    SelectOnly(1);
    Actions().DoubleClick();
    // This single entry also proves that the dirty row never reached the host and that none of the
    // questions ended in a refresh.
    EXPECT_EQ(host.calls, std::vector<std::string>{"Delivery 1"});
}

// A first delete sets deletedFlag, and deleting an already deleted message sets purgedFlag. Either
// way the row leaves the list.
TEST_F(SearchMessageActionsTest, DeleteSaysPermanentWhenAChosenMessageIsDeletedAlready) {
    SelectOnly(11);
    boxes.answers = {BoxAnswer::Yes};
    Actions().DeleteMessages();
    EXPECT_EQ(boxes.asked.back(), "You are about to Delete 1 messages.\n\nContinue?");
    EXPECT_EQ(Stored<CInboxRow>(inbox, 11).deletedFlag, 1);
    EXPECT_EQ(model.GetRowCount(), 4);

    // Four rows remain, and message 2 among them is already deleted. That one row is enough to add
    // the warning about permanent deletion to the question.
    model.SelectAll();
    boxes.answers = {BoxAnswer::Yes};
    Actions().DeleteMessages();
    EXPECT_EQ(boxes.asked.back(),
              "You are about to Delete 4 messages.\n\nMessages that are already deleted will be deleted "
              "permanently.\n\nContinue?");
    EXPECT_EQ(Stored<CSentboxRow>(sent, 2).purgedFlag, 1);
    EXPECT_EQ(Stored<CSentboxRow>(sent, 1).deletedFlag, 1);
    EXPECT_EQ(Stored<COutboxRow>(outbox, 22).deletedFlag, 1);
    EXPECT_EQ(model.GetRowCount(), 0);
}

TEST_F(SearchMessageActionsTest, ReplyAndForwardHandTheFirstMessageToCompose) {
    SelectOnly(11);
    Actions().ReplyMessage();
    Actions().ForwardMessage();
    // Forwarding passes an empty sender, which is why two spaces stand between "4" and "got".
    EXPECT_EQ(openers.calls, (std::vector<std::string>{"Mode 1 447700900111 got", "Mode 4  got"}));
}

}  // namespace
}  // namespace missivant::test
