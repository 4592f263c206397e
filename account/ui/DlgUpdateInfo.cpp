/*
 * Turns the answer of an update check into a modal dialog and carries out the button the user
 * picks. The description goes through FillTemplate into an HTML window that fetches nothing, and
 * Update Now hands the same answer to a CUpdateInstaller, whose outcome decides which boxes appear
 * afterwards. The function hooks may be empty: they supply or replace the online test, the
 * download, the install settings and the storing of a declined version. CWxCheckUi is the route by
 * which the checker reaches the dialog and the message boxes.
 */
#include "account/ui/DlgUpdateInfo.h"

#include <wx/button.h>
#include <wx/html/htmlwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <filesystem>

#include "account/ui/DlgDownloadProgress.h"
#include "platform/Dispatcher.h"
#include "platform/UiServices.h"
#include "res/StringTable.h"
#include "kit/ui/ControlHelpers.h"

namespace missivant {

namespace {

std::string Caption() {
    return std::string(res::BuiltinString(res::IDS_PRODUCT_TITLE));
}

// Opens http, https and mailto links in the browser; nothing navigates in the page.
class SafeHtmlWindow : public wxHtmlWindow {
public:
    using wxHtmlWindow::wxHtmlWindow;
    // The base handler is not called, so a link that fails the test does nothing instead of
    // loading in this window.
    void OnLinkClicked(const wxHtmlLinkInfo& link) override {
        const std::string url = link.GetHref().utf8_string();
        if (IsOpenableLink(url)) wxLaunchDefaultBrowser(wxString::FromUTF8(url));
    }
    // The description arrives as text through SetPage, so it still shows although every address is
    // refused.
    wxHtmlOpeningStatus OnOpeningURL(wxHtmlURLType, const wxString&, wxString*) const override {
        return wxHTML_BLOCK;  // no image or frame is fetched from anywhere
    }
};

}  // namespace

// The answer and the hooks are kept as members, but the checker only as a reference, so it must
// outlive the dialog.
CDlgUpdateInfo::CDlgUpdateInfo(wxWindow* parent, CUpdateCheck& checker, const CUpdateInfo& answer,
                               CUpdateDialogHooks hooks)
    : wxDialog(parent, IDD, "Missivant Update Notification", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      checker_(checker),
      answer_(answer),
      hooks_(std::move(hooks)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* band = new wxStaticText(this, 1081, "There is an updated version of Missivant available.");
    band->SetForegroundColour(*wxBLACK);
    sizer->Add(band, 0, wxALL, 10);
    html_ = new SafeHtmlWindow(this, IDC_HTML, wxDefaultPosition, wxSize(520, 320));
    html_->SetPage(wxString::FromUTF8(FillTemplate(answer_.descriptionHtml, answer_, hooks_.texts)));
    sizer->Add(html_, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    updateNow_ = new wxButton(this, IDC_UPDATE_NOW, "&Update Now");
    buttons->Add(updateNow_, 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, IDC_REMIND, "&Remind Me Tomorrow"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, IDC_NO_THANKS, "&No Thanks"));
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
    // An answer with exactBytes of 0 leaves only the other two buttons. Hiding comes before the
    // fit, so the layout keeps no gap for the hidden one.
    if (answer_.exactBytes == 0) updateNow_->Hide();
    SetSizerAndFit(sizer);
    CentreOnOwner(this);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnUpdateNow(); }, IDC_UPDATE_NOW);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemindTomorrow(); }, IDC_REMIND);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnNoThanks(); }, IDC_NO_THANKS);
    // The close box counts as No Thanks and so declines the version; Esc does too, because that
    // button has the id wxID_CANCEL.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnNoThanks(); });
}

wxString CDlgUpdateInfo::PageText() const {
    return html_->ToText();
}

bool CDlgUpdateInfo::HasUpdateNow() const {
    return updateNow_->IsShown();
}

// Records nothing, so the version is not declined; that is the only difference from No Thanks.
void CDlgUpdateInfo::OnRemindTomorrow() {
    if (IsModal()) EndModal(wxID_OK);
}

