// The folder tree's "Message to Group..." and "Personalized Message to Group..." on a
// linked SQLite source, one of its sub-groups, a split source and a linked vCard
// folder, through the program's own wiring: the compose window opens with that
// source addressed and resolved, and its message reaches the simulator with the
// source's numbers (a personalised one with each row's mapped columns).
#include <gtest/gtest.h>
#include <wx/app.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "compose/ui/ComposeExtMsgDlg.h"
#include "compose/ui/ComposeMsgPersDlg.h"
#include "compose/ui/RichEditCtrlEx.h"
#include "kit/ui/ManagedView.h"
#include "res/Commands.h"
#include "shell/ProfileContacts.h"
#include "shell/RichContentPages.h"
#include "shell/ViewIds.h"
#include "shell/ui/MainWindowFixture.h"
#include "shell/ui/ShortcutPaneMail.h"
#include "shell/ui/ViewManager.h"
#include "shell/ui/ViewRichContent.h"
#include "sources/LinkedContactSources.h"
#include "sources/OdbcFixture.h"
#include "sources/VCardTreeFixture.h"
#include "support/TestSupport.h"
#include "tools/service-sim/SimAccount.h"

namespace missivant::test {
namespace {

namespace fs = std::filesystem;

class TreeLinkedMessagesTest : public MainWindowFixture {
protected:
    void SetUp() override {
        if (!RegisterSqliteOdbc()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
        WriteVCardTree(dir.path() / "tree");
        ASSERT_NO_FATAL_FAILURE(StartService({}, {{kContactFolderRootKey, (dir.path() / "tree").string()}}));
        ASSERT_NO_FATAL_FAILURE(OpenProfile());
        db = dir.path() / "customers.db";
        RunSql(db, {"CREATE TABLE customers(id INTEGER PRIMARY KEY, first TEXT, last TEXT, mobile TEXT)",
                    "INSERT INTO customers(first, last, mobile) VALUES ('Carla','Ruiz','447700900101'),"
                    "('Dev','Shah','447700900102'),('Eli','Moss','447700900103'),"
                    "('Fay','Ng','447700900104'),('Gus','Orr','447700900105')"});
        // The same rows linked whole and split into sub-groups of two.
        Link("Customers", 100);
        Link("Split", 2);
        ASSERT_TRUE(Linked().Manager().LoadAll(false));
        ASSERT_TRUE(Linked().Link().Load());
    }
    void TearDown() override {
        // A compose window left open by a failed step goes before the session it uses.
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<CComposeWindowBase*>(window) != nullptr) window->Destroy();
        wxTheApp->ProcessIdle();
        MainWindowFixture::TearDown();
    }

    CLinkedContactSources& Linked() { return session.GetContactStores().Linked(); }
    CXDBDataSource Definition(const std::string& name, int maxGroup) const {
        CXDBDataSource s;
        s.uniqueName = name;
        s.dataSourceName = name;
        s.connect = SqliteConnect(db);
        s.sql = "SELECT first, last, mobile FROM customers ORDER BY id";
        s.maxGroupSize = maxGroup;
        s.columnMap = {
            {0, CONTACT_PROPERTY_FIRST_NAME}, {1, CONTACT_PROPERTY_SURNAME}, {2, CONTACT_PROPERTY_MOBILE_NO}};
        s.fileName = MakeLinkFileName(name);
        return s;
    }
    void Link(const std::string& name, int maxGroup) {
        CXDBDataSource s = Definition(name, maxGroup);
        ASSERT_TRUE(s.SaveToFile((fs::path(GetSettingsFile().GetDataFolder()) / s.fileName).string()));
    }

