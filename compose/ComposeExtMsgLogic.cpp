/*
 * Turns what a compose window holds, the form and the shared CComposeBase, into a queued message,
 * a stored draft or a template, and works out the counter shown meanwhile. Send queues a plain
 * message through the message builder. Text with a token, or an attachment, takes the row road
 * instead: BuildRows first, then SendPreviewed. Both roads resolve the To and Group lines before
 * anything is built. TakeEditedRow takes an Outbox row out of the send queue and ReleaseEditedRow
 * puts it back, unless finished_ shows that the work was sent or saved.
 */
#include "compose/ComposeExtMsgLogic.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "compose/ComposeBoxes.h"
#include "compose/MessageBuilder.h"
#include "compose/Personalisation.h"
#include "compose/RecipientResolving.h"
#include "compose/RichAttachment.h"
#include "contacts/ContactStores.h"
#include "gateway/BoxViews.h"
#include "gateway/OutboxManager.h"
#include "gateway/SentboxManager.h"
#include "platform/Clock.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "res/StringTable.h"
#include "storage/FileUtils.h"
#include "storage/OutboxRecord.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/TemplateManager.h"
#include "storage/TextUtils.h"
#include "storage/WideCharacterStorageFile.h"

namespace missivant {

namespace {

// Asked before a page whose one attachment is a PDF goes to more than one recipient.
constexpr const char* kSinglePdfWarning =
    "PDF attachments might not be viewable on all phones\n\n"
    "This feature is ideal for small closed groups where you know the recipients are able to view PDF "
    "documents.\n\nTake care when sending to Groups\n\n"
    "Support for PDF documents are limited to the latest smart phones only and might require the recipient "
    "to install a PDF reader before being able to view the content.";

// Tokens are matched letter for letter, braces and case included: "{surname}" is ordinary text and
// is counted as such.
const char16_t* const kStandardTokens[] = {u"{Title}", u"{First Name}", u"{Surname}", u"{Display Name}",
                                           u"{Mobile No}"};

// The footer is converted before it is measured because the other lengths are in UTF-16 units: "é"
// is two bytes in UTF-8 but counts as one here.
int FooterLength() {
    CResourceLibrary& library = GetResourceLibrary();
    return library.HasMessageFooter() ? static_cast<int>(Utf16FromUtf8(library.GetMessageFooter()).size())
                                      : 0;
}

// This decides two things together: SenderOf returns an empty sender, and Send skips its demand
// that one be chosen. Both must use the same test, or a user could be asked for a sender that is
// then dropped.
bool CountryWithoutSenderIds() {
    return GetSettingsFile().GetInt(settings_keys::kCountryCode) == 27;
}

}  // namespace

bool IsTemplateMode(ComposeMode mode) {
    return mode == kComposeEditTemplate || mode == kComposeNewTemplate;
}

// The custom field names are read from the settings at each call, so a renamed field is recognised
// at once. Fields are numbered from 1 to 5, and one named "Age" gives the token "{Age}".
std::vector<std::u16string> PersonalisationTokens(bool withSignature) {
    std::vector<std::u16string> tokens(std::begin(kStandardTokens), std::end(kStandardTokens));
    for (int i = 1; i <= 5; ++i)
        tokens.push_back(u"{" + Utf16FromUtf8(GetSettingsFile().GetCustomFieldName(i)) + u"}");
    if (withSignature) tokens.emplace_back(u"{Signature}");
    return tokens;
}

// The search for an opening brace comes first so that ordinary text is answered without reading
// the settings. A brace alone is not enough: "{hello}" is a token only if a custom field has that
// name.
bool HoldsPersonalisationToken(const std::u16string& text) {
    if (text.find(u'{') == std::u16string::npos) return false;
    for (const std::u16string& token : PersonalisationTokens(true))
        if (text.find(token) != std::u16string::npos) return true;
    return false;
}

// The order of the tests chooses the wording. Personalised text comes first because its length is
// only an estimate, so no used count is shown; then the case where the whole capacity remains,
// then over the limit, then several parts, and last the plain count.
std::string GetCounterText(const CMessageLengthCalculator& calc, bool templateMode) {
    const int r = calc.GetRemaining();
    const int c = calc.GetCapacity();
    const int p = calc.GetPartCount();
    const int u = calc.textLength + calc.signatureLength;
    const bool unicode = calc.unicode != 0;
    if (calc.personalised != 0)
        return unicode ? FormatText("Unicode, personalized: Estimated %d characters available", r)
                       : FormatText("Personalized: %d estimated characters available", r);
    if (r == c)
        return unicode ? FormatText("Unicode: %d characters available", r)
                       : FormatText("%d characters available", r);
    if (r < 0) {
        // Long messages are suggested only where they could help: not for Unicode text, a page or
        // a template. With 170 characters used of 160 and -10 remaining, plain text reads "Enable
        // Long Messages at additional cost. 170 of 160 characters. -10 available", while a
        // template gets the "Over limit" line.
        if (!unicode && calc.richPageAttached == 0 && !templateMode)
            return FormatText("Enable Long Messages at additional cost. %d of %d characters. %d available", u,
                              c, r);
        return FormatText("Over limit: %d of %d characters. %d available", u, c, r);
    }
    if (p > 1)
        return FormatText(
            "Enable Long Messages at additional cost. Using %d of %d characters in %d message parts", u, c,
            p);
    if (unicode) return FormatText("Unicode: %d of %d characters. %d remaining", u, c, r);
    return FormatText("%d of %d characters. %d remaining", u, c, r);
}

// Fills the calculator from the form, then derives the text, the flags and the button caption from
// it. The figures for remaining characters and parts must be read after every input is set, since
// they depend on them.
ComposeCounter ComputeCounter(const ComposeExtForm& form, ComposeMode mode) {
    ComposeCounter out;
    CMessageLengthCalculator& calc = out.calc;
    const GsmTextAnalysis analysis = AnalyzeGsmText(form.body);
    const bool personalised = HoldsPersonalisationToken(form.body);
    int escapes = analysis.escapeCount;
    if (personalised) {
        // Tokens are replaced per contact: their own text is not counted, nor the braces of
        // any of them. The text is trimmed as it is sent before the tokens go, so a blank
        // next to a token (the one of "Hi {First Name}") still counts.
        std::u16string counted = MakeCountedText(form.body);
        // After an erase the search goes on from the same index, because the text behind the token
        // has moved up to it; this also catches two tokens side by side. "Hi {First
        // Name}{Surname}" leaves "Hi ", so 3 is counted.
        for (const std::u16string& token : PersonalisationTokens(true))
            for (std::size_t at = counted.find(token); at != std::u16string::npos; at = counted.find(token, at))
                counted.erase(at, token.size());
        // Escapes are counted again on the stripped text: braces are extension characters in the
        // GSM alphabet and take an escape each, but a replaced token never sends its own.
        escapes = AnalyzeGsmText(counted).escapeCount;
        calc.textLength = static_cast<int>(counted.size());
        // Room for the values that replace the tokens, estimated from the kinds present.
        int kinds = 0;
        calc.personalisationExtra = EstimatePersonalisationExtra(form.body, CurrentPersonalisationTokens(), kinds);
    } else {
        calc.textLength = CountedLength(form.body);
    }
    // Without long messages the limit is one part, so longer text shows up as a negative remainder
    // instead of a second part.
    calc.maxParts = form.longMessages ? kMaxLongParts : 1;
    calc.longEnabled = form.longMessages ? 1 : 0;
    calc.unicode = analysis.unicode ? 1 : 0;
    calc.signatureLength = form.signatureTicked ? static_cast<int>(form.signature.size()) : 0;
    calc.escapeCount = escapes;
    calc.footerLength = FooterLength();
    calc.personalised = personalised ? 1 : 0;
    const bool rich = form.attachment.attached;
    calc.richPageAttached = rich ? 1 : 0;
    const bool templateMode = IsTemplateMode(mode);
    out.text = GetCounterText(calc, templateMode);
    const int r = calc.GetRemaining();
    const int p = calc.GetPartCount();
    out.overLength = r < 0 && !templateMode;
    // The long message box shows when plain text has passed the limit or already takes two or more
    // parts, so it stays in view once ticked and in use. With 20 remaining in one part it is
    // hidden; with -10 remaining it shows, unless the text is personalised or Unicode, has a page,
    // or is a template.
    out.showLongCheck = !((r >= 0 && p < 2) || personalised || rich || analysis.unicode || templateMode);
    out.sendCaption = templateMode ? "Save" : personalised || rich ? "Send..." : "Send";
    return out;
}

// The caret counts UTF-16 units and is kept within the text: a negative one inserts at the start,
// one past the end appends. Inserting "{Surname}" into "Hi !" at 3 gives "Hi {Surname}!" and moves
// the caret to 3 + 9 = 12, just behind the token. In an empty body the caret passed in does not
// matter.
TokenInsertion InsertToken(const std::u16string& body, long caret, const std::u16string& token) {
    TokenInsertion out;
    if (body.empty()) {
        out.body = token;
        out.caret = static_cast<long>(token.size());
        return out;
    }
    const std::size_t at =
        caret < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(caret), body.size());
    out.body = body.substr(0, at) + token + body.substr(at);
    out.caret = static_cast<long>(at + token.size());
    return out;
}

