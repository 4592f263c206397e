/*
 * Shows a copy of the request, with its caption filled in, in a modal dialog through OnUiThread
 * and returns the dialog's result.
 */
#include "kit/ui/WxPromptBoxes.h"

#include <wx/app.h>

#include "kit/ui/DlgPrompt.h"

namespace missivant {

PromptResult WxPromptBoxes::Prompt(const PromptRequest& request) {
    PromptRequest shown = request;
    shown.caption = CaptionOr(request.caption);
    // Stands as the answer when no dialog gets to run.
    PromptResult result{request.informMode ? BoxAnswer::Ok : BoxAnswer::Cancel, false};
    const BoxAnswer answer = OnUiThread(
        [&] {
            CDlgPrompt dlg(BoxOwner());
            static_cast<PromptRequest&>(dlg) = shown;
            const int code = dlg.ShowModal();
            result = dlg.GetResult();
            return code;
        },
        result.answer);
    // Any code but Ok counts as Cancel.
    result.answer = answer == BoxAnswer::Ok ? BoxAnswer::Ok : BoxAnswer::Cancel;
    return result;
}

}  // namespace missivant
