// CSaveRMTemplateDlg (dialog 1018 "Save Quorvex Lumi-card Template"): asks for the
// name under which the editor saves its page as a user template. The name is
// cleaned of the characters a file name cannot hold and may not be the name of a
// shipped sample. UI thread only.
#pragma once

#include <wx/dialog.h>

#include <string>

class wxTextCtrl;

namespace missivant {

class CSaveRMTemplateDlg : public wxDialog {
public:
    enum { IDD = 1018, IDC_NAME = 1604 };

    // `commonDataFolder` holds the shipped samples whose names are refused.
    explicit CSaveRMTemplateDlg(std::string commonDataFolder);

    // Shows the proposed name (what ShowModal does first).
    void Initialise();
    int ShowModal() override;
    // Save: false when the dialog stays open.
    bool OnSave();

    wxTextCtrl* GetNameEdit() const { return nameEdit_; }

    // In: the current template path or name; out: the cleaned new name.
    std::string templateName;

private:
    std::string commonDataFolder_;
    wxTextCtrl* nameEdit_ = nullptr;
};

}  // namespace missivant
