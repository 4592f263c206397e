// What a conversation window decides, without its window: its title and
// recipient from the filter, the counter under the editor, and Send (the text for
// the conversation's one contact built, queued in the Outbox and shown as an
// outgoing bubble in every window of the contact). UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "compose/ComposeBase.h"
#include "compose/ConversationWindows.h"

namespace missivant {

class CContactStores;
class CInboxManager;
class COutboxManager;
class CSentboxManager;

struct ConversationServices {
    COutboxManager* outbox = nullptr;
    CSentboxManager* sentbox = nullptr;  // the history
    CInboxManager* inbox = nullptr;      // the history
    CContactStores* stores = nullptr;
    std::string dataFolder;
};

inline constexpr char kConversationTitlePrefix[] = "Conversation with ";

class CConversationLogic {
public:
    enum class Outcome { Sent, EmptyText, TooLong, NoMessageId, NoDestination, SideFileFailed, QueueFailed };

    explicit CConversationLogic(ConversationServices services);

    // Takes the filter: the To list holds its contact id, the row's To text and the
    // window title come from the stored contact, or from the filter's contact when
    // none is stored (the title then shows its number as it came). Returns the title.
    std::string SetFilter(const CConversationFilter& filter);
    const CConversationFilter& GetFilter() const { return filter_; }
    std::uint32_t GetContactId() const { return filter_.contactId; }

    // The counter for the editor's text: "%d used, %d characters available", or with
    // long messages on and more than one part "Part %d of %d, %d used, %d characters
    // available." (the parts as the length calculator counts them).
    static std::string CounterText(const std::u16string& typed);

    // Builds and queues the text; on success `item` is the outgoing bubble (already
    // added to every window of the contact through `windows` when given), the row
    // is emptied for the next message. The window's counts grow on every press.
    Outcome Send(const std::u16string& typed, CConversationWindows* windows,
                 CConversationItem* item = nullptr);

    CComposeBase& GetBase() { return base_; }
    const ConversationServices& GetServices() const { return services_; }
    void SetWriteHook(std::function<bool(const std::string&)> hook) { writeHook_ = std::move(hook); }

private:
    Outcome BuildMessage(const std::u16string& typed);

    ConversationServices services_;
    CComposeBase base_;
    CConversationFilter filter_;
    std::function<bool(const std::string&)> writeHook_;
};

}  // namespace missivant
