/*
 * Turns the text typed for a personalised bulk message into a live character estimate, and into
 * the body that the row engine builds and sends. The policy picked at construction steers every
 * later branch. Build and Send both derive the body through MessageBody and hand it to ext_, which
 * owns the rows. The flag previewed_ links them: a successful build sets it, while an edit, a
 * clear or a failed send drops it. Windows with a row list must therefore go through Preview
 * before Send, whereas the compact one builds inside Send.
 */
#include "compose/ComposePersLogic.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "compose/ComposeBoxes.h"
#include "compose/MessageLength.h"
#include "compose/RichPageSeam.h"
#include "gateway/ServiceContext.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "res/StringTable.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

// An empty token has to be rejected first, because find() reports an empty string at position 0
// and it would count as present in any body.
bool Contains(std::u16string_view text, std::u16string_view token) {
    return !token.empty() && text.find(token) != std::u16string_view::npos;
}

// What VT2 appends to every message.
constexpr std::u16string_view kAppendedLink = u" {Internet Reply Link}";
// What VT2's estimate sets aside for the appended link.
constexpr int kAppendedLinkEstimate = 27;

}  // namespace

// Each case sets only what differs from the member defaults, so Standard keeps the row list, needs
// a fresh Preview after an edit and has no options button.
PersVariantPolicy PersVariantPolicy::For(PersVariant variant) {
    PersVariantPolicy p;
    p.variant = variant;
    switch (variant) {
        case PersVariant::Standard:
            p.dialogId = 1034;
            p.caption = "Personalized Bulk Send Message";
            break;
        case PersVariant::ReplyLink:
            p.dialogId = 1118;
            p.caption = "Personalized Bulk Send Message - VT";
            p.replyLink = true;
            p.optionsCaption = "Options...";
            break;
        case PersVariant::ReplyLinkAuto:
            p.dialogId = 1120;
            p.caption = "Personalized Bulk Send Message - VT2";
            p.replyLink = true;
            p.appendsLink = true;
            p.rowList = false;
            p.editsDisableSend = false;
            p.optionsCaption = "Internet Reply Options...";
            break;
    }
    return p;
}

std::vector<std::u16string> PersTokenList(const CPersonalisationTokens& tokens, PersVariant variant) {
    std::vector<std::u16string> list{std::u16string(kTokenListPrompt)};
    for (std::u16string& token : tokens.InsertableTokens()) list.push_back(std::move(token));
    if (variant != PersVariant::Standard) list.emplace_back(kTokenReplyLink);
    return list;
}

// Only presence is tested, so a token used twice adds its weight once. For "{Title} {First Name}"
// the sum is 10 + 20 = 30, and 30 * 3 / 4 gives 22, the fraction being cut off. ScanTokens repeats
// these weights, so a change here belongs there too.
int EstimateTokenExpansion(std::u16string_view body, const CPersonalisationTokens& tokens) {
    int sum = 0;
    if (body.find(u'{') == std::u16string_view::npos) return 0;
    if (Contains(body, kTokenTitle)) sum += 10;
    if (Contains(body, kTokenFirstName)) sum += 20;
    if (Contains(body, kTokenSurname)) sum += 20;
    if (Contains(body, kTokenDisplayName)) sum += 50;
    if (Contains(body, kTokenMobileNo)) sum += 20;
    for (int i = 0; i < 5; ++i)
        if (Contains(body, tokens.CustomToken(i))) sum += 20;
    if (Contains(body, kTokenSignature)) sum += static_cast<int>(tokens.signature.size());
    return sum * 3 / 4;
}

int GetLengthWithoutTokens(std::u16string_view body, const CPersonalisationTokens& tokens) {
    return GetTokenFreeLength(body, tokens);
}

