// CRichPageTools: the rich-page library as the compose windows use it
// (IRichPageTools): the editor through the installed IRichPageEditor, the list of
// published pages through a picker the application sets with its main window
// (none: nothing is chosen), and the validation of a page with the rich-message
// service behind the please-wait box.
//
// Validation runs ValidateLumicard on a CRichWorker with a shared request block.
// The UI thread waits with every other window disabled, offering Cancel; a wait
// that is cancelled or runs past the time limit counts as not validated. The
// worker of such a wait is cancelled and kept until it has ended: the tools own
// and join it (at the next validation or when they go), never leaving a thread
// behind. UI thread only.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compose/RichAttachment.h"
#include "richpages/LumicardWorkers.h"
#include "richpages/ui/HtmlEditDlg.h"

class wxWindow;

namespace missivant {

class CRichPageTools final : public IRichPageTools {
public:
    // Fills the environment of the open profile; false while none is open.
    using EnvironmentSource = std::function<bool(RichEditorEnvironment&)>;
    // Shows the list of published pages over `parent`; the chosen page's name, or
    // empty when cancelled.
    using PagePicker = std::function<std::string(wxWindow* parent)>;
    // The name of a published page id (the page store); empty when unknown.
    using NameLookup = std::function<std::string(std::int32_t richMessageId)>;
    using ValidateWork = int (*)(ValidateBlock&);

    static constexpr std::chrono::milliseconds kValidateTimeLimit{300000};

    explicit CRichPageTools(EnvironmentSource source) : source_(std::move(source)) {}
    ~CRichPageTools() override;
    CRichPageTools(const CRichPageTools&) = delete;
    CRichPageTools& operator=(const CRichPageTools&) = delete;

    // This instance's own (tests); otherwise the ones set below for every instance.
    void SetPagePicker(PagePicker picker) { picker_ = std::move(picker); }
    void SetNameLookup(NameLookup lookup) { lookup_ = std::move(lookup); }
    // Tests: the work run by the validation worker and the wait's limit.
    void SetValidateWork(ValidateWork work) { work_ = work; }
    void SetValidateTimeLimit(std::chrono::milliseconds limit) { limit_ = limit; }
    // The please-wait box of the validation under way (nullptr when none).
    wxWindow* GetWaitBox() const { return waitBox_; }
    // Workers of given-up waits not yet joined.
    std::size_t AbandonedWorkers() const { return abandoned_.size(); }

    bool Available() const override;
    std::optional<RichAttachment> RunEditor(const RichAttachment& attachment,
                                            const std::u16string& convertText, bool republish) override;
    std::optional<RichAttachment> ChoosePage() override;
    LumicardValidity Validate(std::int32_t richMessageId) override;
    std::string PageName(std::int32_t richMessageId) override;
    bool PageFileExists(const std::string& name) override;
    bool IsSinglePdfPage(const RichAttachment& attachment) override;

    // The starting HTML of a page made from a message text.
    static std::string TextToHtml(const std::u16string& text);

private:
    bool Environment(RichEditorEnvironment& env) const;
    void JoinEnded();

    EnvironmentSource source_;
    PagePicker picker_;
    NameLookup lookup_;
    ValidateWork work_ = &ValidateLumicard;
    std::chrono::milliseconds limit_ = kValidateTimeLimit;
    wxWindow* waitBox_ = nullptr;
    std::vector<std::unique_ptr<CRichWorker>> abandoned_;
};

// The list of published pages and the page store's name lookup for every tools
// instance, set by the application with its main window (empty: nothing is
// chosen, and the page files are searched for an id).
void SetPublishedPagePicker(CRichPageTools::PagePicker picker);
bool HasPublishedPagePicker();
void SetPublishedPageNameLookup(CRichPageTools::NameLookup lookup);

}  // namespace missivant
