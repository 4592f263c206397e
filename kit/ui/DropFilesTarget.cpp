/*
 * Passes files dropped on a window through a collector and then calls the window's handler with
 * the paths the collector kept.
 */
#include "kit/ui/DropFilesTarget.h"

#include <wx/window.h>

namespace missivant {

CDropFilesTarget::CDropFilesTarget(CDropFilesBase& collector, DroppedFilesHandler onDrop)
    : collector_(collector), onDrop_(std::move(onDrop)) {}

bool CDropFilesTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) {
    std::vector<std::string> dropped;
    dropped.reserve(files.size());
    for (const wxString& file : files) dropped.push_back(file.utf8_string());
    collector_.CollectDroppedFiles(dropped);
    // Read before the handler runs, because afterwards the collector may be gone along with its
    // window.
    const bool kept = collector_.GetDroppedCount() > 0;
    // The handler may close the window (and with it this target): nothing after it.
    if (onDrop_) {
        // The local copy keeps the function object alive while it runs, even if the handler
        // destroys this target and onDrop_ with it.
        const DroppedFilesHandler handler = onDrop_;
        handler(collector_.GetDroppedPaths());
    }
    return kept;
}

void AcceptDroppedFiles(wxWindow* window, CDropFilesBase& collector, DroppedFilesHandler onDrop) {
    window->SetDropTarget(new CDropFilesTarget(collector, std::move(onDrop)));
}

}  // namespace missivant
