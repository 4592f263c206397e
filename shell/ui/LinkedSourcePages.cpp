/*
 * Builds two settings pages on a shared base that ties one check box to a start-up flag named by a
 * key. The Outlook page puts more controls into the base's box and chains its load and commit to
 * the base's, so flag and folder are read and stored together. The settings dialog gets the pages
 * through the makers that RegisterLinkedSourcePages installs.
 */
#include "shell/ui/LinkedSourcePages.h"

#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "platform/UiServices.h"
#include "platform/ui/WxText.h"
#include "sources/ContactFolders.h"
#include "sources/LinkedSourceOptions.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"

namespace missivant {

// Keeps key as a view, so its text must outlive the page; both derived pages pass named constants.
CConfigStartupFlagPage::CConfigStartupFlagPage(wxWindow* parent, int pageId, int boxId, std::string_view key,
                                               const char* title, const char* group, const char* boxText)
    : CConfigPagePanel(parent, pageId), key_(key) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* heading = new wxStaticText(this, wxID_ANY, title);
    heading->SetFont(heading->GetFont().Bold());
    sizer->Add(heading, 0, wxALL, 8);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, group);
    // The check box is a child of the static box, not of the page, and later controls in the box
    // follow suit through flag_->GetParent().
    flag_ = new wxCheckBox(box->GetStaticBox(), boxId, boxText);
    box->Add(flag_, 0, wxALL, 6);
    sizer->Add(box, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    SetSizer(sizer);
}

void CConfigStartupFlagPage::LoadSettings() {
    flag_->SetValue(LoadStartupFlag(key_));
}

void CConfigStartupFlagPage::CommitSettings() {
    SaveStartupFlag(key_, flag_->GetValue());
}

CConfigOutlookDlg::CConfigOutlookDlg(wxWindow* parent)
    : CConfigStartupFlagPage(parent, linked_pages::kOutlookPageId, linked_pages::kOutlookAutoloadId,
                             settings_keys::kOutlookAutoload, linked_pages::kOutlookTitle,
                             linked_pages::kOutlookGroup, linked_pages::kOutlookAutoload) {
    // The base constructor has already put flag_ into the box, so its containing sizer is the
    // place for the extra controls.
    wxSizer* box = flag_->GetContainingSizer();
    extended_ =
        new wxCheckBox(flag_->GetParent(), linked_pages::kOutlookExtendedId, linked_pages::kOutlookExtended);
    box->Add(extended_, 0, wxALL, 6);
    box->Add(new wxStaticText(flag_->GetParent(), wxID_ANY, linked_pages::kOutlookRoot), 0,
             wxLEFT | wxRIGHT | wxTOP, 6);
    root_ = new wxDirPickerCtrl(flag_->GetParent(), kRootId, {}, linked_pages::kOutlookRootPrompt,
                                wxDefaultPosition, wxDefaultSize, wxDIRP_USE_TEXTCTRL | wxDIRP_DIR_MUST_EXIST);
    box->Add(root_, 0, wxALL | wxEXPAND, 6);
}

void CConfigOutlookDlg::LoadSettings() {
    CConfigStartupFlagPage::LoadSettings();
    root_->SetPath(Wx(GetSettingsFile().GetValue(kContactFolderRootKey)));
}

// An empty folder passes unchecked, which lets the user clear the setting; CommitSettings then
// stores an empty string.
bool CConfigOutlookDlg::ValidateSettings() {
    const std::string root = root_->GetPath().utf8_string();
    const std::string problem = root.empty() ? std::string() : ContactFolderRootProblem(root);
    if (problem.empty()) return true;
    MessageBoxes().Show(problem, BoxIcon::Information, ProductTitle());
    return false;
}

void CConfigOutlookDlg::CommitSettings() {
    CConfigStartupFlagPage::CommitSettings();
    // Stores the path as it stands; the check for a usable folder is in ValidateSettings, which
    // has to come first.
    GetSettingsFile().SetValue(kContactFolderRootKey, root_->GetPath().utf8_string());
}

CConfigXdbDlg::CConfigXdbDlg(wxWindow* parent)
    : CConfigStartupFlagPage(parent, linked_pages::kXdbPageId, linked_pages::kXdbAutoloadId,
                             settings_keys::kXdbAutoload, linked_pages::kXdbTitle, linked_pages::kXdbTitle,
                             linked_pages::kXdbAutoload) {}

void RegisterLinkedSourcePages() {
    RegisterConfigPage(
        ConfigPageId::OutlookContacts,
        [](wxWindow* parent, CConfigMainDlg&) -> CConfigPagePanel* { return new CConfigOutlookDlg(parent); });
    RegisterConfigPage(
        ConfigPageId::ExternalDatabases,
        [](wxWindow* parent, CConfigMainDlg&) -> CConfigPagePanel* { return new CConfigXdbDlg(parent); });
}

}  // namespace missivant
