// The rules list dialog's logic: the rows it shows, what each button does to
// them, the descriptions, saving (OK) against cancelling, and Run Rules Now with
// its questions, over a real inbox manager and rules file.
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "gateway/ContactGroupStore.h"
#include "gateway/InboxManager.h"
#include "gateway/InboxRow.h"
#include "gateway/InboxRulesEditor.h"
#include "platform/UiServices.h"
#include "storage/InboxFile.h"
#include "support/ScriptedBoxes.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

// In-memory store with two named groups, 7 and 9, which is what the rule descriptions look up. The
// contact calls refuse, so a rule that needs a contact gets none from here.
class Groups : public IContactGroupStore {
public:
    std::map<std::uint32_t, std::string> names{{7, "Friends"}, {9, "Work"}};
    bool HasContact(std::uint32_t) override { return false; }
    bool AddContact(const std::string&, bool) override { return false; }
    // An unknown id is reported through the return value alone; name keeps whatever the caller put
    // in it.
    bool FindGroup(std::uint32_t id, std::string& name) override {
        auto it = names.find(id);
        if (it == names.end()) return false;
        name = it->second;
        return true;
    }
    bool UpdateGroupMembership(std::uint32_t, std::uint32_t, bool) override { return true; }
};

using test::ScriptedBoxes;

// Gives every rule the same id, 1, so the tests tell rows apart by name and position. The
// arguments run subject, operator, match text, action.
CInboxRule Rule(const std::string& name, std::int32_t subject, std::int32_t op, const std::string& match,
                std::int32_t action, std::int32_t group = 0, bool enabled = true) {
    CInboxRule r;
    r.id = 1;
    r.name = name;
    r.subject = subject;
    r.op = op;
    r.matchText = match;
    r.action = action;
    r.groupId = group;
    r.enabled = enabled ? 1 : 0;
    return r;
}

class InboxRulesEditorTest : public ::testing::Test {
protected:
    // The order matters: the folder is set before the rules are reached by path, the rules go into
    // the live list and the file, and the editor loads last because its rows are taken from the
    // live list. Each test therefore starts with live list, file and editor holding the same three
    // rules.
    void SetUp() override {
        SetMessageBoxes(&boxes);
        inbox.SetFolder(dir.path().string());
        ASSERT_TRUE(inbox.Open(CInboxFile::kFileName));
        inbox.SetContactGroupStore(&groups);
        // Must stay a reference, since a copy would take the rules and leave the manager's own
        // list empty.
        auto& live = inbox.GetRules();
        live.AddRule(Rule("Spam", 1, 1, "WIN", 3));
        live.AddRule(Rule("Pals", 2, 2, "4477", 1, 7));
        live.AddRule(Rule("Off", 1, 4, "STOP", 2, 9, false));
        ASSERT_TRUE(inbox.SaveRules());
        editor.Load();
    }
    // Takes the pointer to the boxes member out again before the fixture, and the member with it,
    // is destroyed.
    void TearDown() override {
        SetMessageBoxes(nullptr);
        inbox.Close();
    }
    // Reads the editor's rows, which may differ from the live list until a save.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (int i = 0; i < editor.GetRowCount(); ++i) out.push_back(editor.GetRow(i).rule.name);
        return out;
    }
    // The rules as the next opening of the dialog reads them from the file.
    std::vector<std::string> SavedNames() {
        CInboxRules rules;
        EXPECT_TRUE(rules.Load(inbox.GetRulesPath()));
        std::vector<std::string> out;
        // A plus marks an enabled rule and a minus a disabled one, so one comparison covers order,
        // name and check.
        for (const auto& r : rules.GetRules()) out.push_back(r.name + (r.enabled ? "+" : "-"));
        return out;
    }
    // The fixed sender does not begin with 4477, so among the starting rules only the text of a
    // row can cause a match. A failed ASSERT in here ends this helper, not the test that called
    // it.
    void AddInboxRow(std::uint32_t id, const std::string& text) {
        CInboxRow row;
        row.messageId = id;
        row.senderNumber = "27821234567";
        row.messageText = text;
        ASSERT_TRUE(inbox.AddIncomingRow(row));
        ASSERT_TRUE(inbox.Recount());
    }

    // Members are built in this order and destroyed in reverse. The host needs the inbox and the
    // editor needs the host and the groups, so they come later; the temporary folder outlives all
    // that works in it.
    test::TempDir dir;
    Groups groups;
    ScriptedBoxes boxes;
    CInboxManager inbox;
    CInboxManagerRulesHost host{inbox};
    CInboxRulesEditor editor{host, &groups};
};

TEST_F(InboxRulesEditorTest, RowsFollowTheLiveListWithTheirChecksAndDescriptions) {
    EXPECT_EQ(Names(), (std::vector<std::string>{"Spam", "Pals", "Off"}));
    EXPECT_TRUE(editor.GetRow(0).checked);
    EXPECT_FALSE(editor.GetRow(2).checked);
    EXPECT_FALSE(editor.IsChanged());
    // A delete rule has no group, yet the sentence still ends with a quoted name, which is then
    // empty.
    EXPECT_EQ(editor.GetDescription(0),
              "If the incoming message text contains 'WIN' then delete the message ''");
    EXPECT_EQ(editor.GetDescription(1),
              "If the mobile number begins with '4477' then add mobile number to group 'Friends'");
    EXPECT_EQ(editor.GetDescription(2),
              "If the incoming message text is equal to 'STOP' then remove mobile number from group 'Work'");
}

