// The contact views inside the main window, as the application wires them over an
// open profile: picking Contacts, Groups and a group in the tree shows the right
// list with its columns; deleting selected contacts reaches the files, the maps
// and the group views; renaming a custom field retitles every contact view; a
// drop delivered to the tree's drop target adds the contacts to that group. The
// linked folders (a vCard folder tree) and an external source (SQLite through
// ODBC) open their views from the tree; Compact Folders refills the views. The
// views' message commands open compose windows and the Find and Manage window;
// files dropped on the tree go to the import; the tree's link commands refresh,
// remove and load the linked sources and open an external sub-group's contacts.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dnd.h>
#include <wx/listctrl.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

#include "account/AccountTestSupport.h"
#include "contacts/ContactStores.h"
#include "compose/ComposeOpeners.h"
#include "contacts/ui/ContactViewFactory.h"
#include "contacts/ui/SearchDlg.h"
#include "contacts/ui/ContactViews.h"
#include "contacts/ui/LinkedViews.h"
#include "gateway/ServiceContext.h"
#include "gateway/ServiceContextSource.h"
#include "gateway/SimFixture.h"
#include "platform/ui/WxDispatcher.h"
#include "shell/LinkCommands.h"
#include "shell/ShellTestSupport.h"
#include "shell/ViewIds.h"
#include "shell/ui/FrameSession.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/MainWindowFixture.h"
#include "shell/ui/ShortcutPaneMail.h"
#include "shell/ui/ViewManager.h"
#include "sources/LinkedContactSources.h"
#include "sources/ui/ImportWizardDlg.h"
#include "tests/sources/OdbcFixture.h"

namespace missivant::test {
namespace {

std::string ColumnTitle(wxListCtrl* list, int column) {
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT);
    list->GetColumn(column, item);
    return item.GetText().utf8_string();
}

// The compose windows as requested (none is made).
class RecordingComposeWindows : public IComposeWindowFactory {
public:
    bool Open(const ComposeRequest& request) override {
        requests.push_back(request);
        return true;
    }
    std::vector<ComposeRequest> requests;
};

template <class T>
T* FindTopLevel() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<T*>(window)) return found;
    return nullptr;
}

// Runs `look` on the import wizard once its modal loop runs, then ends it.
void InspectWizardThenCancel(const std::function<void(CDlgIWizMainDlg&)>& look) {
    wxTheApp->CallAfter([look] {
        if (auto* wizard = FindTopLevel<CDlgIWizMainDlg>()) {
            look(*wizard);
            wizard->EndModal(wxID_CANCEL);
        }
    });
}

class ContactViewsWiringTest : public MainWindowFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartService());
        ASSERT_NO_FATAL_FAILURE(OpenProfile());
    }
    CContactStores& Stores() { return session.GetContactStores().Stores(); }
    CShortcutPaneMail& Pane() { return *frameSession->GetNavigationPane(); }
    FolderItemId ItemNamed(FolderItemId parent, const std::string& text) {
        for (const FolderItemId id : Pane().GetModel().GetChildren(parent))
            if (Pane().GetModel().GetItem(id)->text == text) return id;
        return 0;
    }
    void Select(FolderItemId id) {
        ASSERT_NE(id, 0);
        Pane().SelectItem(id);
        wxTheApp->Yield(true);
    }
    wxListCtrl* Shown() { return dynamic_cast<wxListCtrl*>(frame->GetListWindow()); }
    std::uint32_t AddContact(const std::string& number, const std::string& name) {
        CContactEntry c;
        c.SetMobileNumber(number);
        c.SetDisplayName(name);
        EXPECT_TRUE(Stores().Contacts().AddContact(c, true));
        return c.GetContactID();
    }
    std::uint32_t AddGroup(const std::string& name, const std::vector<std::uint32_t>& members) {
        CGroupEntry g;
        g.SetGroupID(Stores().Groups().NextGroupID());
        g.SetName(name);
        EXPECT_TRUE(Stores().Groups().AddGroup(g));
        for (std::uint32_t id : members)
            EXPECT_TRUE(Stores().Groups().UpdateGroupMembership(g.GetGroupID(), id, true));
        return g.GetGroupID();
    }
};