namespace {

// One pass over the body for the live estimate (it runs on every keystroke): the
// token kinds present and the length without the ten field tokens.
struct TokenScan {
    int expansion = 0;
    // Carriage returns are left out as well, while "{Signature}" still counts with its own
    // letters.
    int plainLength = 0;
    int tokenBraces = 0;  // the braces of every token met (no escape characters of their own)
};
// Jumps from one opening brace to the next. A recognised token is stepped over whole, and any
// other brace by one character, so the position moves on in each round and the loop ends.
TokenScan ScanTokens(std::u16string_view body, const CPersonalisationTokens& tokens) {
    // It runs on every keystroke: the custom tokens are matched as "{" name "}" in
    // place instead of being built.
    const std::u16string_view fields[5] = {kTokenTitle, kTokenFirstName, kTokenSurname, kTokenDisplayName,
                                           kTokenMobileNo};
    // Returns the length of token i at the start of rest, or 0 when it is not there. Indexes 0 to
    // 4 are the standard fields, 5 to 9 the custom names 0 to 4.
    const auto tokenAt = [&](std::u16string_view rest, int i) -> std::size_t {
        if (i < 5) return rest.substr(0, fields[i].size()) == fields[i] ? fields[i].size() : 0;
        const std::u16string& name = tokens.customNames[static_cast<std::size_t>(i - 5)];
        const std::size_t size = name.size() + 2;
        // The size test must come first, as it keeps the index of the closing brace in range. For
        // a custom name "City" the size is 6, so rest[5] must be the brace and the four characters
        // from index 1 the name.
        if (rest.size() < size || rest[size - 1] != u'}' || rest.substr(1, name.size()) != name) return 0;
        return size;  // rest[0] is the brace the scan stopped at
    };
    // Indexed like tokenAt: the five standard fields first, then the five custom tokens.
    constexpr int kWeights[10] = {10, 20, 20, 50, 20, 20, 20, 20, 20, 20};
    bool seen[10] = {};
    bool signature = false;
    std::size_t removed = 0;
    int braces = 0;
    for (std::size_t at = body.find(u'{'); at != std::u16string_view::npos; at = body.find(u'{', at)) {
        const std::u16string_view rest = body.substr(at);
        std::size_t step = 1;
        for (int i = 0; i < 10; ++i) {
            if (const std::size_t size = tokenAt(rest, i); size > 0) {
                seen[i] = true;
                removed += size;
                step = size;
                break;
            }
        }
        // A step still at 1 means that no field token matched. The signature token is noted for
        // the expansion but not added to removed, which is why it stays in the plain length.
        if (step == 1 && rest.substr(0, kTokenSignature.size()) == kTokenSignature) {
            signature = true;
            step = kTokenSignature.size();
        }
        if (step > 1) braces += 2;
        at += step;
    }
    TokenScan scan;
    scan.tokenBraces = braces;
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        if (seen[i]) sum += kWeights[i];
    if (signature) sum += static_cast<int>(tokens.signature.size());
    scan.expansion = sum * 3 / 4;
    // Leaving out the returns makes "\r\n" count as one character. "Hi {Title}\r\n" has 12
    // characters; less 7 for the token and 1 for the return, 4 remain.
    const auto returns = static_cast<std::size_t>(std::count(body.begin(), body.end(), u'\r'));
    scan.plainLength = static_cast<int>(body.size() - removed - returns);
    return scan;
}

}  // namespace

PersEstimate EstimatePersCounter(std::u16string_view body, const CPersonalisationTokens& tokens,
                                 PersVariant variant, int maxChars, int footerLength) {
    PersEstimate e;
    const GsmTextAnalysis analysis = AnalyzeGsmText(body);
    e.unicode = analysis.unicode;
    const int limit = e.unicode ? kUnicodeMessageChars : maxChars;
    const TokenScan scan = ScanTokens(body, tokens);
    const int plain = scan.plainLength;
    const char* unicode = e.unicode ? "Unicode: " : "";
    if (variant == PersVariant::ReplyLinkAuto) {
        // VT2 leaves before the expansion is used, so tokenExtra stays 0. With a limit of 160 and
        // 100 plain characters, 160 - 100 - 27 = 33 are shown.
        e.available = limit - plain - kAppendedLinkEstimate;
        e.text = std::string(unicode).append(FormatText("Estimated %d characters available", e.available));
        return e;
    }
    e.tokenExtra = scan.expansion;
    // Example for Standard with a limit of 160 and a footer of 10: "{Title} Hello" has 6 plain
    // characters and an expansion of 10 * 3 / 4 = 7, so 23 are used and 137 remain.
    int used = plain + e.tokenExtra;
    // The reply-link window adds no footer; escapes count in every window, as the
    // rows are judged with them, but not the braces of the tokens, which are never sent.
    if (variant == PersVariant::Standard) used += footerLength;
    // Braces take an escape in the GSM alphabet, so those of the tokens are taken off again.
    // "{Title}" followed by a euro sign has three escapes, less two braces leaves one. Unicode
    // text has no escapes to add.
    if (!e.unicode) used += std::max(0, analysis.escapeCount - scan.tokenBraces);
    // Not clamped: a text over the limit shows a negative number.
    e.available = limit - used;
    e.text = std::string(unicode).append(FormatText(
        e.tokenExtra > 0 ? "Estimated %d characters available" : "%d characters available", e.available));
    return e;
}