// ---------------------------------------------------------------------------------

CComposeExtMsgLogic::CComposeExtMsgLogic(CComposeBase& base, ComposeServices services)
    : base_(base), services_(std::move(services)) {}

// Keeps the queued row from being sent while it is edited. The copy is kept only when the row was
// both found and removed, so ReleaseEditedRow later puts back exactly what was taken out and
// nothing that had already left the queue.
void CComposeExtMsgLogic::TakeEditedRow() {
    if (base_.mode != kComposeEditOutbox || services_.outbox == nullptr) return;
    COutboxRow queued;
    const auto id = static_cast<std::uint32_t>(base_.row.messageId);
    if (services_.outbox->GetQueue().Lookup(id, queued) && services_.outbox->GetQueue().Remove(id))
        takenFromQueue_ = queued;
}

// Undoes what an abandoned window started. The kept copy is reset after it is added, so a second
// call cannot queue the row twice. Send gives builtId_ a value only for new messages, so the files
// deleted here are not those of a stored row it was editing.
void CComposeExtMsgLogic::ReleaseEditedRow() {
    if (finished_) return;
    if (rows_) rows_->Discard();
    if (takenFromQueue_ && services_.outbox != nullptr) {
        services_.outbox->GetQueue().Add(*takenFromQueue_);
        services_.outbox->SetSendPending(1);
        takenFromQueue_.reset();
    }
    if (builtId_ != 0) {
        DeleteMessageFiles(services_.dataFolder, builtId_);
        builtId_ = 0;
    }
}

