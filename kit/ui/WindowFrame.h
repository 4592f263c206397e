// Where a top-level window is on the screen with the frame the window manager draws
// around it (title bar and borders). The toolkit's own idea of a window's position
// can be the top-left corner of its contents under one window manager and that of
// its frame under another, while a move always places the frame's corner: windows
// placed side by side are measured and moved here, in frame coordinates throughout.
// UI thread only.
#pragma once

#include <wx/gdicmn.h>

#include <functional>

class wxTopLevelWindow;
class wxWindow;

namespace missivant {

// Whether the window is on the screen (mapped), not only meant to be shown.
bool IsOnScreen(const wxTopLevelWindow* window);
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
// Makes a place given to a hidden top-level window hold when it is next shown. Shown
// for the first time while the frame sizes the window manager draws are not known
// yet (the first window of its kind, or after the window manager reported no frame
// for one), the toolkit asks the window manager for them and shows the window only
// when they come, by then forgetting the place asked for: the window came up at the
// screen's top-left corner. Asked again once the window is on the screen, the place
// holds. `placeAgain` (when given) places the window again first, then at the size it
// is shown at. Called by whatever places a hidden window (CentreOnOwner, MoveScreenFrame).
void KeepPlaceWhenShown(wxWindow* window, std::function<void()> placeAgain = {});

}  // namespace missivant
