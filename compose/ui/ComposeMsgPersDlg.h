// CComposeMsgPersDlg: the personalised bulk compose window (dialog 1034) and its two
// reply-link forms (VT, dialog 1118; VT2, dialog 1120), one class with a variant
// policy. A modeless, resizable three-step form: recipients (To, Group, From), the
// text with its token list and live estimate, then Preview into the row list and
// Send. Its decisions are CComposePersLogic's (compose/ComposePersLogic.h); this
// class wires the controls to them. The row list is a virtual list over the row
// engine's rows. UI thread only.
#pragma once

#include <wx/dataview.h>

#include <functional>

#include "compose/ComposePersLogic.h"
#include "compose/ui/ComposeExtMsgPreviewDlg.h"
#include "compose/ui/ComposeWindowBase.h"

class wxCheckBox;

namespace missivant {

class CComposeMsgPersDlg : public CComposeWindowBase {
public:
    enum {
        IDC_TOKENS = 1625,
        IDC_COUNTER = 1855,
        IDC_ROWS = 1212,
        IDC_TOTALS = 1014,
        IDC_REMOVE_INVALID = 1854,
        IDC_ONLY_INVALID = 1853,
        IDC_PREVIEW = 1019,
        IDC_SEND = 805,
        IDC_ENABLE_REPLY = 1032,
        IDC_OPTIONS = 2526,
    };

    CComposeMsgPersDlg(wxWindow* parent, const ComposeRequest& request, const ComposeServices& services,
                       PersVariant variant);
    ~CComposeMsgPersDlg() override;

    CComposePersLogic& GetLogic() { return logic_; }
    wxStaticText* GetTotals() const { return totals_; }
    wxButton* GetPreviewButton() const { return preview_; }
    wxDataViewCtrl* GetRowList() const { return rowList_; }
    wxCheckBox* GetOnlyInvalid() const { return onlyInvalid_; }
    wxCheckBox* GetRemoveInvalid() const { return removeInvalid_; }
    wxCheckBox* GetEnableReply() const { return enableReply_; }
    std::size_t GetRowCount() const;

    // The commands (also what the buttons and the toolbar run).
    void UpdateCounter() override;
    void OnPreview();
    void OnSend();
    void OpenFromTemplate(const CTemplateEntry& templ) override;
    void Clear() override;
    void InsertToken(int choice);
    void EditRowContact(std::size_t row);

private:
    CComposeExtMsgLogic& EditLogic() override { return logic_.Ext(); }
    bool StoreDraft() override { return logic_.SaveDraft(ReadForm()); }
    bool StoreTemplate(ITemplateNameAsker& asker) override {
        return logic_.SaveAsTemplate(ReadForm(), asker);
    }
    void OnEnding() override;
    void Edited() override;
    void BuildControls();
    void FillFromRequest(const ComposeRequest& request);
    ComposePersForm ReadForm() const;
    void ShowRows();
    void EnableControls(bool enable);
    void SyncSend();
    void OnFilter(wxCommandEvent& event);

    CComposePersLogic logic_;
    wxCheckBox* enableReply_ = nullptr;
    wxButton* options_ = nullptr;
    wxDataViewCtrl* rowList_ = nullptr;
    wxObjectDataPtr<CRowListDataModel> model_;
    wxStaticText* totals_ = nullptr;
    wxCheckBox* removeInvalid_ = nullptr;
    wxCheckBox* onlyInvalid_ = nullptr;
    wxButton* preview_ = nullptr;
};

// Opens the personalised windows for the openers' requests (ComposeWindowKind::
// Personalised and the reply-link kinds) while a profile is open.
bool OpenPersonalisedWindow(wxWindow* parent, const ComposeRequest& request, const ComposeServices& services);

}  // namespace missivant
