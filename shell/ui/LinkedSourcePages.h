// The two settings pages of the linked sources, hosted by the settings dialog:
// "Contact Folders" (page 1113: the folder that holds the vCard contact folders, and
// whether to load them at start-up) and
// "External Databases" (page 1114: load the external sources at start-up). Each
// stores its flag as "1" or "0" (sources/LinkedSourceOptions.h) when the dialog's OK
// stores the pages. RegisterLinkedSourcePages hands their makers to the dialog.
// UI thread only.
#pragma once

#include <string_view>

#include "account/ui/ConfigMainDlg.h"

class wxCheckBox;
class wxDirPickerCtrl;

namespace missivant {

// A page of one start-up check box over a setting.
class CConfigStartupFlagPage : public CConfigPagePanel {
public:
    void LoadSettings() override;
    bool ValidateSettings() override { return true; }
    void CommitSettings() override;
    wxCheckBox* FlagBox() const { return flag_; }

protected:
    CConfigStartupFlagPage(wxWindow* parent, int pageId, int boxId, std::string_view key, const char* title,
                           const char* group, const char* boxText);
    wxCheckBox* flag_;

private:
    std::string_view key_;
};

class CConfigOutlookDlg final : public CConfigStartupFlagPage {
public:
    static constexpr int kRootId = 1947;
    explicit CConfigOutlookDlg(wxWindow* parent);
    void LoadSettings() override;
    // Refused (with a message) for a folder that does not exist.
    bool ValidateSettings() override;
    void CommitSettings() override;
    // "Load Extended Contacts": shown, neither read from nor stored into a setting.
    wxCheckBox* ExtendedBox() const { return extended_; }
    wxDirPickerCtrl* RootPicker() const { return root_; }

private:
    wxCheckBox* extended_;
    wxDirPickerCtrl* root_;
};

class CConfigXdbDlg final : public CConfigStartupFlagPage {
public:
    explicit CConfigXdbDlg(wxWindow* parent);
};

// Installs the makers of both pages in the settings dialog.
void RegisterLinkedSourcePages();

}  // namespace missivant
