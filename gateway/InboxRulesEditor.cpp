/*
 * Edits the inbox rules on a private copy. Load fills the rows from the host's live list, the row
 * operations change only that copy and set the changed flag, and Save writes the rows back through
 * the host. While a row is being edited its check box is the authority on whether the rule is on;
 * the rule's enabled flag is brought into line when the rule is handed out or saved. RunRulesNow
 * therefore has to save first, because the host runs the live list and knows nothing of the rows.
 */
#include "gateway/InboxRulesEditor.h"

#include <cstdio>
#include <utility>

#include "gateway/ContactGroupStore.h"
#include "gateway/InboxManager.h"
#include "platform/UiServices.h"

namespace missivant {
namespace {

const char* SubjectText(std::int32_t subject) {
    return subject == CInboxRule::kSubjectNumber ? "mobile number" : "incoming message text";
}

const char* OperatorText(std::int32_t op) {
    switch (op) {
        case CInboxRule::kOperatorContains:
            return "contains";
        case CInboxRule::kOperatorBeginsWith:
            return "begins with";
        case CInboxRule::kOperatorEndsWith:
            return "ends with";
        case CInboxRule::kOperatorEquals:
            return "is equal to";
        default:
            return "";
    }
}

const char* ActionText(std::int32_t action) {
    switch (action) {
        case CInboxRule::kActionAddToGroup:
            return "add mobile number to group";
        case CInboxRule::kActionRemoveFromGroup:
            return "remove mobile number from group";
        case CInboxRule::kActionDelete:
            return "delete the message";
        default:
            return "";
    }
}

std::string Trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

}  // namespace

CInboxRules& CInboxManagerRulesHost::GetRules() {
    return manager_.GetRules();
}
bool CInboxManagerRulesHost::SaveRules() {
    return manager_.SaveRules();
}
bool CInboxManagerRulesHost::ApplyRules(std::string& report) {
    return manager_.ApplyRules(report);
}

std::string DescribeInboxRule(const CInboxRule& rule, IContactGroupStore* groups) {
    std::string groupName;
    // Group id 0 and a null store both skip the lookup and leave the name empty. The name is
    // cleared after a failed lookup so that nothing the store may have written shows.
    if (groups != nullptr && rule.groupId != 0 &&
        !groups->FindGroup(static_cast<std::uint32_t>(rule.groupId), groupName))
        groupName.clear();
    // The quoted group name is appended for every action. Subject 2, operator 2, match text 0800
    // and action 3 with group id 0 give: If the mobile number begins with '0800' then delete the
    // message ''.
    return std::string("If the ") + SubjectText(rule.subject) + " " + OperatorText(rule.op) + " '" +
           rule.matchText + "' then " + ActionText(rule.action) + " '" + groupName + "'";
}

CInboxRulesEditor::CInboxRulesEditor(IInboxRulesHost& host, IContactGroupStore* groups)
    : host_(host), groups_(groups) {}

void CInboxRulesEditor::Load() {
    rows_.clear();
    // The check box starts from the enabled flag, and any value other than 0 counts as ticked.
    for (const CInboxRule& rule : host_.GetRules().GetRules()) rows_.push_back({rule, rule.enabled != 0});
    changed_ = false;
}

std::string CInboxRulesEditor::GetDescription(int row) const {
    return Valid(row) ? DescribeInboxRule(GetRow(row).rule, groups_) : std::string();
}

CInboxRule CInboxRulesEditor::MakeNewRule() {
    CInboxRule rule;
    rule.subject = CInboxRule::kSubjectText;
    rule.op = CInboxRule::kOperatorContains;
    rule.action = CInboxRule::kActionNone;
    rule.enabled = 1;
    return rule;
}

int CInboxRulesEditor::AddRule(const CInboxRule& rule) {
    rows_.push_back({rule, rule.enabled != 0});
    changed_ = true;
    return GetRowCount() - 1;
}

CInboxRule CInboxRulesEditor::GetRuleForEdit(int row) const {
    if (!Valid(row)) return {};
    CInboxRule rule = GetRow(row).rule;
    // The user may have ticked or cleared the box since the rule was stored, so the row's rule can
    // hold an outdated flag; the check box wins.
    rule.enabled = GetRow(row).checked ? 1 : 0;
    return rule;
}

bool CInboxRulesEditor::ReplaceRule(int row, const CInboxRule& rule) {
    if (!Valid(row)) return false;
    rows_[static_cast<std::size_t>(row)] = {rule, rule.enabled != 0};
    changed_ = true;
    return true;
}

int CInboxRulesEditor::Duplicate(int row) {
    if (!Valid(row)) return -1;
    CInboxRuleRow copy;
    copy.rule.Copy(GetRow(row).rule);
    copy.checked = GetRow(row).checked;
    rows_.push_back(std::move(copy));
    changed_ = true;
    return GetRowCount() - 1;
}

bool CInboxRulesEditor::Delete(int row) {
    if (!Valid(row)) return false;
    rows_.erase(rows_.begin() + row);
    changed_ = true;
    return true;
}

int CInboxRulesEditor::MoveUp(int row) {
    // With three rows, row 2 swaps with row 1 and 1 is returned, while row 0 gives -1 and leaves
    // the changed flag alone. The whole row moves, check box included.
    if (!Valid(row) || row == 0) return -1;
    std::swap(rows_[static_cast<std::size_t>(row)], rows_[static_cast<std::size_t>(row - 1)]);
    changed_ = true;
    return row - 1;
}

int CInboxRulesEditor::MoveDown(int row) {
    if (!Valid(row) || row == GetRowCount() - 1) return -1;
    std::swap(rows_[static_cast<std::size_t>(row)], rows_[static_cast<std::size_t>(row + 1)]);
    changed_ = true;
    return row + 1;
}

bool CInboxRulesEditor::SetChecked(int row, bool checked) {
    if (!Valid(row)) return false;
    // Setting the state a row already has is a success but not a change, so it causes no save
    // question later.
    if (rows_[static_cast<std::size_t>(row)].checked != checked) {
        rows_[static_cast<std::size_t>(row)].checked = checked;
        changed_ = true;
    }
    return true;
}

CInboxRulesButtons CInboxRulesEditor::GetButtons(int selectedRow) const {
    CInboxRulesButtons buttons;
    if (!Valid(selectedRow)) return buttons;
    buttons.edit = buttons.remove = buttons.duplicate = true;
    buttons.moveUp = selectedRow > 0;
    buttons.moveDown = selectedRow < GetRowCount() - 1;
    return buttons;
}

bool CInboxRulesEditor::Save() {
    CInboxRules& live = host_.GetRules();
    // The old list is copied before the live one is emptied, because the host can save only the
    // live list, which must hold the new rules by then.
    std::vector<CInboxRule> previous = live.GetRules();
    live.RemoveAll();
    for (const CInboxRuleRow& row : rows_) {
        CInboxRule rule;
        rule.Copy(row.rule);
        rule.enabled = row.checked ? 1 : 0;
        live.AddRule(rule);
    }
    if (!host_.SaveRules()) {
        // Puts the old rules back so that memory does not run ahead of a failed save; the changed
        // flag stays set and the user can try again.
        live.GetRules() = std::move(previous);
        return false;
    }
    changed_ = false;
    return true;
}

bool CInboxRulesEditor::RunRulesNow(const std::function<void(bool busy)>& busy) {
    // Declining either question ends here with false. A save made at this point stays in force
    // even if the user then declines the run.
    if (changed_) {
        if (MessageBoxes().AskYesNo(inbox_rules_texts::kSaveBeforeRun) != BoxAnswer::Yes) return false;
        if (!Save()) return false;
    }
    if (MessageBoxes().AskYesNo(inbox_rules_texts::kRunNow) != BoxAnswer::Yes) return false;
    std::string report;
    if (busy) busy(true);
    const bool applied = host_.ApplyRules(report);
    // The busy state is ended before the result is looked at, so a failed run does not leave it
    // on.
    if (busy) busy(false);
    if (!applied) return false;
    report = Trimmed(report);
    MessageBoxes().Show(report.empty() ? std::string(inbox_rules_texts::kNothingMatched) : report,
                        BoxIcon::Information);
    return true;
}

}  // namespace missivant