TEST_F(ContactViewsWiringTest, TreeSelectionsShowTheContactViewsAndCommandsReachThem) {
    const std::uint32_t ann = AddContact("07700900001", "Ann");
    const std::uint32_t bob = AddContact("07700900002", "Bob");
    const std::uint32_t cy = AddContact("07700900003", "Cy");
    const std::uint32_t team = AddGroup("Team", {ann, bob});
    const FolderItemId root = Pane().GetModel().GetRoot();
    const FolderItemId teamItem = ItemNamed(Pane().GetGroupsRoot(), "Team");
    ASSERT_NE(teamItem, 0);  // the new group's item came with it

    Select(ItemNamed(root, "Contacts"));
    auto* contactsView = dynamic_cast<CViewContacts*>(Shown());
    ASSERT_NE(contactsView, nullptr);
    EXPECT_TRUE(contactsView->IsLoaded());
    EXPECT_EQ(contactsView->wxListCtrl::GetItemCount(), 3);
    EXPECT_EQ(contactsView->GetColumnCount(), 11);  // the id column is hidden
    EXPECT_EQ(ColumnTitle(contactsView, 3), "Display Name");
    EXPECT_EQ(ColumnTitle(contactsView, 6), "Custom 1");
    EXPECT_EQ(contactsView->GetItemText(0, 3), "Ann");

    Select(Pane().GetGroupsRoot());
    auto* groupsView = dynamic_cast<CViewGroups*>(Shown());
    ASSERT_NE(groupsView, nullptr);
    EXPECT_EQ(groupsView->GetColumnCount(), 3);
    EXPECT_EQ(groupsView->GetItemText(0, 1), "Team");
    EXPECT_EQ(groupsView->GetItemText(0, 2), "2");

    Select(teamItem);
    auto* teamView = dynamic_cast<CViewContactsGroup*>(Shown());
    ASSERT_NE(teamView, nullptr);
    EXPECT_EQ(teamView->GetRegisteredName(), "Team");
    EXPECT_EQ(teamView->wxListCtrl::GetItemCount(), 2);

    // A custom field renamed: every contact view takes the new title.
    GetSettingsFile().SetValue("Custom1Name", "Birthday");
    EXPECT_TRUE(Stores().Contacts().UpdateCustomFieldTitles());
    EXPECT_EQ(ColumnTitle(contactsView, 6), "Birthday");
    EXPECT_EQ(ColumnTitle(teamView, 6), "Birthday");

    // Delete (32773) from the Contacts view: the file, the maps and the group's view follow.
    Select(ItemNamed(root, "Contacts"));
    ASSERT_EQ(Shown(), contactsView);
    contactsView->SelectOnly(0);  // Ann
    boxes.answers.push_back(BoxAnswer::Yes);
    frame->RunCommand(contact_cmd::kDelete);
    EXPECT_EQ(boxes.asked.back(), "The selected Contact is about to be deleted. Continue?");
    EXPECT_FALSE(Stores().Contacts().HasContact(ann));
    EXPECT_EQ(contactsView->wxListCtrl::GetItemCount(), 2);
    EXPECT_EQ(teamView->wxListCtrl::GetItemCount(), 1);
    std::vector<std::uint32_t> members;
    ASSERT_TRUE(Stores().Groups().ReadMemberIds(team, members));
    EXPECT_EQ(members, (std::vector<std::uint32_t>{bob}));

    // A drop on the group's tree item adds the contacts (no mouse: the data is delivered).
    CContactEntry dropped;
    ASSERT_TRUE(Stores().Contacts().GetContacts().Lookup(cy, dropped));
    boxes.promptAnswers.push_back(PromptResult{BoxAnswer::Ok, false});
    wxDropTarget* target = Pane().GetTree()->GetDropTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(DeliverContactDrop(target, Pane().GetTreeItem(teamItem),
                                   EncodeDragPayload(DragSource::Contacts, {dropped})));
    ASSERT_TRUE(Stores().Groups().ReadMemberIds(team, members));
    std::sort(members.begin(), members.end());
    std::vector<std::uint32_t> expected = {bob, cy};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(members, expected);
    EXPECT_EQ(teamView->wxListCtrl::GetItemCount(), 2);
    // A drop on the selected item (Contacts) does nothing.
    EXPECT_FALSE(DeliverContactDrop(target, Pane().GetTreeItem(ItemNamed(root, "Contacts")),
                                    EncodeDragPayload(DragSource::Contacts, {dropped})));
}