    // The tree item of `kind` named `text`, searched depth-first from the top.
    FolderItemId FindTreeItem(int kind, const std::string& text) const {
        const CFolderTreeModel& model = frameSession->GetNavigationPane()->GetModel();
        std::function<FolderItemId(const std::vector<FolderItemId>&)> search =
            [&](const std::vector<FolderItemId>& items) -> FolderItemId {
            for (const FolderItemId id : items) {
                CFolderInfo info;
                if (model.GetItem(id)->text == text && model.GetFolderInfo(id, info) && info.kind == kind)
                    return id;
                if (const FolderItemId found = search(model.GetChildren(id))) return found;
            }
            return 0;
        };
        return search(model.GetTopLevel());
    }
    // Selects the item and runs the entry `caption` of its context menu as a click
    // would; with no caption, the frame's own `command`.
    void RunTreeMenu(FolderItemId item, const std::string& caption, int command = res::ID_NEW_TO_GROUP) {
        CShortcutPaneMail* pane = frameSession->GetNavigationPane();
        pane->SelectItem(item);
        wxTheApp->Yield(true);
        if (caption.empty()) {
            frame->RunCommand(command);
            return;
        }
        for (const CMenuEntry& entry : pane->GetModel().GetMenu(item).entries)
            if (entry.text == caption) {
                frame->RunCommand(entry.id);
                return;
            }
        ADD_FAILURE() << "no \"" << caption << "\" on " << pane->GetSelectedItemText();
    }
    static CComposeWindowBase* ComposeWindow() {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* compose = dynamic_cast<CComposeWindowBase*>(window); compose && !compose->IsEnded())
                return compose;
        return nullptr;
    }
    std::string LastShown() const { return boxes.shown.empty() ? "" : boxes.shown.back().first; }
    // Send/Receive, until the service holds `count` messages and no transfer runs.
    void SendAndReceive(std::size_t count) {
        frame->RunCommand(res::ID_SEND_RECEIVE);
        ASSERT_TRUE(PumpUntil([&] { return simulator->Account().Batches().size() >= count && Idle(); }));
    }

    TempDir dir;
    FixedKeyStore keys;
    ScopedKeyStore scope{&keys};
    fs::path db;
};

using Numbers = std::multiset<std::string>;

TEST_F(TreeLinkedMessagesTest, MessageToGroupOnASourceASplitSourceAndAFolderReachesTheirRows) {
    const Numbers allRows{"447700900101", "447700900102", "447700900103", "447700900104", "447700900105"};
    const struct {
        int kind;
        const char* item;
        const char* menu;  // "": the frame's command (a split source's menu has no message)
        const char* groupLine;
        std::size_t subGroups;
        std::size_t folders;
        std::size_t recipients;
        Numbers numbers;  // empty: only the count is checked
    } cases[] = {
        {folder_kind::kExternalSource, "Customers", "Message to Group...", "Customers; ", 1, 0, 5, allRows},
        {folder_kind::kExternalSubgroup,
         "Split: Group 2 (3 to 4)",
         "Message to Group...",
         "Split: Group 2 (3 to 4); ",
         1,
         0,
         2,
         {"447700900103", "447700900104"}},
        // A split source stands for every one of its sub-groups.
        {folder_kind::kExternalSource, "Split", "",
         "Split: Group 1 (1 to 2); Split: Group 2 (3 to 4); Split: Group 3 (5 to 5); ", 3, 0, 5, allRows},
        {folder_kind::kOutlookFolder, "Contacts", "Message to Group...", "Contacts; ", 0, 1, 4, {}},
    };
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const FolderItemId item = FindTreeItem(c.kind, c.item);
        ASSERT_NE(item, 0);
        ASSERT_NO_FATAL_FAILURE(RunTreeMenu(item, c.menu));
        auto* compose = dynamic_cast<CComposeExtMsgDlg*>(ComposeWindow());
        ASSERT_NE(compose, nullptr) << LastShown();
        // Addressed as the source itself, resolved before anything is typed.
        EXPECT_EQ(compose->GetGroupLine()->GetValue().utf8_string(), c.groupLine);
        const CComposeBase& base = compose->GetBase();
        EXPECT_TRUE(base.groupsResolved);
        EXPECT_EQ(base.subGroupRefs.size(), c.subGroups);
        EXPECT_EQ(base.folderRefs.size(), c.folders);

        compose->GetBody()->SetValue("Our shop opens at nine");
        compose->GetBody()->SetFocus();
        boxes.answers = {BoxAnswer::Yes, BoxAnswer::Yes};  // "about to be sent to %s Contacts"
        compose->OnPreview();
        ASSERT_TRUE(compose->IsEnded()) << LastShown();
        wxTheApp->ProcessIdle();
        ASSERT_NO_FATAL_FAILURE(SendAndReceive(++sent));
        const sim::SentBatch batch = simulator->Account().Batches().back();
        Numbers numbers;
        for (const sim::SentRecipient& r : batch.recipients) numbers.insert(r.number);
        EXPECT_EQ(numbers.size(), c.recipients);
        if (!c.numbers.empty()) {
            EXPECT_EQ(numbers, c.numbers);
        }
    }
}

