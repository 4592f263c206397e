// CReportManager: opens the print preview of a message list report (the search
// dialog's Print). The messages are copied out of the collection when the
// preview opens, so the collection need not outlive it. Owned by the application.
#pragma once

#include <wx/frame.h>
#include <wx/weakref.h>

namespace missivant {

class IQVRXMessageCollection;

class CReportManager {
public:
    // False for a null collection or when the preview cannot be made.
    bool PreviewMessageReport(IQVRXMessageCollection* messages, wxWindow* parent);
    // The preview frame opened last (null once closed).
    wxFrame* GetLastPreview() const { return lastPreview_.get(); }

private:
    wxWeakRef<wxFrame> lastPreview_;
};

}  // namespace missivant
