// CCustomizeDlg: the main window's Customize dialog (35001). Its commands page
// lists the commands by category (the File menu's, then "All Commands") and lets
// the user choose, order and reset what the quick-access bar holds. The list it
// edits follows CFrameCustomization; the caller applies and keeps it after OK.
// UI thread only.
#pragma once

#include <wx/dialog.h>

#include <vector>

#include "shell/FrameCustomization.h"

class wxButton;
class wxChoice;
class wxListBox;

namespace missivant {

class CCustomizeDlg : public wxDialog {
public:
    enum { IDD = 1199 };

    CCustomizeDlg(wxWindow* parent, std::vector<int> quickAccess);

    const std::vector<int>& GetQuickAccess() const { return quickAccess_; }
    wxChoice* GetCategoryChoice() const { return category_; }
    wxListBox* GetCommandList() const { return commands_; }
    wxListBox* GetQuickAccessList() const { return chosen_; }

    // The buttons' work (the tests call them too).
    void ShowCategory(int index);
    void AddSelected();
    void RemoveSelected();
    void MoveSelected(bool up);
    void Reset();

private:
    void FillChosen(int select);
    void UpdateButtons();

    std::vector<CommandCategory> categories_;
    std::vector<int> shown_;  // the commands of the category on display
    std::vector<int> quickAccess_;
    wxChoice* category_ = nullptr;
    wxListBox* commands_ = nullptr;
    wxListBox* chosen_ = nullptr;
    wxButton* add_ = nullptr;
    wxButton* remove_ = nullptr;
    wxButton* up_ = nullptr;
    wxButton* down_ = nullptr;
};

}  // namespace missivant
