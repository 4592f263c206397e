// The rule properties dialog's logic: its choice texts, which entries show a
// rule, how the entries read back, and the validation messages in their order.
#include <gtest/gtest.h>

#include "gateway/InboxRuleForm.h"
#include "gateway/InboxRulesEditor.h"

namespace missivant {
namespace {

// Supplies two groups to the form. The contact functions give fixed answers, as these tests depend
// on the group list alone.
class ListedGroups : public IContactGroupStore {
public:
    std::vector<CGroupChoice> groups{{7, "Friends"}, {9, "Work"}};
    // The result of ListGroups. When false, the groups are still filled in, which imitates a list
    // that could be read only in part.
    bool complete = true;
    bool HasContact(std::uint32_t) override { return false; }
    bool AddContact(const std::string&, bool) override { return false; }
    bool FindGroup(std::uint32_t, std::string&) override { return false; }
    bool UpdateGroupMembership(std::uint32_t, std::uint32_t, bool) override { return true; }
    bool ListGroups(std::vector<CGroupChoice>& out) override {
        out = groups;
        return complete;
    }
};

TEST(InboxRuleForm, ChoiceTextsAndOperatorOrder) {
    EXPECT_EQ(CInboxRuleForm::SubjectTexts(),
              (std::vector<std::string>{"if the message text", "if the mobile number"}));
    EXPECT_EQ(CInboxRuleForm::OperatorTexts(),
              (std::vector<std::string>{"contains", "is equal to", "starts with", "ends with"}));
    EXPECT_EQ(CInboxRuleForm::ActionTexts(),
              (std::vector<std::string>{"< select an action >", "add the mobile number to the group",
                                        "remove the mobile number from the group",
                                        "delete the message from the Inbox"}));
    // The entries are not in the order of the stored operator numbers: "is equal to" is the second
    // entry but is stored as 4. Going between list and rule therefore needs a conversion both
    // ways, where 0 means no operator and -1 means no entry.
    const int ops[] = {1, 4, 2, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(CInboxRuleForm::OperatorAt(i), ops[i]);
        EXPECT_EQ(CInboxRuleForm::OperatorIndex(ops[i]), i);
    }
    EXPECT_EQ(CInboxRuleForm::OperatorAt(-1), 0);
    EXPECT_EQ(CInboxRuleForm::OperatorIndex(0), -1);
    EXPECT_EQ(CInboxRuleForm::OperatorIndex(5), -1);
    // Deleting, action 3, needs no group, so the choice is hidden for it. It stays visible while
    // no action has been picked.
    EXPECT_FALSE(CInboxRuleForm::IsGroupChoiceShown(3));
    EXPECT_TRUE(CInboxRuleForm::IsGroupChoiceShown(0));
    EXPECT_TRUE(CInboxRuleForm::IsGroupChoiceShown(2));
}

TEST(InboxRuleForm, GroupsLoadOrWarn) {
    ListedGroups store;
    CInboxRuleForm form(&store);
    EXPECT_TRUE(form.LoadGroups());
    EXPECT_EQ(form.GetGroups().size(), 2u);
    store.complete = false;
    EXPECT_FALSE(form.LoadGroups());
    // A form without a store is allowed; it warns like a failed load and has no groups to offer.
    CInboxRuleForm none(nullptr);
    EXPECT_FALSE(none.LoadGroups());
    EXPECT_TRUE(none.GetGroups().empty());
}

TEST(InboxRuleForm, ShowsARule) {
    ListedGroups store;
    CInboxRuleForm form(&store);
    form.LoadGroups();
    struct Case {
        const char* what;
        std::int32_t subject, op, action, group;
        // The values run: name, subject entry, operator entry, match text, action entry, group
        // entry, enabled. In the first case subject 2 is entry 1, operator 3 is entry 3 and group
        // 9 is entry 1. For unknown numbers, subject and action fall back to entry 0, while
        // operator and group become -1.
        CInboxRuleFormValues expected;
    } cases[] = {
        {"number, ends with, remove from Work", 2, 3, 2, 9, {"r", 1, 3, "m", 2, 1, true}},
        {"text, equals, add to Friends", 1, 4, 1, 7, {"r", 0, 1, "m", 1, 0, true}},
        {"unknown group", 1, 1, 1, 55, {"r", 0, 0, "m", 1, -1, true}},
        {"delete shows no group", 1, 2, 3, 7, {"r", 0, 2, "m", 3, -1, true}},
        {"unknown operator, subject and action", 0, 9, 8, 0, {"r", 0, -1, "m", 0, -1, true}},
    };
    for (const auto& c : cases) {
        CInboxRule rule;
        rule.name = std::string("r");  // not a literal: see MessageSummaryTest
        rule.matchText = std::string("m");
        rule.enabled = 1;
        rule.subject = c.subject;
        rule.op = c.op;
        rule.action = c.action;
        rule.groupId = c.group;
        EXPECT_EQ(form.Show(rule), c.expected) << c.what;
    }
}

TEST(InboxRuleForm, ReadsTheEntriesIntoAResetRule) {
    ListedGroups store;
    CInboxRuleForm form(&store);
    form.LoadGroups();
    // The way back from entries to stored numbers: subject entry 1 gives 2, operator entry 2 gives
    // 2 and group entry 1 gives group 9 with its name. The entries carry no id, so the rule comes
    // back with -1.
    CInboxRule rule = form.Read({"Work", 1, 2, "447", 2, 1, true});
    EXPECT_EQ(rule.id, -1);
    EXPECT_EQ(rule.name, "Work");
    EXPECT_EQ(rule.subject, 2);
    EXPECT_EQ(rule.op, 2);  // "starts with"
    EXPECT_EQ(rule.action, 2);
    EXPECT_EQ(rule.groupId, 9);
    EXPECT_EQ(rule.groupName, "Work");
    EXPECT_EQ(rule.matchText, "447");
    EXPECT_EQ(rule.enabled, 1);

    // Operator entry -1 is read as 0, which validation later rejects, and group entry 1 is ignored
    // because the action is a delete.
    rule = form.Read({"x", 0, -1, "", 3, 1, false});  // delete: the group is not read
    EXPECT_EQ(rule.op, 0);
    EXPECT_EQ(rule.groupId, 0);
    EXPECT_EQ(rule.enabled, 0);
    rule = form.Read({"x", 0, 0, "a", 1, -1, true});  // no group selected
    EXPECT_EQ(rule.groupId, 0);
}

// Messages come in a fixed order: action, rule type, operator, group, match text. Each ends with a
// line feed, and an empty result means the rule is valid. A delete rule may go without match text,
// and a group is demanded only for actions 1 and 2.
TEST(InboxRuleForm, ValidationCollectsEveryMessageInOrder) {
    struct Case {
        const char* what;
        std::int32_t subject, op, action, group;
        const char* match;
        const char* expected;
    } cases[] = {
        {"valid group rule", 1, 1, 1, 7, "a", ""},
        {"delete without match text", 2, 4, 3, 0, "", ""},
        {"no action, no text", 1, 1, 0, 0, "", "Invalid action command.\nMatch criteria not specified\n"},
        {"everything wrong", 0, 0, 1, 0, "",
         "Invalid rule type.\nInvalid or unsupported operator\nInvalid group identifier\nMatch criteria not "
         "specified\n"},
        {"action out of range", 3, 5, 4, 0, "a",
         "Invalid action command.\nInvalid rule type.\nInvalid or unsupported operator\n"},
        {"remove without group", 2, 3, 2, 0, "a", "Invalid group identifier\n"},
    };
    for (const auto& c : cases) {
        CInboxRule rule;
        rule.subject = c.subject;
        rule.op = c.op;
        rule.action = c.action;
        rule.groupId = c.group;
        rule.matchText = c.match;
        EXPECT_EQ(CInboxRuleForm::Validate(rule), c.expected) << c.what;
    }
}

TEST(InboxRuleForm, ANewRuleLeftAsItIsFailsWithTwoMessages) {
    ListedGroups store;
    CInboxRuleForm form(&store);
    form.LoadGroups();
    const CInboxRuleFormValues shown = form.Show(CInboxRulesEditor::MakeNewRule());
    EXPECT_EQ(shown.action, 0);
    // Showing a new rule and reading it straight back must not add faults of its own. Its subject
    // and operator are valid from the start, so only the missing action and match text are
    // reported.
    EXPECT_EQ(CInboxRuleForm::Validate(form.Read(shown)),
              "Invalid action command.\nMatch criteria not specified\n");
}

}  // namespace
}  // namespace missivant
