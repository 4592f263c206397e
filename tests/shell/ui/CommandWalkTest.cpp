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
#include <wx/ribbon/buttonbar.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>
#include <wx/treelist.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "compose/ui/ComposeDialogs.h"
#include "compose/ui/ComposeExtMsgDlg.h"
#include "compose/ui/ComposeMsgPersDlg.h"
#include "compose/ui/RichEditCtrlEx.h"
#include "contacts/ContactStores.h"
#include "contacts/ContactsManager.h"
#include "contacts/GroupsManager.h"
#include "contacts/ui/ContactPropertiesDlg.h"
#include "contacts/ui/GroupAssignmentDlg.h"
#include "gateway/SentboxManager.h"
#include "gateway/SentboxRow.h"
#include "kit/ListIds.h"
#include "kit/SentItemsActions.h"
#include "kit/ui/XTListViewEx.h"
#include "res/Commands.h"
#include "richpages/ui/VantiroPropertiesDlg.h"
#include "shell/CommandTable.h"
#include "shell/FolderTreeModel.h"
#include "shell/ProfileContacts.h"
#include "shell/ViewIds.h"
#include "shell/ui/CustomizeDlg.h"
#include "shell/ui/FolderViews.h"
#include "shell/ui/FrameViewCommands.h"
#include "shell/ui/MainWindowFixture.h"
#include "shell/ui/ShortcutPaneMail.h"
#include "shell/ui/ViewManager.h"
#include "shell/ui/ViewMessage.h"
#include "storage/ContactEntry.h"
#include "storage/FileUtils.h"
#include "storage/GroupEntry.h"
#include "storage/SettingsFile.h"
#include "storage/TemplateEntry.h"
#include "storage/TextUtils.h"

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
        // Timer events are also delivered inside the nested loop of ShowModal. That lets this
        // handler end a dialog while the command that opened it is still waiting on the stack.
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) {
                    closed.push_back(dialog->GetTitle().utf8_string());
                    // The loop does not stop at the first dialog, so dialogs opened on top of one
                    // another are ended in the same tick.
                    dialog->EndModal(wxID_CANCEL);
                }
        });
        // The timer repeats, so a dialog that opens only after another was cancelled is caught by
        // a later tick.
        timer_.Start(20);
    }
    // Stopped here so that no tick arrives while the handler is being taken apart.
    ~CModalCloser() override { timer_.Stop(); }
    std::vector<std::string> closed;

private:
    wxTimer timer_;
};

