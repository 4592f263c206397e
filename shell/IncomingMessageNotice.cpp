/*
 * Passes a newly stored Inbox row on to the open conversation windows. OnIncomingMessage restarts
 * the schedule, has the row read through the callback it was given, and converts it with
 * MakeIncomingItem.
 */
#include "shell/IncomingMessageNotice.h"

#include "gateway/InboxManager.h"
#include "gateway/InboxRow.h"
#include "kit/MessageListRows.h"
#include "storage/TextUtils.h"

namespace missivant {

CNullConversationWindows& CNullConversationWindows::Instance() {
    static CNullConversationWindows windows;
    return windows;
}

CConversationItem MakeIncomingItem(const CInboxRow& row) {
    CConversationItem item;
    item.text = row.messageText;
    item.contactId = ContactIdFromNumber(row.senderNumber);
    item.messageId = row.messageId;
    item.timeLabel = FormatDayDateTime(row.timeStamp);
    item.SetIncoming();
    return item;
}

bool ReloadInboxRow(CInboxManager& inbox, std::int32_t position, std::int32_t messageId, CInboxRow& row) {
    // The lock is held until return, so the open check and the reading see the same file.
    auto lock = inbox.LockFile();
    if (!inbox.IsOpen()) return false;
    row = CInboxRow();
    row.messageId = messageId;
    row.SetRecordPosition(position);
    return inbox.GetFile().ReloadRow(row);
}

bool CIncomingMessageNotice::OnIncomingMessage(std::int32_t position, std::int32_t messageId) {
    // Comes before the checks, so polling speeds up even with no conversation open or an unknown
    // position of -1.
    if (resetSchedule_) resetSchedule_();
    if (windows_->GetWindowCount() == 0 || position < 0 || !readRow_) return false;
    CInboxRow row;
    if (!readRow_(position, messageId, row)) return false;
    windows_->AddItem(MakeIncomingItem(row));
    return true;
}

}  // namespace missivant