// The blanks are chosen once, at the first occurrence, and the same padded link is used for the
// later ones. With the address "A/", "See{Internet Reply Link}now" becomes "See A/ now".
std::u16string ReplaceReplyLink(std::u16string_view text, std::u16string_view address) {
    const std::size_t first = text.find(kTokenReplyLink);
    if (first == std::u16string_view::npos) return std::u16string(text);
    std::u16string link;
    if (!address.empty()) {
        const std::size_t after = first + kTokenReplyLink.size();
        const bool lead = first > 0 && text[first - 1] != u' ';
        // The end of the text counts as not blank, so a token that closes a longer text is
        // followed by a blank.
        const bool trail = first > 0 && !(after < text.size() && text[after] == u' ');
        if (lead) link += u' ';
        link.append(address);
        if (trail) link += u' ';
    }
    std::u16string out;
    out.reserve(text.size() + link.size());
    std::size_t at = 0;
    // The search runs over the original text and resumes behind the token just replaced, so an
    // inserted address is not itself searched.
    for (std::size_t found = first; found != std::u16string_view::npos;
         found = text.find(kTokenReplyLink, at)) {
        out.append(text.substr(at, found - at));
        out.append(link);
        at = found + kTokenReplyLink.size();
    }
    out.append(text.substr(at));
    return out;
}

std::string CurrentReplyLinkAddress() {
    return RichPageSeam().ReplyLinkBaseAddress();
}

// --- the logic ----------------------------------------------------------------------------

CComposePersLogic::CComposePersLogic(CComposeBase& base, ComposeServices services, PersVariant variant)
    : base_(base),
      policy_(PersVariantPolicy::For(variant)),
      ext_(base, std::move(services)),
      tokens_(CurrentPersonalisationTokens()) {
    ext_.SetRowPolicy(RowPolicy::Personalised());
    ext_.personalisedTemplates = true;
}

// This is the same condition that Send checks again for the windows with a row list.
bool CComposePersLogic::SendEnabled() const {
    if (TemplateMode() || !policy_.editsDisableSend) return true;
    return previewed_;
}

// The rows of the last build no longer match the controls, so they must not be sent.
void CComposePersLogic::OnEdited() {
    previewed_ = false;
}

// The limit and footer are read at each call, but the tokens are those taken when this object was
// constructed.
PersEstimate CComposePersLogic::Estimate(std::u16string_view body) const {
    CResourceLibrary& library = GetResourceLibrary();
    return EstimatePersCounter(body, tokens_, policy_.variant, GetServiceContext().GetMaxSinglePartChars(),
                               library.HasMessageFooter() ? library.GetMessageFooterLength() : 0);
}

// Standard returns the body as typed. The order matters for VT2: trim, append the token, then
// replace it. With the address "A/", "Hello \n" becomes "Hello", then "Hello {Internet Reply
// Link}", then "Hello A/ " with a closing blank.
std::u16string CComposePersLogic::MessageBody(const ComposePersForm& form) const {
    if (!policy_.replyLink) return form.body;
    std::u16string body = form.body;
    if (policy_.appendsLink) {
        // Trimmed, so the link follows the text after exactly one blank.
        const std::size_t end = body.find_last_not_of(u" \t\r\n");
        // When nothing but white space was typed there is no last character to keep, and the whole
        // body is erased before the link goes on.
        body.erase(end == std::u16string::npos ? 0 : end + 1);
        body.append(kAppendedLink);
    }
    // With replies switched off in VT the address stays empty, which makes ReplaceReplyLink drop
    // the token.
    const bool enabled = form.replyEnabled || policy_.appendsLink;
    const std::string address = enabled ? CurrentReplyLinkAddress() : std::string();
    return ReplaceReplyLink(body, Utf16FromUtf8(address));
}

// Carries the body as typed. Templates and drafts thus keep the reply-link token itself, while
// Build and Send overwrite the body with the result of MessageBody.
ComposeExtForm CComposePersLogic::ExtForm(const ComposePersForm& form) const {
    ComposeExtForm ext;
    ext.body = form.body;
    ext.senderIndex = form.senderIndex;
    ext.senderText = form.senderText;
    return ext;
}

