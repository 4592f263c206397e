// The frame's inbox-rule commands: 32869 and 33098 run the "Incoming Message
// Rules" dialog over the inbox manager's rules; 33097 runs the rule properties
// dialog on a new rule and, on OK, appends it to the live rules and saves them.
// `groups` is the profile's contact store (may be null). Modal, UI thread.
#pragma once

#include <functional>

class wxWindow;

namespace missivant {

class CInboxManager;
class CInboxRule;
class IContactGroupStore;

// The dialog's end code.
int RunInboxRulesDialog(wxWindow* parent, CInboxManager& inbox, IContactGroupStore* groups);
// True when a rule was confirmed and saved.
bool RunNewInboxRuleDialog(wxWindow* parent, CInboxManager& inbox, IContactGroupStore* groups);

}  // namespace missivant