// Values outside the known ones still give a sentence. Action 0 or 7 leaves its phrase out, so two
// spaces remain before the quotes; operator 9 leaves the same gap; subject 0 reads as message
// text; and group 55, which the store does not have, gives an empty name.
TEST(InboxRuleDescription, TextsForEveryValue) {
    Groups groups;
    struct Case {
        CInboxRule rule;
        const char* expected;
    } cases[] = {
        {Rule("", 2, 3, "99", 0), "If the mobile number ends with '99' then  ''"},
        {Rule("", 0, 9, "x", 7), "If the incoming message text  'x' then  ''"},
        {Rule("", 1, 1, "x", 1, 55),
         "If the incoming message text contains 'x' then add mobile number to group ''"},
    };
    for (const auto& c : cases) EXPECT_EQ(DescribeInboxRule(c.rule, &groups), c.expected);
    // Without a store the description reads just as it does for an unknown group.
    EXPECT_EQ(DescribeInboxRule(Rule("", 1, 1, "x", 1, 7), nullptr),
              "If the incoming message text contains 'x' then add mobile number to group ''");
}

TEST_F(InboxRulesEditorTest, ButtonStatesFollowTheSelection) {
    using B = CInboxRulesButtons;
    // No selection gives the same states as a default-built set.
    EXPECT_EQ(editor.GetButtons(-1), (B{}));
    // The fourth flag needs a row above the selected one and the fifth a row below, so the first
    // row lacks the fourth and the last row lacks the fifth.
    EXPECT_EQ(editor.GetButtons(0), (B{true, true, true, false, true}));
    EXPECT_EQ(editor.GetButtons(1), (B{true, true, true, true, true}));
    EXPECT_EQ(editor.GetButtons(2), (B{true, true, true, true, false}));
    // The second call deletes what was row 1, because the rows close up after the first; only
    // "Off" is left.
    editor.Delete(0);
    editor.Delete(0);
    EXPECT_EQ(editor.GetButtons(0), (B{true, true, true, false, false}));  // the only row
}