// The fixture opens a seeded profile and replaces the menu presenters, which would otherwise wait
// for a user. Problems found by RunAndJudge and the walk are gathered in `failures`, so one bad
// command does not end the walk.
class CommandWalkTest : public MainWindowFixture {
protected:
    void SetUp() override {
        // The order matters: the profile signs in to the simulator, and the seeding needs the open
        // profile. The macro is needed because a fatal assertion inside a helper returns from that
        // helper alone, and SetUp would go on.
        ASSERT_NO_FATAL_FAILURE(StartService(WaitingInbox(3)));
        ASSERT_NO_FATAL_FAILURE(OpenProfile());
        ASSERT_NO_FATAL_FAILURE(SeedProfile());
        // Links that commands open during a test land in this sink and are kept in `opened`.
        frameSession->GetLauncher().SetUrlSink([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        // A popup menu runs its own loop until the user picks an entry, so an empty hook keeps
        // commands that open one from blocking the test. The navigation pane's presenter below
        // does the same for the tree.
        frame->Hooks().popupMenu = [](int, wxMenu&) {};
        // The presenter is shared by the list views and captures this fixture, so TearDown has to
        // take it back. Instead of showing the menu it records its entries in `contextItems`,
        // where the walk reads them.
        CXTListViewEx::SetContextMenuPresenter([this](CXTListViewEx& view, wxMenu& menu) {
            contextView = &view;
            contextItems.clear();
            // UpdateUI sends the update events to the view, which sets the enabled state for the
            // present selection. It must come before CollectMenu, which just reads that state.
            menu.UpdateUI(&view);
            CollectMenu(menu, contextItems);
        });
        frameSession->GetNavigationPane()->SetMenuPresenter([](wxWindow*, wxMenu&, int) {});
    }
    void TearDown() override {
        // Cleared first, because the stored lambda points to this fixture and would outlive it.
        CXTListViewEx::SetContextMenuPresenter(nullptr);
        CloseOtherWindows();
        // Background work gets the chance to finish before the base fixture takes its parts down.
        // The result is not checked, so a timeout here does not fail the test.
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
        // The contact's id is worked out from what the entry holds, so the number is set before
        // this call and the call comes before AddContact.
        contact.UpdateContactID();
        ASSERT_TRUE(stores.Contacts().AddContact(contact, true));
        // The tree takes its group items from the store here. GroupItem("Friends") later looks for
        // the group among them.
        frameSession->GetNavigationPane()->RebuildGroups(&session.GetContactStores().GroupStore());
        CTemplateEntry templ;
        templ.SetName("Greeting");
        templ.SetText("Hello there");
        ASSERT_TRUE(session.GetTemplates().AddTemplate(templ));

        frame->RunCommand(ID_NEW_MESSAGE);
        CComposeExtMsgDlg* compose = nullptr;
        // A window that has ended can stay in the top-level list until idle time deletes it, so
        // ended windows are passed over.
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<CComposeExtMsgDlg*>(window); found && !found->IsEnded())
                compose = found;
        ASSERT_NE(compose, nullptr);
        compose->GetToLine()->SetValue("447700900555");
        compose->GetBody()->SetValue("Sent before the walk");
        compose->GetBody()->SetFocus();
        // OnPreview sends the message here. A window that took it reports IsEnded; one that
        // refused shows a box, whose text becomes the failure message.
        compose->OnPreview();
        ASSERT_TRUE(compose->IsEnded()) << (boxes.shown.empty() ? "" : boxes.shown.back().first);
        // Idle processing disposes of the ended window before the receive run starts.
        wxTheApp->ProcessIdle();
        // The three inbox messages in, and the sent one in Sent Items.
        ASSERT_NO_FATAL_FAILURE(ReceiveInbox(3));
        // Boxes shown while seeding are dropped, so that a test finds just what its own commands
        // showed.
        boxes.shown.clear();
    }

    // Flattens the menu depth first. A submenu's own title is left out because choosing it runs no
    // command; its entries are added in its place.
    static void CollectMenu(wxMenu& menu, std::vector<std::pair<int, bool>>& items) {
        for (wxMenuItem* item : menu.GetMenuItems()) {
            if (item->IsSeparator()) continue;
            if (wxMenu* sub = item->GetSubMenu()) {
                CollectMenu(*sub, items);
                continue;
            }
            // The item carries a menu id, which can differ from the command id. It is converted
            // back because the walk's exception lists are keyed by command.
            items.emplace_back(CCommandTable::Get().CommandOfMenuId(item->GetId()), item->IsEnabled());
        }
    }

    // Closes what a command left open besides the main window.
    void CloseOtherWindows() {
        // Closing one window can bring up or leave another, so up to three rounds are made,
        // stopping as soon as nothing else is shown.
        for (int round = 0; round < 3; ++round) {
            // The windows are copied first because closing them changes wxTopLevelWindows, which
            // must not be altered under the loop that reads it.
            std::vector<wxWindow*> open;
            for (wxWindow* window : wxTopLevelWindows)
                if (window != frame && window->IsShown() && !window->IsBeingDeleted()) open.push_back(window);
            if (open.empty()) return;
            for (wxWindow* window : open) window->Close(true);
            wxTheApp->ProcessIdle();
            // The last round destroys what is still shown after being asked to close three times,
            // so a stubborn window cannot leak into the next command.
            if (round == 2)
                for (wxWindow* window : wxTopLevelWindows)
                    if (window != frame && window->IsShown() && !window->IsBeingDeleted()) window->Destroy();
        }
        // A destroyed top-level window is deleted at idle time; this pass lets that happen before
        // the caller goes on.
        wxTheApp->ProcessIdle();
    }

    // Asks for the state as the toolkit does, by sending an update event from the frame and
    // reading what the handlers left in it.
    bool EnabledInFrame(int id) {
        wxUpdateUIEvent update(id);
        update.SetEventObject(frame);
        frame->ProcessWindowEvent(update);
        // An event that no handler answered counts as enabled, since the toolkit then leaves the
        // control alone. A command with no handler therefore passes here, and RunAndJudge reports
        // it once it is run.
        return !update.GetSetEnabled() || update.GetEnabled();
    }

    // Runs `run`, then notes what went wrong under `where`.
    void RunAndJudge(const std::string& where, int id, const std::function<void()>& run, bool frameRoute) {
        if (kNotRun.count(id)) return;
        // The count is remembered instead of clearing the list, so the scan below sees the boxes
        // of this run and earlier ones stay available.
        const std::size_t shownBefore = boxes.shown.size();
        run();
        // Work the command put off until idle time has to run before the boxes are read, or its
        // message would be missed.
        wxTheApp->ProcessIdle();
        for (std::size_t i = shownBefore; i < boxes.shown.size(); ++i)
            if (Contains(boxes.shown[i].first, "not available yet"))
                Fail(where, id, "says: " + boxes.shown[i].first);
        // The frame's record is read only for commands sent through it. The id check keeps this
        // command from being blamed when the last one recorded is another.
        if (frameRoute && frame->GetLastCommand().id == id) {
            const auto place = frame->GetLastCommand().where;
            if (place == CMainFrame::Dispatched::Unavailable) Fail(where, id, "is not available");
            if (place == CMainFrame::Dispatched::Nothing) Fail(where, id, "has no handler");
        }
        CloseOtherWindows();
        // A command may have hidden the main window, and the states visited next need it on
        // screen.
        if (!frame->IsShown()) frame->Show();
    }

    void Fail(const std::string& where, int id, const std::string& what) {
        std::ostringstream line;
        line << where << ": " << id << " \"" << CCommandTable::PlainCaption(id) << "\" " << what;
        // A set drops repeated lines and keeps the report sorted, however often the same failure
        // turns up.
        failures.insert(line.str());
    }

    // Shows tree item `item` and selects the first row of the list it shows.
    void ShowItem(FolderItemId item) {
        CShortcutPaneMail* pane = frameSession->GetNavigationPane();
        pane->SelectItem(item);
        wxTheApp->ProcessIdle();
        // Windows that are not lists, such as the home page, fail the cast and are left alone; an
        // empty list has no row to select.
        if (auto* list = dynamic_cast<CXTListViewEx*>(frame->GetListWindow()); list && list->GetItemCount() > 0)
            list->SelectOnly(0);
        // Lets the events queued by the selection run, so that callers asking for enabled commands
        // see the finished state.
        wxTheApp->Yield(true);
    }

    static void SelectRows(CXTListViewEx& list, bool all) {
        if (all)
            list.SelectAll();
        else
            list.SelectOnly(0);
        wxTheApp->Yield(true);
    }

    // Returns a copy of the ids in display order. The walk can go through it while its commands
    // change the tree underneath.
    std::vector<FolderItemId> TreeItems() const {
        const CFolderTreeModel& model = frameSession->GetNavigationPane()->GetModel();
        std::vector<FolderItemId> items;
        std::vector<FolderItemId> todo = {model.GetRoot()};
        while (!todo.empty()) {
            const FolderItemId id = todo.back();
            todo.pop_back();
            items.push_back(id);
            const auto& children = model.GetChildren(id);
            // The vector is a stack read from its end, so children are pushed in reverse. A root
            // with children A and B gives root, A, everything below A, then B.
            todo.insert(todo.end(), children.rbegin(), children.rend());
        }
        return items;
    }

    std::vector<std::string> opened;
    // Pairs of command id and enabled flag from the latest context menu, written by the presenter
    // installed in SetUp.
    std::vector<std::pair<int, bool>> contextItems;
    CXTListViewEx* contextView = nullptr;
    std::set<std::string> failures;
};

// Every id the window offers: the command table, the ribbon and the frame's menus.
std::set<int> FrameCommandIds() {
    // The same command can sit in the table, on the ribbon and in a menu. The set keeps it once
    // and fixes the running order by ascending id.
    std::set<int> ids;
    const CCommandTable& table = CCommandTable::Get();
    for (const CommandInfo& info : table.Commands()) ids.insert(info.id);
    // Hyperlink controls are left out, so the id of one reaches the walk only when the table or a
    // menu holds it as well.
    for (const RibbonPage& page : table.Pages())
        for (const RibbonGroup& group : page.groups)
            for (const RibbonControl& control : group.controls)
                if (control.kind != ControlKind::Hyperlink) ids.insert(control.id);
    // A std::function is used because the lambda calls itself for submenus. An item that opens a
    // submenu adds its entries and not its own id.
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

// For each tree item the walk tries the item's menu and then the list's context menu, noting in
// `enabledSomewhere` which frame commands that state enables. The closing loop runs those from the
// home page and reports the ones no state enabled.
TEST_F(CommandWalkTest, EveryCommandReachesItsFeature) {
    // The Inbox's sender is a contact (Edit Contact), and the sent message carried
    // Internet-reply content (Re-submit).
    CContactEntry sender;
    sender.SetMobileNumber(kInboxSender);
    sender.SetDisplayName("Bob");
    ASSERT_TRUE(session.GetContactStores().Stores().Contacts().AddContact(sender, true));
    {
        CSentboxRow row;
        // The record is read under the file's lock, and the enclosing block releases it before the
        // walk, whose commands work with the same box.
        auto lock = session.GetSentbox().LockFile();
        ASSERT_TRUE(session.GetSentbox().GetFile().ReadFirstRow(row));
        // The side file is found by a name derived from the record. Its presence is what enables
        // Re-submit, as the Re-submit test shows, so the content is just a placeholder word.
        std::ofstream(GetMessagesFolder(GetSettingsFile().GetDataFolder()) + "/" + row.SideFileBaseName() +
                      ".vto5149")
            << "options";
    }
    // Created after the seeding and alive to the end of the test, so a modal dialog opened by any
    // command of the walk is cancelled instead of blocking it.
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
        // A single yes in any state is enough; the final loop treats an id that never got one as
        // always disabled.
        for (const int id : ids)
            if (EnabledInFrame(id)) enabledSomewhere[id] = true;

        // The item's own menu: every entry enabled and reaching its feature.
        for (const CMenuEntry& entry : model.GetMenu(item).entries) {
            // An entry with id 0 carries no command, so there is nothing to check or run.
            if (entry.id == 0) continue;
            const std::string where = state + " menu";
            // Both the model's own flag and the frame's answer must allow the entry. A disabled
            // entry is not run, and it counts as a failure unless it is listed as disabled by
            // design.
            if (!entry.enabled || !EnabledInFrame(entry.id)) {
                if (!kDisabledByDesign.count(entry.id)) Fail(where, entry.id, "is disabled");
                continue;
            }
            RunAndJudge(where, entry.id, [&] { frame->RunCommand(entry.id); }, true);
            // The command may have changed the selection or the view, so the item's state is
            // restored before the next entry is judged.
            ShowItem(item);
        }

        // The list's context menu with its first row selected, then with every row:
        // each entry enabled in one of them and reaching its feature.
        auto* list = dynamic_cast<CXTListViewEx*>(frame->GetListWindow());
        // With no list, or no row in it, there is nothing to open a row menu on.
        if (list == nullptr || list->GetItemCount() == 0) continue;
        const std::string where = state + " list menu";
        std::vector<int> order;
        std::map<int, int> enabledIn;  // entry -> 1 with one row, 2 with every row
        // The pass with one row comes first and the first hit is kept. An entry that works with
        // either selection is run with one row, and 2 is noted just for entries that need more.
        for (const int rows : {1, 2}) {
            SelectRows(*list, rows == 2);
            // If the click brings up no menu, the presenter does not run. Clearing here keeps the
            // entries of an earlier list from being taken for this one's.
            contextItems.clear();
            // A made-up right click on row 0 has the view build its menu, which goes to the
            // presenter and is recorded without being shown.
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
            // The command before may have replaced the list window, so the pointer is fetched
            // again and not reused.
            list = dynamic_cast<CXTListViewEx*>(frame->GetListWindow());
            // An earlier command can leave the list without rows. The entries still in `order`
            // then have nothing to act on, so the loop for this item ends.
            if (list == nullptr || list->GetItemCount() == 0) break;
            SelectRows(*list, enabledIn[id] == 2);
            // The event goes straight to the list, so the frame's record of its last command says
            // nothing about it. The last argument is therefore false and the boxes shown decide.
            RunAndJudge(
                where, id,
                [&] {
                    // The reverse of CollectMenu's conversion: the event has to carry the menu id
                    // that a real menu choice would send.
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
        // Indexing the map gives false for an id that was never entered, so commands no state
        // enabled land here without a separate lookup.
        if (!enabledSomewhere[id]) {
            if (!kDisabledByDesign.count(id) && !kOnItemsNotInTheProfile.count(id))
                Fail("every state", id, "is always disabled");
            continue;
        }
        const CommandInfo* info = CCommandTable::Get().Find(id);
        // An id without a table entry has no route to check and is run through the frame like the
        // others.
        if (info != nullptr && info->route == CommandRoute::View) continue;  // run by the list menus
        RunAndJudge("frame", id, [&] { frame->RunCommand(id); }, true);
        // Back to the home page, so each command starts from the same state whatever the one
        // before it opened.
        pane->SelectRoot();
        wxTheApp->ProcessIdle();
    }
    // The test scripts no Yes answer, so a command that asks before closing the profile must have
    // left it open.
    ASSERT_TRUE(session.IsOpen());

    std::string report;
    for (const std::string& line : failures) report += line + "\n";
    // One expectation at the very end lists every failure at once, so a single run shows the whole
    // extent of a break.
    EXPECT_TRUE(failures.empty()) << failures.size() << " commands fail:\n" << report;
}


// The open compose window of type T made last (null when none).
template <class T>
T* OpenCompose() {
    // There is no early return: a later match replaces an earlier one, and the toolkit appends new
    // top-level windows to the end of its list.
    T* found = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* compose = dynamic_cast<T*>(window); compose && !compose->IsEnded()) found = compose;
    return found;
}

// Answers the next modal dialog of type T with `answer` after `look` saw it.
template <class T>
void AnswerNextDialog(std::function<void(T&)> look, int answer = wxID_CANCEL) {
    // Call this before the command that opens the dialog, because that command does not return
    // until the dialog ends. The step is held by a shared pointer since it runs after this
    // function has returned and may queue itself again.
    auto step = std::make_shared<std::function<void()>>();
    *step = [look, answer, step] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<T*>(window); dialog && dialog->IsModal()) {
                // The look comes before EndModal, while the dialog is still up and its controls
                // can be read or operated.
                look(*dialog);
                dialog->EndModal(answer);
                return;
            }
        // No such dialog is up yet, so the step tries again on a later pass of the event loop. It
        // has no time limit: without a matching dialog it keeps waiting and would answer the next
        // one of this type.
        wxTheApp->CallAfter(*step);
    };
    wxTheApp->CallAfter(*step);
}

// The features the frame's commands reach, over the walk's profile.
class FrameFeatureTest : public CommandWalkTest {
protected:
    // Compares the whole text shown in the tree and returns the first match in display order. The
    // result 0 means there is no such item, which the delete tests rely on.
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
        // Switching shows the view and loading fills it, so a view that is loaded already is not
        // filled a second time.
        if (!views.IsViewLoaded(id, {})) views.LoadView(id, {});
        auto* list = dynamic_cast<CXTListViewEx*>(frame->GetListWindow());
        EXPECT_NE(list, nullptr);
        if (list != nullptr && list->GetItemCount() > 0) list->SelectOnly(0);
        wxTheApp->Yield(true);
        return *list;
    }
    // Like EnabledInFrame, but the event starts at the list, so the list's own handlers get to
    // answer it.
    bool ViewEnables(CXTListViewEx& view, int id) {
        wxUpdateUIEvent update(id);
        update.SetEventObject(&view);
        view.GetEventHandler()->ProcessEvent(update);
        return !update.GetSetEnabled() || update.GetEnabled();
    }
    // The id goes into the event unchanged, unlike in the walk, which converts it with MenuIdOf
    // first.
    void RunInView(CXTListViewEx& view, int id) {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(&view);
        view.GetEventHandler()->ProcessEvent(command);
        wxTheApp->ProcessIdle();
    }
};

