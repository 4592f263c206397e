// Where a top-level window is on the screen with the frame the window manager draws
// around it (title bar and borders). The toolkit's own idea of a window's position
// can be the top-left corner of its contents under one window manager and that of
// its frame under another, while a move always places the frame's corner: windows
// placed side by side are measured and moved here, in frame coordinates throughout.
// UI thread only.
#pragma once

#include <wx/gdicmn.h>

class wxTopLevelWindow;

namespace missivant {

// The screen rectangle the window covers with its frame while it is shown; its
// contents' rectangle (as far as known) while it is hidden.
wxRect ScreenFrameRect(const wxTopLevelWindow* window);
// How much wider and taller the frame makes the window while it is shown; 0 x 0
// while it is hidden or has no frame.
wxSize FrameDecorationSize(const wxTopLevelWindow* window);
// The size of the window's frame: while it is hidden, its contents with the frame
// `like` has around it (windows of one program get the same frame).
wxSize ExpectedFrameSize(const wxTopLevelWindow* window, const wxTopLevelWindow* like);
// Puts the top-left corner of the window's frame at `at` on the screen (kept for
// the next showing while the window is hidden).
void MoveScreenFrame(wxTopLevelWindow* window, const wxPoint& at);

}  // namespace missivant