std::string CComposeExtMsgLogic::SenderOf(const ComposeExtForm& form) const {
    if (form.senderIndex <= 0 || CountryWithoutSenderIds()) return {};
    return form.senderText;
}

// True means go on. Unicode text passes without a question because escapes matter only in the GSM
// alphabet, where a character such as the euro sign takes two places. The recipients are looked at
// before the setting, so a message that addresses nobody brings no question.
bool CComposeExtMsgLogic::WarnExtendedCharacters(const std::u16string& text) {
    const GsmTextAnalysis analysis = AnalyzeGsmText(text);
    if (analysis.unicode || analysis.escapeCount == 0) return true;
    if (base_.Recipients().IsEmpty()) return true;
    CSettingsFile& settings = GetSettingsFile();
    if (settings.GetInt(settings_keys::kDontWarnOnXGSM) != 0) return true;
    return AskExtendedCharacters();
}

// The builder calls this through SetBeforeQueue, and false makes Send give up. The duplicate check
// runs first because it sets duplicateAnswered_, which spares the user the retry question below
// after a Yes.
bool CComposeExtMsgLogic::QueueChecks(COutboxRow& row, int memberTotal) {
    if (!ConfirmUnlikeEarlierMessages(*services_.outbox, services_.sentbox, row, duplicateAnswered_))
        return false;
    if (memberTotal != 0 && !ComposeAskYes(FormatText(
                                "This message is about to be sent to %s Contacts. Continue?",
                                FormatNumberGrouped(static_cast<std::uint32_t>(row.recipientCount)).c_str())))
        return false;
    if (base_.mode == kComposeEditOutbox || base_.mode == kComposeEditDraft) {
        const COutboxRow& stored = base_.row;
        // More than two attempts count as a failure: 3 brings the question, 2 alone does not. A No
        // does not stop the message: the row takes back the stored flag, attempt count and status
        // codes, and the result is still true.
        const bool failedBefore = stored.sentFlag != 0 || stored.lastHttpStatus != 0 ||
                                  stored.attemptCount > 2 || stored.IsExpired();
        if (failedBefore && !duplicateAnswered_ &&
            !ComposeAskYes("Would you like to try to send this message again?")) {
            row.sentFlag = stored.sentFlag;
            row.attemptCount = stored.attemptCount;
            row.lastHttpStatus = stored.lastHttpStatus;
            row.serviceReplyCode = stored.serviceReplyCode;
        }
    }
    return true;
}