TEST_F(FrameFeatureTest, MessagesToTheTreesGroupOpenTheirWindowsAddressedToIt) {
    CShortcutPaneMail* pane = frameSession->GetNavigationPane();
    // The command takes its addressee from the tree's selection, so the group has to be selected
    // before it runs.
    ShowItem(GroupItem("Friends"));
    frame->RunCommand(ID_NEW_TO_GROUP_ALT1);
    auto* standard = OpenCompose<CComposeExtMsgDlg>();
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->GetGroupLine()->GetValue(), "Friends");
    // The group is named on its own line; nothing may be copied into the To line.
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
    // Comparing the number before and after shows the refusal even if a window had been opened and
    // closed again at once.
    const int opened = frame->GetComposeWindowsOpened();
    frame->RunCommand(ID_NEW_TO_GROUP);
    EXPECT_EQ(frame->GetComposeWindowsOpened(), opened);
}

TEST_F(FrameFeatureTest, NewPersonalisedTemplateOpensThePersonalisedWindow) {
    frame->RunCommand(ID_NEW_PERS_TEMPLATE);
    auto* window = OpenCompose<CComposeMsgPersDlg>();
    ASSERT_NE(window, nullptr);
    // A new template has no name yet, so the title stops after the colon; an existing one adds it,
    // as in "Edit Message Template: Greeting".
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
    // The store is checked besides the tree, because an item missing from the tree would not prove
    // that the group itself was deleted.
    EXPECT_FALSE(session.GetContactStores().Stores().Groups().FindGroupByName("Friends", group));
}

