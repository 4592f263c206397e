/*
 * Runs a download on a worker thread while a modal dialog shows its steps and a progress bar.
 * ShowModal hooks the job's progress callback, starts the worker and enters the modal loop; the
 * worker posts its steps and its final result to the UI thread, where OnDownloadProgress updates
 * the controls and Finish ends the dialog. Posted calls check a shared alive flag, so one that
 * arrives after the dialog is destroyed does nothing. The job is held by reference and must
 * outlive the dialog.
 */
#include "account/ui/DlgDownloadProgress.h"

#include <wx/activityindicator.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/Dispatcher.h"
#include "platform/UiServices.h"
#include "res/StringTable.h"
#include "storage/TextUtils.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {

namespace {
std::string Caption() {
    return std::string(res::BuiltinString(res::IDS_PRODUCT_TITLE));
}
std::string Bytes(std::int64_t n) {
    return "Downloading " + FormatNumberGrouped(static_cast<std::uint32_t>(n < 0 ? 0 : n)) + " bytes";
}
}  // namespace

CDlgDownloadProgress::CDlgDownloadProgress(wxWindow* parent, CDownloadJob& job)
    : wxDialog(parent, IDD, "Updating Missivant..."), job_(job) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "The latest missivant update is being downloaded."), 0, wxALL,
               10);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    animation_ = new wxActivityIndicator(this, IDC_ANIMATION);
    step_ = new wxStaticText(this, IDC_STEP, "Preparing connection");
    row->Add(animation_, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 8);
    row->Add(step_, 1, wxALIGN_CENTER_VERTICAL);
    sizer->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    gauge_ = new wxGauge(this, IDC_PROGRESS, 100, wxDefaultPosition, wxSize(360, -1));
    sizer->Add(gauge_, 0, wxEXPAND | wxALL, 10);
    sizer->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(sizer);
    CentreOnOwner(this);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { RequestCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { RequestCancel(); });
}

// Clears the flag first so that posted calls still in the queue are dropped, then asks the worker
// to stop and waits for it: it uses job_, and destroying a joinable std::thread ends the program.
CDlgDownloadProgress::~CDlgDownloadProgress() {
    *alive_ = false;
    job_.cancel = true;
    if (worker_.joinable()) worker_.join();
}

int CDlgDownloadProgress::ShowModal() {
    std::weak_ptr<bool> alive = alive_;
    // Set before the thread starts, because the worker runs with this job. The flag is held
    // weakly, so a callback left in the job doesn't keep it alive.
    job_.progress = [this, alive](int step, std::int64_t value) {
        PostToUi([this, alive, step, value] {
            if (auto a = alive.lock(); a && *a) OnDownloadProgress(step, value);
        });
    };
    animation_->Start();
    worker_ = std::thread([this, alive] {
        const int result = DownloadFile(job_);
        PostToUi([this, alive, result] {
            if (auto a = alive.lock(); a && *a) {
                result_ = result;
                Finish();
            }
        });
    });
    return wxDialog::ShowModal();
}

void CDlgDownloadProgress::Finish() {
    if (worker_.joinable()) worker_.join();  // it has returned: this is the last thing it posted
    animation_->Stop();
    // Fills the bar whatever the result was.
    SetProgressPos(range_);
    if (IsModal()) EndModal(result_);
}

void CDlgDownloadProgress::RequestCancel(bool ask) {
    // There is no worker to wait for: it hasn't started or has already been joined, so the dialog
    // can end at once.
    if (!worker_.joinable()) {
        if (IsModal()) EndModal(kDownloadCancelled);
        return;
    }
    if (ask && MessageBoxes().AskYesNo("Cancel the download?", true, Caption()) != BoxAnswer::Yes) return;
    animation_->Stop();
    job_.cancel = true;  // the worker ends at its next block and posts its result
}

void CDlgDownloadProgress::SetProgressRange(std::int64_t n) {
    // range_ keeps the 64-bit length while the gauge takes an int. A length of 3,000,000,000 gives
    // the gauge a range of 2,147,483,647; SetProgressPos caps its values to the same limit, so the
    // bar is full from there on.
    range_ = n;
    gauge_->SetRange(static_cast<int>(std::min<std::int64_t>(n, INT32_MAX)));
}

void CDlgDownloadProgress::SetProgressPos(std::int64_t n) {
    if (n < range_ || n == range_)
        gauge_->SetValue(static_cast<int>(std::min<std::int64_t>(n, gauge_->GetRange())));
}

void CDlgDownloadProgress::OnDownloadProgress(int step, std::int64_t value) {
    switch (step) {
        case kStepPreparing:
            step_->SetLabel("Preparing connection");
            break;
        case kStepConnecting:
            step_->SetLabel("Connecting to the Internet...");
            break;
        case kStepRequesting:
            step_->SetLabel("Requesting file information...");
            break;
        case kStepSizing:
            step_->SetLabel("Determining file size...");
            break;
        case kStepLengthKnown:
            step_->SetLabel(Bytes(value));
            SetProgressRange(value);
            break;
        case kStepNoLength:
            step_->SetLabel(Bytes(value));
            SetProgressRange(value);
            break;
        case kStepBytesOfKnown:
        case kStepBytesOfUnknown:
            step_->SetLabel(Bytes(value));
            // A value at or past range_ changes only the label. range_ starts at 0, so the bar
            // stays still until a length step has set it.
            if (value < range_) SetProgressPos(value);
            break;
        default:
            break;
    }
}

wxString CDlgDownloadProgress::StepText() const {
    return step_->GetLabel();
}

}  // namespace missivant
