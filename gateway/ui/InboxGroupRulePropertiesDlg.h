// The "Incoming Message Rule Properties" dialog (dialog 1050): edits one inbox
// rule, set by the caller before the dialog runs and read back after OK. Its
// choice texts, the showing and reading of a rule and the validation are
// CInboxRuleForm's; this class only wires them to the controls. Modal, on the
// UI thread.
#pragma once

#include <wx/dialog.h>

#include "gateway/InboxRuleForm.h"

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

namespace missivant {

class CInboxGroupRulePropertiesDlg : public wxDialog {
public:
    enum {
        IDD = 1050,
        IDC_RULE_NAME = 2510,
        IDC_SUBJECT = 1884,
        IDC_OPERATOR = 1881,
        IDC_MATCH_TEXT = 1604,
        IDC_ACTION = 1882,
        IDC_GROUP = 1883,
        IDC_ENABLED = 1506,
    };

    // `groups` fills the group choice (may be null). The group warning, when the
    // groups cannot all be read, is shown as the dialog is made.
    CInboxGroupRulePropertiesDlg(wxWindow* parent, IContactGroupStore* groups, const CInboxRule& rule);

    // The rule as the controls give it after OK.
    const CInboxRule& GetRule() const { return rule_; }

    // The controls as the form reads them.
    CInboxRuleFormValues GetValues() const;
    void SetValues(const CInboxRuleFormValues& values);

private:
    void OnOk(wxCommandEvent& event);
    void OnActionChanged(wxCommandEvent& event);
    void UpdateGroupChoice();

    CInboxRuleForm form_;
    CInboxRule rule_;
    wxTextCtrl* name_ = nullptr;
    wxChoice* subject_ = nullptr;
    wxChoice* operator_ = nullptr;
    wxTextCtrl* match_ = nullptr;
    wxChoice* action_ = nullptr;
    wxChoice* group_ = nullptr;
    wxCheckBox* enabled_ = nullptr;
};

}  // namespace missivant
