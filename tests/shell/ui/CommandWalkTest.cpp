// Every command of the running program, in the main window as the application
// wires it, over a demo profile against the service simulator: each id of the
// command table, each ribbon control, each frame menu, each folder-tree menu of
// every item kind and each list view's context menu must have a handler, be
// enabled in some state of its view and never answer "... is not available
// yet.". The few commands that are disabled by design in a state, or that are
// not run here, are listed below with the reason beside each.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "compose/ui/ComposeExtMsgDlg.h"
#include "compose/ui/ComposeMsgPersDlg.h"
#include "contacts/ui/ContactPropertiesDlg.h"
#include "contacts/ui/GroupAssignmentDlg.h"
#include "richpages/ui/VantiroPropertiesDlg.h"
#include "shell/ViewIds.h"
#include "kit/ListIds.h"
#include "kit/SentItemsActions.h"
#include "shell/ui/CustomizeDlg.h"
#include "shell/ui/FolderViews.h"
#include "storage/FileUtils.h"
#include "storage/SettingsFile.h"
#include "compose/ui/RichEditCtrlEx.h"
#include "contacts/ContactStores.h"
#include "contacts/ContactsManager.h"
#include "contacts/GroupsManager.h"
#include "gateway/SentboxManager.h"
#include "gateway/SentboxRow.h"
#include "res/Commands.h"
#include "shell/CommandTable.h"
#include "shell/FolderTreeModel.h"
#include "shell/ProfileContacts.h"
#include "kit/ui/XTListViewEx.h"
#include "shell/ui/MainWindowFixture.h"
#include "shell/ui/ShortcutPaneMail.h"
#include "shell/ui/ViewManager.h"
#include "storage/ContactEntry.h"
#include "storage/GroupEntry.h"
#include "storage/TemplateEntry.h"

namespace missivant::test {
namespace {

using namespace res;

// Commands the walk does not run, with the reason.
const std::map<int, const char*> kNotRun = {
    {ID_APP_EXIT, "ends the program (the application's own test exits through it)"},
    {ID_CHECK_FOR_UPDATES, "installed by the application object over its update folder (CAppUpdates tests)"},
    {ID_MINIMIZE_TO_TRAY, "hides the main window (MainFrameTest)"},
};

// Commands that are disabled by design in every state the walk visits.
const std::map<int, const char*> kDisabledByDesign = {
    {ID_UNASSIGNED_CTRL_K, "a key of the accelerator table with no command"},
    {ID_EDIT_PASTE, "acts on a focused text field only"},
    {ID_EDIT_CUT, "acts on a focused text field only"},
    {ID_EDIT_UNDO, "acts on a focused text field only"},
    {ID_EDIT_REDO, "acts on a focused text field only"},
    {ID_FILE_OPEN, "a key of the accelerator table that no view of the main window takes"},
    {ID_FILE_SAVE, "a key of the accelerator table that no view of the main window takes"},
    {ID_REPLY_ALL, "no control, menu or key offers it, and a text message has one sender"},
    {ID_VIEW_COMMAND_32782, "no control, menu or key offers it; messages are edited by their views' own commands"},
};

// Commands enabled only on items the walk's profile does not hold, with the test that
// runs each there.
const std::map<int, const char*> kOnItemsNotInTheProfile = {
    {ID_ATTACH_AND_SEND, "a selected Lumi-card of the Lumi-cards list (LumicardPathTest)"},
    {ID_ITEM_PROPERTIES, "an external source or linked folder item of the tree (no walk test yet)"},
};

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// Ends every modal dialog a command opens (as Cancel), so the walk goes on.
class CModalCloser : public wxEvtHandler {
public:
    CModalCloser() : timer_(this) {
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) {
                    closed.push_back(dialog->GetTitle().utf8_string());
                    dialog->EndModal(wxID_CANCEL);
                }
        });
        timer_.Start(20);
    }
    ~CModalCloser() override { timer_.Stop(); }
    std::vector<std::string> closed;