TEST_F(ContactViewsWiringTest, GroupCommandsAndAGroupsDeletion) {
    const std::uint32_t ann = AddContact("07700900001", "Ann");
    AddGroup("Old", {ann});
    const FolderItemId oldItem = ItemNamed(Pane().GetGroupsRoot(), "Old");
    Select(oldItem);
    auto* view = dynamic_cast<CViewContactsGroup*>(Shown());
    ASSERT_NE(view, nullptr);

    // Deleting the group on display (33126, after its own question) removes its view
    // and its tree item; the Groups view takes its place.
    boxes.answers.push_back(BoxAnswer::Yes);
    frame->RunCommand(command_id::kDeleteViewedGroup);
    wxTheApp->Yield(true);
    CGroupEntry found;
    EXPECT_FALSE(Stores().Groups().FindGroupByName("Old", found));
    EXPECT_EQ(ItemNamed(Pane().GetGroupsRoot(), "Old"), 0);
    EXPECT_NE(dynamic_cast<CViewGroups*>(Shown()), nullptr);
    EXPECT_EQ(frameSession->GetContactViews().GetGroupViewCount(), 0);
    EXPECT_EQ(frameSession->GetViewManager().GetListView(view_id::kContactsGroup, "Old"), nullptr);
}

// root/<store>/<folder>/<n>.vcf: given, family, mobile, categories.
const char* kMakeCardTree =
    "import vobject,sys,os\n"
    "root=sys.argv[1]\n"
    "cards={'Home/Contacts':[('Ann','Lee','0821234561','Friends'),('Bob','Ray','0821234562','Work'),\n"
    "                        ('Cy','Oh','0821234563','')],\n"
    "       'Office/Contacts':[('Fay','Wu','0851112222','Work')]}\n"
    "for folder,items in cards.items():\n"
    "  os.makedirs(os.path.join(root,folder),exist_ok=True)\n"
    "  for i,(g,f,n,cats) in enumerate(items):\n"
    "    c=vobject.vCard(); c.add('n').value=vobject.vcard.Name(family=f,given=g)\n"
    "    c.add('fn').value=g+' '+f\n"
    "    t=c.add('tel'); t.value=n; t.type_param='CELL'\n"
    "    if cats: c.add('categories').value=cats.split(',')\n"
    "    open(os.path.join(root,folder,'%d.vcf'%i),'w',encoding='utf-8',newline='').write(c.serialize())\n";

// Makes the card tree in `tree` and lets the linked address book read it; false when
// python3-vobject is missing.
bool LinkCardTree(const TempDir& tree, CLinkedContactSources& linked) {
    tree.Write("make.py", kMakeCardTree);
    const std::string root = (tree / "cards").string();
    if (std::system(("/usr/bin/python3 " + (tree / "make.py").string() + " '" + root + "'").c_str()) != 0)
        return false;
    linked.Link().GetAddressBook().SetApplicationFactory([root] { return MakeVCardFolderApplication(root); });
    return true;
}

