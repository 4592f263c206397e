// "Updating Missivant..." (dialog 1091): downloads the update's installer on a
// worker it owns, shows the steps and a progress bar, and lets the user cancel.
// The worker reaches the dialog only through PostToUi; Cancel aborts the
// transfer through curl's progress callback and the worker is always joined,
// never abandoned. The dialog ends with the download's result code.
#pragma once

#include <wx/dialog.h>

#include <memory>
#include <thread>

#include "account/FileDownloader.h"

class wxActivityIndicator;
class wxGauge;
class wxStaticText;

namespace missivant {

class CDlgDownloadProgress : public wxDialog {
public:
    enum { IDD = 1091, IDC_ANIMATION = 1901, IDC_PROGRESS = 1074, IDC_STEP = 806 };

    CDlgDownloadProgress(wxWindow* parent, CDownloadJob& job);
    ~CDlgDownloadProgress() override;

    // Starts the worker; ShowModal then ends with the result.
    int ShowModal() override;
    void OnDownloadProgress(int step, std::int64_t value);
    // Cancel and the close box: asks, then stops the worker.
    void RequestCancel(bool ask = true);
    wxString StepText() const;

private:
    void Finish();
    void SetProgressRange(std::int64_t n);
    void SetProgressPos(std::int64_t n);

    CDownloadJob& job_;
    std::thread worker_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int result_ = kDownloadFailed;
    std::int64_t range_ = 0;
    wxActivityIndicator* animation_ = nullptr;
    wxGauge* gauge_ = nullptr;
    wxStaticText* step_ = nullptr;
};

}  // namespace missivant
