#include "shell/ui/LinkedSourcePages.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "sources/LinkedSourceOptions.h"
#include "storage/SettingsFile.h"

namespace missivant {

CConfigStartupFlagPage::CConfigStartupFlagPage(wxWindow* parent, int pageId, int boxId, std::string_view key,
                                               const char* title, const char* group, const char* boxText)
    : CConfigPagePanel(parent, pageId), key_(key) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* heading = new wxStaticText(this, wxID_ANY, title);
    heading->SetFont(heading->GetFont().Bold());
    sizer->Add(heading, 0, wxALL, 8);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, group);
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
    wxSizer* box = flag_->GetContainingSizer();
    extended_ =
        new wxCheckBox(flag_->GetParent(), linked_pages::kOutlookExtendedId, linked_pages::kOutlookExtended);
    box->Add(extended_, 0, wxALL, 6);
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
