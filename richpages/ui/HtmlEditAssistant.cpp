// The editor's side of the page assistant: running it in assistant mode and the
// preview operations it uses.
#include <wx/app.h>
#include <wx/textctrl.h>

#include <chrono>
#include <thread>

#include "richpages/PageAssistant.h"
#include "richpages/PageEditor.h"
#include "richpages/ui/HtmlEditDlg.h"
#include "richpages/ui/HtmlEditView.h"
#include "richpages/ui/RMAssistantDlg.h"
#include "kit/ui/FrameTabletDlg.h"

namespace missivant {

void CHtmlEditDlg::RunAssistant() {
    assistantMode_ = false;
    CRMAssistantDlg assistant(this);
    assistant.editor = this;
    if (runAssistant)
        runAssistant(assistant);
    else
        assistant.ShowModal();
    // Whatever the assistant's result, the editor goes on.
    if (!IsShown() && !finished_) Show();
    if (editView_ != nullptr) editView_->SetFocus();
}

void CHtmlEditDlg::ShowBodyInPreview(const std::string& body, bool show) {
    if (previewWindow_ == nullptr) return;
    std::string sentBy = sentByEdit_->GetValue().utf8_string();
    if (sentBy.empty()) sentBy = env_.account.userName;
    previewWindow_->ShowPreviewPage(page.styleBlock, body,
                                    BuildLumicardFooterHtml(sentBy, env_.account.userName),
                                    env_.richMessagesFolder, env_.commonDataFolder);
    if (show) previewWindow_->Show();
}

void CHtmlEditDlg::ShowSampleInPreview(const std::string& folder, const std::string& file) {
    if (previewWindow_ == nullptr) return;
    if (file.empty()) {
        const std::string html = GetBodyHtml();
        if (!html.empty()) ShowBodyInPreview(html, true);
        return;
    }
    // A sample page is HTML text under its own extension, which the web engine would
    // not take for HTML: it is shown through the preview page like the editor's own.
    const std::string path = (folder.empty() ? env_.richMessagesFolder : folder) + "/" + file;
    std::string html;
    if (!LoadTextFile(path, html)) html.clear();
    ShowBodyInPreview(ResolveSamplePictures(html, folder.empty() ? env_.richMessagesFolder : folder), true);
}

bool CHtmlEditDlg::WaitForDocument(int ms) {
    if (editView_ == nullptr || !editView_->IsReady()) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (editView_->GetLoadCount() < 1 || editView_->IsLoading() ||
           editView_->Run("typeof window.mvEdit") != "object") {
        if (std::chrono::steady_clock::now() > end) return false;
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace missivant
