// CComposeExtMsgPreviewDlg: "Compose Row Preview" (dialog 2551), the modeless,
// resizable window that lists, before a personalised or Lumi-card message is sent,
// the text each recipient will receive. It is owned by one compose window, which
// fills it from its row engine (ShowBuild) after each build and hears its buttons
// through IRowPreviewOwner. Rows come from the engine through a virtual list model,
// so a list of 15,000 rows asks only for the rows on screen. UI thread only.
#pragma once

#include <wx/checkbox.h>
#include <wx/dataview.h>
#include <wx/dialog.h>
#include <wx/stattext.h>

#include <cstdint>
#include <string>
#include <vector>

#include "compose/RowEngine.h"

namespace missivant {

class CXTPMarkupListBoxEx;
class CXTPMessageBarEx;

// The engine's rows as a data view model, answered by row number: nothing is
// copied into the control. The row preview and the personalised window show it.
class CRowListDataModel : public wxDataViewVirtualListModel {
public:
    CRowListDataModel() : wxDataViewVirtualListModel(0) {}
    void SetRows(const std::vector<ComposeRow>* rows);
    // Shows the rows in `list`: the model and its columns (Contact, Mobile No,
    // Personalized Message). The Mobile No column is kept as wide as its longest
    // number.
    void ShowIn(wxDataViewCtrl* list);
    const CRowListModel& Rows() const { return rows_; }
    unsigned GetColumnCount() const override { return 3; }
    wxString GetColumnType(unsigned col) const override;
    void GetValueByRow(wxVariant& variant, unsigned row, unsigned col) const override;
    bool SetValueByRow(const wxVariant&, unsigned, unsigned) override { return false; }

private:
    void FitNumberColumn();

    CRowListModel rows_;
    wxDataViewCtrl* list_ = nullptr;
};

// What the preview asks of the compose window that owns it.
class IRowPreviewOwner {
public:
    virtual ~IRowPreviewOwner() = default;
    // Send: the owner's SendPreviewedMessage.
    virtual void OnPreviewSend() = 0;
    // Refresh and the filters: the owner builds the rows again (its OnPreview).
    virtual void OnPreviewRefresh() = 0;
    // Cancel or the close box: the owner enables its controls and forgets the preview
    // (which destroys itself).
    virtual void OnPreviewClosed() = 0;
    // Whether a Lumi-card is attached (the preview opens larger).
    virtual bool HasRichPage() const { return false; }
    // Double click on a row: edit that internal contact; true when it was saved (the
    // preview then offers Refresh). Other contacts are not edited here.
    virtual bool EditContact(std::uint32_t /*contactId*/) { return false; }
};

class CComposeExtMsgPreviewDlg : public wxDialog {
public:
    enum {
        IDD = 2551,
        IDC_STATUS = 1942,
        IDC_COUNTS = 1014,
        IDC_MESSAGE_BAR = 1089,
        IDC_ROWS = 1212,
        IDC_AVAILABLE = 1851,
        IDC_ONLY_INVALID = 1853,
        IDC_SKIP_INVALID = 1854,
        IDC_REFRESH = 3007,
    };

    // Created hidden; `owner` must outlive the window or call Detach first.
    CComposeExtMsgPreviewDlg(wxWindow* parent, IRowPreviewOwner* owner);
    ~CComposeExtMsgPreviewDlg() override;

    // Fills the window from a build: the rows (kept by reference: they must stay until
    // the next ShowBuild or ClearRows), the counts line, the available-characters line,
    // the status panel and the filters.
    void ShowBuild(const std::vector<ComposeRow>& rows, const RowCounts& counts,
                   const std::string& availableLine);
    void ShowBuild(const CRowEngine& engine) {
        ShowBuild(engine.Rows(), engine.Counts(), engine.AvailableLine());
    }
    // Empties the list and both status lines (the owner's Clear, a new build).
    void ClearRows();
    // Sized by the owner's attachment and centred on it; shown.
    void ShowNearOwner();
    void EnableControls(bool enable);
    void ShowValidStatus(int count);
    void ShowStatus(int rowsShown, int count, bool missing, bool tooLong, int excess);
    void ShowMessageBar(const std::string& title, const std::string& text);
    // The owner is going away: no more calls to it.
    void Detach() { owner_ = nullptr; }

    bool IsOnlyInvalid() const { return onlyInvalid_->GetValue(); }
    bool IsSkipInvalid() const { return skipInvalid_->GetValue(); }

    // For tests and the owner.
    wxDataViewCtrl* GetRowList() const { return rowList_; }
    std::size_t GetRowCount() const;
    const std::vector<std::string>& GetStatusMarkup() const { return statusMarkup_; }
    CXTPMessageBarEx* GetMessageBar() const { return messageBar_; }
    // The link of the status panel, as a click on it.
    void OnStatusLink(const std::string& target);

private:
    void OnSend(wxCommandEvent&);
    void OnCancel(wxCommandEvent&);
    void OnClose(wxCloseEvent&);
    void OnRefresh(wxCommandEvent&);
    void OnOnlyInvalid(wxCommandEvent&);
    void OnSkipInvalid(wxCommandEvent&);
    void OnRowActivated(wxDataViewEvent&);
    void FilterChanged();
    void SetStatus(const RowStatusText& text);
    void End();

    IRowPreviewOwner* owner_;
    CXTPMarkupListBoxEx* status_ = nullptr;
    wxStaticText* counts_ = nullptr;
    CXTPMessageBarEx* messageBar_ = nullptr;
    wxDataViewCtrl* rowList_ = nullptr;
    wxObjectDataPtr<CRowListDataModel> model_;
    wxStaticText* available_ = nullptr;
    wxCheckBox* onlyInvalid_ = nullptr;
    wxCheckBox* skipInvalid_ = nullptr;
    wxButton* refresh_ = nullptr;
    wxButton* send_ = nullptr;
    wxButton* cancel_ = nullptr;
    std::vector<std::string> statusMarkup_;
    bool ending_ = false;
};

}  // namespace missivant