// The direct road. Each refusal returns false and leaves finished_ unset, so the window can stay
// open and try again. Resolving comes first because the recipient total and the recipients passed
// to the builder are read from its results.
bool CComposeExtMsgLogic::Send(const ComposeExtForm& form, IRecipientChooser& chooser) {
    if (services_.outbox == nullptr || services_.stores == nullptr) return false;
    if (!base_.ResolveTo(*services_.stores, chooser)) return false;
    if (!base_.ResolveGroups(*services_.stores, chooser, true)) return false;
    if (base_.RecipientTotal() == 0) {
        // A Group line of only blanks and semicolons, such as "; ;", counts as empty, so the user
        // is told that no contacts were given rather than that the groups are empty.
        if (base_.groupText.find_first_not_of(" ;") != std::string::npos)
            ComposeInform(
                "This message cannot be sent because one or more of the selected Contact Groups are empty. "
                "You "
                "will need to add Contacts to these Groups, then try again.");
        else
            ComposeInform("This message cannot be sent because no Contacts have been specified.");
        return false;
    }
    OutgoingMessage message;
    message.body = form.body;
    message.signature = form.signature;
    message.appendSignature = form.signatureTicked && !form.signature.empty();
    // The question is asked about the text with its signature, not the body alone, since an
    // extended character in the signature costs room as well.
    if (!WarnExtendedCharacters(CMessageBuilder::FinalText(message, {}))) return false;
    if (form.senderIndex > 0 && !CountryWithoutSenderIds() && form.senderText.empty()) {
        ComposeInform(
            "No Sender ID has been selected.\n\nPlease make a selection by clicking the [From...] list.");
        return false;
    }
    message.senderId = SenderOf(form);
    message.recipientsText = base_.toText;
    message.groupsText = base_.groupText;
    message.scheduled = base_.row.scheduledFlag != 0;
    message.scheduledTime = base_.row.scheduledTime;
    const bool editing = base_.mode == kComposeEditOutbox || base_.mode == kComposeEditDraft;
    const bool wasDraft = editing && base_.row.draftFlag != 0;
    // A stored row keeps its id and record position. A new message draws an id once and keeps it
    // in builtId_, so another try after a refused build uses the same id; an id of 0 means none
    // could be had.
    if (editing) {
        message.messageId = static_cast<std::uint32_t>(base_.row.messageId);
        message.recordPosition = base_.row.recordPosition;
    } else {
        if (builtId_ == 0) builtId_ = services_.outbox->GetNextMessageId();
        if (builtId_ == 0) return false;
        message.messageId = builtId_;
    }
    const ComposeRecipients recipients = base_.Recipients();
    CMessageBuilder builder(*services_.outbox, *services_.stores, services_.dataFolder);
    builder.SetBeforeQueue(
        [this](COutboxRow& row, int memberTotal) { return QueueChecks(row, memberTotal); });
    COutboxRow queued;
    const BuildOutcome outcome = builder.Queue(recipients, message, &queued);
    if (outcome != BuildOutcome::Queued) {
        // A stored row that failed to be rewritten goes back to what the file says.
        if (editing && outcome == BuildOutcome::QueueFailed)
            services_.outbox->GetQueue().Remove(static_cast<std::uint32_t>(base_.row.messageId));
        return false;
    }
    if (wasDraft) {
        MoveSentDraft(base_.row.recordPosition, queued);
        services_.outbox->UpdateCounters(-1);
    }
    services_.outbox->SetSendPending(1);
    // Must come before Finish, which deletes the files of a nonzero builtId_: those now belong to
    // the message just queued.
    builtId_ = 0;
    Finish();
    return true;
}

// The Drafts entry is found by the draft's old record position, so the caller passes the position
// from before the send. The lambda holds references to the arguments, so it must have run by the
// time this returns.
void CComposeExtMsgLogic::MoveSentDraft(std::int32_t oldPosition, const COutboxRow& queued) {
    // The draft has become an Outbox message: its list row moves across.
    RunOnViews(services_.outbox->GetViews(), [&](IBoxViews& views) {
        if (views.ViewExists(kViewDrafts)) views.DeleteItemByData(kViewDrafts, oldPosition);
        if (views.ViewExists(kViewOutbox) && views.IsViewLoaded(kViewOutbox))
            views.InsertOutboxListRow(kViewOutbox, queued);
    });
}

// Ends the window's claim on the message. Dropping the copy in takenFromQueue_ keeps the old row
// from being queued again, and finished_ makes ReleaseEditedRow do nothing and AskOnClose ask
// nothing.
void CComposeExtMsgLogic::Finish() {
    takenFromQueue_.reset();
    // The files of a refused build on the other road are of no use any more.
    if (builtId_ != 0) {
        DeleteMessageFiles(services_.dataFolder, builtId_);
        builtId_ = 0;
    }
    finished_ = true;
}

