// Building an outgoing message and handing it to the Outbox: the expansion of the
// chosen contacts and groups into unique recipients (BuildUniqueRecipientList), the
// message's side files (msg_<id>_fs2.mlst, msg_<id>.rlst, msg_<id>.wc), and the
// direct road of a compose window's Send (CMessageBuilder::Queue): text, length
// check, message id, expansion, limits, side files, Outbox row.
//
// Every build writes the side files anew, so building a message again never leaves
// a record of an earlier build; they take their places only when the row is stored,
// so a refused or declined build changes no file. A side file that cannot be written
// refuses the send with a warning and nothing is queued. Messages go through MessageBoxes(); the UI
// thread only (the contact stores are the UI thread's).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "compose/MessageLength.h"
#include "contacts/LinkedSources.h"
#include "storage/IdSet.h"

namespace missivant {

class CContactEntry;
class CContactStores;
class CMessageRecipientFile;
class COutboxManager;
class COutboxRow;
class CStagedSideFiles;

// What a message was addressed to, as the compose window resolved it.
struct ComposeRecipients {
    std::vector<std::uint32_t> toContactIds;
    std::vector<std::uint32_t> groupIds;
    // The contacts the lines resolved to (To contacts, group members, the contacts of
    // sources, sub-groups and folders): the range of the progress display while the
    // message is built. 0: no display.
    int expectedContacts = 0;
    std::vector<CXDBSubGroupReference> subGroupRefs{};  // external sources and sub-groups
    std::vector<COutlookFolderReference> folderRefs{};  // linked contact folders
    bool IsEmpty() const {
        return toContactIds.empty() && groupIds.empty() && subGroupRefs.empty() && folderRefs.empty();
    }
};

// Steps of the progress display over `total` contacts; the display is told only
// when the whole percentage changes (0: never).
class CProgressSteps {
public:
    explicit CProgressSteps(int total) : total_(total) {}
    void Advance();
    // Shows the display again (after a box closed it) at the step reached, with
    // `text` and then `detail` as its text.
    void Reshow(const std::string& text, const std::string& detail);

private:
    int total_;
    int step_ = 0;
    long long shown_ = 0;
};

// Contact id -> formatted number, each id once, in the order first reached. A
// caller that needs every contact's fields (the row road) sets a visitor: the
// expansion hands it each contact entry it read, once per unique id, so no contact
// is read twice.
class CUniqueRecipients {
public:
    using Visitor = std::function<void(std::uint32_t contactId, CContactEntry& entry)>;
    // With a visitor, each new contact entry goes to the visitor instead of the
    // entries (which stay empty; Count() still counts).
    void SetVisitor(Visitor visitor) { visitor_ = std::move(visitor); }
    // False when the id is listed already (the first number stays).
    bool Add(std::uint32_t contactId, const std::string& number);
    // The same for a contact entry read by the expansion; the visitor sees it when new.
    bool Add(std::uint32_t contactId, CContactEntry& entry);
    std::size_t Count() const { return taken_.Size(); }
    // Whether the adds must hand over whole contact entries (a visitor is set).
    bool NeedsWholeContacts() const { return static_cast<bool>(visitor_); }
    const std::vector<std::pair<std::uint32_t, std::string>>& Entries() const { return entries_; }
    void Clear();
    // Room for `count` contacts in all, so that no add grows the list.
    void Reserve(std::size_t count);

private:
    std::vector<std::pair<std::uint32_t, std::string>> entries_;
    CIdSet taken_;
    Visitor visitor_;
};

// Records every To contact (kind 1), group (kind 2), external source or sub-group
// (kind 3) and linked folder (kind 4) in `recipientFile` (open, emptied) and adds
// each contact, each member of each group and each contact of each source,
// sub-group and folder to `unique`. `memberTotal` counts the contacts taken from
// groups, sources and folders. A whole source is read from its database again; a
// sub-group is loaded again, with the duplicate question of a source cut into many
// sub-groups. False (after a warning, or Cancel to that question) at the first
// contact, group, member file, source or sub-group that cannot be read. With
// `expectedContacts` the progress display moves one step per contact taken.
bool BuildUniqueRecipientList(CContactStores& stores, const ComposeRecipients& recipients,
                              CMessageRecipientFile& recipientFile, CUniqueRecipients& unique,
                              int& memberTotal);

// Whether the contact is in none of the source's sub-groups before `subGroup`
// (loading those that are not loaded). A sub-group that cannot be loaded is reported
// ("Unable to build subgroup %s. ...") and gives false.
bool IsContactUniqueInSource(ILinkedContactSources& sources, int source, int subGroup,
                             std::uint32_t contactId);

// Unique contacts a message may go to, and parts x contacts.
inline constexpr int kMaxUniqueContacts = 20000;

// The message a compose window hands over.
struct OutgoingMessage {
    std::u16string body;
    std::u16string signature;  // appended as it is when appendSignature
    bool appendSignature = false;
    std::string recipientsText;  // the To line as resolved
    std::string groupsText;      // the Group line as resolved
    std::string senderId;        // empty: the account default
    bool scheduled = false;
    std::int64_t scheduledTime = 0;  // seconds since 1970 UTC
    // The id of an earlier build of this message (an edited Outbox message keeps its
    // id); 0 takes a new one. A queued row of that id is rewritten, not added.
    std::uint32_t messageId = 0;
    // The record of a stored row this message replaces (an Outbox message or a draft
    // opened again); -1 for a new row. A replaced row's side files are rewritten and
    // kept when the build fails, since the stored row still names them.
    std::int32_t recordPosition = -1;
};

enum class BuildOutcome {
    Queued,
    EmptyBody,
    TooLong,         // the length check gave up
    UnicodeTooLong,  // a Unicode text over its limit
    NoMessageId,
    NoRecipients,
    ExpansionFailed,
    TooManyParts,
    TooManyContacts,
    CostDeclined,
    Declined,  // the check before queueing said no
    SideFileFailed,
    QueueFailed,
};

class CMessageBuilder {
public:
    CMessageBuilder(COutboxManager& outbox, CContactStores& stores, std::string dataFolder);

    // Builds the message and queues it (new row, time stamp now). `queued` receives
    // the row. Every refusal is explained to the user (MessageBoxes) first.
    BuildOutcome Queue(const ComposeRecipients& recipients, const OutgoingMessage& message,
                       COutboxRow* queued = nullptr);

    // The final text: body, signature when asked, footer.
    static std::u16string FinalText(const OutgoingMessage& message, const std::u16string& footer);

    // Asked with the finished row (side files written) just before it is stored;
    // `memberTotal` counts the contacts reached through groups. False stops the send
    // (Declined); the hook may adjust the row's send bookkeeping.
    void SetBeforeQueue(std::function<bool(COutboxRow& row, int memberTotal)> check) {
        beforeQueue_ = std::move(check);
    }

    // Test seam: asked before each side file is written with its name; false makes
    // the write fail.
    void SetWriteHook(std::function<bool(const std::string& name)> hook) { writeHook_ = std::move(hook); }

private:
    bool Writable(const std::string& name) const { return !writeHook_ || writeHook_(name); }
    bool WriteRecipientFile(CStagedSideFiles& staged, const std::string& name,
                            const CUniqueRecipients& unique);

    COutboxManager& outbox_;
    CContactStores& stores_;
    std::string dataFolder_;
    std::function<bool(const std::string&)> writeHook_;
    std::function<bool(COutboxRow&, int)> beforeQueue_;
};

}  // namespace missivant
