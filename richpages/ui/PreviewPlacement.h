// Where the page lists (the new-page options, the page and card lists) put the phone
// preview they show beside them. UI thread only.
#pragma once

#include <wx/gdicmn.h>

class wxTopLevelWindow;

namespace missivant {

class CFrameTabletDlg;

// Puts the preview's frame at `at` when it lies inside the screen's work area there;
// else beside `owner` (right of it when there is room, else left of it, `gap` pixels
// away, its top `dy` below the owner's), inside the work area.
void PlacePreviewInsideTheScreen(CFrameTabletDlg* preview, wxTopLevelWindow* owner, const wxPoint& at, int gap,
                                 int dy);

}  // namespace missivant
