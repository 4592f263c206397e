/*
 * Turns each way of starting a message into one ComposeRequest and hands it to the registered
 * window factory. Message windows go through OpenCounted, which keeps the frame's open count in
 * step with the factory's answer; template editing calls the factory directly. Factory and frame
 * are process-wide pointers that start at local defaults, so every opener can run before anything
 * is registered. Requests based on a template get their row from FillRowFromTemplate and also
 * carry the template itself, because the row does not take over its name or Lumi-card.
 */
#include "compose/ComposeOpeners.h"

#include "compose/RichAttachment.h"
#include "gateway/OutboxManager.h"
#include "platform/UiServices.h"
#include "storage/SettingsFile.h"

namespace missivant {

namespace {

class NullComposeWindowFactory final : public IComposeWindowFactory {
public:
    bool Open(const ComposeRequest&) override { return false; }
};

class CountingComposeFrame final : public IComposeFrame {
public:
    void AddOpenCompose(int delta) override { open_ += delta; }
    // Increments first, so the first message is number 1.
    int NextMessageNumber() override { return ++number_; }
    int GetOpenComposeCount() const override { return open_; }

private:
    int open_ = 0;
    int number_ = 0;
};

// The defaults are static objects, so the two pointers beside them are never null and need no
// check at the call sites.
NullComposeWindowFactory g_nullFactory;
IComposeWindowFactory* g_factory = &g_nullFactory;
CountingComposeFrame g_ownFrame;
IComposeFrame* g_frame = &g_ownFrame;

// Counts the window, opens it, and takes the count back when it did not open.
bool OpenCounted(const ComposeRequest& request) {
    // The count goes up before the factory runs, so code running while the window is being created
    // already sees it counted. A failed open adds -1, for example 2, 3 and back to 2.
    ComposeFrame().AddOpenCompose(1);
    if (ComposeWindowFactory().Open(request)) return true;
    ComposeFrame().AddOpenCompose(-1);
    return false;
}

}  // namespace

// The pointer is kept, not owned: the factory must outlive its registration. Passing null puts the
// default back, after which opens fail again.
void SetComposeWindowFactory(IComposeWindowFactory* factory) {
    g_factory = factory ? factory : &g_nullFactory;
}
IComposeWindowFactory& ComposeWindowFactory() {
    return *g_factory;
}
void SetComposeFrame(IComposeFrame* frame) {
    g_frame = frame ? frame : &g_ownFrame;
}
IComposeFrame& ComposeFrame() {
    return *g_frame;
}

// Starts from a fresh row, so nothing of the row passed in survives, its id and position included.
// The result is always true.
bool FillRowFromTemplate(COutboxRow& row, const CTemplateEntry& templ) {
    row = COutboxRow();
    row.messageText = templ.GetText();
    row.recipientsText = templ.GetRecipients();
    row.groupsText = templ.GetGroups();
    row.senderId = templ.GetSenderID();
    row.messageClass = templ.GetMessageClass();
    row.batchFlag = templ.IsBatch() ? 1 : 0;
    row.scheduledFlag = templ.IsScheduled() ? 1 : 0;
    row.scheduledTime = templ.GetScheduledTime();
    row.signatureFlag = templ.HasSignature() ? 1 : 0;
    row.signatureText = templ.GetSignature();
    // The flag is set only once the row has accepted the UTF-16 text, so a failed conversion
    // leaves the row on the plain text copied above.
    if (templ.IsUnicode() && row.SetUnicodeText(templ.GetUnicodeText())) row.unicodeFlag = 1;
    return true;
}

namespace {

// Each call uses up a message number, even when the window then fails to open, so call it once per
// window.
ComposeRequest NewMessageRequest(ComposeWindowKind kind) {
    ComposeRequest request;
    request.kind = kind;
    request.mode = kComposeNew;
    request.title = "Message " + std::to_string(ComposeFrame().NextMessageNumber());
    request.useSignature = GetSettingsFile().GetInt(settings_keys::kUseStdSignature) != 0;
    return request;
}

}  // namespace

bool OpenNewMessage(ComposeWindowKind kind, const std::string& toText) {
    ComposeRequest request = NewMessageRequest(kind);
    request.toText = toText;
    return OpenCounted(request);
}

bool OpenMessageToLinkedSources(ComposeWindowKind kind, std::vector<CXDBSubGroupReference> subGroups,
                                std::vector<COutlookFolderReference> folders) {
    ComposeRequest request = NewMessageRequest(kind);
    request.subGroups = std::move(subGroups);
    request.folders = std::move(folders);
    return OpenCounted(request);
}

// Builds a temporary template holding only the card and the signature settings, so the window
// opens by the same route as a stored template. The card travels in request.templ, not in the row.
bool OpenMessageWithLumicard(std::int32_t richMessageId, const std::string& name) {
    if (richMessageId <= 0) return false;
    const CSettingsFile& settings = GetSettingsFile();
    CTemplateEntry templ;
    templ.SetRichPageID(richMessageId);
    templ.SetRichPageName(name);
    templ.SetSignatureFlag(settings.GetInt(settings_keys::kUseStdSignature) != 0);
    templ.SetSignature(settings.GetValue(settings_keys::kStdSignature));
    ComposeRequest request;
    request.mode = kComposeFromTemplate;
    request.title = "Message " + std::to_string(ComposeFrame().NextMessageNumber());
    FillRowFromTemplate(request.row, templ);
    request.useSignature = templ.HasSignature();
    request.templ = templ;
    return OpenCounted(request);
}

bool OpenOutboxMessage(COutboxManager& outbox, const COutboxRow& row, ComposeWindowKind kind) {
    ComposeRequest request;
    request.kind = kind;
    request.title = "Message " + std::to_string(row.messageId);
    // Only the id and position are taken from the caller's row; ReloadRow uses them to read the
    // rest, so the window does not start from an outdated copy.
    request.row.messageId = row.messageId;
    request.row.recordPosition = row.recordPosition;
    {
        // The lock covers the read alone and is released before the window is opened.
        auto lock = outbox.Lock();
        if (!outbox.GetFile().ReloadRow(request.row)) return false;
    }
    // Decided after the reload, so a row that has become a draft since the caller's copy was made
    // opens in draft mode.
    request.mode = request.row.draftFlag != 0 ? kComposeEditDraft : kComposeEditOutbox;
    return OpenCounted(request);
}

bool OpenTemplate(ComposeMode mode, const CTemplateEntry& templ, ComposeWindowKind kind) {
    ComposeRequest request;
    request.kind = kind;
    request.mode = mode;
    // The changes below go to a copy, which supplies both the row and request.templ so that the
    // two agree; the caller's template stays as it was.
    CTemplateEntry copy = templ;
    if (kind == ComposeWindowKind::Personalised) {
        // Must precede FillRowFromTemplate, which derives the row's batchFlag from it.
        copy.SetBatch(true);
        request.title = "Edit Message Template: " + copy.GetName();
    } else if (mode == kComposeNewTemplate) {
        copy.SetSignatureFlag(GetSettingsFile().GetInt(settings_keys::kUseStdSignature) != 0);
        request.title = "New Message Template";
    } else {
        request.title = "Edit Message Template: " + copy.GetName();
    }
    FillRowFromTemplate(request.row, copy);
    request.useSignature = copy.HasSignature();
    request.templ = copy;
    return ComposeWindowFactory().Open(request);
}

namespace {

constexpr char kCardUnavailableTitle[] = "Lumi-card unavailable";

// The Lumi-card a template refers to, looked up on this computer: false, after
// telling the user, when it was deleted or its page file is gone. Without rich
// pages the card is not looked at (it stays with what the window keeps).
bool TemplateCardAvailable(const CTemplateEntry& templ) {
    // An id of 0 or below means no card, so there is nothing to check. Otherwise the name is
    // looked up first, since the file check needs it; an empty name is taken as a deleted card.
    const std::int32_t id = templ.GetRichPageID();
    if (id <= 0 || !CRichAttachmentLogic::Offered()) return true;
    const std::string name = RichPageTools().PageName(id);
    if (name.empty()) {
        MessageBoxes().Show(
            "Lumi-card deleted\n\nThis template makes reference to a Lumi-card that has been deleted from "
            "this computer.\n\nYou will not be able to create a new message based on this template.",
            BoxIcon::Warning, kCardUnavailableTitle);
        return false;
    }
    if (!RichPageTools().PageFileExists(name)) {
        MessageBoxes().Show(
            "Lumi-card unavailable\n\nThis template makes reference to a Lumi-card that is not available "
            "on this computer. You will not be able to create a new message based on this template.",
            BoxIcon::Warning, kCardUnavailableTitle);
        return false;
    }
    return true;
}

}  // namespace

bool OpenMessageFromTemplate(const CTemplateEntry& templ, ComposeWindowKind kind) {
    // Checked before a number is drawn, so a refused template leaves numbering and open count
    // untouched.
    if (!TemplateCardAvailable(templ)) return false;
    ComposeRequest request;
    request.kind = kind;
    request.mode = kComposeFromTemplate;
    request.title = "Message " + std::to_string(ComposeFrame().NextMessageNumber());
    FillRowFromTemplate(request.row, templ);
    request.useSignature = templ.HasSignature();
    request.templ = templ;  // its name, and its Lumi-card attached (validated) as the window opens
    return OpenCounted(request);
}

ComposeWindowKind WindowForTemplate(const CTemplateEntry& templ) {
    // All three conditions must hold. With batch set and no card, a value B of 2 gives the
    // personalised window and 3 the extended one, because only the lowest bit counts.
    const bool personalised = templ.IsBatch() && templ.GetRichPageID() <= 0 && (templ.GetValueB() & 1) == 0;
    return personalised ? ComposeWindowKind::Personalised : ComposeWindowKind::Extended;
}

bool ReplyOrForwardMessage(ComposeMode mode, const std::optional<std::string>& sender,
                           const std::optional<std::u16string>& text, int maxChars) {
    ComposeRequest request;
    request.mode = mode;
    // The number is drawn but not shown: replies and forwards advance the running number too, so
    // the next new message skips one.
    ComposeFrame().NextMessageNumber();
    if (mode == kComposeForward) {
        if (text) {
            std::u16string body = u"Fwd>>:\r\n" + *text;
            // The prefix takes 8 characters. With maxChars 160, a text of 150 keeps it (158), one
            // of 155 would reach 163 and goes without it, and one of 170 is also cut to 160. A
            // negative maxChars drops the prefix but never cuts the text.
            if (static_cast<int>(body.size()) > maxChars) {
                body = *text;
                if (maxChars >= 0 && static_cast<int>(body.size()) > maxChars) body.resize(maxChars);
            }
            request.body = body;
        }
        request.title = "Forward message...";
    } else {
        // Without a sender the title and To line stay empty, and the window is still opened.
        if (sender) {
            request.title = "Reply to message received from " + *sender;
            request.toText = *sender;
        }
        if (text) request.body = *text;
    }
    return OpenCounted(request);
}

bool ForwardMessageText(const std::u16string& text, const RichAttachment& card) {
    ComposeRequest request;
    request.mode = kComposeForward;
    ComposeFrame().NextMessageNumber();
    request.title = "Forward message...";
    // Taken over unchanged, with no prefix and no length limit, unlike the forward in
    // ReplyOrForwardMessage.
    request.body = text;
    request.forwardedCard = card;
    return OpenCounted(request);
}

bool ReplyWithReplyLink(const std::string& sender, const std::u16string& text) {
    ComposeRequest request;
    request.kind = ComposeWindowKind::ReplyLinkAuto;
    request.mode = kComposeReply;
    ComposeFrame().NextMessageNumber();
    request.title = "Reply to message received from " + sender;
    request.toText = sender;
    request.body = text;
    return OpenCounted(request);
}

}  // namespace missivant
