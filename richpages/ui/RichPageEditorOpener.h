// CRichPageEditorOpener: the application's IRichPageEditor. It runs CHtmlEditDlg
// over the active window with the open profile's environment and, when a page was
// published and its file saved, registers the page with the page store (which
// tells the Lumi-card list). UI thread only.
#pragma once

#include <functional>

#include "richpages/RichPageEditor.h"
#include "richpages/ui/HtmlEditDlg.h"

namespace missivant {

class CLumicardStore;

class CRichPageEditorOpener final : public IRichPageEditor {
public:
    // Fills the environment of the open profile; false while none is open.
    using EnvironmentSource = std::function<bool(RichEditorEnvironment&)>;

    explicit CRichPageEditorOpener(EnvironmentSource source, CLumicardStore* store = nullptr)
        : source_(std::move(source)), store_(store) {}

    void SetStore(CLumicardStore* store) { store_ = store; }
    void SetNewPageOptions(INewPageOptions* options) { options_ = options; }

    bool IsAvailable() const override { return static_cast<bool>(source_); }
    RichPageEditResult Edit(const RichPageEditRequest& request) override;

    // The request's fields set on an editor (shared with tests).
    static void Prepare(CHtmlEditDlg& editor, const RichPageEditRequest& request);
    // The result an editor that ended with `code` hands back; registers the page.
    RichPageEditResult Collect(CHtmlEditDlg& editor, int code, const RichPageEditRequest& request);

private:
    EnvironmentSource source_;
    CLumicardStore* store_ = nullptr;
    INewPageOptions* options_ = nullptr;
};

}  // namespace missivant
