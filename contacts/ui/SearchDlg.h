// The Find and Manage window (dialog 1041): modeless and resizable, any number open
// at once, each destroying itself when closed. A notebook holds the criteria page
// (CPPSrchContactBasic, 1039), the options page (CPP2, 1038) and the task page
// (CPP3, 1040) above the result list (CListCtrlSearchResults, a virtual list over
// CSearchResultsModel). The searches, the page rules and the actions are the
// engine's (contacts/Search*.h); these classes only wire them to the controls.
#pragma once

#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/panel.h>

#include <memory>
#include <string>

#include "contacts/SearchActions.h"
#include "contacts/SearchCriteria.h"
#include "contacts/SearchFilter.h"
#include "contacts/SearchResultsModel.h"
#include "storage/CountryList.h"

class wxBookCtrlEvent;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxDatePickerCtrl;
class wxNotebook;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;

namespace missivant {

class CContactStores;
class CInboxManager;
class COutboxManager;
class CSentboxManager;
class IBoxViews;
class IContactLookup;
class ILinkedContactSources;
class CSearchDlg;

// What a Find and Manage window works on; any pointer may be null.
struct SearchDlgContext {
    CContactStores* contacts = nullptr;
    ILinkedContactSources* sources = nullptr;
    CInboxManager* inbox = nullptr;
    COutboxManager* outbox = nullptr;
    CSentboxManager* sent = nullptr;
    IBoxViews* views = nullptr;
    std::string dataFolder;
    ListFolders folders;                      // where "countries.dat" is found
    ISearchActionHost* mainWindow = nullptr;  // the Deleted Items view, the static message
};

// The preset of the Find command of a contact view: the messages sent to or received
// from the selected contact; the plain preset when none is selected.
CSearchFilterParameters MakeContactFindPreset(CContactEntry* selected);

// The result list: a virtual report list over the window's result model.
class CListCtrlSearchResults : public wxListCtrl {
public:
    CListCtrlSearchResults(wxWindow* parent, wxWindowID id, CSearchResultsModel& model);
    // Shows the model again (columns when their set changed, rows, selection).
    void Reload();
    // The selection of the list into the model (before every command).
    void SyncSelection();

private:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemColumnImage(long item, long column) const override;
    int OnGetItemImage(long item) const override { return OnGetItemColumnImage(item, 0); }
    bool OnGetItemIsChecked(long item) const override;
    void OnChecked(wxListEvent& event, bool checked);

    CSearchResultsModel& model_;
    int shownMode_ = -1;
    std::size_t shownColumns_ = 0;
};

class CPPSrchContactBasic : public wxPanel {
public:
    CPPSrchContactBasic(wxWindow* parent, CSearchDlg& dialog);
    // The state of the page's inputs into `state`.
    void ReadState(SearchPageState& state) const;
    void OnChangeSearchType(bool ask);
    void OnChangeCriterion();
    void ShowValueInputs();
    void FormatMobileNumber();
    int SelectedData(wxChoice* choice) const;
    void SetContactName(const std::string& name, std::uint32_t contactId);

    wxChoice* type_ = nullptr;           // 1008
    wxChoice* criterion_ = nullptr;      // 1009
    wxChoice* operator_ = nullptr;       // 1010
    wxTextCtrl* text_ = nullptr;         // 1011
    wxTextCtrl* number_ = nullptr;       // 1934
    wxDatePickerCtrl* start_ = nullptr;  // 1929
    wxDatePickerCtrl* end_ = nullptr;    // 1209
    wxStaticText* startLabel_ = nullptr;
    wxStaticText* endLabel_ = nullptr;
    wxStaticText* datesNote_ = nullptr;
    wxTextCtrl* contactName_ = nullptr;   // 1027
    wxButton* select_ = nullptr;          // 1061
    wxTextCtrl* mobile_ = nullptr;        // 1031
    wxChoice* country_ = nullptr;         // 1012
    wxTextCtrl* diallingCode_ = nullptr;  // 1202
    wxTextCtrl* formatted_ = nullptr;     // 1517
    wxCheckBox* autoFormat_ = nullptr;    // 1215
    wxStaticText* header_ = nullptr;      // 1851
    std::uint32_t contactId_ = 0;

private:
    void OnSelectContact();
    void OnChangeCountry();
    void OnAutoFormat();
    void Relayout();