private:
    wxTimer timer_;
};

class CommandWalkTest : public MainWindowFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartService(WaitingInbox(3)));
        ASSERT_NO_FATAL_FAILURE(OpenProfile());
        ASSERT_NO_FATAL_FAILURE(SeedProfile());
        frameSession->GetLauncher().SetUrlSink([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        frame->Hooks().popupMenu = [](int, wxMenu&) {};
        CXTListViewEx::SetContextMenuPresenter([this](CXTListViewEx& view, wxMenu& menu) {
            contextView = &view;
            contextItems.clear();
            menu.UpdateUI(&view);
            CollectMenu(menu, contextItems);
        });
        frameSession->GetNavigationPane()->SetMenuPresenter([](wxWindow*, wxMenu&, int) {});
    }
    void TearDown() override {
        CXTListViewEx::SetContextMenuPresenter(nullptr);
        CloseOtherWindows();
        PumpUntil([&] { return Idle(); });
        MainWindowFixture::TearDown();
    }

    // A contact in a group, a template, the inbox filled and one message in Sent Items.
    void SeedProfile() {
        CContactStores& stores = session.GetContactStores().Stores();
        CGroupEntry group;
        group.SetGroupID(stores.Groups().NextGroupID());
        group.SetName("Friends");
        ASSERT_TRUE(stores.Groups().AddGroup(group));
        CContactEntry contact;
        contact.SetDisplayName("Ann");
        contact.SetMobileNumber("447700900777");
        contact.UpdateContactID();
        ASSERT_TRUE(stores.Contacts().AddContact(contact, true));
        frameSession->GetNavigationPane()->RebuildGroups(&session.GetContactStores().GroupStore());
        CTemplateEntry templ;
        templ.SetName("Greeting");
        templ.SetText("Hello there");
        ASSERT_TRUE(session.GetTemplates().AddTemplate(templ));

        frame->RunCommand(ID_NEW_MESSAGE);
        CComposeExtMsgDlg* compose = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<CComposeExtMsgDlg*>(window); found && !found->IsEnded())
                compose = found;
        ASSERT_NE(compose, nullptr);
        compose->GetToLine()->SetValue("447700900555");
        compose->GetBody()->SetValue("Sent before the walk");
        compose->GetBody()->SetFocus();
        compose->OnPreview();
        ASSERT_TRUE(compose->IsEnded()) << (boxes.shown.empty() ? "" : boxes.shown.back().first);
        wxTheApp->ProcessIdle();
        // The three inbox messages in, and the sent one in Sent Items.
        ASSERT_NO_FATAL_FAILURE(ReceiveInbox(3));
        boxes.shown.clear();
    }

    static void CollectMenu(wxMenu& menu, std::vector<std::pair<int, bool>>& items) {
        for (wxMenuItem* item : menu.GetMenuItems()) {
            if (item->IsSeparator()) continue;
            if (wxMenu* sub = item->GetSubMenu()) {
                CollectMenu(*sub, items);
                continue;
            }
            items.emplace_back(CCommandTable::Get().CommandOfMenuId(item->GetId()), item->IsEnabled());
        }
    }

    // Closes what a command left open besides the main window.
    void CloseOtherWindows() {
        for (int round = 0; round < 3; ++round) {
            std::vector<wxWindow*> open;
            for (wxWindow* window : wxTopLevelWindows)
                if (window != frame && window->IsShown() && !window->IsBeingDeleted()) open.push_back(window);
            if (open.empty()) return;
            for (wxWindow* window : open) window->Close(true);
            wxTheApp->ProcessIdle();
            if (round == 2)
                for (wxWindow* window : wxTopLevelWindows)
                    if (window != frame && window->IsShown() && !window->IsBeingDeleted()) window->Destroy();
        }
        wxTheApp->ProcessIdle();
    }

    bool EnabledInFrame(int id) {
        wxUpdateUIEvent update(id);
        update.SetEventObject(frame);
        frame->ProcessWindowEvent(update);
        return !update.GetSetEnabled() || update.GetEnabled();
    }

    // Runs `run`, then notes what went wrong under `where`.
    void RunAndJudge(const std::string& where, int id, const std::function<void()>& run, bool frameRoute) {
        if (kNotRun.count(id)) return;
        const std::size_t shownBefore = boxes.shown.size();
        run();
        wxTheApp->ProcessIdle();
        for (std::size_t i = shownBefore; i < boxes.shown.size(); ++i)
            if (Contains(boxes.shown[i].first, "not available yet"))
                Fail(where, id, "says: " + boxes.shown[i].first);
        if (frameRoute && frame->GetLastCommand().id == id) {
            const auto place = frame->GetLastCommand().where;
            if (place == CMainFrame::Dispatched::Unavailable) Fail(where, id, "is not available");
            if (place == CMainFrame::Dispatched::Nothing) Fail(where, id, "has no handler");
        }
        CloseOtherWindows();
        if (!frame->IsShown()) frame->Show();
    }

    void Fail(const std::string& where, int id, const std::string& what) {
        std::ostringstream line;
        line << where << ": " << id << " \"" << CCommandTable::PlainCaption(id) << "\" " << what;
        failures.insert(line.str());
    }

    // Shows tree item `item` and selects the first row of the list it shows.
    void ShowItem(FolderItemId item) {
        CShortcutPaneMail* pane = frameSession->GetNavigationPane();
        pane->SelectItem(item);
        wxTheApp->ProcessIdle();
        if (auto* list = dynamic_cast<CXTListViewEx*>(frame->GetListWindow()); list && list->GetItemCount() > 0)
            list->SelectOnly(0);
        wxTheApp->Yield(true);
    }

    static void SelectRows(CXTListViewEx& list, bool all) {
        if (all)
            list.SelectAll();
        else
            list.SelectOnly(0);
        wxTheApp->Yield(true);
    }

    std::vector<FolderItemId> TreeItems() const {
        const CFolderTreeModel& model = frameSession->GetNavigationPane()->GetModel();
        std::vector<FolderItemId> items;
        std::vector<FolderItemId> todo = {model.GetRoot()};
        while (!todo.empty()) {
            const FolderItemId id = todo.back();
            todo.pop_back();
            items.push_back(id);
            const auto& children = model.GetChildren(id);
            todo.insert(todo.end(), children.rbegin(), children.rend());
        }
        return items;
    }

    std::vector<std::string> opened;
    std::vector<std::pair<int, bool>> contextItems;
    CXTListViewEx* contextView = nullptr;
    std::set<std::string> failures;
};