// Selecting a sub-group of a split source shows that sub-group's contacts, as a
// source that is not split shows its own; the split source itself shows its page.
TEST_F(TreeLinkedMessagesTest, SelectingASplitSourceOrASubGroupShowsItsContacts) {
    CViewManager& views = frameSession->GetViewManager();
    const struct {
        int kind;
        const char* item;
        int view;
        const char* name;
        int rows;
    } cases[] = {
        {folder_kind::kExternalSource, "Customers", view_id::kExternalSource, "Customers", 5},
        {folder_kind::kExternalSubgroup, "Split: Group 2 (3 to 4)", view_id::kExternalSubgroup, "", 2},
        {folder_kind::kExternalSubgroup, "Split: Group 3 (5 to 5)", view_id::kExternalSubgroup, "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const FolderItemId item = FindTreeItem(c.kind, c.item);
        ASSERT_NE(item, 0);
        frameSession->GetNavigationPane()->SelectItem(item);
        wxTheApp->Yield(true);
        EXPECT_EQ(views.GetModel().GetCurrentListView(), c.view);
        auto* shown = dynamic_cast<IManagedView*>(views.GetListView(c.view, c.name));
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(views.GetListView(c.view, c.name)->IsShown());
        EXPECT_EQ(shown->GetItemCount(), c.rows);
    }
    // The split source itself: its page says how many groups it has.
    frameSession->GetNavigationPane()->SelectItem(FindTreeItem(folder_kind::kExternalSource, "Split"));
    wxTheApp->Yield(true);
    EXPECT_EQ(views.GetModel().GetCurrentListView(), view_id::kHomePage);
    auto* page = dynamic_cast<CViewRichContent*>(views.GetListView(view_id::kHomePage));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetMode(), page_mode::kExternalSource);
    const std::string html = page->GetPageHtml();
    EXPECT_NE(html.find("Connection Split ("), std::string::npos) << html;
    EXPECT_NE(html.find("divided into 3 groups"), std::string::npos) << html;
}

// A source the new-link dialog defined opens the rebuilt branch on it, with its
// sub-groups under it; a name already linked adds nothing.
TEST_F(TreeLinkedMessagesTest, ANewLinkOpensTheExternalBranchOnIt) {
    CShortcutPaneMail* pane = frameSession->GetNavigationPane();
    pane->GetTree()->Collapse(pane->GetTreeItem(pane->GetModel().GetExternalRoot()));
    // As the dialog hands it over: saved, "Treat as a Huge list" ticked with groups of 3.
    CXDBDataSource club = Definition("Club", 3);
    club.hugeList = 1;
    ASSERT_TRUE(club.SaveToFile((fs::path(GetSettingsFile().GetDataFolder()) / club.fileName).string()));
    ASSERT_TRUE(frameSession->AddExternalLink(club));
    wxTheApp->Yield(true);
    const wxTreeItemId branch = pane->GetTreeItem(pane->GetModel().GetExternalRoot());
    ASSERT_TRUE(branch.IsOk());
    EXPECT_TRUE(pane->GetTree()->IsExpanded(branch));
    const FolderItemId source = FindTreeItem(folder_kind::kExternalSource, "Club");
    ASSERT_NE(source, 0);
    EXPECT_EQ(pane->GetModel().GetChildren(source).size(), 2u);  // 5 rows in groups of 3
    EXPECT_NE(FindTreeItem(folder_kind::kExternalSubgroup, "Club: Group 2 (4 to 5)"), 0);

    EXPECT_FALSE(frameSession->AddExternalLink(club));
    EXPECT_EQ(Linked().Manager().Sources().sources.size(), 3u);
}

