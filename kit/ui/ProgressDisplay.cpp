/*
 * Show and Update both go through Create, which makes the dialog once and keeps it until Close, so
 * later calls drive the same window. Handlers run by the event pump may call back into this object
 * on the same thread, even Close, so dialog_ can change in the middle of a call.
 */
#include "kit/ui/ProgressDisplay.h"

#include <wx/app.h>

#include "kit/ui/ProgressDlg.h"

namespace missivant {

CProgressDisplay::~CProgressDisplay() {
    if (dialog_) dialog_->Destroy();
}

bool CProgressDisplay::Create(wxWindow* parent) {
    if (dialog_) return true;
    if (!wxTheApp) return false;  // no user interface: the operation runs without a display
    dialog_ = new CProgressDlg(parent);
    dialog_->Show();
    return true;
}

void CProgressDisplay::Show(const std::string& text, int steps) {
    std::lock_guard guard(lock_);
    if (!Create(wxTheApp ? wxTheApp->GetTopWindow() : nullptr)) return;
    // A negative count becomes 0; cast directly, -1 would turn into 4294967295 steps.
    dialog_->SetTotalSteps(steps < 0 ? 0u : static_cast<std::uint32_t>(steps));
    dialog_->SetCurrentStep(0);
    // A handler run by the pump may have closed the display meanwhile.
    if (dialog_) dialog_->SetText(text);
    PumpPendingUiEvents();
}

void CProgressDisplay::Update(int step, const std::string& text) {
    std::lock_guard guard(lock_);
    if (!Create(nullptr)) return;
    if (step != 0) dialog_->SetCurrentStep(step);
    if (dialog_ && !text.empty()) dialog_->SetText(text);
    PumpPendingUiEvents();
}

void CProgressDisplay::Close() {
    std::lock_guard guard(lock_);
    if (!dialog_) return;
    CProgressDlg* dialog = dialog_;
    // Cleared before the pump, so a handler running there finds no dialog, and a Show from it
    // makes a new one.
    dialog_ = nullptr;
    dialog->Destroy();
    PumpPendingUiEvents();
}

bool CProgressDisplay::IsShown() const {
    std::lock_guard guard(lock_);
    return dialog_ != nullptr;
}

}  // namespace missivant
