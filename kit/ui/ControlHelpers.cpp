/*
 * Adapts wx controls to toolkit-free rules and adds dialog behaviour that wx leaves to the
 * program. List-box moves, menu look-ups and type-ahead copy what they need out of the control,
 * let a plain function decide, and apply the answer to the control. The other helpers measure,
 * place or focus windows directly. Several bind handlers that capture raw window pointers, so
 * those windows must live as long as the handlers can run.
 */
#include "kit/ui/ControlHelpers.h"

#include <wx/choice.h>
#include <wx/display.h>
#include <wx/imaglist.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/time.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kit/TypeAhead.h"
#include "kit/ui/WindowFrame.h"

namespace missivant {

int CWxListBoxItems::GetCount() const {
    return static_cast<int>(listBox_->GetCount());
}

std::string CWxListBoxItems::GetText(int index) const {
    return listBox_->GetString(static_cast<unsigned int>(index)).utf8_string();
}

std::intptr_t CWxListBoxItems::GetItemData(int index) const {
    // The pointer is the number itself, as Add stored it; it is not to be dereferenced or freed.
    return reinterpret_cast<std::intptr_t>(listBox_->GetClientData(static_cast<unsigned int>(index)));
}

std::vector<int> CWxListBoxItems::GetSelectedIndexes() const {
    std::vector<int> selected;
    // wx has separate calls for the two kinds of list box: GetSelection is for single selection,
    // GetSelections for multiple.
    if (listBox_->HasMultipleSelection()) {
        wxArrayInt indexes;
        listBox_->GetSelections(indexes);
        for (const int index : indexes) selected.push_back(index);
    } else if (listBox_->GetSelection() != wxNOT_FOUND) {
        selected.push_back(listBox_->GetSelection());
    }
    return selected;
}

void CWxListBoxItems::Add(const std::string& text, std::intptr_t data) {
    listBox_->Append(wxString::FromUTF8(text), reinterpret_cast<void*>(data));
}

void CWxListBoxItems::Delete(int index) {
    listBox_->Delete(static_cast<unsigned int>(index));
}

bool MoveListBoxItems(wxListBox* source, wxListBox* target, bool all) {
    CWxListBoxItems from(source), to(target);
    return MoveListBoxItems(from, to, all);
}

std::vector<int> SelectedListRows(const wxListCtrl* list) {
    std::vector<int> rows;
    // Each search starts after the row last found; -1 both starts the walk and ends it.
    for (long i = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
         i = list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(static_cast<int>(i));
    return rows;
}

int FindMenuItemByCommand(const wxMenu* menu, int command) {
    if (menu == nullptr) return -1;
    std::vector<int> commands;
    // Separators are in this list too, so an index in commands equals the item's position in the
    // menu.
    for (const wxMenuItem* item : menu->GetMenuItems()) commands.push_back(item->GetId());
    return FindMenuItemByCommand(commands, command);
}

bool RemoveMenuItemByCommand(wxMenu* menu, int command) {
    const int position = FindMenuItemByCommand(menu, command);
    if (position < 0) return false;
    // Destroy deletes the item and a submenu attached to it, so pointers to either are invalid
    // afterwards.
    menu->Destroy(menu->FindItemByPosition(static_cast<size_t>(position)));
    return true;
}

namespace {

wxWindow* FindControl(const wxWindow* dialog, int controlId) {
    // The search goes down into nested children, so a control inside a panel is found as well.
    return dialog ? dialog->FindWindow(controlId) : nullptr;
}

}  // namespace

bool GetControlRect(const wxWindow* dialog, int controlId, wxRect& rect) {
    const wxWindow* control = FindControl(dialog, controlId);
    if (control == nullptr) return false;
    // Goes by way of screen coordinates, because a control's own position is relative to its
    // direct parent, which may be a panel in the dialog.
    rect = wxRect(dialog->ScreenToClient(control->GetScreenPosition()), control->GetSize());
    return true;
}

bool MoveControl(wxWindow* dialog, int controlId, int dx, int dy) {
    wxWindow* control = FindControl(dialog, controlId);
    if (control == nullptr) return false;
    control->Move(control->GetPosition() + wxPoint(dx, dy));
    return true;
}

void GrowControlHeight(wxWindow* dialog, int controlId, int amount) {
    wxWindow* control = FindControl(dialog, controlId);
    if (control == nullptr) return;
    wxSize size = control->GetSize();
    // Stops at zero: a height of 20 with an amount of -30 gives 0, not a negative size, which wx
    // could take as a default.
    size.y = std::max(0, size.y + amount);
    control->SetSize(size);
    // A control in a sizer keeps the height at the next layout.
    if (control->GetContainingSizer()) control->SetMinSize(wxSize(control->GetMinSize().x, size.y));
}

void FitListColumns(wxListCtrl* list, int maxWidth) {
    constexpr int kPadding = 16;  // the cell's margins
    wxImageList* images = list->GetImageList(wxIMAGE_LIST_SMALL);
    int imageWidth = 0, imageHeight = 0;
    if (images != nullptr) images->GetSize(0, imageWidth, imageHeight);
    for (int column = 0; column < list->GetColumnCount(); ++column) {
        const int current = list->GetColumnWidth(column);
        // A hidden column must stay out of the measuring, or its caption alone would widen it into
        // view.
        if (current <= 0) continue;
        wxListItem header;
        header.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(column, header);
        int wanted = list->GetTextExtent(header.GetText()).x + kPadding;
        // Measures the text of each row, so the time grows with rows times shown columns. Only
        // column 0 makes room for the small image.
        for (long row = 0; row < list->GetItemCount(); ++row)
            wanted = std::max(wanted, list->GetTextExtent(list->GetItemText(row, column)).x + kPadding +
                                          (column == 0 ? imageWidth + 4 : 0));
        // The limit holds back growth but does not shrink a column: with maxWidth 400, a column of
        // 100 wanting 600 becomes 400, while one of 450 wanting 500 stays at 450.
        if (wanted > current) list->SetColumnWidth(column, std::min(wanted, std::max(current, maxWidth)));
    }
}

void SetColumnHeading(wxListCtrl* list, int column, const std::string& text) {
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT);
    item.SetText(wxString::FromUTF8(text));
    list->SetColumn(column, item);
    list->Refresh();
}

// Call once per list, since a second call binds the handlers again. CallAfter queues the redraw on
// the list itself.
void KeepHeadingsInStep(wxListCtrl* list) {
    // Redrawn once the scroll is done, whichever window the toolkit gave the event to.
    const auto redraw = [list] { list->CallAfter([list] { list->Refresh(); }); };
    const auto scrolled = [redraw](wxScrollWinEvent& e) {
        // Skip lets the normal scroll handling go on; without it the rows could stay put.
        e.Skip();
        redraw();
    };
    const auto wheel = [redraw](wxMouseEvent& e) {
        e.Skip();
        redraw();
    };
    for (const auto& type :
         {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
          wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK,
          wxEVT_SCROLLWIN_THUMBRELEASE})
        list->Bind(type, scrolled);
    list->Bind(wxEVT_MOUSEWHEEL, wheel);
    // Covers the child windows that exist at this moment, so the list must be created first.
    for (wxWindow* child : list->GetChildren()) child->Bind(wxEVT_MOUSEWHEEL, wheel);
}

std::string GetColumnHeading(const wxListCtrl* list, int column) {
    if (column < 0 || column >= list->GetColumnCount()) return {};
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT);
    if (!list->GetColumn(column, item)) return {};
    return item.GetText().utf8_string();
}