TEST_F(FrameFeatureTest, DeleteAllContactsAsksTwiceThenEmptiesContactsAndGroups) {
    CContactStores& stores = session.GetContactStores().Stores();
    CGroupEntry group;
    ASSERT_TRUE(stores.Groups().FindGroupByName("Friends", group));
    CContactEntry ann;
    ann.SetMobileNumber("447700900777");
    // The seeding stores Ann and the group separately, so the membership is made here. Without it
    // the final member count of 0 would prove nothing.
    ASSERT_TRUE(stores.Groups().UpdateGroupMembership(group.GetGroupID(), ann.UpdateContactID(), true));
    ASSERT_EQ(stores.Groups().GetGroupMemberCount(group.GetGroupID()), 1);
    // Ann, and the number the message before the test was sent to (a typed number becomes a contact).
    const int contacts = stores.Contacts().GetContacts().GetContactCount();
    ASSERT_GE(contacts, 1);
    // The first question gets Yes and the second No: a refusal at the last step must leave the
    // contacts untouched.
    boxes.answers = {BoxAnswer::Yes, BoxAnswer::No};
    frame->RunCommand(ID_DELETE_ALL_CONTACTS);
    ASSERT_EQ(boxes.asked.size(), 2u);
    EXPECT_EQ(stores.Contacts().GetContacts().GetContactCount(), contacts);
    boxes.answers = {BoxAnswer::Yes, BoxAnswer::Yes};
    frame->RunCommand(ID_DELETE_ALL_CONTACTS);
    // `asked` keeps growing over both runs: two questions from the refused one and two from this
    // one, which is why the texts are read at positions 2 and 3.
    ASSERT_EQ(boxes.asked.size(), 4u);
    EXPECT_EQ(boxes.asked[2].rfind("This action will Delete All Contacts", 0), 0u);
    EXPECT_EQ(boxes.asked[3], "Are you sure. All your Contacts are about to be deleted?");
    EXPECT_EQ(stores.Contacts().GetContacts().GetContactCount(), 0);
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().first, "All contacts have been deleted.");
    // The group outlives its contacts; just its membership is emptied.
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
    // The answer is queued first because the command blocks in the dialog. It ends as Cancel, so
    // looking at the filled-in number adds no contact.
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
    // The contact was put straight into the store and the list was not touched, so the view must
    // look the sender up whenever it is asked.
    EXPECT_FALSE(ViewEnables(inbox, listids::kCmdAddToContacts));
    EXPECT_TRUE(ViewEnables(inbox, listids::kCmdEditContact));
    std::string edited;
    AnswerNextDialog<CContactPropertiesDlg>([&](CContactPropertiesDlg& dialog) {
        edited = dialog.GetValues().displayName;
    });
    RunInView(inbox, listids::kCmdEditContact);
    EXPECT_EQ(edited, "Bob");
    bool assigned = false;
    // The flag is set just when a dialog of this type came up, so it proves which window the
    // command opened.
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
    // A forwarded message keeps its text but not its recipient.
    EXPECT_TRUE(forward->GetToLine()->GetValue().empty());
    CloseOtherWindows();

    // Re-submit is offered for a message that carried Internet-reply content.
    EXPECT_FALSE(ViewEnables(sent, listids::kCmdResubmitReplyLink));
    auto* view = dynamic_cast<CSentboxListView*>(&sent);
    ASSERT_NE(view, nullptr);
    CSentboxRow row;
    const FolderListRow shown = view->Model().GetRow(0);
    // The list row holds a position and a message id; the full record is reloaded from them
    // because the side file's name is derived from it.
    ASSERT_TRUE(ReloadSentRow(session.GetSentbox(), shown.position, shown.messageId, row));
    const std::string options =
        GetMessagesFolder(GetSettingsFile().GetDataFolder()) + "/" + row.SideFileBaseName() + ".vto5149";
    std::ofstream(options) << "options";
    // Nothing but the new file has changed since the check above, so the answer must come from
    // looking for that file when asked.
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

    // Activating a row, as a double click does, must also open a compose window. The earlier one
    // was closed first, so OpenCompose cannot find it by mistake.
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
    // The expected result below is worked out from the default bar, so the test first makes sure
    // it starts there.
    EXPECT_EQ(frame->GetQuickAccessCommands(), CFrameCustomization::DefaultQuickAccess());
    AnswerNextDialog<CCustomizeDlg>(
        [](CCustomizeDlg& dialog) {
            dialog.GetCategoryChoice()->SetSelection(1);
            // Selecting an entry from code raises no choice event, so the list of commands has to
            // be filled by a direct call.
            dialog.ShowCategory(1);
            const wxString caption = wxString::FromUTF8(CCommandTable::PlainCaption(ID_SEND_RECEIVE));
            dialog.GetCommandList()->SetSelection(dialog.GetCommandList()->FindString(caption, true));
            dialog.AddSelected();
            // The added command goes to the end and the first entry is removed: New SMS, Remind Me
            // becomes Remind Me, Send/Receive, which is the order expected below.
            dialog.GetQuickAccessList()->SetSelection(0);
            dialog.RemoveSelected();
        },
        wxID_OK);
    frame->RunCommand(ID_CUSTOMIZE);
    const std::vector<int> expected = {ID_REMIND_ME, ID_SEND_RECEIVE};
    EXPECT_EQ(frame->GetQuickAccessCommands(), expected);
    EXPECT_NE(frame->GetFileStrip()->FindById(ID_SEND_RECEIVE), nullptr);
    EXPECT_EQ(frame->GetFileStrip()->FindById(ID_NEW_SMS_MESSAGE), nullptr);
    // The bar on screen and the saved setting are checked separately, since either could change
    // without the other.
    EXPECT_EQ(CFrameCustomization::LoadQuickAccess(GetSettingsFile()), expected);

    // Cancel changes nothing.
    AnswerNextDialog<CCustomizeDlg>([](CCustomizeDlg& dialog) { dialog.Reset(); });
    // The dialog is altered by Reset before it is cancelled, so a change that reached the frame
    // before OK would show up here.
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
    // A hidden pane keeps its field at width 0, so the numbers of the other fields do not shift.
    EXPECT_EQ(frame->GetStatusBar()->GetStatusWidth(CMainStatusPanes::kCredits), 0);
    // The menu is built anew, because the one fetched earlier still carries the check marks of its
    // own building.
    EXPECT_FALSE(panes.BuildPaneMenu()->IsChecked(CMainStatusPanes::kPaneMenuBase + CMainStatusPanes::kCredits));
    EXPECT_EQ(CFrameCustomization::LoadHiddenPanes(GetSettingsFile()), std::set<int>{CMainStatusPanes::kCredits});

    // The profile's next opening shows the bar as the user left it.
    panes.SetHiddenPanes({});
    // The bar was cleared without touching the saved setting, so the pane can be hidden again only
    // if the layout reads that setting.
    frameSession->ShowLoggedInLayout();
    EXPECT_TRUE(panes.IsPaneHidden(CMainStatusPanes::kCredits));
    panes.TogglePane(CMainStatusPanes::kCredits);
    EXPECT_FALSE(panes.IsPaneHidden(CMainStatusPanes::kCredits));
    EXPECT_TRUE(CFrameCustomization::LoadHiddenPanes(GetSettingsFile()).empty());
}

