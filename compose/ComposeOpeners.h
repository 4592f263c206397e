// Opening compose windows, without the windows: what a new, edited, replied,
// forwarded or template message opens with (mode, title, row, body, To text), the
// open-compose count of the main frame, and the hand-over to the window factory
// that the compose windows register. Until a factory is registered nothing opens
// (the openers return false and leave the count as it was).
//
//   SetComposeFrame(&frameCounts);           // the main frame, at start-up
//   SetComposeWindowFactory(&windows);       // the compose windows' library
//   OpenNewMessage(ComposeWindowKind::Extended);   // File > New Message
//
// UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "contacts/LinkedSources.h"
#include "compose/RichPageSeam.h"
#include "gateway/OutboxRow.h"
#include "storage/TemplateEntry.h"

namespace missivant {

class COutboxManager;

// ComposeMode of a compose window.
enum ComposeMode : int {
    kComposeNew = 0,
    kComposeReply = 1,
    kComposeEditOutbox = 2,
    kComposeEditDraft = 3,
    kComposeForward = 4,
    kComposeFromTemplate = 5,
    kComposeEditTemplate = 6,
    kComposeNewTemplate = 7,
};

// The personalised window and its reply-link forms: VT (the link token among the
// tokens) and VT2 (the link appended to every message).
enum class ComposeWindowKind { Extended, Personalised, ReplyLink, ReplyLinkAuto };

// Everything a compose window starts from.
struct ComposeRequest {
    ComposeWindowKind kind = ComposeWindowKind::Extended;
    ComposeMode mode = kComposeNew;
    std::string title;
    COutboxRow row;                       // the row edited, or the one filled from a template
    std::u16string body;                  // reply and forward: the text to start with
    std::string toText;                   // the To line to start with
    // A new message: the external sources or sub-groups and linked folders its Group
    // line starts with, resolved.
    std::vector<CXDBSubGroupReference> subGroups;
    std::vector<COutlookFolderReference> folders;
    std::optional<CTemplateEntry> templ;  // template modes: the template kept for saving
    RichAttachment forwardedCard;         // forward: the Lumi-card the sent message carried
    bool useSignature = false;
};

// The compose windows, registered by their library; the null default opens nothing.
class IComposeWindowFactory {
public:
    virtual ~IComposeWindowFactory() = default;
    // Creates and shows the window; false when it could not be made.
    virtual bool Open(const ComposeRequest& request) = 0;
};
void SetComposeWindowFactory(IComposeWindowFactory* factory);
IComposeWindowFactory& ComposeWindowFactory();

// The main frame's side: the open-compose count (it refuses to close above 0) and
// the running number of new messages. The null default counts for itself.
class IComposeFrame {
public:
    virtual ~IComposeFrame() = default;
    virtual void AddOpenCompose(int delta) = 0;
    virtual int NextMessageNumber() = 0;
    virtual int GetOpenComposeCount() const = 0;
    // True while the main window is hidden (in the tray): its idle handling does not
    // reach the compose windows then.
    virtual bool IsMainWindowHidden() const { return false; }
};
void SetComposeFrame(IComposeFrame* frame);
IComposeFrame& ComposeFrame();

// A row filled from a template: texts, sender, kind, personalised, schedule and
// signature; the UTF-16 text of a Unicode template; every send field 0.
bool FillRowFromTemplate(COutboxRow& row, const CTemplateEntry& templ);

// File > New Message: an empty window titled "Message %d" with the running number.
bool OpenNewMessage(ComposeWindowKind kind, const std::string& toText = {});
// A new message addressed to external sources or sub-groups and linked folders (the
// folder tree's "Message to Group..." and "Personalised Message to Group..." on
// them): its Group line names them, resolved, so Send reaches their contacts. A
// personalised window takes each contact's fields from the source's mapped columns.
bool OpenMessageToLinkedSources(ComposeWindowKind kind, std::vector<CXDBSubGroupReference> subGroups,
                                std::vector<COutlookFolderReference> folders);
// A new message (the extended window) with a published Lumi-card attached, opened as
// from a template that carries the page and the standard signature settings: the
// Lumi-cards list's Attach and Send, and a new card sent straight from the editor.
// False, with nothing opened, for an id that is not above 0.
bool OpenMessageWithLumicard(std::int32_t richMessageId, const std::string& name);
// An Outbox message or draft, re-read from the file at the row's position; nothing
// opens (and the count stays) when it can no longer be read.
bool OpenOutboxMessage(COutboxManager& outbox, const COutboxRow& row, ComposeWindowKind kind);
// A template to edit (kComposeEditTemplate) or a new one (kComposeNewTemplate). The
// window counts itself once it is up, so the count is not touched here.
bool OpenTemplate(ComposeMode mode, const CTemplateEntry& templ, ComposeWindowKind kind);
// A new message filled from `templ` (kComposeFromTemplate): its text, sender,
// recipients, groups, schedule and signature; titled "Message %d".
bool OpenMessageFromTemplate(const CTemplateEntry& templ, ComposeWindowKind kind);
// The window a stored template opens in: the personalised one for a personalised
// template without a Lumi-card whose value B has bit 1 clear, else the extended one.
ComposeWindowKind WindowForTemplate(const CTemplateEntry& templ);
// A sent message forwarded: its `text` as it stands, no recipient, titled
// "Forward message..."; `card` (attached): the Lumi-card the message carried, attached
// again (its link placeholder is in the text).
bool ForwardMessageText(const std::u16string& text, const RichAttachment& card = {});
// A reply (kComposeReply) to `sender` with `text`, or a forward (kComposeForward) of
// `text`; `maxChars` is the longest text the service takes
// (CServiceContext::GetMaxMessageChars).
bool ReplyOrForwardMessage(ComposeMode mode, const std::optional<std::string>& sender,
                           const std::optional<std::u16string>& text, int maxChars);
// A reply to `sender` carrying an Internet reply link (the reply-link window that
// appends the link to every message), opened with the received `text`.
bool ReplyWithReplyLink(const std::string& sender, const std::u16string& text);

}  // namespace missivant
