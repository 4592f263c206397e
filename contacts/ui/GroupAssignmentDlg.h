// The "Manage Contact Group Assignment" dialog (dialog 1043): one three-state check
// per group in a tree list (the user can set all three states). What it does is
// CGroupAssignmentModel's (contacts/GroupAssignmentModel.h). Modal, on the UI thread.
#pragma once

#include <wx/dialog.h>

#include "contacts/GroupAssignmentModel.h"

class wxTreeListCtrl;
class wxTreeListEvent;

namespace missivant {

class CContactGroupAssignmentDlg : public wxDialog {
public:
    enum { IDD = 1043, IDC_ADD_GROUP = 638, IDC_COUNT = 1081, IDC_GROUPS = 1941 };

    // `contacts` must stay valid while the dialog is open (may be null).
    CContactGroupAssignmentDlg(wxWindow* parent, CContactStores& stores, IQVRXContactCollection* contacts);
    CGroupAssignmentModel& GetModel() { return model_; }
    wxTreeListCtrl* GetGroupList() const { return list_; }
    // The rows' check states from the model.
    void ShowRows();

private:
    void ReadStates();
    void OnProcessNow(wxCommandEvent& event);
    void OnAddGroup(wxCommandEvent& event);
    void OnChecked(wxTreeListEvent& event);

    CContactStores& stores_;
    CGroupAssignmentModel model_;
    wxTreeListCtrl* list_ = nullptr;
};

}  // namespace missivant