// Every id the window offers: the command table, the ribbon and the frame's menus.
std::set<int> FrameCommandIds() {
    std::set<int> ids;
    const CCommandTable& table = CCommandTable::Get();
    for (const CommandInfo& info : table.Commands()) ids.insert(info.id);
    for (const RibbonPage& page : table.Pages())
        for (const RibbonGroup& group : page.groups)
            for (const RibbonControl& control : group.controls)
                if (control.kind != ControlKind::Hyperlink) ids.insert(control.id);
    std::function<void(const std::vector<MenuItem>&)> walk = [&](const std::vector<MenuItem>& items) {
        for (const MenuItem& item : items) {
            if (!item.submenu.empty())
                walk(item.items);
            else if (!item.IsSeparator())
                ids.insert(item.id);
        }
    };
    for (const MenuDef& menu : table.Menus()) walk(menu.items);
    return ids;
}

TEST_F(CommandWalkTest, EveryCommandReachesItsFeature) {
    // The Inbox's sender is a contact (Edit Contact), and the sent message carried
    // Internet-reply content (Re-submit).
    CContactEntry sender;
    sender.SetMobileNumber(kInboxSender);
    sender.SetDisplayName("Bob");
    ASSERT_TRUE(session.GetContactStores().Stores().Contacts().AddContact(sender, true));
    {
        CSentboxRow row;
        auto lock = session.GetSentbox().LockFile();
        ASSERT_TRUE(session.GetSentbox().GetFile().ReadFirstRow(row));
        std::ofstream(GetMessagesFolder(GetSettingsFile().GetDataFolder()) + "/" + row.SideFileBaseName() +
                      ".vto5149")
            << "options";
    }
    CModalCloser closer;
    const std::set<int> ids = FrameCommandIds();
    std::map<int, bool> enabledSomewhere;
    std::map<int, std::string> firstEnabledAt;
    CShortcutPaneMail* pane = frameSession->GetNavigationPane();
    const CFolderTreeModel& model = pane->GetModel();

    // Each item of the tree is a state of the window: its view with a row selected.
    for (const FolderItemId item : TreeItems()) {
        ShowItem(item);
        CFolderInfo info;
        model.GetFolderInfo(item, info);
        const std::string state =
            "tree item \"" + pane->GetTree()->GetItemText(pane->GetTreeItem(item)).utf8_string() + "\"";
        for (const int id : ids)
            if (EnabledInFrame(id)) enabledSomewhere[id] = true;

        // The item's own menu: every entry enabled and reaching its feature.
        for (const CMenuEntry& entry : model.GetMenu(item).entries) {
            if (entry.id == 0) continue;
            const std::string where = state + " menu";
            if (!entry.enabled || !EnabledInFrame(entry.id)) {
                if (!kDisabledByDesign.count(entry.id)) Fail(where, entry.id, "is disabled");
                continue;
            }
            RunAndJudge(where, entry.id, [&] { frame->RunCommand(entry.id); }, true);
            ShowItem(item);
        }

        // The list's context menu with its first row selected, then with every row:
        // each entry enabled in one of them and reaching its feature.
        auto* list = dynamic_cast<CXTListViewEx*>(frame->GetListWindow());
        if (list == nullptr || list->GetItemCount() == 0) continue;
        const std::string where = state + " list menu";
        std::vector<int> order;
        std::map<int, int> enabledIn;  // entry -> 1 with one row, 2 with every row
        for (const int rows : {1, 2}) {
            SelectRows(*list, rows == 2);
            contextItems.clear();
            wxListEvent click(wxEVT_LIST_ITEM_RIGHT_CLICK, list->GetId());
            click.SetEventObject(list);
            click.m_itemIndex = 0;
            list->GetEventHandler()->ProcessEvent(click);
            for (const auto& [id, enabled] : contextItems) {
                if (std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
                if (enabled && !enabledIn.count(id)) enabledIn[id] = rows;
            }
        }
        for (const int id : order) {
            if (!enabledIn.count(id)) {
                if (!kDisabledByDesign.count(id)) Fail(where, id, "is disabled");
                continue;
            }
            if (id == ID_DELETE) continue;  // the deletes of each view have their own tests
            ShowItem(item);
            list = dynamic_cast<CXTListViewEx*>(frame->GetListWindow());
            if (list == nullptr || list->GetItemCount() == 0) break;
            SelectRows(*list, enabledIn[id] == 2);
            RunAndJudge(
                where, id,
                [&] {
                    wxCommandEvent command(wxEVT_MENU, CCommandTable::MenuIdOf(id));
                    command.SetEventObject(list);
                    list->GetEventHandler()->ProcessEvent(command);
                },
                false);
        }
    }

    // The frame's commands: enabled somewhere, and each run from the home page.
    pane->SelectRoot();
    wxTheApp->ProcessIdle();
    for (const int id : ids) {
        if (!enabledSomewhere[id]) {
            if (!kDisabledByDesign.count(id) && !kOnItemsNotInTheProfile.count(id))
                Fail("every state", id, "is always disabled");
            continue;
        }
        const CommandInfo* info = CCommandTable::Get().Find(id);
        if (info != nullptr && info->route == CommandRoute::View) continue;  // run by the list menus
        RunAndJudge("frame", id, [&] { frame->RunCommand(id); }, true);
        pane->SelectRoot();
        wxTheApp->ProcessIdle();
    }
    ASSERT_TRUE(session.IsOpen());

    std::string report;
    for (const std::string& line : failures) report += line + "\n";
    EXPECT_TRUE(failures.empty()) << failures.size() << " commands fail:\n" << report;
}


// The open compose window of type T made last (null when none).
template <class T>
T* OpenCompose() {
    T* found = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* compose = dynamic_cast<T*>(window); compose && !compose->IsEnded()) found = compose;
    return found;
}

