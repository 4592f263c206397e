// The folder tree's commands over the linked sources, without windows: the link
// file that Remove Link deletes (never outside the data folder), Refresh by the
// selected item's kind, Remove Link's question and its order, and the contacts of
// an external sub-group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/UiServices.h"
#include "shell/LinkCommands.h"
#include "shell/ViewIds.h"
#include "sources/LinkedContactSources.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"

namespace missivant::test {
namespace {

// Runs the folder tree's link commands with the surroundings replaced: RecordingHost hands out the
// selected item and writes what it is told into one ordered list, ScriptedBoxes gives the answers
// and keeps what was asked and shown, and a temporary folder holds the link files. A fixture test
// puts sources straight into the linked manager, selects an item by kind and text, runs a command,
// and then compares the host's list, the boxes, the files on disk and the source count. The first
// test skips the fixture and calls RemoveLinkFile directly.
TEST(RemoveLinkFile, OnlyABareLinkFileOfTheDataFolderIsDeleted) {
    TempDir dir;
    fs::create_directories(dir / "data");
    dir.Write("data/Shop.qxdb", "link");
    dir.Write("data/notes.txt", "keep");
    dir.Write("outside.qxdb", "keep");
    // The folder link "up" leads back to the temporary folder, so data/up/outside.qxdb reaches the
    // outside file by a name without "..".
    fs::create_directory_symlink(dir.path(), dir / "data" / "up");
    // Alias.qxdb has a bare name and the exact extension and lies in the data folder, so the name
    // alone cannot show that it must be refused.
    fs::create_symlink(dir / "outside.qxdb", dir / "data" / "Alias.qxdb");
    const std::string data = (dir / "data").string();
    // The rows share one folder and run in order. The row that really deletes Shop.qxdb stands
    // last, so the refusals before it are tested while the file is still there.
    const struct {
        std::string name;
        LinkFileRemoval result;
    } cases[] = {
        {"notes.txt", LinkFileRemoval::NotALinkFile},
        {"Shop.QXDB", LinkFileRemoval::NotALinkFile},  // the extension is compared exactly
        {"../outside.qxdb", LinkFileRemoval::NotALinkFile},
        {"up/outside.qxdb", LinkFileRemoval::NotALinkFile},
        {(dir / "outside.qxdb").string(), LinkFileRemoval::NotALinkFile},
        {"Alias.qxdb", LinkFileRemoval::NotALinkFile},  // a link to a file elsewhere
        {"", LinkFileRemoval::NotALinkFile},
        {"Gone.qxdb", LinkFileRemoval::Missing},
        {"Shop.qxdb", LinkFileRemoval::Removed},
    };
    for (const auto& c : cases) {
        std::string path;
        EXPECT_EQ(RemoveLinkFile(data, c.name, path), c.result) << c.name;
        // The path is filled in whatever the result. It is a plain join: "../outside.qxdb" keeps
        // its dots, and an absolute name replaces the data folder, as fs::path's operator/ does.
        EXPECT_EQ(path, (fs::path(data) / c.name).string());
    }
    EXPECT_FALSE(fs::exists(dir / "data" / "Shop.qxdb"));
    // Four rows lead to this file: by "..", through the folder link, by its absolute path and
    // through the alias. Its unchanged content shows that none of them was followed.
    EXPECT_EQ(ReadFile(dir / "outside.qxdb"), "keep");
    EXPECT_EQ(ReadFile(dir / "data" / "notes.txt"), "keep");
}

// One list takes the calls of different kinds, so a test can compare their order. Arguments are
// joined by spaces: ShowResourcePage("XDBROOT.HTM", 11) is kept as "page XDBROOT.HTM 11".
class RecordingHost : public ILinkCommandsHost {
public:
    // Kind 0 stands for no selection: the answer is false and the three output arguments stay as
    // the caller had them.
    bool GetSelectedItem(int& k, std::int32_t& d, std::string& t) override {
        if (kind == 0) return false;
        k = kind;
        d = data;
        t = text;
        return true;
    }
    std::string GetDataFolder() override { return folder; }
    void ShowStaticMessage(const std::string& t) override { calls.push_back("message " + t); }
    void CloseStaticMessage() override { calls.push_back("close message"); }
    void SetNavigationEnabled(bool enabled) override { calls.push_back(enabled ? "enable" : "disable"); }
    void ShowProgress(const std::string& t, int steps) override {
        calls.push_back("progress " + t + " " + std::to_string(steps));
    }
    void CloseProgress() override { calls.push_back("close progress"); }
    void ShowResourcePage(const std::string& page, int k) override {
        calls.push_back("page " + page + " " + std::to_string(k));
    }
    void ShowContactsView() override { calls.push_back("contacts"); }
    void SourcesChanged() override { calls.push_back("sources changed"); }
    // The flag is not recorded, so an expectation on this entry says nothing about its value.
    void ReloadSourceView(const std::string& name, bool) override { calls.push_back("reload " + name); }
    void SourceRemoved(const std::string& name) override { calls.push_back("removed " + name); }
    void ExpandOutlookBranch() override { calls.push_back("expand"); }
    void ShowSubgroupContacts(int source, int subGroup, const std::string& name) override {
        calls.push_back("subgroup " + std::to_string(source) + " " + std::to_string(subGroup) + " " + name);
    }

