// CRMSummaryReportDlg (dialog 28009 "Lumi-card Status Summary"): which recipients of
// a sent Lumi-card message have opened the page. A list of the recipients (from the
// message's batch file) with the time each read it, and a pie chart of read
// against unread. The read events come from the service's batch summary through
// the report worker (behind the please-wait box; Cancel, the wait limit and closing
// drop a late result). The selected rows are handed to the export wizard and the
// group assignment as contacts (IQVRXContactCollection); contacts no longer stored
// go out as number-only contacts after one question per action. The rules are
// ReadReport's (richpages/ReadReport.h). Modal, UI thread only.
#pragma once

#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gateway/HttpClient.h"
#include "gateway/RichMessageClient.h"
#include "richpages/Lumicard.h"
#include "richpages/LumicardWorkers.h"
#include "richpages/ReadReport.h"

class wxButton;
class wxImageList;
class wxListCtrl;

namespace missivant {

class CContactStores;
class CSentboxRow;
class CUIProgressDlg;

// The pie chart: a title, two slices (read, unread) and their texts.
class CReadReportChartPanel : public wxPanel {
public:
    CReadReportChartPanel(wxWindow* parent, wxWindowID id);
    void SetChart(const ReadReportChart& chart);
    const ReadReportChart& GetChart() const { return chart_; }

private:
    void OnPaint(wxPaintEvent& event);
    ReadReportChart chart_;
};

// What the report needs of the open profile.
struct ReadReportEnvironment {
    std::string messagesFolder;
    RichMessageAccount account;
    CInternetSettings connection;
    // The contact stores (names, the handed-out contacts, group assignment); null: none.
    CContactStores* stores = nullptr;
};

class CRMSummaryReportDlg : public wxDialog, public IQVRXContactCollection {
public:
    enum {
        IDD = 28009,
        IDC_LIST = 3001,
        IDC_EXPORT = 3002,
        IDC_CHART = 3003,
        IDC_MANAGE = 3004,
        IDC_SELECT_UNREAD = 3005,
        IDC_SELECT_READ = 3006,
        IDC_REFRESH = 3007,
        IDC_SELECT_ALL = 1632,
        IDC_UNSELECT_ALL = 1633,
        IDB_UNREAD = 28016,
        IDB_READ = 28017,
    };

    CRMSummaryReportDlg(wxWindow* parent, ReadReportEnvironment environment);
    ~CRMSummaryReportDlg() override;

    // Set by the caller before Open/ShowModal; not owned.
    const CSentboxRow* sentRow = nullptr;
    const CRichMessageBatch* batch = nullptr;

    // The opening steps (ShowModal runs them first): the rows, then a refresh.
    void Open();
    int ShowModal() override;

    // Fetches the report again ("Refresh" also clears the missing-contact answer).
    void RefreshReport();
    bool IsRetrieving() const { return retrieval_ != nullptr; }
    // The selection buttons; the number of rows selected.
    int SelectRows(ReportSelection which);
    void OnExportSelected();
    void OnManageSelected();

    // IQVRXContactCollection: the selected rows.
    bool GetFirstContact(CContactEntry& entry) override { return contacts_.GetFirstContact(entry); }
    bool GetNextContact(CContactEntry& entry) override { return contacts_.GetNextContact(entry); }
    int GetContactCount() override { return contacts_.GetContactCount(); }
    bool RemoveContact(const CContactEntry& entry) override { return contacts_.RemoveContact(entry); }

    wxListCtrl* GetList() const { return list_; }
    CReadReportChartPanel* GetChartPanel() const { return chart_; }
    const std::vector<ReadReportRow>& GetRows() const { return rows_; }
    std::vector<int> SelectedRows() const;
    CUIProgressDlg* GetProgress() const;
    int GetRetrievalCount() const { return retrievals_; }

    // How the report talks to the user and the other windows; tests replace them.
    std::function<bool()> askMissingContacts;                    // true: go on
    std::function<void(IQVRXContactCollection*)> runExport;      // the export wizard, contacts type
    std::function<void(IQVRXContactCollection*)> runAssignment;  // the group assignment
    int retrievalWaitMs = 300000;

private:
    struct Retrieval;

    void BuildControls();
    void FillRows();
    void ShowRows();
    void ApplyEvents(const std::map<std::uint32_t, CRMEventItem>& events);
    void StartRetrieval();
    void OnRetrievalTick(wxTimerEvent& event);
    void RetrievalEnded(bool ok);
    bool AskMissingDefault();
    void OnCloseWindow(wxCloseEvent& event);
    void DropRetrieval();

    ReadReportEnvironment env_;
    wxListCtrl* list_ = nullptr;
    std::unique_ptr<wxImageList> icons_;
    CReadReportChartPanel* chart_ = nullptr;
    std::vector<wxButton*> buttons_;
    std::vector<ReadReportRow> rows_;
    CReadReportContacts contacts_;
    std::string errorText_;
    bool opened_ = false;
    int retrievals_ = 0;

    CRichWorker worker_;
    std::unique_ptr<Retrieval> retrieval_;
    wxTimer retrievalTimer_;
};

}  // namespace missivant
