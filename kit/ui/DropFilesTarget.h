// Files dropped on a window: the drop target hands the dropped paths to a
// CDropFilesBase (kit/DropFiles.h), which resolves links and keeps the
// accepted ones, then calls the window's handler with them (also when none was
// kept, so the window can say why nothing happened). UI thread only.
#pragma once

#include <wx/dnd.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/DropFiles.h"

namespace missivant {

using DroppedFilesHandler = std::function<void(const std::vector<std::string>& paths)>;

class CDropFilesTarget : public wxFileDropTarget {
public:
    // `collector` must outlive the target (a view that derives from CDropFilesBase).
    CDropFilesTarget(CDropFilesBase& collector, DroppedFilesHandler onDrop);

    // Collects the paths and calls the handler; true when a path was kept.
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    CDropFilesBase& collector_;
    DroppedFilesHandler onDrop_;
};

// Makes `window` accept dropped files through `collector` (the window owns the target).
void AcceptDroppedFiles(wxWindow* window, CDropFilesBase& collector, DroppedFilesHandler onDrop);

}  // namespace missivant
