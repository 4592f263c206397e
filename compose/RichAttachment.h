// The Lumi-card attachment of the extended compose window, without the window:
// the click-link placeholder kept in the text, the attach switch and its conflict
// with long messages, the tagline switch that picks the link host, and what the
// window does with a validation result, at opening and from its menu. The rich-page
// library's editor, page list and validation are reached through IRichPageTools,
// which the application installs; the null form offers nothing and no page can be
// attached. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "compose/Personalisation.h"
#include "compose/RichPageSeam.h"

namespace missivant {

// The placeholder of the host of the tagline state put in (`insert`) or taken out
// of the body. Insert: a body that holds it already is kept; an empty body becomes
// "\n\n" + placeholder; a body of one character, or one that does not end in a
// line break or a blank, gets "\n\n" + placeholder; any other gets it directly.
// Remove: "\n\n" + placeholder wherever it stands, then the placeholder alone.
std::u16string UpdateLinkPlaceholder(std::u16string_view body, const CPersonalisationTokens& tokens,
                                     bool insert, bool tagline);

// The click link that opens published page `richMessageId` as a recipient sees it
// (the code made for a stand-in number), on the host of the tagline state; empty
// when no code can be made.
std::string LumicardPreviewLink(std::int32_t richMessageId, bool tagline);

// What the service said of a page: the validation worker's exit code.
enum class LumicardValidity : int { NotValidated = 0, Valid = 2, Expired = 3, NetworkFailure = 5 };
LumicardValidity ValidityFromCode(int exitCode);

// The rich-page library's windows and its validation call.
class IRichPageTools {
public:
    virtual ~IRichPageTools() = default;
    // False for the null form: no Lumi-card can be made, chosen or checked here.
    virtual bool Available() const = 0;
    // Runs the editor on the page `attachment` (a new page when it has no id);
    // `convertText` (non-empty) is the text a new page starts from; `republish`: the
    // page has expired and is published again under a new id. The published page,
    // or nothing when cancelled or the page cannot be opened.
    virtual std::optional<RichAttachment> RunEditor(const RichAttachment& attachment,
                                                    const std::u16string& convertText, bool republish) = 0;
    // The published page chosen from the page list, or nothing.
    virtual std::optional<RichAttachment> ChoosePage() = 0;
    // Asks the service about the page (the please-wait box shows meanwhile and
    // offers Cancel; a cancelled or timed-out wait is NotValidated).
    virtual LumicardValidity Validate(std::int32_t richMessageId) = 0;
    // The name of the published page `richMessageId` (a draft reopened with a page);
    // empty when unknown.
    virtual std::string PageName(std::int32_t /*richMessageId*/) { return {}; }
    // Whether the page file of published page `name` is on this computer.
    virtual bool PageFileExists(const std::string& /*name*/) { return true; }
    // Whether the page loads and carries exactly one attachment, a PDF document
    // (such a page is questioned before it goes to more than one recipient).
    virtual bool IsSinglePdfPage(const RichAttachment& /*attachment*/) { return false; }
};
void SetRichPageTools(IRichPageTools* tools);
IRichPageTools& RichPageTools();

// The window's attachment state.
class CRichAttachmentLogic {
public:
    explicit CRichAttachmentLogic(CPersonalisationTokens tokens) : tokens_(std::move(tokens)) {}

    // The attach box and the composer button are offered only with rich pages.
    static bool Offered() { return RichPageTools().Available() && RichPageSeam().CanAttach(); }

    const RichAttachment& Attachment() const { return attachment_; }
    bool Tagline() const { return tagline_; }
    // A draft or template that carries a page: kept as it is (even without rich pages).
    void SetAttachment(const RichAttachment& attachment) { attachment_ = attachment; }

    // The attach box was ticked or cleared. `longMessages` is switched off when the
    // user agrees to convert; the result says whether the box stays ticked. The body
    // is updated in place (the placeholder).
    struct AttachResult {
        bool ticked = false;
        bool longMessagesOff = false;
        bool opensEditor = false;  // convert: the editor starts from the text
    };
    AttachResult OnAttach(bool ticked, bool longMessages, std::u16string& body);
    // The tagline box: the placeholder's host is swapped in place.
    void OnTagline(bool tagline, std::u16string& body);
    // A page chosen or published: attached, its placeholder in the body.
    void Attach(const RichAttachment& page, std::u16string& body);
    // Runs the editor (convert: starting from the body, cut to 100 characters and
    // "... " afterwards). True when a page was published and attached.
    // `newPage`: the editor makes a new page (the attached one stays until one is published).
    bool OpenComposer(bool convert, std::u16string& body, bool newPage = false) {
        return RunComposer(convert, false, newPage, body);
    }
    // The menu's "Select an existing Lumi-card...". True when a page was attached.
    bool SelectExisting(std::u16string& body);
    // At opening, for a stored attachment with an id: false when the window must close.
    bool CheckAtOpening(std::u16string& body);

private:
    bool RunComposer(bool convert, bool republish, bool newPage, std::u16string& body);
    bool Expired(std::u16string& body);

    CPersonalisationTokens tokens_;
    RichAttachment attachment_;
    bool tagline_ = true;
};

}  // namespace missivant
