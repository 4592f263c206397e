// Free helpers for dialogs, list boxes, list views and menus on wx: moving list-box
// entries (the rules are kit/ListBoxMove.h), the selected rows of a list view,
// finding and removing a menu item by its command id, moving or growing a dialog's
// control, and sizing and placing a dialog. UI thread only. Controls moved by hand keep their place until
// the dialog's sizer lays it out again; dialogs that use these helpers place those
// controls themselves.
#pragma once

#include <wx/gdicmn.h>

#include <string>
#include <vector>

#include "kit/ListBoxMove.h"

class wxChoice;
class wxListBox;
class wxListCtrl;
class wxMenu;
class wxWindow;

namespace missivant {

// A wxListBox as IListBoxItems; item data are stored as untyped client data.
class CWxListBoxItems final : public IListBoxItems {
public:
    explicit CWxListBoxItems(wxListBox* listBox) : listBox_(listBox) {}
    int GetCount() const override;
    std::string GetText(int index) const override;
    std::intptr_t GetItemData(int index) const override;
    std::vector<int> GetSelectedIndexes() const override;
    void Add(const std::string& text, std::intptr_t data) override;
    void Delete(int index) override;

private:
    wxListBox* listBox_;
};

// Moves the selected entries (every entry with `all`) of `source` to `target`.
bool MoveListBoxItems(wxListBox* source, wxListBox* target, bool all);

// The selected rows of a list view, in row order.
std::vector<int> SelectedListRows(const wxListCtrl* list);

// The position of the first item of `menu` with command id `command`; -1 when none.
int FindMenuItemByCommand(const wxMenu* menu, int command);
// Removes that item by its position; false (the menu unchanged) when it is not there.
bool RemoveMenuItemByCommand(wxMenu* menu, int command);

// The control's rectangle in the dialog's client coordinates; false when the
// dialog or the control is missing.
bool GetControlRect(const wxWindow* dialog, int controlId, wxRect& rect);
// Moves the control by (dx, dy); its size and z-order stay. False when missing.
bool MoveControl(wxWindow* dialog, int controlId, int dx, int dy);
// Adds `amount` to the control's height (negative shrinks); its position, width
// and z-order stay.
void GrowControlHeight(wxWindow* dialog, int controlId, int amount);

// Widens each shown column of a report list to its caption and its widest text, to
// `maxWidth` at the most (a column of width 0 stays hidden; none gets narrower).
void FitListColumns(wxListCtrl* list, int maxWidth = 400);

// A report list's column heading, read and written as UTF-8. Writing redraws the
// heading row (changing a column's text alone leaves the old heading on screen);
// reading a column the list does not have gives an empty text.
void SetColumnHeading(wxListCtrl* list, int column, const std::string& text);
std::string GetColumnHeading(const wxListCtrl* list, int column);
// Keeps a report list's heading row in step with its rows when the rows scroll
// sideways: the toolkit scrolls the rows alone on a wheel or a scroll bar, and the
// headings stayed where they were, over other columns, until something redrew them.
void KeepHeadingsInStep(wxListCtrl* list);

// Sizes a dialog from its sizer's content and makes that its minimum size, so that
// no window manager squeezes it; then places it centred on its owner, or on the
// screen when the owner is not on screen (a window opened before the main one).
void FitAndCentre(wxWindow* dialog);
// Only the placement of FitAndCentre.
void CentreOnOwner(wxWindow* window);

// Takes the tool tip away from `window`, which hides it when it is shown: a click on
// the window opened a dialog or a menu, which the tip must not stay drawn over. A
// window that sets its tip as the mouse moves over its items (a ribbon's buttons, a
// tree) shows one again when the mouse reaches another item.
void DropToolTip(wxWindow* window);
// The same at every mouse button pressed on `window` (the click goes on as before).
void DropToolTipOnClick(wxWindow* window);

// Gives `control` (a child of `dialog`) the focus each time `dialog` comes on screen:
// a focus given before the dialog shows is lost to the control the toolkit picks.
void FocusWhenShown(wxWindow* dialog, wxWindow* control);
// Type-ahead in a drop-down list: letters typed on it choose the row they lead to
// (TypeAheadRow; a pause starts a new word), as a choice of the user would.
void EnableTypeAhead(wxChoice* choice);
// Gives the focus to the first control of `page` that takes it from the keyboard
// (shown and enabled, in tab order); false when it has none.
bool FocusFirstControl(wxWindow* page);

}  // namespace missivant
