/*
 * Lets the user edit one inbox rule: the rule given to the constructor is shown in the controls,
 * and OK puts the edited one into rule_ once it passes validation. Values travel between the
 * controls and form_ as CInboxRuleFormValues, and form_ turns them into a CInboxRule and back.
 * Choices are exchanged as list indices, so their entries must stand in the order form_ uses, and
 * the groups have to be loaded before the rule is shown.
 */
#include "gateway/ui/InboxGroupRulePropertiesDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "gateway/InboxRulesEditor.h"
#include "platform/UiServices.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {
namespace {

wxChoice* MakeChoice(wxWindow* parent, int id, const std::vector<std::string>& texts) {
    auto* choice = new wxChoice(parent, id);
    for (const std::string& text : texts) choice->Append(wxString::FromUTF8(text));
    choice->SetSelection(0);
    return choice;
}

}  // namespace

CInboxGroupRulePropertiesDlg::CInboxGroupRulePropertiesDlg(wxWindow* parent, IContactGroupStore* groups,
                                                           const CInboxRule& rule)
    : wxDialog(parent, IDD, "Incoming Message Rule Properties"), form_(groups), rule_(rule) {
    name_ = new wxTextCtrl(this, IDC_RULE_NAME);
    name_->SetHint(inbox_rules_texts::kColumnName);
    subject_ = MakeChoice(this, IDC_SUBJECT, CInboxRuleForm::SubjectTexts());
    operator_ = MakeChoice(this, IDC_OPERATOR, CInboxRuleForm::OperatorTexts());
    match_ = new wxTextCtrl(this, IDC_MATCH_TEXT);
    action_ = MakeChoice(this, IDC_ACTION, CInboxRuleForm::ActionTexts());
    group_ = new wxChoice(this, IDC_GROUP);
    enabled_ = new wxCheckBox(this, IDC_ENABLED, inbox_rule_texts::kTurnOn);

    const bool allGroups = form_.LoadGroups();
    // The groups that could be read are offered even when the load was incomplete; the warning
    // below does not stop the dialog.
    for (const CGroupChoice& g : form_.GetGroups()) group_->Append(wxString::FromUTF8(g.name));
    if (!allGroups) MessageBoxes().Show(inbox_rule_texts::kGroupsNotLoaded, BoxIcon::Warning);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(name_, 0, wxEXPAND | wxALL, 8);
    auto* condition = new wxBoxSizer(wxHORIZONTAL);
    condition->Add(subject_, 0, wxRIGHT, 4);
    condition->Add(operator_, 0, wxRIGHT, 4);
    condition->Add(match_, 1);
    sizer->Add(condition, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    auto* consequence = new wxBoxSizer(wxHORIZONTAL);
    consequence->Add(action_, 0, wxRIGHT, 4);
    consequence->Add(group_, 1);
    sizer->Add(consequence, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    sizer->Add(enabled_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(sizer);
    // The size is taken while the group choice is still visible, so the smallest window has room
    // for it even if SetValues hides it next.
    SetMinSize(GetSize());

    SetValues(form_.Show(rule_));
    Bind(wxEVT_BUTTON, &CInboxGroupRulePropertiesDlg::OnOk, this, wxID_OK);
    action_->Bind(wxEVT_CHOICE, &CInboxGroupRulePropertiesDlg::OnActionChanged, this);
    CentreOnOwner(this);
}

CInboxRuleFormValues CInboxGroupRulePropertiesDlg::GetValues() const {
    CInboxRuleFormValues values;
    values.name = name_->GetValue().utf8_string();
    // GetSelection gives -1 for a choice with nothing selected, and that value is passed on to
    // form_ as it is.
    values.subject = subject_->GetSelection();
    values.op = operator_->GetSelection();
    values.matchText = match_->GetValue().utf8_string();
    values.action = action_->GetSelection();
    values.group = group_->GetSelection();
    values.enabled = enabled_->GetValue();
    return values;
}

void CInboxGroupRulePropertiesDlg::SetValues(const CInboxRuleFormValues& values) {
    // ChangeValue, unlike SetValue, sends no text event.
    name_->ChangeValue(wxString::FromUTF8(values.name));
    subject_->SetSelection(values.subject);
    operator_->SetSelection(values.op);
    match_->ChangeValue(wxString::FromUTF8(values.matchText));
    action_->SetSelection(values.action);
    group_->SetSelection(values.group);
    enabled_->SetValue(values.enabled);
    // Setting a selection from code raises no choice event, so OnActionChanged does not run and
    // the group choice has to be brought in line here.
    UpdateGroupChoice();
}

void CInboxGroupRulePropertiesDlg::UpdateGroupChoice() {
    // Hiding leaves the selection as it is: switching the action away and back shows the same
    // group again.
    group_->Show(CInboxRuleForm::IsGroupChoiceShown(action_->GetSelection()));
    // The sizer gives a hidden control no space, but only once the layout is done anew.
    Layout();
}

void CInboxGroupRulePropertiesDlg::OnActionChanged(wxCommandEvent&) {
    UpdateGroupChoice();
}

// The event is not skipped, so the standard OK handling does not close the dialog and a rule that
// fails validation stays open for correction.
void CInboxGroupRulePropertiesDlg::OnOk(wxCommandEvent&) {
    const CInboxRule rule = form_.Read(GetValues());
    const std::string messages = CInboxRuleForm::Validate(rule);
    if (!messages.empty()) {
        MessageBoxes().Show(inbox_rule_texts::kValidationFailed + messages, BoxIcon::Information);
        return;
    }
    // Up to here the edited rule is a local copy; after Cancel GetRule still gives the rule the
    // dialog was made with.
    rule_ = rule;
    // EndModal may be called only in a modal loop; otherwise just the return code is recorded.
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}

}  // namespace missivant