TEST_F(FrameFeatureTest, MinimiseAtStartUpHidesTheWindowInsteadOfShowingIt) {
    frame->Hide();
    frame->ShowAtStartUp(true);
    // Starting minimised goes through the same command as the user's, so both share one way of
    // hiding the window.
    EXPECT_EQ(frame->GetLastCommand().id, ID_MINIMIZE_TO_TRAY);
    EXPECT_EQ(frame->GetLastCommand().where, CMainFrame::Dispatched::Frame);
    // With a tray icon the window is hidden. Without one it is iconised, and an iconised window
    // still counts as shown.
    EXPECT_EQ(frame->IsShown(), !frame->HasTrayIcon());  // no tray: iconised on the task bar
    // Undoes both outcomes, tray and task bar, so the second case starts from a plain hidden
    // window.
    frame->Iconize(false);
    frame->Hide();
    frame->ShowAtStartUp(false);
    EXPECT_TRUE(frame->IsShown());
}

// Templates saved from the compose windows show in the Templates list at once: a new
// one named in the name box (which has the focus, so the typing goes there), and an
// edited one with its new text.
TEST_F(FrameFeatureTest, SavedTemplatesShowInTheTemplatesListAtOnce) {
    CXTListViewEx& list = ShowView(view_id::kTemplates);
    ASSERT_EQ(list.GetItemCount(), 1);  // "Greeting"
    RunInView(list, listids::kCmdNewStandardTemplate);
    auto* created = OpenCompose<CComposeExtMsgDlg>();
    ASSERT_NE(created, nullptr);
    created->GetBody()->SetValue("Spring offer for you");
    bool focused = false;
    std::string typed;
    // AnswerNextDialog does not fit here: the step has to type, wait for the result and then
    // choose how to end the dialog.
    auto step = std::make_shared<std::function<void()>>();
    *step = [&, step] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<CDlgTemplateName*>(window); dialog && dialog->IsModal()) {
                wxTextCtrl* name = dialog->GetNameBox();
                wxUIActionSimulator sim;
                sim.MouseMove(name->GetScreenRect().GetPosition() + wxPoint(4, 4));
                // Simulated keys go to whichever window has the focus, so nothing is typed until
                // the name box has it. If it never does, the dialog is cancelled below and the
                // focus check fails.
                focused = PumpUntil([&] { return wxWindow::FindFocus() == name; }, 10'000);
                if (focused) {
                    sim.Text("Spring");
                    PumpUntil([&] { return name->GetValue() == "Spring"; }, 10'000);
                }
                typed = name->GetValue().utf8_string();
                // Accept may refuse the name. Cancelling then ends the modal loop, so the test
                // fails instead of hanging in SaveAsTemplate.
                if (!focused || !dialog->Accept()) dialog->EndModal(wxID_CANCEL);
                return;
            }
        wxTheApp->CallAfter(*step);
    };
    wxTheApp->CallAfter(*step);
    EXPECT_TRUE(created->SaveAsTemplate());
    EXPECT_TRUE(focused) << "the name box never had the focus";
    EXPECT_EQ(typed, "Spring");
    // The list was not loaded again after the save, so the second row must have come from the save
    // itself.
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemText(1, 0), "Spring");
    EXPECT_EQ(list.GetItemText(1, 1), "Spring offer for you");
    EXPECT_EQ(frame->GetStatusPanes().GetBar()->GetStatusText(CMainStatusPanes::kMessage), "2 Items");
    CloseOtherWindows();

    // Edit: the row shows the text saved.
    list.SelectOnly(1);
    RunInView(list, listids::kCmdEditTemplate);
    auto* edited = OpenCompose<CComposeExtMsgDlg>();
    ASSERT_NE(edited, nullptr);
    edited->GetBody()->SetValue("Summer offer for you");
    // No dialog answer is queued for this save: the template has its name already and must not ask
    // for one.
    EXPECT_TRUE(edited->SaveAsTemplate());
    // Still two rows: saving an edited template changes its row and does not add another.
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemText(1, 0), "Spring");
    EXPECT_EQ(list.GetItemText(1, 1), "Summer offer for you");
}

