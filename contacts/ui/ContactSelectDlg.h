// The "Select Contacts" dialog (dialog 1010). What it does is CContactSelectModel's
// (contacts/ContactSelectModel.h); each list is a one-column virtual list view over
// the model's sorted list. Modal, on the UI thread.
#pragma once

#include <wx/dialog.h>

#include "contacts/ContactSelectModel.h"

class wxButton;
class wxChoice;
class wxListCtrl;
class wxListEvent;
class wxTextCtrl;

namespace missivant {

class CContactSelectDlg : public wxDialog {
public:
    enum {
        IDD = 1010,
        IDC_NAME = 1029,
        IDC_AVAILABLE = 1525,
        IDC_TO_SELECTED = 1523,
        IDC_TO_AVAILABLE = 1527,
        IDC_SELECTED = 1528,
        IDC_HEADING = 1100,
        IDC_SEARCH = 1062,
        IDC_ADDRESS_BOOK = 1882,
    };

    // The model's flags are set on GetModel() before Init(). `subGroups` and
    // `folders` take the external sub-groups and linked folders of group mode.
    CContactSelectDlg(wxWindow* parent, CContactStores& stores, std::vector<std::uint32_t>* ids,
                      std::vector<CXDBSubGroupReference>* subGroups = nullptr,
                      std::vector<COutlookFolderReference>* folders = nullptr);
    CContactSelectModel& GetModel() { return model_; }
    void Init();
    wxListCtrl* GetAvailableList() const { return available_; }
    wxListCtrl* GetSelectedList() const { return selected_; }

private:
    void Refresh();
    void MoveToSelected();
    void MoveToAvailable();
    void Search();
    void OnOk(wxCommandEvent& event);

    CContactSelectModel model_;
    wxTextCtrl* name_ = nullptr;
    wxListCtrl* available_ = nullptr;
    wxListCtrl* selected_ = nullptr;
    wxChoice* book_ = nullptr;
    wxButton* ok_ = nullptr;
};

}  // namespace missivant
