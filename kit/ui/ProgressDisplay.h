// The program's one progress display (the application's ShowProgress,
// UpdateProgress and CloseProgress): creates the progress dialog on first use,
// drives it, and destroys it when the operation closes it. The application
// object owns it and installs it for the engine (SetProgressDisplay). UI thread
// only; the lock guards the dialog pointer against handlers that run while a
// step pumps events (it is re-entrant for that reason).
#pragma once

#include <mutex>
#include <string>

#include "platform/UiServices.h"

class wxWindow;

namespace missivant {

class CProgressDlg;

class CProgressDisplay final : public IProgressDisplay {
public:
    CProgressDisplay() = default;
    ~CProgressDisplay() override;
    CProgressDisplay(const CProgressDisplay&) = delete;
    CProgressDisplay& operator=(const CProgressDisplay&) = delete;

    // Creates the dialog when none exists (parent: the main window) and shows it;
    // then sets the number of steps, step 0 and the text, and pumps pending events.
    void Show(const std::string& text, int steps) override;
    // Creates the dialog when none exists (without parent) and shows it; sets the
    // step when it is not 0 and the text when one is given; pumps pending events.
    void Update(int step, const std::string& text = {}) override;
    // Destroys the dialog when one exists and pumps pending events.
    void Close() override;
    bool IsShown() const override;

    // The dialog while one exists (for tests and for callers that add a logo).
    CProgressDlg* GetDialog() const { return dialog_; }

private:
    bool Create(wxWindow* parent);

    mutable std::recursive_mutex lock_;
    CProgressDlg* dialog_ = nullptr;
};

}  // namespace missivant
