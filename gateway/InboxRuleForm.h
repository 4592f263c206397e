// CInboxRuleForm: what the "Incoming Message Rule Properties" dialog does,
// without the window: the texts of its choice lists, which entry shows a rule,
// how the entries read back into a rule, and the validation with its texts.
// Owned by the dialog; used on the UI thread only.
#pragma once

#include <string>
#include <vector>

#include "gateway/ContactGroupStore.h"
#include "gateway/InboxRules.h"

namespace missivant {

namespace inbox_rule_texts {
inline constexpr char kGroupsNotLoaded[] = "Warning. Not all groups were loaded for selection.";
inline constexpr char kValidationFailed[] = "Validation failed. Please correct, then try again:\n\n";
inline constexpr char kInvalidAction[] = "Invalid action command.\n";
inline constexpr char kInvalidSubject[] = "Invalid rule type.\n";
inline constexpr char kInvalidOperator[] = "Invalid or unsupported operator\n";
inline constexpr char kInvalidGroup[] = "Invalid group identifier\n";
inline constexpr char kNoMatchText[] = "Match criteria not specified\n";
inline constexpr char kTurnOn[] = "Turn this rule on";
}  // namespace inbox_rule_texts

// What the dialog's controls hold: the selected entry of each choice (-1: none).
struct CInboxRuleFormValues {
    std::string name;
    int subject = 0;
    int op = 0;
    std::string matchText;
    int action = 0;
    int group = -1;  // index into the form's groups
    bool enabled = false;
    bool operator==(const CInboxRuleFormValues&) const = default;
};

class CInboxRuleForm {
public:
    // "if the message text", "if the mobile number" (subjects 1, 2).
    static const std::vector<std::string>& SubjectTexts();
    // "contains", "is equal to", "starts with", "ends with" (operators 1, 4, 2, 3).
    static const std::vector<std::string>& OperatorTexts();
    // "< select an action >" and the three actions (actions 0 to 3).
    static const std::vector<std::string>& ActionTexts();
    // The operator of an entry of OperatorTexts (0 for none), and the entry of an
    // operator (-1 for one outside 1 to 4).
    static int OperatorAt(int index);
    static int OperatorIndex(int op);
    // The group choice is hidden for the delete action only.
    static bool IsGroupChoiceShown(int actionIndex) { return actionIndex != CInboxRule::kActionDelete; }

    // `groups` fills the group choice; it may be null (no groups).
    explicit CInboxRuleForm(IContactGroupStore* groups) : store_(groups) {}

    // Reads every group; false when not all could be read (the warning is due).
    bool LoadGroups();
    const std::vector<CGroupChoice>& GetGroups() const { return groups_; }

    // The entries that show `rule` (the group only for the two group actions).
    CInboxRuleFormValues Show(const CInboxRule& rule) const;
    // The rule the entries describe (a reset rule, filled).
    CInboxRule Read(const CInboxRuleFormValues& values) const;

    // Every validation message that applies, in order; empty when the rule is valid.
    static std::string Validate(const CInboxRule& rule);

private:
    IContactGroupStore* store_;
    std::vector<CGroupChoice> groups_;
};

}  // namespace missivant
