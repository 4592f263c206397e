// The static message window (dialog 1116): the logo and a line of text ("Please
// wait..." until the owner sets one), centred on its owner and brought to the
// top of the z-order every 500 ms while it exists. Modeless; the main frame
// creates it at most once (ShowStaticMessage), changes its text and destroys it.
// The user cannot close it. UI thread only.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <string>

class wxStaticBitmap;
class wxStaticText;

namespace missivant {

class CDlgStaticMessage : public wxDialog {
public:
    enum { IDD = 1116, IDC_TEXT = 803, IDC_LOGO = 1072 };

    // Creates the window hidden, centred on `owner`, with `text`, and starts its timer.
    CDlgStaticMessage(wxWindow* owner, const std::string& text = {});
    ~CDlgStaticMessage() override;

    // Shows the text at once.
    void SetText(const std::string& text);
    std::string GetText() const;
    // Stops the raising timer (the owner does this before destroying the window).
    void StopTimer();
    bool IsTimerRunning() const { return timer_.IsRunning(); }
    // How often the timer has raised the window (tests).
    int GetRaiseCount() const { return raises_; }

private:
    wxTimer timer_;
    wxStaticBitmap* logo_ = nullptr;
    wxStaticText* text_ = nullptr;
    int raises_ = 0;
};

}  // namespace missivant
