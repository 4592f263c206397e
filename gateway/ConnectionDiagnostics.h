// CConnectionDiagnostics: what the "Connection Diagnostics" dialog does, without
// the window. It runs the connectivity test (ConnectivityTestThreadProc) on a
// worker thread of its own CThreadManager, hands the test's lines to the
// dialog's list through the UI dispatcher, keeps the Test Now and Close buttons
// disabled while the test runs, refuses to close in the middle of a test unless
// the user agrees to end it (the test then stops at its next step and the dialog
// closes once the thread has ended), and keeps the process-wide details-hidden
// flag with the window size it asks for. Owned by the dialog; used on the UI
// thread (the IConnectivityTestDialog calls come from the test thread).
#pragma once

#include <atomic>

#include "gateway/ConnectivityTest.h"
#include "gateway/HttpClient.h"
#include "gateway/ThreadManager.h"

namespace missivant {

class IListBoxLines;

namespace diagnostics_texts {
inline constexpr char kStillBusy[] =
    "Missivant is still busy with the communications test.\n\nWould you like to end the test now?";
}  // namespace diagnostics_texts

// What the logic asks of the dialog window (on the UI thread).
class IDiagnosticsView {
public:
    virtual ~IDiagnosticsView() = default;
    // The list box that receives the test's lines.
    virtual IListBoxLines* GetLines() = 0;
    virtual void ClearLines() = 0;
    // Enables or disables "&Test Now" and "Close" together.
    virtual void EnableTestButtons(bool enable) = 0;
    // Shows or hides the list box and gives the window its size (position kept).
    virtual void ShowDetails(bool shown, int width, int height) = 0;
    // Ends the dialog (after a test the user ended has stopped).
    virtual void EndDialog() = 0;
};

class CConnectionDiagnostics final : public IConnectivityTestDialog {
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeightWithDetails = 250;
    static constexpr int kHeightWithoutDetails = 125;

    enum class CloseAnswer { Close, Ignore, AfterTest };

    explicit CConnectionDiagnostics(IDiagnosticsView& view) : view_(view) {}
    // Ends a running test and joins its thread.
    ~CConnectionDiagnostics() override;
    CConnectionDiagnostics(const CConnectionDiagnostics&) = delete;
    CConnectionDiagnostics& operator=(const CConnectionDiagnostics&) = delete;

    // The caller's copy of the connection settings, before the dialog runs.
    void SetSettings(const CInternetSettings& settings) { settings_ = settings; }

    // Test Now: starts the test thread and disables the two buttons; false (nothing
    // started) while a test runs or when the thread cannot start.
    bool StartTest();
    // True from StartTest until the test's end reached the UI thread.
    bool IsTestRunning() const { return testRunning_; }
    // Whether the last test passed (-1 before any test ended).
    int GetPassed() const { return passed_.load(); }
    // Waits (running the UI tasks of the test) until the test thread has ended and joins it.
    void JoinTest() { threads_.JoinThread(); }

    // The caption's close box: closes at once without a test; during a test asks
    // whether to end it: No ignores the close, Yes asks the test to stop and the
    // dialog ends once it has (AfterTest).
    CloseAnswer OnCloseRequest();

    // "&Show Details >>": toggles the process-wide flag, shows or hides the list and
    // sizes the window.
    void ToggleDetails();
    // Applies the flag as a new opening of the dialog finds it.
    void ApplyDetailsFlag();
    static bool IsDetailsHidden() { return detailsHidden_.load(); }
    static void SetDetailsHidden(bool hidden) { detailsHidden_.store(hidden); }

    // IConnectivityTestDialog (test thread).
    IListBoxLines* GetResultsList() override { return lines_; }
    void ClearResults() override { view_.ClearLines(); }
    CInternetSettings GetSettings() override { return settings_; }
    void SetPassed(bool passed) override { passed_.store(passed ? 1 : 0); }
    bool IsStopRequested() override { return stopRequested_.load(); }

private:
    // On the UI thread, when the test routine has ended.
    void OnTestEnded();

    IDiagnosticsView& view_;
    IListBoxLines* lines_ = nullptr;
    CInternetSettings settings_;
    bool testRunning_ = false;
    bool closeAfterTest_ = false;
    bool destroying_ = false;
    std::atomic<bool> stopRequested_{false};
    std::atomic<int> passed_{-1};
    static std::atomic<bool> detailsHidden_;
    // Last: joined first.
    CThreadManager threads_;
};

}  // namespace missivant