// Untouched windows filled from a template or a tree item close without a question;
// one the user changed still asks. Emptying an empty Deleted Items asks nothing.
TEST_F(FrameFeatureTest, QuestionsAreAskedOnlyWhenThereIsSomethingToLose) {
    CXTListViewEx& templates = ShowView(view_id::kTemplates);
    RunInView(templates, listids::kCmdNewMessageFromTemplate);
    auto* fromTemplate = OpenCompose<CComposeExtMsgDlg>();
    ASSERT_NE(fromTemplate, nullptr);
    EXPECT_EQ(fromTemplate->GetBody()->GetValue(), "Hello there");
    // True means the window agreed to close. The empty list of questions below shows that it did
    // so without asking, although its body was filled in.
    EXPECT_TRUE(fromTemplate->RequestClose());
    EXPECT_TRUE(boxes.yesNoCancelAsked.empty()) << boxes.yesNoCancelAsked.front();

    ShowItem(GroupItem("Friends"));
    frame->RunCommand(ID_NEW_TO_GROUP_ALT1);
    auto* toGroup = OpenCompose<CComposeExtMsgDlg>();
    ASSERT_NE(toGroup, nullptr);
    EXPECT_TRUE(toGroup->RequestClose());
    EXPECT_TRUE(boxes.yesNoCancelAsked.empty()) << boxes.yesNoCancelAsked.front();

    frame->RunCommand(ID_NEW_TO_GROUP_ALT1);
    auto* changed = OpenCompose<CComposeExtMsgDlg>();
    ASSERT_NE(changed, nullptr);
    changed->GetBody()->SetValue("See you all on Friday");
    // No answer is scripted for the three-way question, which therefore comes out as Cancel, and
    // the window must stay open.
    EXPECT_FALSE(changed->RequestClose());  // Cancel: back to the message
    ASSERT_EQ(boxes.yesNoCancelAsked.size(), 1u);
    EXPECT_EQ(
        boxes.yesNoCancelAsked[0].rfind("Do you want to save this message in Drafts before closing?", 0), 0u);
    CloseOtherWindows();

    ShowView(view_id::kDeletedItems);
    ASSERT_EQ(dynamic_cast<CXTListViewEx*>(frame->GetListWindow())->GetItemCount(), 0);
    boxes.asked.clear();
    // False reports that nothing was emptied; the question must not even appear.
    EXPECT_FALSE(frameSession->GetViewCommands().EmptyDeletedItems());
    EXPECT_TRUE(boxes.asked.empty()) << boxes.asked.front();
}

