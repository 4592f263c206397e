// CDlgSendReceiveStatus: the modal "Missivant Information" window that shows
// what background work has reported: every item of the event list with an icon of
// its kind, its code, type and description, and the advice of the chosen item
// below the list. OK empties the event list; Escape and the close box leave it as
// it is. The logic is CSendReceiveStatus; this class wires it to the controls. The
// main frame shows it from its timer (ShowModalFor) while events wait and no
// worker runs. UI thread only.
#pragma once

#include <wx/dialog.h>

#include <string>

#include "shell/SendReceiveStatus.h"

class wxListCtrl;
class wxListEvent;
class wxSizeEvent;
class wxTextCtrl;

namespace missivant {

class CEventManager;
class IContactLookup;

// The description of one event in a window of its own (the status window's double
// click): the text wrapped within the line (a word wider than the line is cut by
// characters) in a read-only box that scrolls when the text is long, so that no
// description makes the window wider or taller than kMaxTextSize. Centred on its
// owner; OK, Escape and the close box end it.
class CEventDescriptionDlg : public wxDialog {
public:
    enum { IDC_TEXT = 1001 };
    static constexpr int kMaxTextWidth = 560;
    static constexpr int kMaxTextHeight = 360;

    CEventDescriptionDlg(wxWindow* owner, const std::string& description);
};

class CDlgSendReceiveStatus : public wxDialog {
public:
    enum { IDD = 1076, IDOK_BUTTON = 1, IDC_EVENT_LIST = 1007, IDC_ADVICE = 1605 };

    static constexpr const char* kCaption = "Missivant Information";
    static constexpr const char* kNumberColumn = "No";
    static constexpr const char* kTypeColumn = "Type";
    static constexpr const char* kDescriptionColumn = "Description";
    static constexpr int kNumberWidth = 65;
    static constexpr int kTypeWidth = 90;

    // Fills the list from `events`; the names of numbers come from `contacts`.
    CDlgSendReceiveStatus(wxWindow* parent, CEventManager& events, IContactLookup& contacts);

    // Shows the window modally with the event list's status-dialog-open flag set
    // for that time; gives the id it ended with (IDOK_BUTTON for OK).
    static int ShowModalFor(wxWindow* parent, CEventManager& events, IContactLookup& contacts);

    const CSendReceiveStatus& GetStatus() const { return status_; }

    // Handlers (public for the window tests).
    void OnRowSelected(long item);
    void OnRowActivated();
    void OnOk();

private:
    void OnListSelected(wxListEvent& event);
    void OnSize(wxSizeEvent& event);
    long FirstSelected() const;

    CSendReceiveStatus status_;
    wxListCtrl* list_ = nullptr;
    wxTextCtrl* advice_ = nullptr;
    int keptWidth_ = 0;
};

}  // namespace missivant