// The same two conditions give the button its "Send..." caption in ComputeCounter; change them
// together, or the caption will promise the wrong road.
bool CComposeExtMsgLogic::TakesRowRoad(const ComposeExtForm& form) {
    return HoldsPersonalisationToken(form.body) || form.attachment.attached;
}

bool CComposeExtMsgLogic::RowRoadAllowed(const ComposeExtForm& form) {
    if (!form.longMessages) return true;
    MessageBoxes().Show("Unable to send long messages when Lumi-cards or Personalization has been enabled",
                        BoxIcon::None);
    return false;
}

// Takes a fresh snapshot for each build and each send, so the row engine works from the form as it
// is at that moment. A ticked but empty signature is not appended.
RowComposeState CComposeExtMsgLogic::MakeRowState(const ComposeExtForm& form, bool onlyInvalid,
                                                  bool skipInvalid) const {
    RowComposeState state;
    state.mode = base_.mode;
    state.body = form.body;
    state.signature = form.signature;
    state.appendSignature = form.signatureTicked && !form.signature.empty();
    state.recipients = base_.Recipients();
    state.recipientsText = base_.toText;
    state.groupsText = base_.groupText;
    state.onlyInvalid = onlyInvalid;
    state.skipInvalid = skipInvalid;
    state.senderChosen = form.senderIndex > 0;
    state.senderText = form.senderText;
    state.attachment = form.attachment;
    state.tagline = form.tagline;
    state.row = base_.row;
    const bool editing = base_.mode == kComposeEditOutbox || base_.mode == kComposeEditDraft;
    if (!editing) {
        // A new message keeps no stored row: the engine takes an id at its first build.
        state.row.messageId = 0;
        state.row.recordPosition = 0;
        state.row.draftFlag = 0;
    }
    return state;
}

// An empty result means that nothing was built because a check failed or the user declined. The
// long message test comes before resolving, so a form that cannot take this road does not first
// put the user through choosing recipients.
std::optional<RowBuildOutcome> CComposeExtMsgLogic::BuildRows(const ComposeExtForm& form,
                                                              IRecipientChooser& chooser, bool onlyInvalid,
                                                              bool skipInvalid) {
    if (services_.outbox == nullptr || services_.stores == nullptr) return std::nullopt;
    if (!RowRoadAllowed(form)) return std::nullopt;
    if (!base_.ResolveTo(*services_.stores, chooser)) return std::nullopt;
    if (!base_.ResolveGroups(*services_.stores, chooser, true)) return std::nullopt;
    if (form.attachment.attached && form.attachment.richMessageId == 0) {
        ComposeInform(
            "No Lumi-card attached.\n\nPlease select an existing Lumi-card or create a new one using the "
            "'Lumi-card Composer...' button.");
        return std::nullopt;
    }
    // The tests run from left to right, so the PDF question appears only with two or more
    // recipients and a page that is a single PDF.
    if (form.attachment.attached && base_.RecipientTotal() > 1 && RichPageTools().IsSinglePdfPage(form.attachment) &&
        MessageBoxes().AskOkCancel(kSinglePdfWarning, BoxIcon::Warning, "Please note") != BoxAnswer::Ok)
        return std::nullopt;
    // The engine is made at the first build and kept for later ones, so a rowPolicy_ set
    // afterwards has no effect. Whichever policy is used, its queue step is replaced by
    // QueuePreviewedRow. That callback holds this object's address, so the object must not move
    // while the engine exists.
    if (!rows_) {
        RowPolicy policy = rowPolicy_ ? *rowPolicy_ : RowPolicy::Extended();
        policy.queue = [this](COutboxRow& row, bool duplicateAnsweredYes) {
            return QueuePreviewedRow(row, duplicateAnsweredYes);
        };
        rows_ = std::make_unique<CRowEngine>(*services_.outbox, services_.sentbox, *services_.stores,
                                             services_.dataFolder, std::move(policy));
    }
    return rows_->BuildRows(MakeRowState(form, onlyInvalid, skipInvalid));
}

