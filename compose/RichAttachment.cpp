/*
 * Keeps a body's click-link placeholder in step with the attached page and tells the window what
 * to do with a page's validation result. OnAttach, OnTagline, Attach and RunComposer all edit the
 * caller's body through UpdateLinkPlaceholder. The placeholder text depends on the tagline state,
 * so it has to come out under the old state before tagline_ changes. SelectExisting and
 * CheckAtOpening ask the installed tools about a page and send an expired one through Expired to
 * RunComposer, which ends in Attach once a page is published. A cancelled or failed step leaves
 * body and attachment as they were.
 */
#include "compose/RichAttachment.h"

#include "gateway/ServiceForms.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"

namespace missivant {

namespace {

// The number that stands for a recipient's in the link of a preview.
constexpr char kPreviewNumber[] = "100000000000";

// No rich-page library: nothing can be made, chosen or checked.
class CNullRichPageTools final : public IRichPageTools {
public:
    bool Available() const override { return false; }
    // Callers read an empty result as a cancelled editor, so with the null form RunComposer ends
    // without touching the body.
    std::optional<RichAttachment> RunEditor(const RichAttachment&, const std::u16string&, bool) override {
        return std::nullopt;
    }
    std::optional<RichAttachment> ChoosePage() override { return std::nullopt; }
    LumicardValidity Validate(std::int32_t) override { return LumicardValidity::NotValidated; }
};

CNullRichPageTools gNullTools;
IRichPageTools* gTools = &gNullTools;

std::u16string Placeholder(const CPersonalisationTokens& tokens, bool tagline) {
    return Utf16FromUtf8(GetLinkHost(tokens, true, tagline));
}

void EraseAll(std::u16string& text, std::u16string_view what) {
    // An empty search text is found at every position and erases nothing, so the loop would not
    // end.
    if (what.empty()) return;
    for (std::size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}

constexpr const char* kExpiredQuestion =
    "Important Notice:\n\nThis message has expired and needs to be (re)published.\n\nWould you like to Edit "
    "and Publish now?";

}  // namespace

void SetRichPageTools(IRichPageTools* tools) {
    // Null falls back to the null object, so gTools can be dereferenced without a check.
    gTools = tools != nullptr ? tools : &gNullTools;
}

IRichPageTools& RichPageTools() {
    return *gTools;
}

LumicardValidity ValidityFromCode(int exitCode) {
    switch (exitCode) {
        case 2:
            return LumicardValidity::Valid;
        case 3:
            return LumicardValidity::Expired;
        case 5:
            return LumicardValidity::NetworkFailure;
        // A code outside the three known ones counts as not validated, so an unexpected exit
        // cannot pass for a valid page.
        default:
            return LumicardValidity::NotValidated;
    }
}

std::u16string UpdateLinkPlaceholder(std::u16string_view body, const CPersonalisationTokens& tokens,
                                     bool insert, bool tagline) {
    const std::u16string placeholder = Placeholder(tokens, tagline);
    std::u16string out(body);
    if (!insert) {
        // The form with its line breaks goes first; the other order would leave two line breaks
        // behind. "Hi" becomes "Hi\n\n" plus the placeholder on insert and is "Hi" again after
        // removal.
        EraseAll(out, u"\n\n" + placeholder);
        EraseAll(out, placeholder);
        return out;
    }
    if (out.find(placeholder) != std::u16string::npos) return out;
    const bool direct = out.size() > 1 && (out.back() == u'\n' || out.back() == u' ');
    if (!direct) out += u"\n\n";
    out += placeholder;
    return out;
}

CRichAttachmentLogic::AttachResult CRichAttachmentLogic::OnAttach(bool ticked, bool longMessages,
                                                                  std::u16string& body) {
    AttachResult result;
    if (!ticked) {
        // The page's id and name are kept, so ticking the box again puts the same page back.
        attachment_.attached = false;
        body = UpdateLinkPlaceholder(body, tokens_, false, tagline_);
        return result;
    }
    if (!Offered()) return result;
    if (longMessages) {
        if (MessageBoxes().AskYesNo("You cannot attach a Lumi-card while the Long Message feature is "
                                    "enabled.\n\nWould you like to convert this message to a Lumi-card and "
                                    "disable the Long Message feature?",
                                    true, "Convert to Lumi-card") != BoxAnswer::Yes)
            return result;  // the box clears, long messages stay on
        result.longMessagesOff = true;
        result.opensEditor = true;
    }
    result.ticked = true;
    attachment_.attached = true;
    // Without an id there is no published page to link to yet; the placeholder then comes with
    // Attach once the editor has published one.
    if (attachment_.richMessageId != 0) body = UpdateLinkPlaceholder(body, tokens_, true, tagline_);
    return result;
}

void CRichAttachmentLogic::OnTagline(bool tagline, std::u16string& body) {
    if (tagline == tagline_) return;
    const bool had = attachment_.attached && attachment_.richMessageId != 0;
    // Taken out before tagline_ changes, as the old host's text would not be found afterwards. The
    // new placeholder is added at the end of the body, wherever the old one stood.
    if (had) body = UpdateLinkPlaceholder(body, tokens_, false, tagline_);
    tagline_ = tagline;
    if (had) body = UpdateLinkPlaceholder(body, tokens_, true, tagline_);
}

void CRichAttachmentLogic::Attach(const RichAttachment& page, std::u16string& body) {
    // The placeholder text is the same for each page, so a change of page moves it to the end of
    // the body, while the same page leaves it where it stands. A new page without an id ends with
    // no placeholder.
    if (attachment_.richMessageId != 0 && page.richMessageId != attachment_.richMessageId)
        body = UpdateLinkPlaceholder(body, tokens_, false, tagline_);
    attachment_ = page;
    attachment_.attached = true;
    if (attachment_.richMessageId != 0) body = UpdateLinkPlaceholder(body, tokens_, true, tagline_);
}

bool CRichAttachmentLogic::RunComposer(bool convert, bool republish, bool newPage, std::u16string& body) {
    std::u16string start;
    if (convert) {
        start = UpdateLinkPlaceholder(body, tokens_, false, tagline_);
        if (IsPersonalised(start, tokens_) &&
            MessageBoxes().AskOkCancel("Personalized fields cannot be used in the Lumi-card part of the "
                                       "message.\n\nYou should remove any personalized {tokens} from the "
                                       "Lumi-card before publishing.",
                                       BoxIcon::Warning, "Rich Message Personalization") != BoxAnswer::Ok)
            return false;
    }
    const std::optional<RichAttachment> published =
        RichPageTools().RunEditor(newPage ? RichAttachment{} : attachment_, start, republish);
    // Up to here nothing has changed, so a cancelled editor leaves body and attachment alone.
    if (!published || published->richMessageId == 0) return false;
    body = UpdateLinkPlaceholder(body, tokens_, false, tagline_);
    // The placeholder is already out, so the 100 units are the user's own text and the link is not
    // cut in two. A body of 130 units becomes 104, and its closing blank lets Attach add the
    // placeholder directly.
    if (convert && body.size() > 100) body = body.substr(0, 100) + u"... ";
    Attach(*published, body);
    return true;
}

bool CRichAttachmentLogic::Expired(std::u16string& body) {
    if (MessageBoxes().AskYesNo(kExpiredQuestion, true) != BoxAnswer::Yes) return false;
    return RunComposer(false, true, false, body);
}

bool CRichAttachmentLogic::SelectExisting(std::u16string& body) {
    const std::optional<RichAttachment> chosen = RichPageTools().ChoosePage();
    if (!chosen) return false;
    if (RichPageTools().Validate(chosen->richMessageId) == LumicardValidity::Expired) {
        // Published again under a new id, or not attached at all.
        RichAttachment republish = *chosen;
        const RichAttachment kept = attachment_;
        // RunComposer hands attachment_ to the editor, so the expired page has to stand there
        // while it is published again; the earlier attachment returns if that fails.
        attachment_ = republish;
        if (Expired(body)) return true;
        attachment_ = kept;
        return false;
    }
    // A page that could not be validated is attached all the same.
    Attach(*chosen, body);
    return true;
}

bool CRichAttachmentLogic::CheckAtOpening(std::u16string& body) {
    if (!attachment_.attached || attachment_.richMessageId == 0) return true;
    switch (RichPageTools().Validate(attachment_.richMessageId)) {
        case LumicardValidity::Valid:
            return true;
        case LumicardValidity::Expired:
            return Expired(body);
        case LumicardValidity::NetworkFailure:
            MessageBoxes().Show(
                "Possible Internet Connection Problem\n\nUnable to validate the selected Lumi-card. Your "
                "computer "
                "returned an error that seems to indicate that the Internet is unavailable.\n\nThis might be "
                "a "
                "temporary error, so you should try again.",
                BoxIcon::Warning, "Possible Internet Connection Problem");
            return false;
        // Unlike SelectExisting, opening with a page that could not be validated is refused; the
        // break leads to the message below.
        case LumicardValidity::NotValidated:
            break;
    }
    MessageBoxes().Show(
        "This Lumi-card could not be validated, so cannot be used at this time.\n\nThis might be an Internet "
        "Connection problem or other network related issue.\n\nThis might be a temporary error, so you "
        "should "
        "try again.",
        BoxIcon::Warning, "Lumi-card not validated");
    return false;
}

std::string LumicardPreviewLink(std::int32_t richMessageId, bool tagline) {
    if (richMessageId == 0) return {};
    const std::string code = RichPageSeam().EncodeLinkCode(richMessageId, kPreviewNumber, 1);
    // The null seam makes an empty code, which ends here instead of giving a link to the bare
    // host.
    if (code.empty()) return {};
    return ServiceLinkAddress(GetLinkHost(CurrentPersonalisationTokens(), false, tagline), "/" + code);
}

}  // namespace missivant