// Answers the next modal dialog of type T with `answer` after `look` saw it.
template <class T>
void AnswerNextDialog(std::function<void(T&)> look, int answer = wxID_CANCEL) {
    auto step = std::make_shared<std::function<void()>>();
    *step = [look, answer, step] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<T*>(window); dialog && dialog->IsModal()) {
                look(*dialog);
                dialog->EndModal(answer);
                return;
            }
        wxTheApp->CallAfter(*step);
    };
    wxTheApp->CallAfter(*step);
}

// The features the frame's commands reach, over the walk's profile.
class FrameFeatureTest : public CommandWalkTest {
protected:
    FolderItemId GroupItem(const std::string& name) {
        CShortcutPaneMail* pane = frameSession->GetNavigationPane();
        for (const FolderItemId item : TreeItems())
            if (pane->GetTree()->GetItemText(pane->GetTreeItem(item)).utf8_string() == name) return item;
        return 0;
    }
    // Shows folder view `id` with its first row selected.
    CXTListViewEx& ShowView(int id) {
        CViewManager& views = frameSession->GetViewManager();
        views.SwitchAppView(id);
        if (!views.IsViewLoaded(id, {})) views.LoadView(id, {});
        auto* list = dynamic_cast<CXTListViewEx*>(frame->GetListWindow());
        EXPECT_NE(list, nullptr);
        if (list != nullptr && list->GetItemCount() > 0) list->SelectOnly(0);
        wxTheApp->Yield(true);
        return *list;
    }
    bool ViewEnables(CXTListViewEx& view, int id) {
        wxUpdateUIEvent update(id);
        update.SetEventObject(&view);
        view.GetEventHandler()->ProcessEvent(update);
        return !update.GetSetEnabled() || update.GetEnabled();
    }
    void RunInView(CXTListViewEx& view, int id) {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(&view);
        view.GetEventHandler()->ProcessEvent(command);
        wxTheApp->ProcessIdle();
    }
};

