// The editor's templates: opening a user template or a shipped sample into the
// page, and saving the page as a user template. The template's path is kept apart
// from the page path, so publishing still writes the page's own file.
#include <wx/button.h>
#include <wx/textctrl.h>

#include "platform/UiServices.h"
#include "richpages/HtmlComposer.h"
#include "richpages/LumicardStore.h"
#include "richpages/PageTemplates.h"
#include "richpages/ui/HtmlEditDlg.h"
#include "richpages/ui/LoadRMDlg.h"
#include "richpages/ui/SaveRMTemplateDlg.h"
#include "storage/ResourceLibrary.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

wxString EditorCaption(const std::string& name) {
    return wxString::FromUTF8(std::string(kEditorCaption).append(" : ").append(name));
}

}  // namespace

// The editor's own store is created on first use and then reused, so repeated calls return the
// same object. LinkServices does not use it; it looks at the environment's store alone.
CLumicardStore& CHtmlEditDlg::PageStore() {
    if (env_.store != nullptr) return *env_.store;
    if (!ownStore_) {
        ownStore_ = std::make_unique<CLumicardStore>();
        ownStore_->Open(nullptr, env_.richMessagesFolder, env_.commonDataFolder);
    }
    return *ownStore_;
}

void CHtmlEditDlg::OnOpenTemplate() {
    CLoadRMDlg dialog(this, PageStore());
    dialog.publishedMode = false;
    dialog.messageImages = page.images;
    dialog.previewWindow = previewWindow_;
    const int code = runLoadDialog ? runLoadDialog(dialog) : dialog.ShowModal();
    if (code != wxID_OK) return;
    LoadTemplate(env_.richMessagesFolder, dialog.selectedName);
    SetTitle(EditorCaption(dialog.selectedName));
}

// The two parts of a template take effect separately: the HTML decides the toolbar and the action
// button, the archive decides the template path and the sent-by text. Without a loaded archive the
// previous template path stays.
bool CHtmlEditDlg::LoadTemplate(const std::string& folder, const std::string& name) {
    const TemplateLoad load = LoadTemplateIntoPage(folder, name, page);
    if (load.htmlRead) {
        ShowToolbar(load.pdfPage);
        actionButton_->Enable(!load.pdfPage);
    }
    if (load.archiveLoaded) {
        templatePath_ = load.archivePath;
        sentByEdit_->SetValue(wxString::FromUTF8(page.sentByText));
    }
    // The page is loaded into the view first, whatever the template load reported; with the
    // operands swapped, a failed load would leave the view showing the old page.
    const bool shown = LoadPageIntoEditor() && load.Ok();
    const std::string text = TemplateLoadMessage(shown, load.propertiesFailed);
    if (!text.empty()) MessageBoxes().Show(text, BoxIcon::Warning, "Warning");
    return shown;
}

// Every question comes before the page's fields are changed, so cancelling at any of them leaves
// the page, the caption and the modified mark alone.
void CHtmlEditDlg::OnSaveTemplate() {
    const std::string body = GetBodyHtml();
    if (TrimBlanks(body).empty()) {
        MessageBoxes().Show(kNothingToSaveText, BoxIcon::Information, ProductTitle());
        return;
    }
    // Proposes the name of the template last opened or saved, else that of the page's own file.
    const std::string oldName = GetLumicardNameFromFile(templatePath_.empty() ? pagePath : templatePath_);
    CSaveRMTemplateDlg dialog(env_.commonDataFolder);
    dialog.templateName = oldName;
    const int code = runSaveDialog ? runSaveDialog(dialog) : dialog.ShowModal();
    if (code != wxID_OK || dialog.templateName.empty()) return;
    const std::string name = dialog.templateName;
    if (MustAskBeforeOverwrite(env_.richMessagesFolder, name, templatePath_) &&
        MessageBoxes().AskYesNo(kOverwriteTemplateText, true, ProductTitle()) != BoxAnswer::Yes)
        return;
    // Pictures that cannot be used are said before the template keeps them.
    if (CountUnusableImages(page.styleBlock + body, env_.richMessagesFolder) > 0 &&
        MessageBoxes().AskYesNo(kUnusableImagesText, true, kUnusableImagesCaption) != BoxAnswer::Yes)
        return;
    // The save below writes `page`, not the view, so the body read at the start and the sent-by
    // text must be copied into it first.
    page.pageHtml = body;
    const std::string sentBy = sentByEdit_->GetValue().utf8_string();
    // An empty field falls back on the account's user name in the page; the field itself stays
    // empty.
    page.sentByText = sentBy.empty() ? env_.account.userName : sentBy;
    const std::string path = SaveTemplatePage(env_.richMessagesFolder, name, page);
    if (path.empty()) {
        // The page stays modified: nothing was saved.
        MessageBoxes().Show(kTemplateNotSavedText, BoxIcon::Warning, ProductTitle());
        return;
    }
    // Kept only after a successful save, so the next save proposes this name; pagePath is not
    // touched.
    templatePath_ = path;
    SetTitle(EditorCaption(name));
    modified = false;
}

}  // namespace missivant