// Needs an engine from an earlier BuildRows. base_.row is replaced only after the engine reports
// Queued, because QueuePreviewedRow still reads the stored row's state from it. Any other outcome
// leaves the window's state as it was, ready for another try.
RowSendOutcome CComposeExtMsgLogic::SendPreviewed(const ComposeExtForm& form, bool onlyInvalid,
                                                  bool skipInvalid) {
    if (!rows_) {
        MessageBoxes().Show(
            "Internal error. Unable to send message. Contact support or restart Missivant, then try again.",
            BoxIcon::Warning, ProductTitle());
        return RowSendOutcome::NotBuilt;
    }
    const RowSendOutcome outcome = rows_->SendPreviewedMessage(MakeRowState(form, onlyInvalid, skipInvalid));
    if (outcome == RowSendOutcome::Queued) {
        base_.row = rows_->Row();
        base_.modified = false;
        Finish();
    }
    return outcome;
}

// The queueing step of the row road: the same as the direct road's, for a row
// whose side files the engine has just put in place.
bool CComposeExtMsgLogic::QueuePreviewedRow(COutboxRow& row, bool duplicateAnsweredYes) {
    COutboxManager& outbox = *services_.outbox;
    const std::int64_t now = GetClock().Now();
    const bool editing = base_.mode == kComposeEditOutbox || base_.mode == kComposeEditDraft;
    if (!editing) {
        row.draftFlag = 0;
        row.timeStamp = now;
        if (!outbox.AddRow(row)) return false;
        outbox.SetSendPending(1);
        return true;
    }
    const COutboxRow& stored = base_.row;
    const bool wasDraft = stored.draftFlag != 0;
    // A draft was never queued: its age is no earlier failure.
    const bool failedBefore = stored.sentFlag != 0 || stored.lastHttpStatus != 0 || stored.attemptCount > 2 ||
                              (!wasDraft && stored.IsExpired());
    // The question comes up only after an earlier failure and only if no duplicate question was
    // answered Yes. For a row with 3 attempts, Yes sets the count to 0 and the time to now; No
    // restores the 3 and leaves the time alone, and the row is written either way.
    if (!failedBefore || duplicateAnsweredYes ||
        ComposeAskYes("Would you like to try to send this message again?")) {
        row.sentFlag = 0;
        row.attemptCount = 0;
        row.lastHttpStatus = 0;
        row.serviceReplyCode = 0;
        row.serverMessageId = 0;
        row.timeStamp = now;
    } else {
        row.sentFlag = stored.sentFlag;
        row.attemptCount = stored.attemptCount;
        row.lastHttpStatus = stored.lastHttpStatus;
        row.serviceReplyCode = stored.serviceReplyCode;
    }
    row.draftFlag = 0;
    // The row must carry the stored id and position so that UpdateRow rewrites that record.
    row.messageId = stored.messageId;
    row.recordPosition = stored.recordPosition;
    if (!outbox.UpdateRow(row)) {
        // The store kept the old record: the row stays out of the send queue.
        outbox.GetQueue().Remove(static_cast<std::uint32_t>(row.messageId));
        return false;
    }
    if (wasDraft) {
        MoveSentDraft(stored.recordPosition, row);
        outbox.UpdateCounters(-1);
    }
    outbox.SetSendPending(1);
    return true;
}