TEST_F(FrameFeatureTest, MessagesToTheTreesGroupOpenTheirWindowsAddressedToIt) {
    CShortcutPaneMail* pane = frameSession->GetNavigationPane();
    ShowItem(GroupItem("Friends"));
    frame->RunCommand(ID_NEW_TO_GROUP_ALT1);
    auto* standard = OpenCompose<CComposeExtMsgDlg>();
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->GetGroupLine()->GetValue(), "Friends");
    EXPECT_TRUE(standard->GetToLine()->GetValue().empty());
    EXPECT_TRUE(standard->GetTitle().StartsWith("Message "));
    CloseOtherWindows();

    frame->RunCommand(ID_NEW_PERS_TO_GROUP_ALT1);
    auto* personalised = OpenCompose<CComposeMsgPersDlg>();
    ASSERT_NE(personalised, nullptr);
    EXPECT_EQ(personalised->GetGroupLine()->GetValue(), "Friends");
    CloseOtherWindows();

    // Another kind of item takes no message.
    pane->SelectRoot();
    wxTheApp->ProcessIdle();
    const int opened = frame->GetComposeWindowsOpened();
    frame->RunCommand(ID_NEW_TO_GROUP);
    EXPECT_EQ(frame->GetComposeWindowsOpened(), opened);
}