TEST_F(ContactViewsWiringTest, LinkedFoldersOpenTheirViewsFromTheTreeAndGoWithARelink) {
    TempDir tree;
    CLinkedContactSources& linked = session.GetContactStores().Linked();
    if (!LinkCardTree(tree, linked)) GTEST_SKIP() << "python3-vobject is not installed";
    ASSERT_TRUE(linked.Link().Load());

    // Two stores each have a "Contacts" folder: each item opens its own view.
    const FolderItemId outlookRoot = Pane().GetModel().GetOutlookRoot();
    const std::vector<FolderItemId> folders = Pane().GetModel().GetChildren(outlookRoot);
    ASSERT_EQ(folders.size(), 2u);
    Select(folders[1]);
    auto* office = dynamic_cast<CViewContactsOutlook*>(Shown());
    ASSERT_NE(office, nullptr);
    EXPECT_EQ(office->GetRegisteredName(), HexEncode("Office/Contacts"));
    EXPECT_EQ(office->wxListCtrl::GetItemCount(), 1);
    Select(folders[0]);
    auto* home = dynamic_cast<CViewContactsOutlook*>(Shown());
    ASSERT_NE(home, nullptr);
    ASSERT_NE(home, office);
    EXPECT_TRUE(home->IsLoaded());
    EXPECT_EQ(home->GetColumnCount(), 6);  // the id column is hidden
    EXPECT_EQ(ColumnTitle(home, 3), "Display Name");
    EXPECT_EQ(home->GetItemText(0, 3), "Ann Lee");
    EXPECT_EQ(frameSession->GetContactViews().GetLinkedFolderViewCount(), 2);

    // Read-only here: Delete and Edit do nothing; the collection counts the selected rows.
    home->SelectOnly(1);
    frame->RunCommand(contact_cmd::kDelete);
    frame->RunCommand(contact_cmd::kEditContact);
    EXPECT_TRUE(boxes.asked.empty());
    EXPECT_EQ(home->wxListCtrl::GetItemCount(), 3);
    EXPECT_EQ(home->GetContactCount(), 1);
    CContactEntry bob;
    ASSERT_TRUE(home->GetFirstContact(bob));
    EXPECT_EQ(bob.DisplayName(), "Bob Ray");
    EXPECT_FALSE(home->GetNextContact(bob));

    // A reload with a ticked category refills the view and records the filter.
    linked.Link().GetFolder(0).categories.map["Work"] = 1;
    ASSERT_TRUE(linked.Link().ReloadFolder(0));
    EXPECT_EQ(home->wxListCtrl::GetItemCount(), 1);
    EXPECT_EQ(home->GetFilterCount(), 1);
    EXPECT_EQ(home->GetFilterText(), "Work");

    // A relink takes every folder view away; the home page shows instead.
    ASSERT_TRUE(linked.Link().Relink());
    wxTheApp->Yield(true);
    EXPECT_EQ(frameSession->GetContactViews().GetLinkedFolderViewCount(), 0);
    EXPECT_EQ(frameSession->GetViewManager().GetModel().GetCurrentListView(), view_id::kHomePage);
    EXPECT_EQ(Pane().GetModel().GetChildren(outlookRoot).size(), 2u);
}

TEST_F(ContactViewsWiringTest, AnExternalSourceOpensItsReadOnlyViewWithTheColumnsOfItsFieldMap) {
    if (!RegisterSqliteOdbc()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
    FixedKeyStore keys;
    ScopedKeyStore keyScope(&keys);
    TempDir dir;
    const auto db = dir / "shop.db";
    RunSql(db, {"CREATE TABLE people(surname TEXT, mobile TEXT, cc TEXT)",
                "INSERT INTO people VALUES ('Zed','0821110001','27'),('Able','0821110002','27'),"
                "('Moss','0821110003','27')"});
    CXDBDataSource source;
    source.uniqueName = "Shop";
    source.connect = SqliteConnect(db);
    source.sql = "SELECT surname, mobile, cc FROM people";
    source.columnMap = {
        {0, CONTACT_PROPERTY_SURNAME}, {1, CONTACT_PROPERTY_MOBILE_NO}, {2, CONTACT_PROPERTY_COUNTRY_CODE}};
    source.fileName = MakeLinkFileName("Shop");
    ASSERT_TRUE(source.SaveToFile(GetSettingsFile().GetDataFolder() + "/" + source.fileName));
    CLinkedContactSources& linked = session.GetContactStores().Linked();
    ASSERT_TRUE(linked.Manager().LoadAll(false));

    const FolderItemId shopItem = ItemNamed(Pane().GetModel().GetExternalRoot(), "Shop");
    Select(shopItem);
    auto* view = dynamic_cast<CViewContactsXDB*>(Shown());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsLoaded());
    ASSERT_EQ(view->GetColumnCount(), 4);
    EXPECT_EQ(ColumnTitle(view, 0), "");
    EXPECT_EQ(ColumnTitle(view, 1), "Surname");
    EXPECT_EQ(ColumnTitle(view, 2), "Mobile No");
    EXPECT_EQ(ColumnTitle(view, 3), "Use As");
    ASSERT_EQ(view->wxListCtrl::GetItemCount(), 3);
    EXPECT_EQ(view->GetItemText(0, 1), "Able");  // sorted by the first mapped column
    EXPECT_EQ(view->GetItemText(0, 2), "0821110002");

    view->SelectOnly(0);
    CContactEntry able;
    ASSERT_TRUE(view->GetSelectedContact(able));
    EXPECT_EQ(able.GetSurname(), "Able");
    EXPECT_EQ(view->GetContactCount(), 1);
    const std::size_t before = boxes.shown.size();
    frame->RunCommand(contact_cmd::kDelete);
    frame->RunCommand(contact_cmd::kEditContact);
    ASSERT_EQ(boxes.shown.size(), before + 2);
    EXPECT_EQ(boxes.shown[before].first, "External Contacts are Read-Only. They cannot be deleted.");
    EXPECT_EQ(boxes.shown[before + 1].first, "External Contacts are read-only and cannot be edited.");
    EXPECT_EQ(view->wxListCtrl::GetItemCount(), 3);
    // It maps no custom field: a rename leaves it as it is.
    GetSettingsFile().SetValue("Custom1Name", "Birthday");
    EXPECT_TRUE(Stores().Contacts().UpdateCustomFieldTitles());
    EXPECT_EQ(ColumnTitle(view, 1), "Surname");

    // Unloading the sources takes the view away with the tree item.
    ASSERT_TRUE(linked.Manager().Unload());
    wxTheApp->Yield(true);
    EXPECT_EQ(frameSession->GetContactViews().GetExternalSourceViewCount(), 0);
    EXPECT_EQ(ItemNamed(Pane().GetModel().GetExternalRoot(), "Shop"), 0);
}