void CDlgUpdateInfo::OnNoThanks() {
    if (hooks_.declineVersion) hooks_.declineVersion(answer_.versionHash);
    // EndModal is valid only while ShowModal runs; a dialog shown otherwise still calls the hook
    // above.
    if (IsModal()) EndModal(wxID_OK);
}

void CDlgUpdateInfo::OnUpdateNow() {
    if (hooks_.checkOnline && !hooks_.checkOnline(this)) return;
    CUpdateInstaller installer(hooks_.installSettings ? hooks_.installSettings() : CUpdateInstallSettings{});
    // Stays 0 unless a download ran. With outcome status 8, a 503 here brings up the failure box,
    // while 0, 200 and 404 do not.
    int httpStatus = 0;
    // Called back by the installer with its job. The HTTP status is copied out because the box
    // that needs it is chosen only after Run has returned.
    const auto download = [this, &httpStatus](CDownloadJob& job) {
        int result = kDownloadFailed;
        if (hooks_.download) {
            result = hooks_.download(this, job);
        } else {
            CDlgDownloadProgress dialog(GetParent(), job);
            result = dialog.ShowModal();
        }
        httpStatus = job.httpStatus;
        return result;
    };
    Hide();
    // The checker is busy for the length of the run only, and no longer so when the boxes below
    // wait for the user.
    checker_.SetBusy(true);
    const UpdateOutcome outcome =
        installer.Run(answer_, download, [this](int status) { checker_.ReportVersionStatus(status); });
    checker_.SetBusy(false);
    // The boxes of the download are shown here, on the user-interface thread.
    if (outcome.status == 8 && httpStatus != 0 && httpStatus != 200 && httpStatus != 404)
        MessageBoxes().Show(DownloadFailureText(httpStatus), BoxIcon::Warning, Caption());
    // These tests do not exclude each other: an invalid certificate that also comes with a reason
    // gives two boxes, one after the other.
    if (outcome.certificateInvalid)
        MessageBoxes().Show(InvalidCertificateText(hooks_.webSite), BoxIcon::Warning, Caption());
    if (!outcome.reason.empty())
        MessageBoxes().Show(ReasonBoxText(outcome.reason), BoxIcon::Warning, Caption());
    if (!outcome.installedPath.empty()) {
        MessageBoxes().Show(
            "The update was downloaded and its digital signature verified:\n\n" + outcome.installedPath +
                "\n\nIt is a setup program for Windows, so it was not started; the folder holding "
                "it has been opened.",
            BoxIcon::Information, Caption());
    }
    if (outcome.close) {
        if (IsModal()) EndModal(wxID_OK);
    } else {
        Show();
    }
}

// The owner is asked for at each call rather than stored, so a window made or closed since the
// last check is taken into account.
bool CWxCheckUi::HasOwner() {
    return owner_ && owner_() != nullptr;
}

void CWxCheckUi::ShowNoOwnerWarning() {
    MessageBoxes().Show(kNoOwnerText, BoxIcon::Warning, Caption());
}

void CWxCheckUi::ShowInformation(const std::string& text) {
    MessageBoxes().Show(text, BoxIcon::Information, Caption());
}

// Returns only once the dialog has ended. It runs without a parent when there is no owner
// function.
void CWxCheckUi::ShowUpdateDialog(CUpdateCheck& checker, const CUpdateInfo& answer) {
    CDlgUpdateInfo dialog(owner_ ? owner_() : nullptr, checker, answer, hooks_);
    dialog.ShowModal();
}

void CWxCheckUi::PostCheckComplete(std::function<void()> task) {
    PostToUi(std::move(task));
}

bool CFolderLauncher::Launch(const std::string& verifiedPath, int& error) {
    const std::string folder = std::filesystem::path(verifiedPath).parent_path().string();
    const wxString program = "xdg-open";
    const wxString argument = wxString::FromUTF8(folder);
    // No shell splits this: a folder such as "/tmp/my files" stays one argument.
    const wchar_t* argv[] = {program.wc_str(), argument.wc_str(), nullptr};
    const long pid = wxExecute(argv, wxEXEC_ASYNC);
    // True means only that the program was started; its exit status is not looked at. The error is
    // written on failure alone.
    if (pid <= 0) {
        error = 2;
        return false;
    }
    return true;
}

}  // namespace missivant
