// The frame's "new incoming message rule" command (33097) without its dialog:
// a rule the user confirmed in the properties dialog joins the live rules at
// their end and the rules file is saved, as New + OK in the rules list would.
#pragma once

#include "gateway/InboxRulesEditor.h"

namespace missivant {

inline constexpr char kRulesSaveFailed[] =
    "Warning. An error occurred while saving inbox rules. Please report to support if errors persist.";

// Appends `rule` to the host's live rules and saves them. On a failed save the
// rule stays in the live rules (the next save writes it) and a warning is shown.
// Returns the save's result.
bool AppendNewInboxRule(IInboxRulesHost& host, const CInboxRule& rule);

}  // namespace missivant
