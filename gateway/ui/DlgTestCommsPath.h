// The "Connection Diagnostics" dialog (dialog 1057): "&Test Now" runs the
// connectivity test on a worker thread whose lines arrive in the list box through
// the UI dispatcher, while the window stays usable; the caption's close box asks
// before ending a running test. The run, the close guard and the details flag
// are CConnectionDiagnostics's; this class only wires them to the controls. The
// caller gives it a copy of the connection settings before it runs. Modal, on
// the UI thread.
#pragma once

#include <wx/dialog.h>

#include <memory>

#include "gateway/ConnectionDiagnostics.h"
#include "storage/SystemUtils.h"

class wxButton;
class wxCloseEvent;
class wxListBox;

namespace missivant {

class CDlgTestCommsPath : public wxDialog, private IDiagnosticsView, private IListBoxLines {
public:
    enum {
        IDD = 1057,
        IDC_RESULTS = 1850,
        IDC_TEST_NOW = 1631,
        IDC_SHOW_DETAILS = 1735,
        IDC_CLOSE = wxID_OK,  // the dialog's OK button
        IDC_INTRO = 1081,
    };

    explicit CDlgTestCommsPath(wxWindow* parent);
    // Ends a running test and joins its thread before the controls go.
    ~CDlgTestCommsPath() override;

    void SetSettings(const CInternetSettings& settings) { logic_->SetSettings(settings); }
    CConnectionDiagnostics& GetLogic() { return *logic_; }
    wxListBox* GetResults() const { return results_; }
    // True once the dialog ended after a test the user stopped (when not modal).
    bool HasEnded() const { return ended_; }

private:
    // IDiagnosticsView
    IListBoxLines* GetLines() override { return this; }
    void ClearLines() override;
    void EnableTestButtons(bool enable) override;
    void ShowDetails(bool shown, int width, int height) override;
    void EndDialog() override;
    // IListBoxLines
    void AddLine(const std::string& text) override;

    void OnTestNow(wxCommandEvent&);
    void OnShowDetails(wxCommandEvent&);
    void OnClose(wxCloseEvent& event);

    wxListBox* results_ = nullptr;
    wxButton* testNow_ = nullptr;
    wxButton* close_ = nullptr;
    bool ended_ = false;
    std::unique_ptr<CConnectionDiagnostics> logic_;
};

}  // namespace missivant