TEST_F(FrameFeatureTest, NewPersonalisedTemplateOpensThePersonalisedWindow) {
    frame->RunCommand(ID_NEW_PERS_TEMPLATE);
    auto* window = OpenCompose<CComposeMsgPersDlg>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetTitle(), "Edit Message Template: ");
}

TEST_F(FrameFeatureTest, DeletingTheTreesGroupAsksThenRemovesItsItem) {
    ShowItem(GroupItem("Friends"));
    frame->RunCommand(ID_DELETE_TREE_GROUP);  // No: nothing changes
    ASSERT_FALSE(boxes.asked.empty());
    EXPECT_EQ(boxes.asked.back(), "Delete the Group: Friends");
    EXPECT_NE(GroupItem("Friends"), 0u);
    boxes.answers = {BoxAnswer::Yes};
    frame->RunCommand(ID_DELETE_TREE_GROUP);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(GroupItem("Friends"), 0u);
    CGroupEntry group;
    EXPECT_FALSE(session.GetContactStores().Stores().Groups().FindGroupByName("Friends", group));
}

TEST_F(FrameFeatureTest, DeleteAllContactsAsksTwiceThenEmptiesContactsAndGroups) {
    CContactStores& stores = session.GetContactStores().Stores();
    CGroupEntry group;
    ASSERT_TRUE(stores.Groups().FindGroupByName("Friends", group));
    CContactEntry ann;
    ann.SetMobileNumber("447700900777");
    ASSERT_TRUE(stores.Groups().UpdateGroupMembership(group.GetGroupID(), ann.UpdateContactID(), true));
    ASSERT_EQ(stores.Groups().GetGroupMemberCount(group.GetGroupID()), 1);
    // Ann, and the number the message before the test was sent to (a typed number becomes a contact).
    const int contacts = stores.Contacts().GetContacts().GetContactCount();
    ASSERT_GE(contacts, 1);
    boxes.answers = {BoxAnswer::Yes, BoxAnswer::No};
    frame->RunCommand(ID_DELETE_ALL_CONTACTS);
    ASSERT_EQ(boxes.asked.size(), 2u);
    EXPECT_EQ(stores.Contacts().GetContacts().GetContactCount(), contacts);
    boxes.answers = {BoxAnswer::Yes, BoxAnswer::Yes};
    frame->RunCommand(ID_DELETE_ALL_CONTACTS);
    ASSERT_EQ(boxes.asked.size(), 4u);
    EXPECT_EQ(boxes.asked[2].rfind("This action will Delete All Contacts", 0), 0u);
    EXPECT_EQ(boxes.asked[3], "Are you sure. All your Contacts are about to be deleted?");
    EXPECT_EQ(stores.Contacts().GetContacts().GetContactCount(), 0);
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().first, "All contacts have been deleted.");
    ASSERT_TRUE(stores.Groups().FindGroupByName("Friends", group));
    EXPECT_EQ(stores.Groups().GetGroupMemberCount(group.GetGroupID()), 0);
}

TEST_F(FrameFeatureTest, InboxSendersAreAddedEditedAndGivenGroups) {
    CXTListViewEx& inbox = ShowView(view_id::kInbox);
    ASSERT_GT(inbox.GetItemCount(), 0);
    EXPECT_TRUE(ViewEnables(inbox, listids::kCmdAddToContacts));
    EXPECT_FALSE(ViewEnables(inbox, listids::kCmdEditContact));
    EXPECT_TRUE(ViewEnables(inbox, listids::kCmdAddToContactsAndGroups));
    std::string number;
    AnswerNextDialog<CContactPropertiesDlg>([&](CContactPropertiesDlg& dialog) {
        number = dialog.GetValues().mobile;
    });
    RunInView(inbox, listids::kCmdAddToContacts);
    EXPECT_EQ(number, kInboxSender);

    // Once the sender is a contact, Edit Contact opens it and Add to Contacts is not offered.
    CContactEntry sender;
    sender.SetMobileNumber(kInboxSender);
    sender.SetDisplayName("Bob");
    ASSERT_TRUE(session.GetContactStores().Stores().Contacts().AddContact(sender, true));
    EXPECT_FALSE(ViewEnables(inbox, listids::kCmdAddToContacts));
    EXPECT_TRUE(ViewEnables(inbox, listids::kCmdEditContact));
    std::string edited;
    AnswerNextDialog<CContactPropertiesDlg>([&](CContactPropertiesDlg& dialog) {
        edited = dialog.GetValues().displayName;
    });
    RunInView(inbox, listids::kCmdEditContact);
    EXPECT_EQ(edited, "Bob");
    bool assigned = false;
    AnswerNextDialog<CContactGroupAssignmentDlg>([&](CContactGroupAssignmentDlg&) { assigned = true; });
    RunInView(inbox, listids::kCmdAddToContactsAndGroups);
    EXPECT_TRUE(assigned);
}

