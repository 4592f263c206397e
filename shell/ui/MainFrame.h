// The main window of the program: caption with the product title, and the
// client area that the view manager fills.
#pragma once

#include <wx/frame.h>

namespace missivant {

class CMainFrame : public wxFrame {
public:
    CMainFrame();

private:
    void OnClose(wxCloseEvent& event);
};

}  // namespace missivant
