/*
 * Puts the preview frame at the wanted point if the whole frame fits the work area of the owner's
 * display. Otherwise PlacePreviewBeside picks a place, and the client area shrinks first if the
 * frame is too tall.
 */
#include "richpages/ui/PreviewPlacement.h"

#include <wx/display.h>
#include <wx/toplevel.h>

#include <algorithm>

#include "kit/ui/FrameTabletDlg.h"
#include "kit/ui/WindowFrame.h"
#include "richpages/PageEditor.h"

namespace missivant {

void PlacePreviewInsideTheScreen(CFrameTabletDlg* preview, wxTopLevelWindow* owner, const wxPoint& at, int gap,
                                 int dy) {
    if (preview == nullptr || owner == nullptr) return;
    const int display = wxDisplay::GetFromWindow(owner);
    // GetFromWindow gives -1 for a window on no display; the clamp to 0 keeps the cast from making
    // a huge index.
    const wxRect area = wxDisplay(static_cast<unsigned>(std::max(0, display))).GetClientArea();
    const wxSize size = ExpectedFrameSize(preview, owner);
    if (area.Contains(wxRect(at, size))) {
        preview->PlaceFrame(at);
        return;
    }
    const wxRect me = ScreenFrameRect(owner);
    int side = 2;
    const PreviewPlace place =
        PlacePreviewBeside(PreviewRect{me.x, me.y, me.width, me.height}, size.x, size.y, gap, dy,
                           PreviewRect{area.x, area.y, area.width, area.height}, false, side);
    if (place.preview.height < size.y) {
        // SetClientSize excludes the frame, so its borders come off.
        const wxSize frame = FrameDecorationSize(preview->IsShown() ? static_cast<wxTopLevelWindow*>(preview) : owner);
        preview->SetClientSize(place.preview.width - frame.x, place.preview.height - frame.y);
    }
    preview->PlaceFrame(wxPoint(place.preview.x, place.preview.y));
}

}  // namespace missivant
