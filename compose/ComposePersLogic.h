// What the personalised bulk compose window decides, without the window, for its
// three forms: the standard window, the reply-link window with its row list (VT)
// and the compact reply-link window that builds its rows when Send is pressed
// (VT2). One class with a variant policy: the token list, the live character
// estimate, the reply-link replacement, when Send is enabled, Preview and Send on
// the row engine with this window's policy (the M2 judgement: a row that needs
// Unicode makes the whole batch Unicode), the template modes (the window closes
// only when the template was stored), Save Draft, Open from Template and Clear.
// The window (compose/ui/ComposeMsgPersDlg) mirrors its controls into a
// ComposePersForm and calls these. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compose/ComposeBase.h"
#include "compose/ComposeExtMsgLogic.h"
#include "compose/Personalisation.h"
#include "compose/RowEngine.h"

namespace missivant {

class IRecipientChooser;

inline constexpr std::u16string_view kTokenReplyLink = u"{Internet Reply Link}";
// The first item of the token list; the leading blank keeps it first in a sorted list.
inline constexpr std::u16string_view kTokenListPrompt = u" <click to select>";

enum class PersVariant {
    Standard,      // dialog 1034
    ReplyLink,     // VT, dialog 1118: the reply-link token among the tokens
    ReplyLinkAuto  // VT2, dialog 1120: the link appended to every message, no row list
};

struct PersVariantPolicy {
    PersVariant variant = PersVariant::Standard;
    int dialogId = 1034;
    std::string caption;
    bool replyLink = false;    // the reply-link token exists
    bool appendsLink = false;  // the link is appended to every message (VT2)
    bool rowList = true;       // Preview and the row list
    bool editsDisableSend = true;
    std::string optionsCaption;  // the options button; empty: none
    static PersVariantPolicy For(PersVariant variant);
};

// The token list of the window, in order: the prompt, the standard and custom
// field tokens, "{Signature}" when offered, then the reply-link token (VT, VT2).
std::vector<std::u16string> PersTokenList(const CPersonalisationTokens& tokens, PersVariant variant);

// What the tokens of `body` are estimated to add: each token kind present counts
// once ({Title} 10, {First Name} 20, {Surname} 20, {Display Name} 50, {Mobile No} 20,
// a custom token 20, {Signature} the signature's length), the sum times 0.75.
int EstimateTokenExpansion(std::u16string_view body, const CPersonalisationTokens& tokens);
// The body's length without the ten field tokens ("{Signature}" stays in).
int GetLengthWithoutTokens(std::u16string_view body, const CPersonalisationTokens& tokens);

// The counter label while the text is typed.
struct PersEstimate {
    std::string text;
    int available = 0;
    bool unicode = false;
    int tokenExtra = 0;
};
// `maxChars`: the single-part limit; `footerLength`: the message footer's length.
PersEstimate EstimatePersCounter(std::u16string_view body, const CPersonalisationTokens& tokens,
                                 PersVariant variant, int maxChars, int footerLength);

// Every "{Internet Reply Link}" of `text` replaced by `address`, set off by blanks
// from the text around the first occurrence (none when the token starts the text);
// an empty address removes the token.
std::u16string ReplaceReplyLink(std::u16string_view text, std::u16string_view address);
// The reply-link page's address, ending in "/": the rich-page library's, or the
// setting ReplyLinkBaseAddress while none is installed. Empty: no reply link.
std::string CurrentReplyLinkAddress();

// The controls of the window, as the logic reads them.
struct ComposePersForm {
    std::u16string body;  // "\n" line breaks
    bool onlyInvalid = false;
    bool removeInvalid = false;
    int senderIndex = 0;
    std::string senderText;
    bool replyEnabled = true;  // "Enable Internet Reply:" (VT; always on in VT2)
};

class CComposePersLogic {
public:
    CComposePersLogic(CComposeBase& base, ComposeServices services, PersVariant variant);

    const PersVariantPolicy& Policy() const { return policy_; }
    bool TemplateMode() const { return IsTemplateMode(base_.mode); }

    // The window opened / ends without sending (an edited Outbox message leaves and
    // rejoins the send queue; a refused build's side files go).
    void TakeEditedRow() { ext_.TakeEditedRow(); }
    void ReleaseEditedRow() { ext_.ReleaseEditedRow(); }

    // Send is enabled between a successful Preview and the next edit (always in
    // the template modes, where it saves; VT2 keeps it enabled).
    bool SendEnabled() const;
    // The body, a line, a check box or a row's contact changed.
    void OnEdited();

    // The counter label for the body as typed.
    PersEstimate Estimate(std::u16string_view body) const;

    // Preview: resolves the lines and builds the rows with the check boxes as
    // filters. Nothing when refused before the build; otherwise the engine's outcome.
    std::optional<RowBuildOutcome> Preview(const ComposePersForm& form, IRecipientChooser& chooser);
    // Send. Template modes: saves the template (`closes` when stored). VT2 builds the
    // rows first and refuses any invalid row. Otherwise the rows of the last Preview
    // are queued; `closes` when queued.
    struct SendResult {
        std::optional<RowSendOutcome> outcome;  // nothing: refused before the engine
        bool closes = false;
    };
    SendResult Send(const ComposePersForm& form, IRecipientChooser& chooser, ITemplateNameAsker& asker);

    bool SaveDraft(const ComposePersForm& form) { return ext_.SaveDraft(ExtForm(form)); }
    bool SaveAsTemplate(const ComposePersForm& form, ITemplateNameAsker& asker);
    std::u16string OpenFromTemplate(const CTemplateEntry& templ) { return ext_.OpenFromTemplate(templ); }
    bool Clear();
    CloseChoice AskOnClose() { return ext_.AskOnClose(); }
    bool Finished() const { return ext_.Finished(); }

    // The rows of the last build (null before the first).
    const CRowEngine* Rows() const { return ext_.Rows(); }
    // "%s Rows Displayed. ..." of the last build; the available-characters line.
    std::string TotalsLine() const;
    std::string CounterAfterBuild() const;
    // The body handed to the engine: the reply link put in (VT, VT2).
    std::u16string MessageBody(const ComposePersForm& form) const;

    CComposeExtMsgLogic& Ext() { return ext_; }

private:
    ComposeExtForm ExtForm(const ComposePersForm& form) const;
    std::optional<RowBuildOutcome> Build(const ComposePersForm& form, IRecipientChooser& chooser);

    CComposeBase& base_;
    PersVariantPolicy policy_;
    CComposeExtMsgLogic ext_;
    CPersonalisationTokens tokens_;
    bool previewed_ = false;
};

}  // namespace missivant