TEST_F(ContactViewsWiringTest, CompactFoldersRefillsTheContactViews) {
    const std::uint32_t ann = AddContact("07700900001", "Ann");
    AddContact("07700900002", "Bob");
    AddGroup("Team", {ann});
    const FolderItemId root = Pane().GetModel().GetRoot();
    Select(ItemNamed(Pane().GetGroupsRoot(), "Team"));
    auto* team = dynamic_cast<CViewContactsGroup*>(Shown());
    ASSERT_NE(team, nullptr);
    Select(ItemNamed(root, "Contacts"));
    auto* contacts = dynamic_cast<CViewContacts*>(Shown());
    ASSERT_NE(contacts, nullptr);
    ASSERT_TRUE(contacts->IsLoaded());
    ASSERT_TRUE(team->IsLoaded());

    ASSERT_EQ(session.CompactFolders(false), CProfileSession::CompactResult::Done);
    wxTheApp->Yield(true);
    // The home page shows; every contact view is filled again at its next visit.
    EXPECT_FALSE(contacts->IsLoaded());
    EXPECT_FALSE(team->IsLoaded());
    Select(Pane().GetGroupsRoot());
    Select(ItemNamed(root, "Contacts"));
    EXPECT_TRUE(contacts->IsLoaded());
    EXPECT_EQ(contacts->wxListCtrl::GetItemCount(), 2);
    Select(ItemNamed(Pane().GetGroupsRoot(), "Team"));
    EXPECT_EQ(team->wxListCtrl::GetItemCount(), 1);
}

}  // namespace
}  // namespace missivant::test