// A move returns the row's new index so the selection can follow it, or -1 when there is nowhere
// to go. A refused move does not count as a change.
TEST_F(InboxRulesEditorTest, MovesStopAtTheEnds) {
    EXPECT_EQ(editor.MoveUp(0), -1);
    EXPECT_EQ(editor.MoveDown(2), -1);
    EXPECT_FALSE(editor.IsChanged());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Spam", "Pals", "Off"}));
    // Gives Spam, Off, Pals; moving row 0 down afterwards gives Off, Spam, Pals.
    EXPECT_EQ(editor.MoveUp(2), 1);
    EXPECT_FALSE(editor.GetRow(1).checked);  // the check state moves with the row
    EXPECT_EQ(editor.MoveDown(0), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Off", "Spam", "Pals"}));
    EXPECT_TRUE(editor.IsChanged());
}

TEST_F(InboxRulesEditorTest, OkSavesTheRowsInOrderWithTheirChecks) {
    editor.SetChecked(2, true);
    editor.SetChecked(0, false);
    // The rows are now Pals checked, Spam unchecked, Off checked, so row 0 in the edit below is
    // Pals.
    editor.MoveUp(1);
    // The copy takes the check state along, which is why the saved list holds "Off+" twice.
    const int copy = editor.Duplicate(2);
    EXPECT_EQ(copy, 3);
    // The rule for editing carries the row's check in its enabled field, so putting it back does
    // not lose the check.
    CInboxRule edited = editor.GetRuleForEdit(0);
    EXPECT_EQ(edited.enabled, 1);
    edited.name = "Friends in";
    ASSERT_TRUE(editor.ReplaceRule(0, edited));
    EXPECT_EQ(editor.AddRule(Rule("New", 1, 1, "HI", 3, 0, false)), 4);
    ASSERT_TRUE(editor.Save());
    EXPECT_FALSE(editor.IsChanged());
    EXPECT_EQ(SavedNames(), (std::vector<std::string>{"Friends in+", "Spam-", "Off+", "Off+", "New-"}));
    // A save replaces the live list too, not just the file.
    EXPECT_EQ(inbox.GetRules().GetCount(), 5);
}

// Uses each kind of change once, because a single one that worked on the live rules directly would
// leak through a cancel.
TEST_F(InboxRulesEditorTest, CancelKeepsTheLiveListAndTheFile) {
    editor.Delete(0);
    editor.AddRule(Rule("New", 1, 1, "HI", 3));
    CInboxRule edited = editor.GetRuleForEdit(0);
    edited.matchText = "CHANGED";
    editor.ReplaceRule(0, edited);
    editor.Duplicate(0);
    // Cancel: the editor goes without saving.
    EXPECT_EQ(SavedNames(), (std::vector<std::string>{"Spam+", "Pals+", "Off-"}));
    // Stops the test here if the count is wrong, since the next line indexes the list.
    ASSERT_EQ(inbox.GetRules().GetCount(), 3);
    // Row 0 in the editor was this rule after the delete, so the old text shows that the edit
    // touched only the editor's copy.
    EXPECT_EQ(inbox.GetRules().GetRules()[1].matchText, "4477");
    CInboxRulesEditor reopened(host, &groups);
    reopened.Load();
    EXPECT_EQ(reopened.GetRowCount(), 3);
    EXPECT_EQ(reopened.GetRow(0).rule.name, "Spam");
}

TEST_F(InboxRulesEditorTest, FailedSaveKeepsTheLiveListAndTheChanges) {
    editor.Delete(0);
    // The file has to go first, as a directory cannot be created over it. A directory in its place
    // makes writing fail whatever rights the user has.
    std::filesystem::remove(inbox.GetRulesPath());
    std::filesystem::create_directory(inbox.GetRulesPath());  // the file cannot be written
    EXPECT_FALSE(editor.Save());
    EXPECT_TRUE(editor.IsChanged());
    // Still three although the editor has two rows: a failed write must not leave the live list
    // ahead of the file.
    EXPECT_EQ(inbox.GetRules().GetCount(), 3);
}

TEST_F(InboxRulesEditorTest, RunWithUnsavedChangesAnsweredNoRunsNothing) {
    // "Spam" would delete this row, so its survival shows that no rule ran.
    AddInboxRow(1, "win a prize");
    editor.Delete(1);
    boxes.answers = {BoxAnswer::No};
    EXPECT_FALSE(editor.RunRulesNow());
    EXPECT_EQ(boxes.asked,
              std::vector<std::string>{"Changes to rules need to be saved before continuing.\n\nContinue?"});
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(inbox.GetMessageCount(), 1);
    // Answering No also leaves the file alone, with the deleted "Pals" still in it.
    EXPECT_EQ(SavedNames().size(), 3u);
}

TEST_F(InboxRulesEditorTest, RunSavesThenAsksThenReports) {
    // The first row contains WIN once upper-cased and is deleted by "Spam"; the second matches
    // nothing, so one of two messages remains.
    AddInboxRow(1, "win a prize");
    AddInboxRow(2, "hello");
    editor.Delete(1);
    // The first answer allows the save, the second the run.
    boxes.answers = {BoxAnswer::Yes, BoxAnswer::Yes};
    std::vector<bool> busy;
    EXPECT_TRUE(editor.RunRulesNow([&](bool b) { busy.push_back(b); }));
    EXPECT_EQ(boxes.asked,
              (std::vector<std::string>{"Changes to rules need to be saved before continuing.\n\nContinue?",
                                        "Run rules against Inbox now?"}));
    // The callback is told true when the work starts and false when it ends, once each.
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    EXPECT_EQ(SavedNames(), (std::vector<std::string>{"Spam+", "Off-"}));
    EXPECT_FALSE(editor.IsChanged());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].second, BoxIcon::Information);
    EXPECT_FALSE(boxes.shown[0].first.empty());
    EXPECT_NE(boxes.shown[0].first.front(), '\n');  // the report is shown trimmed
    EXPECT_NE(boxes.shown[0].first.back(), '\n');
    EXPECT_EQ(inbox.GetMessageCount(), 1);
}

TEST_F(InboxRulesEditorTest, RunWithoutMatchesSaysSo) {
    AddInboxRow(1, "hello");
    boxes.answers = {BoxAnswer::Yes};
    // True means that the rules were run, even when none matched; false is what a No gives.
    EXPECT_TRUE(editor.RunRulesNow());
    EXPECT_EQ(boxes.asked, std::vector<std::string>{"Run rules against Inbox now?"});  // nothing to save
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first,
              "Rules have been applied.\n\nNo messages matched any rules. No changes were made.");
}

TEST_F(InboxRulesEditorTest, RunAnsweredNoRunsNothing) {
    // A row that "Spam" would delete, so the count of 1 at the end proves that nothing ran.
    AddInboxRow(1, "win");
    boxes.answers = {BoxAnswer::No};
    EXPECT_FALSE(editor.RunRulesNow());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(inbox.GetMessageCount(), 1);
}

// A plainly constructed rule has 0 in all these fields and is off, so the starting values for a
// new rule have to be set by MakeNewRule.
TEST(InboxRulesEditorNewRule, StartsWithTextContainsAndTurnedOn) {
    const CInboxRule rule = CInboxRulesEditor::MakeNewRule();
    EXPECT_EQ(rule.subject, CInboxRule::kSubjectText);
    EXPECT_EQ(rule.op, CInboxRule::kOperatorContains);
    EXPECT_EQ(rule.action, CInboxRule::kActionNone);
    EXPECT_EQ(rule.enabled, 1);
}

}  // namespace
}  // namespace missivant