std::optional<RowBuildOutcome> CComposePersLogic::Build(const ComposePersForm& form,
                                                        IRecipientChooser& chooser) {
    // Cleared before the checks, so that a refusal on the way leaves no earlier Preview valid.
    previewed_ = false;
    // The address is demanded only if the link would really go out: in VT the body must hold the
    // token and replies be enabled, in VT2 the appended text holds it in any case.
    if (policy_.replyLink && (form.replyEnabled || policy_.appendsLink) &&
        Contains(policy_.appendsLink ? kAppendedLink : std::u16string_view(form.body), kTokenReplyLink) &&
        CurrentReplyLinkAddress().empty()) {
        MessageBoxes().Show("The Internet Reply service is not available. This message cannot be sent.",
                            BoxIcon::Warning, ProductTitle());
        return std::nullopt;
    }
    ComposeExtForm ext = ExtForm(form);
    ext.body = MessageBody(form);
    // Without a row list the filter check boxes of the form are ignored.
    const bool filters = policy_.rowList;
    const std::optional<RowBuildOutcome> outcome =
        ext_.BuildRows(ext, chooser, filters && form.onlyInvalid, filters && form.removeInvalid);
    previewed_ = outcome == RowBuildOutcome::Built;
    return outcome;
}

std::optional<RowBuildOutcome> CComposePersLogic::Preview(const ComposePersForm& form,
                                                          IRecipientChooser& chooser) {
    if (!policy_.rowList) return std::nullopt;
    return Build(form, chooser);
}

CComposePersLogic::SendResult CComposePersLogic::Send(const ComposePersForm& form, IRecipientChooser& chooser,
                                                      ITemplateNameAsker& asker) {
    SendResult result;
    if (TemplateMode()) {
        // The window closes only once the template was stored.
        result.closes = SaveAsTemplate(form, asker);
        return result;
    }
    if (!policy_.rowList) {
        // The compact window builds its rows now and sends only when every row is valid.
        const std::optional<RowBuildOutcome> built = Build(form, chooser);
        if (built != RowBuildOutcome::Built) return result;
        // Rows() is null before the first build, so it may be dereferenced only after the Built
        // outcome tested above.
        const RowCounts& counts = ext_.Rows()->Counts();
        if (counts.invalid > 0) {
            previewed_ = false;
            // Only excess length is explained here; other invalid rows end the send without a box
            // from this method. With a limit of 160 and a longest row of 172, the text asks for 12
            // characters less.
            if (counts.longest > counts.limit)
                MessageBoxes().Show(
                    FormatText(
                        "This message is too long.\n\nThe limit is %d characters, but the message is %d "
                        "characters long. Please reduce the length by %d characters, then try again",
                        counts.limit, counts.longest, counts.longest - counts.limit),
                    BoxIcon::Information, ProductTitle());
            return result;
        }
    } else if (!previewed_) {
        return result;
    }
    // The body is composed again from the form. It matches the previewed rows only as long as
    // OnEdited was called for each change since the build.
    ComposeExtForm ext = ExtForm(form);
    ext.body = MessageBody(form);
    const bool filters = policy_.rowList;
    result.outcome = ext_.SendPreviewed(ext, filters && form.onlyInvalid, filters && form.removeInvalid);
    result.closes = result.outcome == RowSendOutcome::Queued;
    switch (*result.outcome) {
        case RowSendOutcome::Queued:
        case RowSendOutcome::Declined:
        case RowSendOutcome::InvalidRows:
        case RowSendOutcome::EmptyTable:
            break;  // Send stays as it was
        default:
            previewed_ = false;  // until the next Preview
    }
    return result;
}

bool CComposePersLogic::SaveAsTemplate(const ComposePersForm& form, ITemplateNameAsker& asker) {
    return ext_.SaveAsTemplate(ExtForm(form), asker);
}

// If ext_ does not clear, the last Preview stays valid and Send keeps its state.
bool CComposePersLogic::Clear() {
    if (!ext_.Clear()) return false;
    previewed_ = false;
    return true;
}

// Rows can be missing in two ways, no engine yet or an engine that has not built, and both give
// the zero line.
std::string CComposePersLogic::TotalsLine() const {
    const CRowEngine* rows = ext_.Rows();
    if (rows == nullptr || !rows->Built()) return "Total: 0  (valid: 0, invalid 0)";
    return RowCountsLine(rows->Counts());
}

std::string CComposePersLogic::CounterAfterBuild() const {
    const CRowEngine* rows = ext_.Rows();
    return rows != nullptr && rows->Built() ? rows->AvailableLine() : std::string();
}

}  // namespace missivant