    int kind = 0;
    std::int32_t data = 0;
    std::string text;
    std::string folder;
    // Nothing here empties the list between commands, so a test that runs several sees the entries
    // of the earlier ones too.
    std::vector<std::string> calls;
};

class LinkCommandsTest : public ::testing::Test {
protected:
    // The driver manager is reported as present by default, so the tests do not depend on what is
    // installed on the machine.
    void SetUp() override {
        SetMessageBoxes(&boxes);
        fs::create_directories(dir / "data");
        host.folder = (dir / "data").string();
        commands.SetOdbcCheck([] { return true; });
    }
    // The boxes are a member of the fixture, so the global pointer to them must be dropped before
    // the fixture is destroyed.
    void TearDown() override { SetMessageBoxes(nullptr); }
    // Only the list entry is made; a test that needs the link file on disk writes it itself. The
    // reference points into the list, so a later AddSource may leave it dangling.
    CXDBDataSource& AddSource(const std::string& name, const std::string& fileName) {
        CXDBDataSource source;
        source.uniqueName = name;
        source.fileName = fileName;
        linked.Manager().Sources().sources.push_back(source);
        return linked.Manager().Sources().sources.back();
    }
    // Sets the three fields together, so no data value of an earlier selection stays behind.
    void SelectItem(int kind, const std::string& text, std::int32_t data = 0) {
        host.kind = kind;
        host.text = text;
        host.data = data;
    }

    TempDir dir;
    ScriptedBoxes boxes;
    RecordingHost host;
    CLinkedContactSources linked;
    // Declared last because it works on linked and host, which must be built before it and outlive
    // it.
    CLinkCommands commands{linked, host};
};

TEST_F(LinkCommandsTest, RefreshGoesByTheSelectedKind) {
    // Kind 0 makes the host report no selection; it ends at the same warning as the kinds that
    // Refresh does not handle.
    for (const int kind : {0, view_id::kContacts, view_id::kContactsGroup, folder_kind::kExternalSubgroup}) {
        SelectItem(kind, "x");
        commands.Refresh();
        ASSERT_FALSE(boxes.shown.empty()) << kind;
        EXPECT_EQ(boxes.shown.back().first, link_texts::kFolderTypeNotFound);
        EXPECT_EQ(boxes.shown.back().second, BoxIcon::Warning);
    }
    // Every source: without the driver manager it says so; a No changes nothing.
    SelectItem(folder_kind::kExternalRoot, "External Contacts");
    commands.SetOdbcCheck([] { return false; });
    commands.Refresh();
    EXPECT_EQ(boxes.shown.back().first, link_texts::kNoOdbc);
    // The driver check comes before the question, so the user is not asked about a refresh that
    // cannot run.
    EXPECT_TRUE(boxes.asked.empty());
    commands.SetOdbcCheck([] { return true; });
    boxes.answers = {BoxAnswer::No};
    commands.Refresh();
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0], link_texts::kRefreshAll);
    // The list has not been emptied since the start, so this covers the four refused kinds, the
    // missing driver manager and the No.
    EXPECT_TRUE(host.calls.empty());
    // Yes over no sources: the external sources' page, the progress closed.
    boxes.answers = {BoxAnswer::Yes};
    commands.Refresh();
    // With no source there is no progress step to show, yet the closing call still comes at the
    // end.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"sources changed", "page XDBROOT.HTM 11", "close progress"}));
}