TEST_F(FrameFeatureTest, SentItemsForwardAndResubmit) {
    CXTListViewEx& sent = ShowView(view_id::kSentItems);
    ASSERT_GT(sent.GetItemCount(), 0);
    RunInView(sent, ID_FORWARD);
    auto* forward = OpenCompose<CComposeExtMsgDlg>();
    ASSERT_NE(forward, nullptr);
    EXPECT_EQ(forward->GetTitle(), "Forward message...");
    EXPECT_EQ(forward->GetBody()->GetValue(), "Sent before the walk");
    EXPECT_TRUE(forward->GetToLine()->GetValue().empty());
    CloseOtherWindows();

    // Re-submit is offered for a message that carried Internet-reply content.
    EXPECT_FALSE(ViewEnables(sent, listids::kCmdResubmitReplyLink));
    auto* view = dynamic_cast<CSentboxListView*>(&sent);
    ASSERT_NE(view, nullptr);
    CSentboxRow row;
    const FolderListRow shown = view->Model().GetRow(0);
    ASSERT_TRUE(ReloadSentRow(session.GetSentbox(), shown.position, shown.messageId, row));
    const std::string options =
        GetMessagesFolder(GetSettingsFile().GetDataFolder()) + "/" + row.SideFileBaseName() + ".vto5149";
    std::ofstream(options) << "options";
    EXPECT_TRUE(ViewEnables(sent, listids::kCmdResubmitReplyLink));
    bool opened = false;
    AnswerNextDialog<CVantiroPropertiesDlg>([&](CVantiroPropertiesDlg&) { opened = true; });
    RunInView(sent, listids::kCmdResubmitReplyLink);
    EXPECT_TRUE(opened);
}

TEST_F(FrameFeatureTest, TemplatesOpenAMessageAndTheirEditor) {
    CXTListViewEx& templates = ShowView(view_id::kTemplates);
    ASSERT_GT(templates.GetItemCount(), 0);
    RunInView(templates, listids::kCmdNewMessageFromTemplate);
    auto* message = OpenCompose<CComposeExtMsgDlg>();
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->GetTitle().StartsWith("Message "));
    EXPECT_EQ(message->GetBody()->GetValue(), "Hello there");
    CloseOtherWindows();

    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, templates.GetId());
    activated.SetEventObject(&templates);
    activated.m_itemIndex = 0;
    templates.GetEventHandler()->ProcessEvent(activated);
    ASSERT_NE(OpenCompose<CComposeExtMsgDlg>(), nullptr);
    CloseOtherWindows();

    RunInView(templates, listids::kCmdEditTemplate);
    auto* edit = OpenCompose<CComposeExtMsgDlg>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetTitle(), "Edit Message Template: Greeting");
    CloseOtherWindows();

    RunInView(templates, listids::kCmdNewPersonalizedTemplate);
    EXPECT_NE(OpenCompose<CComposeMsgPersDlg>(), nullptr);
}