void CentreOnOwner(wxWindow* window) {
    // Centred again when shown, at the size it is shown at (a dialog's size can change
    // as it comes on the screen).
    KeepPlaceWhenShown(window, [window] { CentreOnOwner(window); });
    // The owner is the window the parent lies in (a dialog opened from a settings page
    // centres on the settings window, not on the page).
    wxWindow* owner = window->GetParent() != nullptr ? wxGetTopLevelParent(window->GetParent()) : nullptr;
    // Null when the owner is no top-level window of wx; the minimised test and the frame size are
    // then left out.
    const auto* frame = dynamic_cast<const wxTopLevelWindow*>(owner);
    if (owner == nullptr || !owner->IsShown() || (frame != nullptr && frame->IsIconized())) {
        window->Centre(wxBOTH | wxCENTRE_ON_SCREEN);
        return;
    }
    const wxRect area = owner->GetScreenRect();
    const wxSize size = window->GetSize();
    // An owner at x 100 and 800 wide with a window 300 wide gives 100 + 250 = 350. A window larger
    // than its owner gets a negative offset and sticks out equally on both sides.
    wxPoint at(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2);
    // Kept on the owner's screen with the frame the window manager draws around it
    // (the owner's frame: windows of one program get the same).
    const wxSize framed = size + (frame != nullptr ? FrameDecorationSize(frame) : wxSize(0, 0));
    const int display = wxDisplay::GetFromWindow(owner);
    // Falls back to the first display when the owner lies on none. The client area leaves out task
    // bars and the like.
    const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    // GetRight is the last pixel inside, hence the + 1: on a screen from 0 to 1919, a framed width
    // of 400 allows x up to 1520. The outer max wins when the window is wider than the screen,
    // which keeps its left edge visible.
    at.x = std::max(screen.x, std::min(at.x, screen.GetRight() + 1 - framed.x));
    at.y = std::max(screen.y, std::min(at.y, screen.GetBottom() + 1 - framed.y));
    window->Move(at);
}

