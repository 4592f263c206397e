#include "gateway/ConnectionDiagnostics.h"

#include "platform/Dispatcher.h"
#include "platform/UiServices.h"

namespace missivant {

std::atomic<bool> CConnectionDiagnostics::detailsHidden_{false};

CConnectionDiagnostics::~CConnectionDiagnostics() {
    destroying_ = true;
    stopRequested_.store(true);
    threads_.JoinThread();
}

bool CConnectionDiagnostics::StartTest() {
    if (testRunning_ || threads_.IsRunning()) return false;
    lines_ = view_.GetLines();
    stopRequested_.store(false);
    closeAfterTest_ = false;
    const bool started = threads_.StartThread([this] {
        ConnectivityTestThreadProc(this);
        // The window learns of the end on its own thread; a closing program skips it.
        SendToUi([this] { OnTestEnded(); });
    });
    if (!started) return false;
    testRunning_ = true;
    view_.EnableTestButtons(false);
    return true;
}

void CConnectionDiagnostics::OnTestEnded() {
    if (destroying_ || !testRunning_) return;
    testRunning_ = false;
    view_.EnableTestButtons(true);
    if (closeAfterTest_) {
        closeAfterTest_ = false;
        view_.EndDialog();
    }
}

CConnectionDiagnostics::CloseAnswer CConnectionDiagnostics::OnCloseRequest() {
    if (!testRunning_) return CloseAnswer::Close;
    if (closeAfterTest_) return CloseAnswer::AfterTest;  // already asked; the test is ending
    if (MessageBoxes().AskYesNo(diagnostics_texts::kStillBusy) != BoxAnswer::Yes) return CloseAnswer::Ignore;
    // The answer may come after the test ended while the question was up.
    if (!testRunning_) return CloseAnswer::Close;
    closeAfterTest_ = true;
    stopRequested_.store(true);
    return CloseAnswer::AfterTest;
}

void CConnectionDiagnostics::ToggleDetails() {
    SetDetailsHidden(!IsDetailsHidden());
    ApplyDetailsFlag();
}

void CConnectionDiagnostics::ApplyDetailsFlag() {
    const bool hidden = IsDetailsHidden();
    view_.ShowDetails(!hidden, kWidth, hidden ? kHeightWithoutDetails : kHeightWithDetails);
}

}  // namespace missivant
