/*
 * Translates between a stored rule and the list positions a dialog shows, and checks the result.
 * Show turns a rule into positions and Read turns positions back into a new rule, which Validate
 * then judges on its own. Group positions are indexes into the list LoadGroups fills, so it must
 * run before Show and Read and not between them.
 */
#include "gateway/InboxRuleForm.h"

#include <array>

namespace missivant {
namespace {

// Same order as OperatorTexts, so change both together: entry 1, "is equal to", gives operator 4,
// not 2.
constexpr std::array<int, 4> kOperatorOrder = {CInboxRule::kOperatorContains, CInboxRule::kOperatorEquals,
                                               CInboxRule::kOperatorBeginsWith,
                                               CInboxRule::kOperatorEndsWith};

bool IsGroupAction(int action) {
    return action == CInboxRule::kActionAddToGroup || action == CInboxRule::kActionRemoveFromGroup;
}

}  // namespace

const std::vector<std::string>& CInboxRuleForm::SubjectTexts() {
    static const std::vector<std::string> texts = {"if the message text", "if the mobile number"};
    return texts;
}

const std::vector<std::string>& CInboxRuleForm::OperatorTexts() {
    static const std::vector<std::string> texts = {"contains", "is equal to", "starts with", "ends with"};
    return texts;
}

const std::vector<std::string>& CInboxRuleForm::ActionTexts() {
    // An entry's position is the action number itself; Show and Read copy it without a table, so
    // the order is fixed.
    static const std::vector<std::string> texts = {
        "< select an action >", "add the mobile number to the group",
        "remove the mobile number from the group", "delete the message from the Inbox"};
    return texts;
}

int CInboxRuleForm::OperatorAt(int index) {
    // No selection (-1) becomes 0, which lies outside the operators 1 to 4, so Validate reports
    // it.
    if (index < 0 || index >= static_cast<int>(kOperatorOrder.size())) return 0;
    return kOperatorOrder[static_cast<std::size_t>(index)];
}

int CInboxRuleForm::OperatorIndex(int op) {
    for (std::size_t i = 0; i < kOperatorOrder.size(); ++i)
        if (kOperatorOrder[i] == op) return static_cast<int>(i);
    return -1;
}

bool CInboxRuleForm::LoadGroups() {
    // Cleared before the store is checked, so no groups of an earlier load remain when there is no
    // store.
    groups_.clear();
    if (store_ == nullptr) return false;
    return store_->ListGroups(groups_);
}

CInboxRuleFormValues CInboxRuleForm::Show(const CInboxRule& rule) const {
    CInboxRuleFormValues values;
    values.name = rule.name;
    // The fixed lists start on their first entry; the rule's values replace it.
    if (rule.subject == CInboxRule::kSubjectText || rule.subject == CInboxRule::kSubjectNumber)
        values.subject = rule.subject - 1;
    if (rule.action >= CInboxRule::kActionNone && rule.action <= CInboxRule::kActionDelete)
        values.action = rule.action;
    // Unlike subject and action, an unknown operator has no fallback entry: it shows as -1.
    values.op = OperatorIndex(rule.op);
    values.group = -1;
    if (IsGroupAction(rule.action)) {
        // A group that is no longer in the list leaves -1, so Read does not carry its old id over.
        for (std::size_t i = 0; i < groups_.size(); ++i)
            if (groups_[i].id == static_cast<std::uint32_t>(rule.groupId)) values.group = static_cast<int>(i);
    }
    values.matchText = rule.matchText;
    values.enabled = rule.enabled != 0;
    return values;
}

CInboxRule CInboxRuleForm::Read(const CInboxRuleFormValues& values) const {
    CInboxRule rule;
    rule.name = values.name;
    // Undoes the -1 in Show: entry 0 is subject 1, and no selection (-1) gives 0, which Validate
    // rejects.
    rule.subject = values.subject + 1;
    rule.action = values.action;
    rule.op = OperatorAt(values.op);
    if (IsGroupAction(rule.action) && values.group >= 0 && values.group < static_cast<int>(groups_.size())) {
        const CGroupChoice& group = groups_[static_cast<std::size_t>(values.group)];
        rule.groupId = static_cast<std::int32_t>(group.id);
        rule.groupName = group.name;
    }
    rule.matchText = values.matchText;
    rule.enabled = values.enabled ? 1 : 0;
    return rule;
}

std::string CInboxRuleForm::Validate(const CInboxRule& rule) {
    std::string messages;
    // The range starts at 1, so the placeholder entry, action 0, is refused although Show accepts
    // it.
    if (rule.action < CInboxRule::kActionAddToGroup || rule.action > CInboxRule::kActionDelete)
        messages += inbox_rule_texts::kInvalidAction;
    if (rule.subject != CInboxRule::kSubjectText && rule.subject != CInboxRule::kSubjectNumber)
        messages += inbox_rule_texts::kInvalidSubject;
    if (rule.op < CInboxRule::kOperatorContains || rule.op > CInboxRule::kOperatorEquals)
        messages += inbox_rule_texts::kInvalidOperator;
    // Only group actions are checked here: action 0 without a group brings the action message but
    // not this one.
    if (IsGroupAction(rule.action) && rule.groupId == 0) messages += inbox_rule_texts::kInvalidGroup;
    if (rule.action != CInboxRule::kActionDelete && rule.matchText.empty())
        messages += inbox_rule_texts::kNoMatchText;
    return messages;
}

}  // namespace missivant