void EnableTypeAhead(wxChoice* choice) {
    constexpr long kPauseMs = 1000;  // a longer pause starts a new word
    struct Typed {
        std::string text;
        wxLongLong at = 0;
    };
    // Shared by copies of the handler, so the letters typed survive from one key press to the next
    // and belong to this control alone.
    auto typed = std::make_shared<Typed>();
    choice->Bind(wxEVT_CHAR, [choice, typed](wxKeyEvent& event) {
        const wxChar key = event.GetUnicodeKey();
        const wxLongLong now = wxGetLocalTimeMillis();
        if (now - typed->at > kPauseMs) typed->text.clear();
        // Keys that are no letters, and a space that starts no word, keep their own work.
        if (key == WXK_NONE || key < 32 || key == 127 || event.HasModifiers() || (key == ' ' && typed->text.empty())) {
            event.Skip();
            return;
        }
        // Set by accepted letters only, so an arrow key in between does not lengthen the time a
        // word stays open.
        typed->at = now;
        const std::string letter = wxString(key).utf8_string();
        typed->text += letter;
        std::vector<std::string> rows;
        rows.reserve(choice->GetCount());
        // Read afresh at each letter, so rows added or removed since the last one are seen.
        for (unsigned i = 0; i < choice->GetCount(); ++i) rows.push_back(choice->GetString(i).utf8_string());
        int row = TypeAheadRow(rows, choice->GetSelection(), typed->text);
        // With "Austria" and "Belgium", a quick "au" then "b" makes "aub", which matches nothing;
        // the text becomes "b" and leads to Belgium.
        if (row < 0) {  // a new word with this letter
            typed->text = letter;
            row = TypeAheadRow(rows, choice->GetSelection(), typed->text);
        }
        // The key is used up here without a Skip, and no change is reported when the selection
        // stays.
        if (row < 0 || row == choice->GetSelection()) return;
        choice->SetSelection(row);
        // SetSelection sends no event, so one is made by hand for the handlers that react to a
        // user's choice.
        wxCommandEvent changed(wxEVT_CHOICE, choice->GetId());
        changed.SetEventObject(choice);
        changed.SetInt(row);
        changed.SetString(choice->GetString(static_cast<unsigned>(row)));
        choice->ProcessWindowEvent(changed);
    });
}

void DropToolTip(wxWindow* window) {
    if (window != nullptr && window->GetToolTip() != nullptr) window->UnsetToolTip();
}

void DropToolTipOnClick(wxWindow* window) {
    const auto drop = [window](wxMouseEvent& event) {
        DropToolTip(window);
        // Without Skip the click would end here and the window would not act on it.
        event.Skip();
    };
    window->Bind(wxEVT_LEFT_DOWN, drop);
    window->Bind(wxEVT_RIGHT_DOWN, drop);
    window->Bind(wxEVT_MIDDLE_DOWN, drop);
}

void FocusWhenShown(wxWindow* dialog, wxWindow* control) {
    dialog->Bind(wxEVT_SHOW, [dialog, control](wxShowEvent& event) {
        event.Skip();
        // Deferred until the show event has been handled, so that this focus comes last. The
        // control must still exist when the queued call runs.
        if (event.IsShown()) dialog->CallAfter([control] { control->SetFocus(); });
    });
}

bool FocusFirstControl(wxWindow* page) {
    for (wxWindow* child : page->GetChildren()) {
        // A hidden or disabled child is passed over with everything in it. A top-level child is a
        // window of its own, not part of the page.
        if (!child->IsShown() || !child->IsEnabled() || child->IsTopLevel()) continue;
        if (child->AcceptsFocusFromKeyboard()) {
            child->SetFocus();
            return true;
        }
        // Searched depth first, so a control in an earlier panel comes before a later sibling of
        // that panel.
        if (FocusFirstControl(child)) return true;  // a box or a panel holding controls
    }
    return false;
}

void FitAndCentre(wxWindow* dialog) {
    // Sized before it is placed, because centring uses the current size. A dialog without a sizer
    // is just placed.
    if (wxSizer* sizer = dialog->GetSizer()) sizer->SetSizeHints(dialog);
    CentreOnOwner(dialog);
}

}  // namespace missivant