namespace missivant::test {
namespace {

TEST_F(ContactViewsWiringTest, MessageCommandsAddressTheSelectedContactsAndFindTheirMessages) {
    const std::uint32_t ann = AddContact("07700900001", "Ann");
    const std::uint32_t bob = AddContact("07700900002", "Bob");
    AddContact("07700900003", "Cy");
    AddGroup("Team", {ann, bob});
    RecordingComposeWindows windows;
    SetComposeWindowFactory(&windows);
    const FolderItemId root = Pane().GetModel().GetRoot();
    Select(ItemNamed(root, "Contacts"));
    auto* contacts = dynamic_cast<CViewContacts*>(Shown());
    ASSERT_NE(contacts, nullptr);
    contacts->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    contacts->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    const std::pair<int, ComposeWindowKind> commands[] = {
        {contact_cmd::kNewMessage, ComposeWindowKind::Extended},
        {contact_cmd::kPersonalisedMessage, ComposeWindowKind::Personalised},
        {contact_cmd::kReplyLinkMessage, ComposeWindowKind::ReplyLink},
        {contact_cmd::kReplyLinkMessage2, ComposeWindowKind::ReplyLinkAuto}};
    for (const auto& [command, kind] : commands) {
        windows.requests.clear();
        frame->RunCommand(command);
        ASSERT_EQ(windows.requests.size(), 1u) << command;
        EXPECT_EQ(windows.requests[0].kind, kind) << command;
        // The display texts: the name and the number the message goes to.
        EXPECT_EQ(windows.requests[0].toText, "Ann (447700900001); Bob (447700900002)") << command;
    }

    // A group's view: its selection addressed; the reply-link forms are not offered there.
    Select(ItemNamed(Pane().GetGroupsRoot(), "Team"));
    auto* team = dynamic_cast<CViewContactsGroup*>(Shown());
    ASSERT_NE(team, nullptr);
    team->SelectOnly(1);
    windows.requests.clear();
    frame->RunCommand(contact_cmd::kNewMessage);
    frame->RunCommand(contact_cmd::kReplyLinkMessage);
    ASSERT_EQ(windows.requests.size(), 1u);
    EXPECT_EQ(windows.requests[0].toText, "Bob (447700900002)");

    // Find Messages for Contact: the Find and Manage window preset to Bob's messages.
    wxCommandEvent find(wxEVT_MENU, contact_cmd::kFindMessages);
    team->GetEventHandler()->ProcessEvent(find);
    auto* search = FindTopLevel<CSearchDlg>();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetPreset().searchType, search::kTypeMessages);
    EXPECT_EQ(search->GetPreset().valueKind, search::kKindMobile);
    EXPECT_EQ(search->GetPreset().op, search::kOpExactly);
    EXPECT_EQ(search->GetPreset().value, "Bob (447700900002)");
    search->Destroy();
    wxTheApp->ProcessIdle();
    // With nothing selected the plain search opens.
    team->DeselectAll();
    team->GetEventHandler()->ProcessEvent(find);
    search = FindTopLevel<CSearchDlg>();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetPreset().searchType, 0);
    search->Destroy();
    wxTheApp->ProcessIdle();
    SetComposeWindowFactory(nullptr);
}

TEST_F(ContactViewsWiringTest, FilesDroppedOnTheTreeGoToTheImport) {
    TempDir files;
    const std::string csv = files.Write("people.csv", "name,mobile_no\nAnn,07700900123\n").string();
    wxDropTarget* target = Pane().GetTree()->GetDropTarget();
    ASSERT_NE(target, nullptr);
    int page = -1, type = -1;
    InspectWizardThenCancel([&](CDlgIWizMainDlg& wizard) {
        page = wizard.GetCurrentPage();
        type = wizard.Settings().importType;
    });
    EXPECT_TRUE(DeliverFileDrop(target, {csv}));
    EXPECT_EQ(page, IMPORT_PAGE_MAP_FIELDS);
    EXPECT_EQ(type, IMPORT_TYPE_TEXT);
    // Two files at once: the import says it takes one.
    EXPECT_TRUE(DeliverFileDrop(target, {csv, csv}));
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().first, import_texts::kMultipleFiles);
    EXPECT_FALSE(DeliverFileDrop(target, {}));
}