// The runs share one source list, so the counts build on each other: 2 after the No, 2 after the
// refusal, 1 after the removal, and 2 again once Lost is added.
TEST_F(LinkCommandsTest, RemoveLinkAsksThenDeletesTheFileBeforeTheSourceGoes) {
    AddSource("Shop", "Shop.qxdb");
    AddSource("Other", "../outside.qxdb");
    dir.Write("data/Shop.qxdb", "link");
    dir.Write("outside.qxdb", "keep");

    SelectItem(folder_kind::kExternalSource, "Shop");
    boxes.answers = {BoxAnswer::No};
    commands.RemoveLink();
    // The question names the source by its unique name, not by its link file.
    EXPECT_EQ(boxes.asked.back(), "Remove this link: Shop");
    EXPECT_TRUE(fs::exists(dir / "data" / "Shop.qxdb"));
    EXPECT_EQ(linked.Manager().Sources().Count(), 2);

    // A stored name that leaves the data folder is refused; the source stays.
    SelectItem(folder_kind::kExternalSource, "Other");
    boxes.answers = {BoxAnswer::Yes};
    commands.RemoveLink();
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The message shows the joined path with its ".." still in it, so the expected text is built
    // the same way and not normalised.
    EXPECT_EQ(boxes.shown[0].first, "Not a valid Missivant database link file.\n\nCannot delete " +
                                        (dir / "data" / "../outside.qxdb").string());
    EXPECT_EQ(boxes.shown[0].second, BoxIcon::Information);
    EXPECT_EQ(ReadFile(dir / "outside.qxdb"), "keep");
    EXPECT_EQ(linked.Manager().Sources().Count(), 2);
    // Neither a No nor a refused deletion tells the host anything.
    EXPECT_TRUE(host.calls.empty());

    SelectItem(folder_kind::kExternalSource, "Shop");
    boxes.answers = {BoxAnswer::Yes};
    commands.RemoveLink();
    // The deletion has to succeed before the source is dropped; the other way round, a file that
    // could not be deleted would be left behind without its source in the list.
    EXPECT_FALSE(fs::exists(dir / "data" / "Shop.qxdb"));
    ASSERT_EQ(linked.Manager().Sources().Count(), 1);
    // Shop was at index 0 and Other at 1, so finding Other at 0 shows that the right entry was
    // erased.
    EXPECT_EQ(linked.Manager().Sources().sources[0].uniqueName, "Other");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"removed Shop", "sources changed", "contacts"}));

    // A file already gone: said so, and the source stays.
    AddSource("Lost", "Lost.qxdb");
    SelectItem(folder_kind::kExternalSource, "Lost");
    boxes.answers = {BoxAnswer::Yes};
    commands.RemoveLink();
    EXPECT_EQ(boxes.shown.back().first, "Missivant database link file does not exist.\n\nCannot delete " +
                                            (dir / "data" / "Lost.qxdb").string());
    EXPECT_EQ(linked.Manager().Sources().Count(), 2);
    // An item that names no source asks nothing.
    SelectItem(folder_kind::kExternalSource, "Nobody");
    const std::size_t asked = boxes.asked.size();
    commands.RemoveLink();
    EXPECT_EQ(boxes.asked.size(), asked);
}

TEST_F(LinkCommandsTest, ASubGroupItemOpensItsLoadedContacts) {
    CXDBDataSource& big = AddSource("Big", "Big.qxdb");
    big.hugeList = 1;
    CXDBSubGroup group;
    group.name = "Big: Group 1 (1 to 2)";
    group.firstRow = 1;
    group.lastRow = 2;
    CContactEntry ann;
    ann.SetContactID(7);
    ann.SetMobileNumber("0821110001");
    group.contacts.SetContact(ann);
    // The group is copied into the index here, so its contact has to be set before this line.
    big.index.subGroups.push_back(group);

    // The text matches the group exactly; the kind alone makes this a refusal.
    SelectItem(folder_kind::kExternalSource, "Big: Group 1 (1 to 2)");
    EXPECT_FALSE(commands.ViewSubgroupContacts());  // not a sub-group item
    // Here the kind is right, but no group has this name.
    SelectItem(folder_kind::kExternalSubgroup, "Big: Group 9 (1 to 2)");
    EXPECT_FALSE(commands.ViewSubgroupContacts());
    SelectItem(folder_kind::kExternalSubgroup, "Big: Group 1 (1 to 2)", 2);
    EXPECT_TRUE(commands.ViewSubgroupContacts());
    // The two zeros are the positions of the only source and its only group; the item's data value
    // 2 does not appear. A single entry also shows that the two refusals called nothing.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"subgroup 0 0 Big: Group 1 (1 to 2)"}));
}

TEST_F(LinkCommandsTest, LoadingTheContactFoldersDisablesThePaneMeanwhile) {
    // No folder tree is configured: the load fails, and the pane comes back.
    linked.Link().GetAddressBook().SetApplicationFactory([] { return nullptr; });
    EXPECT_FALSE(commands.LoadContactFolders());
    // The first two and the last two entries are checked, and what comes between is left open.
    // With fewer than four, the pairs would overlap or the indexes would leave the list.
    ASSERT_GE(host.calls.size(), 4u);
    EXPECT_EQ(host.calls.front(), std::string("message ") + link_texts::kLoadingFolders);
    EXPECT_EQ(host.calls[1], "disable");
    EXPECT_EQ(host.calls[host.calls.size() - 2], "enable");
    EXPECT_EQ(host.calls.back(), "close message");
}

}  // namespace
}  // namespace missivant::test
