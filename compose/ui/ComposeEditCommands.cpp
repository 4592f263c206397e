/*
 * Routes the toolbar's edit commands to the text line that holds the keyboard focus and greys out
 * those that line cannot take. Focused() is the gate for both Run and Update, so with the focus
 * elsewhere Cut, Copy, Paste and Undo do nothing and show as disabled. Select All passes by that
 * gate.
 */
#include "compose/ui/ComposeEditCommands.h"

#include <wx/textctrl.h>
#include <wx/window.h>

namespace missivant {

wxTextCtrl* ComposeEditLines::Focused() const {
    wxWindow* focus = wxWindow::FindFocus();
    // The cast below holds because the pointer has just matched one of the three wxTextCtrl
    // members.
    if (focus == nullptr || (focus != to && focus != group && focus != body)) return nullptr;
    return static_cast<wxTextCtrl*>(focus);
}

void ComposeEditLines::Run(int id) const {
    if (id == wxID_SELECTALL) {
        body->SelectAll();
        return;
    }
    wxTextCtrl* text = Focused();
    if (text == nullptr) return;
    switch (id) {
        case wxID_CUT:
            text->Cut();
            break;
        case wxID_COPY:
            text->Copy();
            break;
        case wxID_PASTE:
            text->Paste();
            break;
        case wxID_UNDO:
            text->Undo();
            break;
        default:
            break;
    }
}

void ComposeEditLines::Update(wxUpdateUIEvent& event) const {
    const wxTextCtrl* text = Focused();
    switch (event.GetId()) {
        case wxID_CUT:
        case wxID_COPY:
            event.Enable(text != nullptr && text->CanCopy());
            break;
        case wxID_PASTE:
            // Only the body is asked whether it can paste; To and Group offer Paste whenever
            // focused.
            event.Enable(text != nullptr && (text != body || text->CanPaste()));
            break;
        case wxID_UNDO:
            event.Enable(text != nullptr && text->CanUndo());
            break;
        default:
            event.Enable(true);
    }
}

}  // namespace missivant
