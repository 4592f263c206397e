/*
 * Condenses an Outbox row into the small entry the send queue holds, and lays that entry back over
 * a row later read from the file. The message, recipients and groups texts are reduced to one
 * hash. ApplyTo leaves the recipient count and draft flag to the record, which stores both.
 */
#include "gateway/OutboxActiveList.h"

#include <functional>
#include <string_view>

namespace missivant {

COutboxQueueEntry::COutboxQueueEntry(const COutboxRow& row)
    : timeStamp(row.timeStamp),
      duplicateKey(DuplicateKey(row)),
      messageId(row.messageId),
      recordPosition(row.recordPosition),
      attemptCount(row.attemptCount),
      lastHttpStatus(row.lastHttpStatus),
      serviceReplyCode(row.serviceReplyCode),
      serverMessageId(row.serverMessageId),
      recipientCount(row.recipientCount),
      maximumPartCount(row.maximumPartCount),
      sentFlag(row.sentFlag != 0 ? 1 : 0),
      draftFlag(row.draftFlag != 0 ? 1 : 0),
      unicodeFlag(row.unicodeFlag != 0 ? 1 : 0),
      allowConcatenation(row.allowConcatenation != 0 ? 1 : 0) {
    if (row.sideFileFlag == 0 && row.HasUnicodeText())
        heldText = std::make_shared<const std::u16string>(*row.HeldUnicodeText());
}

void COutboxQueueEntry::ApplyTo(COutboxRow& row) const {
    row.messageId = messageId;
    row.recordPosition = recordPosition;
    row.timeStamp = timeStamp;
    row.attemptCount = attemptCount;
    row.lastHttpStatus = lastHttpStatus;
    row.serviceReplyCode = serviceReplyCode;
    row.serverMessageId = serverMessageId;
    row.sentFlag = sentFlag;
    row.unicodeFlag = unicodeFlag;
    row.allowConcatenation = allowConcatenation;
    row.maximumPartCount = maximumPartCount;
    // A null pointer means no text was held, and the row's own UTF-16 text must then stay
    // untouched.
    if (heldText) row.SetUnicodeText(*heldText);
}

std::uint64_t COutboxQueueEntry::DuplicateKey(const COutboxRow& row) {
    const std::hash<std::string_view> hash;
    std::uint64_t key = hash(row.messageText);
    // Multiplying before each XOR makes the order count, so the same text as recipients or as
    // groups normally gives different keys. Equal keys still do not prove equal texts.
    key = key * 1099511628211ULL ^ hash(row.recipientsText);
    key = key * 1099511628211ULL ^ hash(row.groupsText);
    return key;
}

}  // namespace missivant
