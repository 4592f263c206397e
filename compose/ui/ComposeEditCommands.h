// The edit commands of a compose window's toolbar (Cut, Copy, Paste, Undo and
// Select All) over its three text lines: To, Group and the body. The commands act
// on the line that has the focus; Select All always selects the body.
#pragma once

class wxTextCtrl;
class wxUpdateUIEvent;

namespace missivant {

struct ComposeEditLines {
    wxTextCtrl* to = nullptr;
    wxTextCtrl* group = nullptr;
    wxTextCtrl* body = nullptr;

    // The line with the focus, or none when the focus is elsewhere.
    wxTextCtrl* Focused() const;
    // Runs command `id` (wxID_CUT, wxID_COPY, wxID_PASTE, wxID_UNDO, wxID_SELECTALL).
    void Run(int id) const;
    // Enables the command of `event` by the focused line's state.
    void Update(wxUpdateUIEvent& event) const;
};

}  // namespace missivant
