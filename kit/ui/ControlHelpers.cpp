#include "kit/ui/ControlHelpers.h"

#include <wx/display.h>
#include <wx/imaglist.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>

namespace missivant {

int CWxListBoxItems::GetCount() const {
    return static_cast<int>(listBox_->GetCount());
}

std::string CWxListBoxItems::GetText(int index) const {
    return listBox_->GetString(static_cast<unsigned int>(index)).utf8_string();
}

std::intptr_t CWxListBoxItems::GetItemData(int index) const {
    return reinterpret_cast<std::intptr_t>(listBox_->GetClientData(static_cast<unsigned int>(index)));
}

std::vector<int> CWxListBoxItems::GetSelectedIndexes() const {
    std::vector<int> selected;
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
    for (long i = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
         i = list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(static_cast<int>(i));
    return rows;
}

int FindMenuItemByCommand(const wxMenu* menu, int command) {
    if (menu == nullptr) return -1;
    std::vector<int> commands;
    for (const wxMenuItem* item : menu->GetMenuItems()) commands.push_back(item->GetId());
    return FindMenuItemByCommand(commands, command);
}

bool RemoveMenuItemByCommand(wxMenu* menu, int command) {
    const int position = FindMenuItemByCommand(menu, command);
    if (position < 0) return false;
    menu->Destroy(menu->FindItemByPosition(static_cast<size_t>(position)));
    return true;
}

namespace {

wxWindow* FindControl(const wxWindow* dialog, int controlId) {
    return dialog ? dialog->FindWindow(controlId) : nullptr;
}

}  // namespace

bool GetControlRect(const wxWindow* dialog, int controlId, wxRect& rect) {
    const wxWindow* control = FindControl(dialog, controlId);
    if (control == nullptr) return false;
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
        if (current <= 0) continue;
        wxListItem header;
        header.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(column, header);
        int wanted = list->GetTextExtent(header.GetText()).x + kPadding;
        for (long row = 0; row < list->GetItemCount(); ++row)
            wanted = std::max(wanted, list->GetTextExtent(list->GetItemText(row, column)).x + kPadding +
                                          (column == 0 ? imageWidth + 4 : 0));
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

std::string GetColumnHeading(const wxListCtrl* list, int column) {
    if (column < 0 || column >= list->GetColumnCount()) return {};
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT);
    if (!list->GetColumn(column, item)) return {};
    return item.GetText().utf8_string();
}

void CentreOnOwner(wxWindow* window) {
    // The owner is the window the parent lies in (a dialog opened from a settings page
    // centres on the settings window, not on the page).
    wxWindow* owner = window->GetParent() != nullptr ? wxGetTopLevelParent(window->GetParent()) : nullptr;
    const auto* frame = dynamic_cast<const wxTopLevelWindow*>(owner);
    if (owner == nullptr || !owner->IsShown() || (frame != nullptr && frame->IsIconized())) {
        window->Centre(wxBOTH | wxCENTRE_ON_SCREEN);
        return;
    }
    const wxRect area = owner->GetScreenRect();
    const wxSize size = window->GetSize();
    wxPoint at(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2);
    // Kept on the owner's screen.
    const int display = wxDisplay::GetFromWindow(owner);
    const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    at.x = std::max(screen.x, std::min(at.x, screen.GetRight() + 1 - size.x));
    at.y = std::max(screen.y, std::min(at.y, screen.GetBottom() + 1 - size.y));
    window->Move(at);
}

void FitAndCentre(wxWindow* dialog) {
    if (wxSizer* sizer = dialog->GetSizer()) sizer->SetSizeHints(dialog);
    CentreOnOwner(dialog);
}

}  // namespace missivant