TEST_F(FrameFeatureTest, CustomizeChoosesTheQuickAccessBarAndKeepsIt) {
    EXPECT_EQ(frame->GetQuickAccessCommands(), CFrameCustomization::DefaultQuickAccess());
    AnswerNextDialog<CCustomizeDlg>(
        [](CCustomizeDlg& dialog) {
            dialog.GetCategoryChoice()->SetSelection(1);
            dialog.ShowCategory(1);
            const wxString caption = wxString::FromUTF8(CCommandTable::PlainCaption(ID_SEND_RECEIVE));
            dialog.GetCommandList()->SetSelection(dialog.GetCommandList()->FindString(caption, true));
            dialog.AddSelected();
            dialog.GetQuickAccessList()->SetSelection(0);
            dialog.RemoveSelected();
        },
        wxID_OK);
    frame->RunCommand(ID_CUSTOMIZE);
    const std::vector<int> expected = {ID_REMIND_ME, ID_SEND_RECEIVE};
    EXPECT_EQ(frame->GetQuickAccessCommands(), expected);
    EXPECT_NE(frame->GetFileStrip()->FindById(ID_SEND_RECEIVE), nullptr);
    EXPECT_EQ(frame->GetFileStrip()->FindById(ID_NEW_SMS_MESSAGE), nullptr);
    EXPECT_EQ(CFrameCustomization::LoadQuickAccess(GetSettingsFile()), expected);

    // Cancel changes nothing.
    AnswerNextDialog<CCustomizeDlg>([](CCustomizeDlg& dialog) { dialog.Reset(); });
    frame->RunCommand(ID_CUSTOMIZE);
    EXPECT_EQ(frame->GetQuickAccessCommands(), expected);
}

TEST_F(FrameFeatureTest, StatusBarPanesAreShownAndHiddenFromItsMenuAndKept) {
    CMainStatusPanes& panes = frame->GetStatusPanes();
    auto menu = panes.BuildPaneMenu();
    EXPECT_EQ(menu->GetMenuItemCount(), static_cast<std::size_t>(CMainStatusPanes::kFieldCount));
    EXPECT_TRUE(menu->IsChecked(CMainStatusPanes::kPaneMenuBase + CMainStatusPanes::kCredits));
    panes.TogglePane(CMainStatusPanes::kCredits);
    EXPECT_TRUE(panes.IsPaneHidden(CMainStatusPanes::kCredits));
    EXPECT_EQ(frame->GetStatusBar()->GetStatusWidth(CMainStatusPanes::kCredits), 0);
    EXPECT_FALSE(panes.BuildPaneMenu()->IsChecked(CMainStatusPanes::kPaneMenuBase + CMainStatusPanes::kCredits));
    EXPECT_EQ(CFrameCustomization::LoadHiddenPanes(GetSettingsFile()), std::set<int>{CMainStatusPanes::kCredits});

    // The profile's next opening shows the bar as the user left it.
    panes.SetHiddenPanes({});
    frameSession->ShowLoggedInLayout();
    EXPECT_TRUE(panes.IsPaneHidden(CMainStatusPanes::kCredits));
    panes.TogglePane(CMainStatusPanes::kCredits);
    EXPECT_FALSE(panes.IsPaneHidden(CMainStatusPanes::kCredits));
    EXPECT_TRUE(CFrameCustomization::LoadHiddenPanes(GetSettingsFile()).empty());
}

TEST_F(FrameFeatureTest, MinimiseAtStartUpHidesTheWindowInsteadOfShowingIt) {
    frame->Hide();
    frame->ShowAtStartUp(true);
    EXPECT_EQ(frame->GetLastCommand().id, ID_MINIMIZE_TO_TRAY);
    EXPECT_EQ(frame->GetLastCommand().where, CMainFrame::Dispatched::Frame);
    EXPECT_EQ(frame->IsShown(), !frame->HasTrayIcon());  // no tray: iconised on the task bar
    frame->Iconize(false);
    frame->Hide();
    frame->ShowAtStartUp(false);
    EXPECT_TRUE(frame->IsShown());
}
}  // namespace
}  // namespace missivant::test
