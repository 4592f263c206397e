/*
 * Runs the modal page editor for one request and turns its outcome into a result. Edit gets the
 * profile environment, fills in store-backed defaults, and opens the editor over a parent window;
 * Prepare copies the request into it before ShowModal, and Collect reads the fields back
 * afterwards. The editor object carries the data both ways, so it has to live until Collect
 * returns. A store, when set, also learns the resulting page's name.
 */
#include "richpages/ui/RichPageEditorOpener.h"

#include <wx/app.h>
#include <wx/window.h>

#include <filesystem>

#include "platform/UiServices.h"
#include "richpages/Lumicard.h"
#include "richpages/LumicardStore.h"
#include "richpages/ui/LoadRMDlg.h"

namespace missivant {

void CRichPageEditorOpener::Prepare(CHtmlEditDlg& editor, const RichPageEditRequest& request) {
    editor.mode = request.mode;
    editor.SetRichMessageID(request.richMessageId);
    editor.pagePath = request.pagePath;
    editor.hideReadyToSend = request.hideReadyToSend;
    editor.fromText = request.fromText;
    editor.useInitialHtml = request.useInitialHtml;
    editor.initialHtml = request.initialHtml;
}

RichPageEditResult CRichPageEditorOpener::Collect(CHtmlEditDlg& editor, int code,
                                                  const RichPageEditRequest& request) {
    RichPageEditResult result;
    result.mode = editor.mode;
    std::error_code ec;
    // Only a page whose file exists is handed back and registered.
    if (code != wxID_OK || editor.pagePath.empty() || !std::filesystem::exists(editor.pagePath, ec))
        return result;
    result.ok = true;
    result.richMessageId = editor.GetRichMessageID();
    result.pagePath = editor.pagePath;
    result.name = GetLumicardNameFromPath(editor.pagePath);
    result.readyToSend = editor.readyToSend;
    if (store_ != nullptr) {
        // The id the page had before is passed on when the editor came back with another one: a
        // request for 41 that returns 57 passes 41 as replaced. An unchanged id passes 0, and so
        // does a new page requested with id 0.
        const std::uint32_t replaced = request.richMessageId != result.richMessageId
                                           ? static_cast<std::uint32_t>(request.richMessageId)
                                           : 0;
        store_->SetName(static_cast<std::uint32_t>(result.richMessageId), result.name, replaced);
    }
    return result;
}

RichPageEditResult CRichPageEditorOpener::Edit(const RichPageEditRequest& request) {
    RichEditorEnvironment environment;
    if (!source_ || !source_(environment)) {
        MessageBoxes().Show("Open a profile before editing a Lumi-card.", BoxIcon::Information);
        RichPageEditResult none;
        none.mode = request.mode;
        return none;
    }
    if (store_ != nullptr) {
        environment.store = store_;
        // A callback already supplied by the environment source wins. The lambda copies the store
        // pointer rather than this object, so the store must outlive the modal editor.
        if (!environment.nextSequenceId)
            environment.nextSequenceId = [store = store_] { return store->NextSequenceID(); };
        if (!environment.choosePublishedPage)
            environment.choosePublishedPage = [store = store_](wxWindow* parent, CFrameTabletDlg* preview,
                                                               std::string& name, std::int64_t& id) {
                return ChoosePublishedLumicard(parent, *store, preview, name, id);
            };
    }
    wxWindow* parent = wxGetActiveWindow();
    if (parent == nullptr && wxTheApp != nullptr) parent = wxTheApp->GetTopWindow();
    CHtmlEditDlg editor(parent, std::move(environment));
    editor.SetNewPageOptions(options_);
    Prepare(editor, request);
    const int code = editor.ShowModal();
    return Collect(editor, code, request);
}

}  // namespace missivant
