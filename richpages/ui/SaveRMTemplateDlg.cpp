/*
 * Collects a template name and hands it back through templateName, which is both input and result.
 * ShowModal first fills the box from it; Save cleans the typed text, has it checked, and stores it
 * only when the verdict is Ok. A refused name leaves the dialog open and templateName as it was.
 */
#include "richpages/ui/SaveRMTemplateDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/UiServices.h"
#include "richpages/PageTemplates.h"
#include "storage/ResourceLibrary.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {

CSaveRMTemplateDlg::CSaveRMTemplateDlg(std::string commonDataFolder)
    : wxDialog(nullptr, IDD, kSaveRmTemplateCaption), commonDataFolder_(std::move(commonDataFolder)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Template Name:"), 0, wxLEFT | wxRIGHT | wxTOP, 8);
    nameEdit_ = new wxTextCtrl(this, IDC_NAME, "", wxDefaultPosition, wxSize(320, -1));
    sizer->Add(nameEdit_, 0, wxEXPAND | wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, "Save"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0);
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizerAndFit(sizer);
    CentreOnOwner(this);
    // This handler does not skip the event, so the stock OK handling of wxDialog never runs and a
    // refused name cannot close the dialog.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnSave(); }, wxID_OK);
}

void CSaveRMTemplateDlg::Initialise() {
    nameEdit_->SetValue(wxString::FromUTF8(ProposedTemplateName(templateName)));
    nameEdit_->SetFocus();
    // With the whole proposal selected, the first key typed replaces it.
    nameEdit_->SelectAll();
}

int CSaveRMTemplateDlg::ShowModal() {
    Initialise();
    return wxDialog::ShowModal();
}

bool CSaveRMTemplateDlg::OnSave() {
    // The cleaned text is what gets checked and stored, so the name judged is exactly the name
    // returned.
    const std::string name = CleanTemplateName(nameEdit_->GetValue().utf8_string());
    switch (CheckTemplateName(name, commonDataFolder_)) {
        case TemplateNameVerdict::Sample:
            MessageBoxes().Show(kSampleNameTakenText, BoxIcon::Information, ProductTitle());
            return false;
        case TemplateNameVerdict::Empty:
            return false;
        case TemplateNameVerdict::Ok:
            break;
    }
    templateName = name;
    // EndModal is valid only while the modal loop runs; a dialog shown with Show() just records
    // the result.
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
    return true;
}

}  // namespace missivant
