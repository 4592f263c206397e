// "Missivant Update Notification" (dialog 1090): the update's description page
// (in a wxHtmlWindow: no script runs; in-page navigation is blocked and only
// http, https and mailto links open, in the browser) with "&Update Now",
// "&Remind Me Tomorrow" and "&No Thanks". Update Now hides the dialog, runs the
// download dialog and the checks of CUpdateInstaller, and shows the outcome.
#pragma once

#include <wx/dialog.h>

#include <functional>

#include "account/UpdateCheck.h"
#include "account/UpdateInstall.h"
#include "account/UpdateTemplate.h"

class wxButton;
class wxHtmlWindow;

namespace missivant {

struct CUpdateDialogHooks {
    std::function<CUpdateInstallSettings()> installSettings;
    std::function<void(int versionHash)> declineVersion;  // stores "NoUpdateVerHash"
    std::function<bool(wxWindow*)> checkOnline;           // none: on line
    // Runs the download (none: the download dialog).
    std::function<int(wxWindow* parent, CDownloadJob&)> download;
    std::string webSite;
    CUpdateTemplateTexts texts;
};

class CDlgUpdateInfo : public wxDialog {
public:
    enum { IDD = 1090, IDC_UPDATE_NOW = 606, IDC_REMIND = 616, IDC_NO_THANKS = wxID_CANCEL, IDC_HTML = 1902 };

    CDlgUpdateInfo(wxWindow* parent, CUpdateCheck& checker, const CUpdateInfo& answer,
                   CUpdateDialogHooks hooks);

    void OnUpdateNow();
    void OnRemindTomorrow();
    void OnNoThanks();
    wxString PageText() const;
    bool HasUpdateNow() const;

private:
    CUpdateCheck& checker_;
    CUpdateInfo answer_;
    CUpdateDialogHooks hooks_;
    wxHtmlWindow* html_ = nullptr;
    wxButton* updateNow_ = nullptr;
};

// The application's ICheckUi: boxes through MessageBoxes(), the dialog above,
// completion through PostToUi.
class CWxCheckUi : public ICheckUi {
public:
    explicit CWxCheckUi(std::function<wxWindow*()> owner, CUpdateDialogHooks hooks)
        : owner_(std::move(owner)), hooks_(std::move(hooks)) {}
    bool HasOwner() override;
    void ShowNoOwnerWarning() override;
    void ShowInformation(const std::string& text) override;
    void ShowUpdateDialog(CUpdateCheck& checker, const CUpdateInfo& answer) override;
    void PostCheckComplete(std::function<void()> task) override;

private:
    std::function<wxWindow*()> owner_;
    CUpdateDialogHooks hooks_;
};

// The default launcher: the service's installer is a program for Windows, so
// the folder holding the verified file is opened (xdg-open, argument vector).
class CFolderLauncher : public IInstallerLauncher {
public:
    bool Launch(const std::string& verifiedPath, int& error) override;
};

}  // namespace missivant