TEST_F(ContactViewsWiringTest, TreeLinkCommandsRefreshRemoveAndOpenASubGroup) {
    if (!RegisterSqliteOdbc()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
    FixedKeyStore keys;
    ScopedKeyStore keyScope(&keys);
    TempDir dir;
    const auto db = dir / "shop.db";
    RunSql(db, {"CREATE TABLE people(surname TEXT, mobile TEXT)",
                "INSERT INTO people VALUES ('Zed','0821110001'),('Able','0821110002'),"
                "('Moss','0821110003')"});
    const std::string data = GetSettingsFile().GetDataFolder();
    for (const auto& [name, split] : {std::pair{std::string("Shop"), 0}, std::pair{std::string("Big"), 1}}) {
        CXDBDataSource source;
        source.uniqueName = name;
        source.connect = SqliteConnect(db);
        source.sql = "SELECT surname, mobile FROM people";
        source.columnMap = {{0, CONTACT_PROPERTY_SURNAME}, {1, CONTACT_PROPERTY_MOBILE_NO}};
        source.hugeList = split;
        source.maxGroupSize = split ? 2 : 500;
        source.fileName = MakeLinkFileName(name);
        ASSERT_TRUE(source.SaveToFile(data + "/" + source.fileName));
    }
    CLinkedContactSources& linked = session.GetContactStores().Linked();
    ASSERT_TRUE(linked.Manager().LoadAll(false));
    const FolderItemId external = Pane().GetModel().GetExternalRoot();

    // Refresh on a source reads it again into its view.
    Select(ItemNamed(external, "Shop"));
    auto* shop = dynamic_cast<CViewContactsXDB*>(Shown());
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(shop->wxListCtrl::GetItemCount(), 3);
    RunSql(db, {"INSERT INTO people VALUES ('Nash','0821110004')"});
    frame->RunCommand(command_id::kRefreshItem);
    EXPECT_EQ(shop->wxListCtrl::GetItemCount(), 4);

    // The contacts of a sub-group open in view 13 (the menu command opens the sub-group viewer window).
    const FolderItemId big = ItemNamed(external, "Big");
    ASSERT_NE(big, 0);
    Select(ItemNamed(big, "Big: Group 1 (1 to 2)"));
    ASSERT_TRUE(frameSession->GetLinkCommands().ViewSubgroupContacts());
    auto* subgroup = dynamic_cast<CViewContactsXDBSubgroup*>(Shown());
    ASSERT_NE(subgroup, nullptr);
    EXPECT_EQ(frameSession->GetViewManager().GetModel().GetCurrentListView(), view_id::kExternalSubgroup);
    EXPECT_EQ(subgroup->wxListCtrl::GetItemCount(), 2);
    EXPECT_EQ(subgroup->GetColumnCount(), 11);  // the id column is hidden
    subgroup->SelectOnly(0);
    EXPECT_EQ(subgroup->GetContactCount(), 1);
    CContactEntry first;
    EXPECT_TRUE(subgroup->GetFirstContact(first));
    frame->RunCommand(contact_cmd::kDelete);
    EXPECT_EQ(boxes.shown.back().first, "External Contacts are Read-Only. They cannot be deleted.");

    // Remove Link: after the question the link file, the item, the view and the source go.
    Select(ItemNamed(external, "Shop"));
    boxes.answers = {BoxAnswer::Yes};
    frame->RunCommand(command_id::kRemoveLink);
    wxTheApp->Yield(true);
    EXPECT_EQ(boxes.asked.back(), "Remove this link: Shop");
    EXPECT_FALSE(fs::exists(data + "/" + MakeLinkFileName("Shop")));
    EXPECT_EQ(ItemNamed(Pane().GetModel().GetExternalRoot(), "Shop"), 0);
    EXPECT_EQ(linked.Manager().Sources().FindIndexByName("Shop"), -1);
    EXPECT_EQ(frameSession->GetContactViews().GetExternalSourceViewCount(), 0);
    EXPECT_EQ(frameSession->GetViewManager().GetModel().GetCurrentListView(), view_id::kContacts);
    EXPECT_NE(ItemNamed(Pane().GetModel().GetExternalRoot(), "Big"), 0);
}

TEST_F(ContactViewsWiringTest, LoadContactFoldersLinksTheTreeAndImportsAFolder) {
    TempDir tree;
    CLinkedContactSources& linked = session.GetContactStores().Linked();
    if (!LinkCardTree(tree, linked)) GTEST_SKIP() << "python3-vobject is not installed";
    frame->RunCommand(command_id::kLoadOutlookContacts);
    EXPECT_TRUE(linked.Link().IsLinked());
    EXPECT_TRUE(Pane().IsEnabled());
    EXPECT_EQ(frameSession->GetViewManager().GetModel().GetCurrentListView(), view_id::kHomePage);
    const FolderItemId outlookRoot = Pane().GetModel().GetOutlookRoot();
    const std::vector<FolderItemId> folders = Pane().GetModel().GetChildren(outlookRoot);
    ASSERT_EQ(folders.size(), 2u);

    // "Import all these contacts as a group" on a folder: the wizard over its contacts.
    Select(folders[0]);
    int type = -1;
    InspectWizardThenCancel([&](CDlgIWizMainDlg& wizard) { type = wizard.Settings().importType; });
    frame->RunCommand(command_id::kImportFolderContacts);
    EXPECT_EQ(type, IMPORT_TYPE_COLLECTION);
    // Refresh on a folder reloads it; on the Contacts item it is not a linked item.
    frame->RunCommand(command_id::kRefreshItem);
    EXPECT_TRUE(linked.IsFolderLoaded(0));
    Select(ItemNamed(Pane().GetModel().GetRoot(), "Contacts"));
    frame->RunCommand(command_id::kRefreshItem);
    EXPECT_EQ(boxes.shown.back().first, "Internal application error. Folder type not found.");
}

}  // namespace
}  // namespace missivant::test