    CSearchDlg& dialog_;
    bool settingName_ = false;
};

class CPP2 : public wxPanel {
public:
    CPP2(wxWindow* parent, CSearchDlg& dialog);
    void FillScopes(int searchType);
    void ReadState(SearchPageState& state) const;

    wxChoice* scope_ = nullptr;            // 1883
    wxCheckBox* caseSensitive_ = nullptr;  // 1033
    wxCheckBox* keepResults_ = nullptr;    // 1926
};

class CPP3 : public wxPanel {
public:
    CPP3(wxWindow* parent, CSearchDlg& dialog);
    void ShowContactTasks(bool show);

    wxButton* sendMessage_ = nullptr;   // 1017
    wxButton* sendPers_ = nullptr;      // 1018
    wxButton* manageGroups_ = nullptr;  // 1019
    wxCheckBox* checkBoxes_ = nullptr;  // 1032
};

class CSearchDlg : public wxDialog, public ISearchActionHost {
public:
    static constexpr int IDD = 1041;
    static constexpr int IDC_TABS = 1004;
    static constexpr int IDC_RESULTS = 1007;
    static constexpr int IDC_FIND = 1921;
    static constexpr int IDC_STATUS = 1852;

    // Creates the window (hidden) with a copy of `preset` (none: as constructed); a
    // preset with a search type searches at once.
    CSearchDlg(wxWindow* parent, const SearchDlgContext& context, const CSearchFilterParameters* preset);
    ~CSearchDlg() override;

    // The application's opening: a new window over the main window, centred and
    // shown; it deletes itself when closed.
    static CSearchDlg* Open(wxWindow* parent, const SearchDlgContext& context,
                            const CSearchFilterParameters* preset);

    void OnFind();
    void ShowResultCount() override;
    void EnableControls(bool enable) override;
    // Runs one of the window's commands on the chosen rows.
    void RunCommand(int command);

    CSearchResultsModel& GetModel() { return model_; }
    CListCtrlSearchResults* GetResultList() { return list_; }
    CPPSrchContactBasic* GetCriteriaPage() { return criteria_; }
    CPP2* GetOptionsPage() { return options_; }
    CPP3* GetTaskPage() { return tasks_; }
    wxNotebook* GetTabs() { return tabs_; }
    std::string GetStatusText() const;
    const CSearchFilterParameters& GetPreset() const { return preset_; }
    const SearchDlgContext& GetContext() const { return context_; }
    CSearchContactResolver& GetResolver() { return resolver_; }
    CSearchActions& GetActions() { return *actions_; }

    // ISearchActionHost
    void Refresh() override { OnFind(); }
    void ManageGroups(IQVRXContactCollection* contacts) override;
    bool EditContact(CContactEntry& contact) override;
    void PreviewMessageReport(IQVRXMessageCollection* messages) override;
    void ShowDeliveryStatus(const CSentboxRow& row) override;
    bool IsDeletedItemsLoaded() override;
    bool DeletedItemsHasRow(std::int32_t position, std::uint32_t messageId) override;
    bool DeleteDeletedItemsRow(std::int32_t position, std::uint32_t messageId) override;
    void ShowStaticMessage(const std::string& text) override;
    void CloseStaticMessage() override;

private:
    void OnContextMenu();
    void OnColumnClick(int column);
    void OnCharHook(wxKeyEvent& event);
    bool FocusInEdit() const;

    SearchDlgContext context_;
    CSearchFilterParameters preset_;
    CSearchResultsModel model_;
    std::unique_ptr<CStoreSearchContactSource> source_;
    CSearchContactResolver resolver_;
    std::unique_ptr<CSearchActions> actions_;
    wxNotebook* tabs_ = nullptr;
    CListCtrlSearchResults* list_ = nullptr;
    wxButton* find_ = nullptr;
    wxButton* close_ = nullptr;
    wxStaticText* status_ = nullptr;
    CPPSrchContactBasic* criteria_ = nullptr;
    CPP2* options_ = nullptr;
    CPP3* tasks_ = nullptr;
    int sortColumn_ = -1;
    bool sortAscending_ = true;
    bool searching_ = false;
    int batch_ = 0;  // above 0: row changes are shown at the end
};

}  // namespace missivant
