/*
 * Runs each dialog modally from the stack and returns when it closes. The adapter over the inbox
 * manager is declared before the rules dialog, so it outlives the dialog that is given a reference
 * to it.
 */
#include "shell/ui/RulesCommands.h"

#include "gateway/InboxManager.h"
#include "gateway/InboxRulesEditor.h"
#include "gateway/ui/InboxGroupRulePropertiesDlg.h"
#include "gateway/ui/InboxGroupRulesDlg.h"
#include "shell/RuleCommands.h"

namespace missivant {

int RunInboxRulesDialog(wxWindow* parent, CInboxManager& inbox, IContactGroupStore* groups) {
    CInboxManagerRulesHost host(inbox);
    CInboxGroupRulesDlg dialog(parent, host, groups);
    return dialog.ShowModal();
}

bool RunNewInboxRuleDialog(wxWindow* parent, CInboxManager& inbox, IContactGroupStore* groups) {
    CInboxGroupRulePropertiesDlg dialog(parent, groups, CInboxRulesEditor::MakeNewRule());
    if (dialog.ShowModal() != wxID_OK) return false;
    // Made only after OK, so a cancelled dialog never reaches the live rules.
    CInboxManagerRulesHost host(inbox);
    return AppendNewInboxRule(host, dialog.GetRule());
}

}  // namespace missivant