TEST_F(TreeLinkedMessagesTest, PersonalisedMessageToASubGroupTakesEachRowsMappedColumns) {
    const FolderItemId item = FindTreeItem(folder_kind::kExternalSubgroup, "Split: Group 1 (1 to 2)");
    ASSERT_NE(item, 0);
    ASSERT_NO_FATAL_FAILURE(RunTreeMenu(item, "Personalized Message to Group..."));
    auto* compose = dynamic_cast<CComposeMsgPersDlg*>(ComposeWindow());
    ASSERT_NE(compose, nullptr) << LastShown();
    EXPECT_EQ(compose->GetGroupLine()->GetValue(), "Split: Group 1 (1 to 2); ");
    ASSERT_EQ(compose->GetBase().subGroupRefs.size(), 1u);
    EXPECT_EQ(compose->GetBase().subGroupRefs[0].subGroupIndex, 0);

    compose->GetBody()->SetValue("Hi {First Name} {Surname}");
    compose->GetBody()->SetFocus();
    compose->OnPreview();
    ASSERT_EQ(compose->GetRowCount(), 2u) << LastShown();
    boxes.answers = {BoxAnswer::Yes};  // "about to be sent to 2 Contacts"
    compose->OnSend();
    ASSERT_TRUE(compose->IsEnded()) << LastShown();
    wxTheApp->ProcessIdle();
    ASSERT_NO_FATAL_FAILURE(SendAndReceive(1));
    std::set<std::pair<std::string, std::string>> texts;
    const auto batches = simulator->Account().Batches();
    for (const sim::SentRecipient& r : batches[0].recipients) texts.emplace(r.number, r.text);
    EXPECT_EQ(texts, (std::set<std::pair<std::string, std::string>>{{"447700900101", "Hi Carla Ruiz"},
                                                                    {"447700900102", "Hi Dev Shah"}}));
}

TEST_F(TreeLinkedMessagesTest, TheReplyLinkFormsAddressTheSourceToo) {
    const FolderItemId item = FindTreeItem(folder_kind::kExternalSource, "Customers");
    ASSERT_NE(item, 0);
    for (const int command : {res::ID_NEW_REPLY_LINK_TO_GROUP, res::ID_NEW_PERS_REPLY_LINK_TO_GROUP}) {
        SCOPED_TRACE(command);
        ASSERT_NO_FATAL_FAILURE(RunTreeMenu(item, "", command));
        auto* compose = dynamic_cast<CComposeMsgPersDlg*>(ComposeWindow());
        ASSERT_NE(compose, nullptr) << LastShown();
        EXPECT_EQ(compose->GetGroupLine()->GetValue(), "Customers; ");
        EXPECT_TRUE(compose->GetBase().groupsResolved);
        ASSERT_EQ(compose->GetBase().subGroupRefs.size(), 1u);
        EXPECT_EQ(compose->GetBase().subGroupRefs[0].sourceName, "Customers");
        boxes.yesNoCancelAnswers = {BoxAnswer::No};  // not kept as a draft
        EXPECT_TRUE(compose->RequestClose());
        wxTheApp->ProcessIdle();
    }
}

}  // namespace
}  // namespace missivant::test