// The ribbon's Delete deletes the group selected in the tree, as the Delete key
// does there, and its menu (Delete All Contacts) is reachable with nothing selected.
TEST_F(FrameFeatureTest, TheRibbonsDeleteReachesTheTreesGroupAndDeleteAllContacts) {
    wxRibbonButtonBar* manage = nullptr;  // the Contacts page's split Delete
    // Looks through the ribbon's windows with an explicit stack. Holding both Delete and Find is
    // what identifies the wanted bar.
    std::vector<wxWindow*> todo = {frame->GetRibbon()};
    while (!todo.empty() && manage == nullptr) {
        wxWindow* window = todo.back();
        todo.pop_back();
        if (auto* bar = dynamic_cast<wxRibbonButtonBar*>(window);
            bar && bar->GetItemById(ID_DELETE) && bar->GetItemById(ID_FIND))
            manage = bar;
        for (wxWindow* child : window->GetChildren()) todo.push_back(child);
    }
    ASSERT_NE(manage, nullptr);
    // The event starts at the button bar and not at the frame, because the two may answer
    // differently for the same command.
    const auto ribbonEnables = [&](int id) {
        wxUpdateUIEvent update(id);
        update.SetEventObject(manage);
        manage->ProcessWindowEvent(update);
        return !update.GetSetEnabled() || update.GetEnabled();
    };
    // The Contacts list with nothing selected: Delete has nothing to delete, yet its
    // menu with Delete All Contacts stays reachable.
    CXTListViewEx& contacts = ShowView(view_id::kContacts);
    contacts.DeselectAll();
    wxTheApp->Yield(true);
    EXPECT_FALSE(EnabledInFrame(ID_DELETE));
    EXPECT_TRUE(EnabledInFrame(ID_DELETE_ALL_CONTACTS));
    // The frame has nothing to delete, but greying the split button would shut off its menu too,
    // so the ribbon keeps it enabled.
    EXPECT_TRUE(ribbonEnables(ID_DELETE));

    // A group selected in the tree, no contact selected in its list: Delete deletes the group.
    const FolderItemId friends = GroupItem("Friends");
    ASSERT_NE(friends, 0u);
    frameSession->GetNavigationPane()->SelectItem(friends);
    wxTheApp->ProcessIdle();
    if (auto* list = dynamic_cast<CXTListViewEx*>(frame->GetListWindow())) list->DeselectAll();
    wxTheApp->Yield(true);
    EXPECT_TRUE(EnabledInFrame(ID_DELETE));
    EXPECT_TRUE(ribbonEnables(ID_DELETE));
    boxes.asked.clear();
    boxes.answers = {BoxAnswer::Yes};
    frame->RunCommand(ID_DELETE);
    wxTheApp->ProcessIdle();
    // Exactly one question, and it names the group: the general Delete must take the same path as
    // the tree's own delete command.
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0], "Delete the Group: Friends");
    EXPECT_EQ(GroupItem("Friends"), 0u);
}