// Works on a copy of the row, and base_.row takes it over only once the store has accepted it, so
// a failed save leaves the window's row unchanged. A message still in the send queue is refused.
bool CComposeExtMsgLogic::SaveDraft(const ComposeExtForm& form) {
    if (services_.outbox == nullptr) return false;
    COutboxManager& outbox = *services_.outbox;
    COutboxRow queued;
    if (base_.mode == kComposeEditOutbox ||
        (base_.row.messageId != 0 && base_.row.draftFlag == 0 &&
         outbox.GetQueue().Lookup(static_cast<std::uint32_t>(base_.row.messageId), queued))) {
        ComposeInform("A message that is already in the Outbox cannot be saved as a Draft message.");
        return false;
    }
    COutboxRow row = base_.row;
    const bool stored = base_.mode == kComposeEditDraft;
    row.draftFlag = 1;
    row.timeStamp = GetClock().Now();
    row.messageText = Utf8FromUtf16(form.body);
    row.recipientsText = base_.toText;
    row.groupsText = base_.groupText;
    row.messageClass = COutboxRow::kDefaultMessageClass;
    const bool signature = form.signatureTicked;
    row.signatureText = signature ? Utf8FromUtf16(form.signature) : std::string();
    row.signatureFlag = signature ? 1 : 0;
    // The value is 3 with a signature and 1 without, in step with signatureFlag.
    row.optionBits = 1u | (signature ? 2u : 0u);
    // A page the window cannot offer (no rich pages here) stays with the draft.
    if (form.attachment.attached)
        row.attachedRichPageId = form.attachment.richMessageId;
    else if (CRichAttachmentLogic::Offered())
        row.attachedRichPageId = 0;
    // A new draft prefers the row's own id, then the one left by a refused Send, and only then
    // draws a new one; 0 means none was available.
    if (!stored) {
        std::uint32_t id = static_cast<std::uint32_t>(row.messageId);
        if (id == 0) id = builtId_ != 0 ? builtId_ : outbox.GetNextMessageId();
        if (id == 0) return false;
        row.messageId = static_cast<std::int32_t>(id);
    }
    const GsmTextAnalysis analysis = AnalyzeGsmText(form.body);
    // The record keeps at most 1023 bytes of text: a longer draft keeps its whole
    // text in the side file, as a Unicode one does, and reopens from there.
    const bool longerThanRecord = row.messageText.size() >= OutboxRecord::kMessageTextWidth;
    if (analysis.extended || analysis.unicode || longerThanRecord) {
        const std::string base = MakeMessageBaseName(static_cast<std::uint32_t>(row.messageId));
        const std::string folder = GetMessagesFolder(services_.dataFolder);
        std::error_code ec;  // a new profile has no Messages folder until its first message
        std::filesystem::create_directories(folder, ec);
        // The side file is written before the record, so a failed write returns before any record
        // points to it. A folder that could not be created is noticed here too, since its error
        // code is not looked at.
        if (!CWideCharacterStorageFile::WriteText(folder, MakeUnicodeTextFileName(base), form.body)) {
            MessageBoxes().Show("Unable to write the message text file.", BoxIcon::Warning, ProductTitle());
            return false;
        }
        row.fileBaseName = base;
        row.sideFileFlag = 1;
        row.SetUnicodeText(form.body);
        row.unicodeFlag = analysis.unicode ? 1 : 0;
    } else {
        // A draft that was long or held special characters and no longer does must drop these
        // marks, or it would go on referring to its old side text.
        row.sideFileFlag = 0;
        row.SetUnicodeText(std::u16string());
        row.unicodeFlag = 0;
    }
    if (stored) {
        if (!outbox.UpdateRow(row)) return false;
        ComposeInform("This Draft message has been updated.");
    } else {
        if (!outbox.AddRow(row)) return false;
        ComposeInform(
            "This message has been saved as a Draft.\n\nGo to the Drafts folder if you want to continue working "
            "on "
            "the message.");
    }
    base_.row = row;
    base_.modified = false;
    // The draft may have taken over builtId_, so the id is cleared: its files now belong to the
    // stored record.
    builtId_ = 0;
    finished_ = true;
    return true;
}

// A template being edited is updated in place; in every other case the user is asked for a name.
// Lines, schedule and page come from the current form and base_.
bool CComposeExtMsgLogic::SaveAsTemplate(const ComposeExtForm& form, ITemplateNameAsker& asker) {
    if (services_.templates == nullptr) return false;
    if (base_.IsEmpty()) {
        ComposeInform("A template cannot be created from a blank message.");
        return false;
    }
    CTemplateManager& templates = *services_.templates;
    CTemplateEntry entry;
    entry.SetMessageClass(COutboxRow::kDefaultMessageClass);
    entry.SetBatch(personalisedTemplates);
    const bool signature = form.signatureTicked;
    entry.SetSignatureFlag(signature);
    if (signature && !form.signature.empty()) entry.SetSignature(Utf8FromUtf16(form.signature));
    entry.SetSenderID(SenderOf(form));
    entry.SetRecipients(base_.toText);
    entry.SetGroups(base_.groupText);
    entry.SetText(Utf8FromUtf16(form.body));
    entry.SetScheduled(base_.row.scheduledFlag != 0);
    entry.SetScheduledTime(base_.row.scheduledTime);
    if (form.attachment.attached) {
        entry.SetRichPageID(form.attachment.richMessageId);
        entry.SetRichPageName(form.attachment.name);
    } else if (editedTemplate && !CRichAttachmentLogic::Offered()) {
        // A page the window cannot offer (no rich pages here) stays with the template.
        entry.SetRichPageID(editedTemplate->GetRichPageID());
        entry.SetRichPageName(editedTemplate->GetRichPageName());
    }
    const GsmTextAnalysis analysis = AnalyzeGsmText(form.body);
    // The UTF-8 text was already set above, so OpenFromTemplate can fall back on it when the
    // Unicode text is empty.
    if (analysis.extended || analysis.unicode) {
        entry.SetUnicode(true);
        entry.SetUnicodeText(form.body);
    }
    // Name, id and file position come from the template being edited, so the update replaces that
    // entry without asking for a name.
    if (base_.mode == kComposeEditTemplate && editedTemplate) {
        entry.SetName(editedTemplate->GetName());
        entry.SetTemplateID(editedTemplate->GetTemplateID());
        entry.SetFilePosition(editedTemplate->GetFilePosition());
        if (!templates.UpdateTemplate(entry)) return false;
        if (services_.templateStored) services_.templateStored(entry, false);
        editedTemplate = entry;
        base_.modified = false;
        return true;
    }
    // The last name used is offered again; otherwise the highest id gives the next one, so 6 leads
    // to "Template7".
    const std::string preset = !lastTemplateName.empty()
                                   ? lastTemplateName
                                   : FormatText("Template%d", templates.GetMaxTemplateId() + 1);
    const std::string description = base_.mode == kComposeNewTemplate
                                        ? "You can use templates to quickly compose messages."
                                        : std::string();
    const std::optional<TemplateNameAnswer> answer = asker.Ask(preset, description);
    if (!answer) return false;
    entry.SetName(answer->name);
    // Overwriting takes over the id and position of the existing template. The callback runs only
    // after the store succeeded, with true for an added template and false for an updated one.
    if (answer->overwrite) {
        entry.SetTemplateID(answer->existingId);
        entry.SetFilePosition(answer->existingPosition);
        if (!templates.UpdateTemplate(entry)) return false;
        if (services_.templateStored) services_.templateStored(entry, false);
    } else if (!templates.AddTemplate(entry)) {
        return false;
    } else if (services_.templateStored) {
        services_.templateStored(entry, true);
    }
    lastTemplateName = answer->name;
    if (base_.mode == kComposeNewTemplate) editedTemplate = entry;
    base_.modified = false;
    return true;
}

