// The "Incoming Message Rules" dialog (dialog 1049): the inbox rules in their
// order, each with its check box, and the buttons that create, edit, duplicate,
// delete, reorder and run them. The rows and what each button does to them are
// CInboxRulesEditor's (a working copy that OK saves and Cancel drops); this class
// only wires the list and buttons to it. Modal, on the UI thread.
#pragma once

#include <wx/dialog.h>

#include <functional>

#include "gateway/InboxRulesEditor.h"

class wxButton;
class wxListCtrl;
class wxListEvent;

namespace missivant {

class CInboxGroupRulesDlg : public wxDialog {
public:
    enum {
        IDD = 1049,
        IDC_RULE_LIST = 2519,
        IDC_NEW = 628,
        IDC_EDIT = 1604,
        IDC_DELETE = 631,
        IDC_DUPLICATE = 637,
        IDC_MOVE_UP = 634,
        IDC_MOVE_DOWN = 639,
        IDC_RUN_NOW = 642,
    };

    // Runs the properties dialog on `rule`; true (with the rule changed) on OK.
    using RuleEditor = std::function<bool(wxWindow* parent, CInboxRule& rule)>;

    // `groups` names the groups (may be null).
    CInboxGroupRulesDlg(wxWindow* parent, IInboxRulesHost& host, IContactGroupStore* groups);

    // Replaces the properties dialog (tests).
    void SetRuleEditor(RuleEditor editor) { ruleEditor_ = std::move(editor); }

    CInboxRulesEditor& GetEditor() { return editor_; }
    wxListCtrl* GetList() const { return list_; }
    // The selected row (-1: none).
    int GetSelectedRow() const;
    void SelectRow(int row);

private:
    void FillList();
    void RefreshButtons();
    void OnNew(wxCommandEvent&);
    void OnEdit(wxCommandEvent&);
    void OnDelete(wxCommandEvent&);
    void OnDuplicate(wxCommandEvent&);
    void OnMoveUp(wxCommandEvent&);
    void OnMoveDown(wxCommandEvent&);
    void OnRunNow(wxCommandEvent&);
    void OnOk(wxCommandEvent&);
    void OnChecked(wxListEvent& event);
    void OnSelection(wxListEvent& event);
    void OnActivated(wxListEvent& event);

    IContactGroupStore* groups_;
    CInboxRulesEditor editor_;
    RuleEditor ruleEditor_;
    wxListCtrl* list_ = nullptr;
    bool filling_ = false;
};

}  // namespace missivant
