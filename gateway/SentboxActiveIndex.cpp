/*
 * Copies report bookkeeping between a full sent row and the compact entry the index keeps for it.
 * The constructor takes the values out of a row, and ApplyTo lays them over one read from the
 * file, so where the two differ the entry wins.
 */
#include "gateway/SentboxActiveIndex.h"

namespace missivant {

CSentboxIndexEntry::CSentboxIndexEntry(const CSentboxRow& row)
    : nextStatusCheckTime(row.nextStatusCheckTime),
      messageId(row.messageId),
      recordPosition(row.recordPosition),
      statusSummaryCode(row.statusSummaryCode),
      httpStatus(row.httpStatus),
      serviceReplyCode(row.serviceReplyCode),
      serverMessageId(row.serverMessageId),
      recipientCount(row.recipientCount),
      maximumPartCount(row.maximumPartCount),
      allowConcatenation(row.allowConcatenation != 0 ? 1 : 0),
      unicodeFlag(row.unicodeFlag != 0 ? 1 : 0) {
    // Copies of an entry share this one string, since copying the entry copies only the pointer.
    if (row.sideFileFlag == 0 && row.HasUnicodeText())
        heldText = std::make_shared<const std::u16string>(*row.HeldUnicodeText());
}

void CSentboxIndexEntry::ApplyTo(CSentboxRow& row) const {
    row.messageId = messageId;
    row.recordPosition = recordPosition;
    row.nextStatusCheckTime = nextStatusCheckTime;
    row.statusSummaryCode = statusSummaryCode;
    row.httpStatus = httpStatus;
    row.serviceReplyCode = serviceReplyCode;
    row.serverMessageId = serverMessageId;
    row.recipientCount = recipientCount;
    row.maximumPartCount = maximumPartCount;
    row.allowConcatenation = allowConcatenation;
    row.unicodeFlag = unicodeFlag;
    // With no held text the row keeps whatever text it already has.
    if (heldText) row.SetUnicodeText(*heldText);
}

}  // namespace missivant