// The counts and the message pane follow what their folders hold.
TEST_F(FrameFeatureTest, CountsAndPanesFollowTheirFolders) {
    const auto statusText = [&] {
        return frame->GetStatusPanes().GetBar()->GetStatusText(CMainStatusPanes::kMessage).utf8_string();
    };
    // A group added while the Groups list is shown is counted.
    CXTListViewEx& groups = ShowView(view_id::kGroups);
    ASSERT_EQ(groups.GetItemCount(), 1);
    CContactStores& stores = session.GetContactStores().Stores();
    CGroupEntry family;
    family.SetGroupID(stores.Groups().NextGroupID());
    family.SetName("Family");
    ASSERT_TRUE(stores.Groups().AddGroup(family));
    // The group went straight into the store and the list was not reloaded, so the shown list has
    // to follow the store.
    EXPECT_EQ(groups.GetItemCount(), 2);
    EXPECT_EQ(statusText(), "2 Items");

    // Deleted Items counts down as a message is restored.
    CXTListViewEx& inbox = ShowView(view_id::kInbox);
    // The starting count is read from the list, so the check below depends on the difference of
    // one and not on the number seeded.
    const int received = inbox.GetItemCount();
    ASSERT_GT(received, 0);
    boxes.answers = {BoxAnswer::Yes};
    RunInView(inbox, ID_DELETE);
    ASSERT_EQ(inbox.GetItemCount(), received - 1);
    CXTListViewEx& deleted = ShowView(view_id::kDeletedItems);
    ASSERT_EQ(deleted.GetItemCount(), 1);
    // The label is singular for exactly 1; the other counts in this test read "0 Items" and "2
    // Items".
    EXPECT_EQ(statusText(), "1 Item");
    RunInView(deleted, listids::kCmdUndeleteSelected);
    EXPECT_EQ(deleted.GetItemCount(), 0);
    EXPECT_EQ(statusText(), "0 Items");

    // A draft saved while Drafts is shown is counted; sent from its window, it leaves
    // the Drafts pane too.
    CXTListViewEx& drafts = ShowView(view_id::kDrafts);
    ASSERT_EQ(drafts.GetItemCount(), 0);
    frame->RunCommand(ID_NEW_MESSAGE);
    auto* draft = OpenCompose<CComposeExtMsgDlg>();
    ASSERT_NE(draft, nullptr);
    draft->GetToLine()->SetValue("447700900555");
    draft->GetBody()->SetValue("A draft to send later");
    ASSERT_TRUE(draft->SaveDraft());
    wxTheApp->ProcessIdle();
    ASSERT_EQ(drafts.GetItemCount(), 1);
    EXPECT_EQ(statusText(), "1 Item");
    drafts.SelectOnly(0);
    wxTheApp->Yield(true);
    // Selecting the draft fills the message pane. This view is kept, because the same pane is
    // checked again after the draft has gone.
    auto* message = dynamic_cast<CViewMessage*>(frameSession->GetViewManager().GetMessageView());
    ASSERT_NE(message, nullptr);
    ASSERT_NE(message->GetShownMessageText().find("A draft to send later"), std::string::npos)
        << message->GetShownMessageText();
    RunInView(drafts, listids::kCmdEditDraft);
    auto* sending = OpenCompose<CComposeExtMsgDlg>();
    ASSERT_NE(sending, nullptr);
    sending->GetBody()->SetFocus();
    // Answers Yes to as many as three questions on the way to sending; a window that still refused
    // would fail the IsEnded check.
    boxes.answers = {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Yes};
    sending->OnPreview();
    ASSERT_TRUE(sending->IsEnded()) << (boxes.shown.empty() ? "" : boxes.shown.back().first);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(drafts.GetItemCount(), 0);
    // An empty list is not enough: the pane must also drop the text of the draft that was sent.
    EXPECT_EQ(message->GetShownMessageText().find("A draft to send later"), std::string::npos)
        << message->GetShownMessageText();

    // A sender added by Add to Contacts and Manage Groups shows its name in the Inbox.
    CXTListViewEx& senders = ShowView(view_id::kInbox);
    // The sender must have no name at first, or the check at the end would pass without the
    // command doing anything.
    ASSERT_EQ(senders.GetItemText(0, inboxcol::kDisplayName), "");
    boxes.answers = {BoxAnswer::Yes};
    AnswerNextDialog<CContactGroupAssignmentDlg>([](CContactGroupAssignmentDlg& dialog) {
        // Ticks the first group and sends the dialog its own OK, so the contact is added before
        // AnswerNextDialog ends the dialog.
        wxTreeListCtrl* list = dialog.GetGroupList();
        list->CheckItem(list->GetFirstItem(), wxCHK_CHECKED);
        wxCommandEvent process(wxEVT_BUTTON, wxID_OK);
        process.SetEventObject(&dialog);
        dialog.ProcessWindowEvent(process);
    });
    RunInView(senders, listids::kCmdAddToContactsAndGroups);
    CContactEntry added;
    // The contact's id can be computed from the sender's number, so the new contact is found
    // without knowing what name it was given.
    ASSERT_TRUE(stores.Contacts().GetContacts().Lookup(ContactIdFromNumber(kInboxSender), added));
    ASSERT_FALSE(added.GetDisplayText().empty());
    EXPECT_EQ(senders.GetItemText(0, inboxcol::kDisplayName), added.GetDisplayText());
}

// After Log Out and Log In the window shows the home page with the tree's highlight
// and the pane's caption on it.
TEST_F(FrameFeatureTest, LogOutAndLogInEndOnTheHomePage) {
    // Starts away from the home page, so arriving there later is the work of logging out and in.
    ShowView(view_id::kInbox);
    boxes.answers = {BoxAnswer::Yes};
    frame->RunCommand(ID_LOG_OUT);
    ASSERT_FALSE(session.IsOpen());
    // The profile is opened directly, which leaves out the sign-on dialog and tests just the
    // layout that follows.
    ASSERT_TRUE(frameSession->OpenProfile(index));
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    wxTheApp->ProcessIdle();
    CShortcutPaneMail* pane = frameSession->GetNavigationPane();
    EXPECT_EQ(frameSession->GetViewManager().GetModel().GetCurrentListView(), view_id::kHomePage);
    EXPECT_EQ(pane->GetSelectedKind(), folder_kind::kHome);
    EXPECT_EQ(pane->GetCaption()->GetLabel().utf8_string(), pane->GetSelectedItemText());
    // The tree control has a highlight of its own, apart from the pane's selected item. It is
    // mapped back to a model item so that the two can be compared.
    const wxTreeItemId highlighted = pane->GetTree()->GetSelection();
    ASSERT_TRUE(highlighted.IsOk());
    EXPECT_EQ(pane->GetModelItem(highlighted), pane->GetSelectedItem());
}
}  // namespace
}  // namespace missivant::test
