/*
 * Builds the conversation in three steps: a scan of Sent Items copies out the matching messages, a
 * scan of the Inbox files replies under (batch id, number) keys prepared from those matches, and a
 * merge emits each sent message followed by its replies. Each scan holds its manager's lock in a
 * block that ends before the next step, so the two locks do not overlap here and the merge works
 * on copies alone. Nothing is sorted: items follow the file order of the sent rows, and replies
 * follow the file order of the Inbox.
 */
#include "kit/ConversationLoader.h"

#include <map>
#include <optional>
#include <utility>

#include "gateway/InboxManager.h"
#include "gateway/InboxRow.h"
#include "gateway/SentboxManager.h"
#include "gateway/SentboxRow.h"
#include "kit/MessageListRows.h"
#include "storage/FileUtils.h"
#include "storage/RecipientFile.h"

namespace missivant {

namespace {

struct SentMatch {
    std::string text;
    std::string timeText;
    std::int32_t messageId = 0;
    std::int64_t timeStamp = 0;
    std::uint32_t batchId = 0;
    int status = 0;
    std::string number;
};

struct InboxAnswer {
    std::string text;
    std::string timeText;
    std::int32_t id = 0;
    std::int64_t timeStamp = 0;
};

// The first recipient of the file that carries `contactId`; false when none does.
bool FindRecipient(const std::string& messagesFolder, const std::string& base, std::int32_t contactId,
                   CRecipientRecord& found) {
    CRecipientFile file;
    if (!file.OpenExisting(messagesFolder, MakeRecipientFileName(base), true)) return false;
    CRecipientRecord record;
    // The scan stops at the first match, and `found` is written only then, so a false return
    // leaves the caller's record as it was.
    for (bool ok = file.ReadFirstRecipient(record); ok; ok = file.ReadNextRecipient(record)) {
        if (record.key == contactId) {
            found = record;
            return true;
        }
    }
    return false;
}

}  // namespace

ConversationLoadResult LoadConversationItems(CSentboxManager& sentbox, CInboxManager& inbox,
                                             const std::string& messagesFolder, std::int32_t contactId,
                                             const ReplyLinkSuffix& suffix, std::int32_t shownInboxId) {
    ConversationLoadResult result;
    std::vector<SentMatch> sent;
    {
        auto lock = sentbox.LockFile();
        CSentboxRow row;
        CSentboxFile& file = sentbox.GetFile();
        for (bool ok = file.ReadFirstRow(row); ok; ok = file.ReadNextRow(row)) {
            if (row.deletedFlag != 0 || row.purgedFlag != 0) continue;  // never shown
            CRecipientRecord recipient;
            // The flag test above comes first because this call opens a side file. A row whose
            // recipient file can't be opened counts as not matching.
            if (!FindRecipient(messagesFolder, row.SideFileBaseName(), contactId, recipient)) continue;
            SentMatch match;
            match.text = row.messageText;
            // Runs with the Sent Items lock still held.
            if (suffix) match.text += suffix(row);
            match.timeText = FormatDayDateTime(row.timeStamp);
            match.messageId = row.messageId;
            match.timeStamp = row.timeStamp;
            match.batchId = row.serverMessageId;
            match.status = recipient.status;
            match.number = recipient.number;
            sent.push_back(std::move(match));
        }
    }
    if (sent.empty() && shownInboxId <= 0) return result;

    std::optional<InboxAnswer> shown;  // the Inbox message the conversation was opened from
    // Only the batches and numbers of the matches are kept from the Inbox.
    std::map<std::pair<std::uint32_t, std::string>, std::vector<InboxAnswer>> answers;
    // Two matches with the same batch and number share one entry, so both later list the same
    // replies.
    for (const auto& match : sent) answers.try_emplace({match.batchId, match.number});
    {
        auto lock = inbox.LockFile();
        CInboxRow row;
        CInboxFile& file = inbox.GetFile();
        std::pair<std::uint32_t, std::string> key;
        for (bool ok = file.ReadFirstRow(row); ok; ok = file.ReadNextRow(row)) {
            if (row.deletedFlag != 0 || row.purgedFlag != 0) continue;
            InboxAnswer answer{row.messageText, FormatDayDateTime(row.timeStamp), row.messageId,
                               row.timeStamp};
            key.first = row.serverMessageId;
            key.second = row.senderNumber;
            const auto it = answers.find(key);
            if (it != answers.end())
                it->second.push_back(answer);
            else if (shownInboxId > 0 && row.messageId == shownInboxId)
                shown = std::move(answer);  // answers nothing sent: shown on its own
        }
    }

    const auto addShown = [&] {
        if (!shown) return;
        result.items.push_back(
            ConversationEntry::Make(kConversationIncoming, shown->text, shown->timeText, 0, 0));
        shown.reset();
    };
    for (const auto& match : sent) {
        // With sent times 100 and 300 and a shown message at 200, the order is 100, 200, 300. At
        // equal times the sent message comes first.
        if (shown && shown->timeStamp < match.timeStamp) addShown();
        result.items.push_back(ConversationEntry::Make(kConversationOutgoing, match.text, match.timeText,
                                                       match.messageId, match.status));
        for (const auto& answer : answers[{match.batchId, match.number}]) {
            // A reply carries the id and status of the sent message it answers, not its own; the
            // shown message above carries zeros.
            result.items.push_back(ConversationEntry::Make(kConversationIncoming, answer.text,
                                                           answer.timeText, match.messageId, match.status));
            // Overwritten by each reply, so it ends as the last one in output order, not the
            // highest id. The shown message does not set it.
            result.lastInboxId = answer.id;
        }
    }
    // Still pending when no sent message is later than it, or when there are none at all.
    addShown();
    return result;
}

}  // namespace missivant
