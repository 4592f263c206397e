// The "Manage Group" dialog (dialog 1007), full and name-only forms, and the "Split
// Groups" dialog (1048). What their buttons do is CGroupPropertiesModel's and
// CheckGroupSplitSize's (contacts/GroupPropertiesModel.h); these classes only wire
// them to the controls. CWxGroupDialogs is what the group store runs for New Group
// and Edit Group. Modal, on the UI thread.
#pragma once

#include <wx/dialog.h>

#include "contacts/ContactDialogs.h"
#include "contacts/GroupDialogs.h"
#include "contacts/GroupPropertiesModel.h"

class wxButton;
class wxKeyEvent;
class wxListEvent;
class wxListCtrl;
class wxStaticText;
class wxTextCtrl;

namespace missivant {

class CContactStores;

class CGroupPropertiesDlg : public wxDialog {
public:
    enum {
        IDD = 1007,
        IDC_NAME = 1519,
        IDC_COUNT = 1100,
        IDC_SELECT_MEMBERS = 644,
        IDC_ADD_NEW = 628,
        IDC_REMOVE = 635,
        IDC_MEMBERS = 1064,
        IDC_IMPORT = 632,
        IDC_NAME_OK = 603,
        IDC_NAME_CANCEL = 608,
    };

    // `group` preset by the caller (id 0: a new group); `dialogs` runs the contact
    // dialogs the buttons open (null: none).
    CGroupPropertiesDlg(wxWindow* parent, CContactStores& stores, const CGroupEntry& group,
                        IContactDialogs* dialogs, bool hideImport, bool disableAddNew, bool nameOnly);

    CGroupPropertiesModel& GetModel() { return model_; }
    wxListCtrl* GetMemberList() const { return list_; }
    wxTextCtrl* GetNameBox() const { return name_; }
    // Reloads the member list from the model.
    void RefreshMembers();

private:
    void End(int code);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnSelectMembers(wxCommandEvent& event);
    void OnAddNew(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);
    void OnMemberActivated(wxListEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void SelectAll();

    CGroupPropertiesModel model_;
    IContactDialogs* dialogs_;
    CContactStores& stores_;
    bool nameOnly_;
    wxTextCtrl* name_ = nullptr;
    wxStaticText* count_ = nullptr;
    wxListCtrl* list_ = nullptr;
};

class CGroupSplitDlg : public wxDialog {
public:
    enum { IDD = 1048, IDC_SIZE = 1604 };
    explicit CGroupSplitDlg(wxWindow* parent);
    int m_nMaxPerGroup = 0;
    wxTextCtrl* GetSizeBox() const { return size_; }

private:
    void OnOk(wxCommandEvent& event);
    wxTextCtrl* size_ = nullptr;
};

// The group dialogs the group store runs, owned by `parent` (may be null).
class CWxGroupDialogs final : public IGroupDialogs {
public:
    CWxGroupDialogs(wxWindow* parent, CContactStores& stores, IContactDialogs* contactDialogs)
        : parent_(parent), stores_(stores), contactDialogs_(contactDialogs) {}
    void SetParent(wxWindow* parent) { parent_ = parent; }
    bool RunNewGroup(CGroupEntry& out, bool hideImport, bool disableAddNew, bool nameOnly) override;
    CEditGroupResult RunEditGroup(CGroupEntry& group) override;

private:
    wxWindow* parent_;
    CContactStores& stores_;
    IContactDialogs* contactDialogs_;
};

}  // namespace missivant