// Filling the row from the template may overwrite its identity, so id, position, draft flag and
// file name are put back from the copy. The lines arrive as text only: they are marked unresolved,
// and each one that is not empty awaits its check.
std::u16string CComposeExtMsgLogic::OpenFromTemplate(const CTemplateEntry& templ) {
    const COutboxRow kept = base_.row;
    FillRowFromTemplate(base_.row, templ);
    base_.row.messageId = kept.messageId;
    base_.row.recordPosition = kept.recordPosition;
    base_.row.draftFlag = kept.draftFlag;
    base_.row.fileBaseName = kept.fileBaseName;
    base_.toText = templ.GetRecipients();
    base_.groupText = templ.GetGroups();
    base_.toResolved = base_.groupsResolved = false;
    base_.toCheckPending = !base_.toText.empty();
    base_.groupCheckPending = !base_.groupText.empty();
    base_.body = templ.IsUnicode() && !templ.GetUnicodeText().empty() ? templ.GetUnicodeText()
                                                                      : Utf16FromUtf8(templ.GetText());
    lastTemplateName = templ.GetName();
    base_.modified = true;
    return base_.body;
}

// Asks only when there are changes, and a No leaves everything untouched. The row keeps its id and
// record position.
bool CComposeExtMsgLogic::Clear() {
    if (base_.modified && !ComposeAskYes("Clear this Message and lose all changes?")) return false;
    base_.toText.clear();
    base_.groupText.clear();
    base_.body.clear();
    base_.row.messageText.clear();
    base_.row.recipientsText.clear();
    base_.row.groupsText.clear();
    base_.row.scheduledFlag = 0;
    base_.row.scheduledTime = 0;
    base_.toCheckPending = base_.groupCheckPending = false;
    base_.modified = false;
    return true;
}

// finished_ is tested first because Send leaves the modified flag as it was, and a sent message
// must not bring up the question. SaveDraft is only a choice returned here; the caller does the
// saving.
CloseChoice CComposeExtMsgLogic::AskOnClose() {
    if (finished_ || !base_.HasUnsavedChanges()) return CloseChoice::Discard;
    if (IsTemplateMode(base_.mode))
        return ComposeAskYes("Close this window and lose all changes?") ? CloseChoice::Discard
                                                                        : CloseChoice::StayOpen;
    switch (MessageBoxes().AskYesNoCancel(
        "Do you want to save this message in Drafts before closing?\n\nYes saves it as a Draft, No discards "
        "it, Cancel goes back to the message.",
        ProductTitle())) {
        case BoxAnswer::Yes:
            return CloseChoice::SaveDraft;
        case BoxAnswer::No:
            return CloseChoice::Discard;
        // Any answer other than Yes or No keeps the window open, so nothing is lost.
        default:
            return CloseChoice::StayOpen;
    }
}

}  // namespace missivant
