#include "shell/ui/MainFrame.h"

#include <wx/panel.h>

#include "res/StringTable.h"

namespace missivant {

CMainFrame::CMainFrame()
    : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(std::string(res::BuiltinString(res::IDS_PRODUCT_TITLE))),
              wxDefaultPosition, wxSize(1000, 700)) {
    new wxPanel(this, wxID_ANY);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    event.Skip();  // default handling destroys the frame
}

}  // namespace missivant
