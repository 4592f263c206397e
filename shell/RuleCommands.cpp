/*
 * Puts a new inbox rule into the host's rules first, then saves, and reports only a failed save.
 */
#include "shell/RuleCommands.h"

#include "platform/UiServices.h"

namespace missivant {

bool AppendNewInboxRule(IInboxRulesHost& host, const CInboxRule& rule) {
    host.GetRules().AddRule(rule);
    if (host.SaveRules()) return true;
    MessageBoxes().Show(kRulesSaveFailed, BoxIcon::Warning);
    return false;
}

}  // namespace missivant
