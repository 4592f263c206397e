#include "shell/IncomingMessageNotice.h"

#include <ctime>

#include "gateway/InboxManager.h"
#include "gateway/InboxRow.h"
#include "storage/TextUtils.h"

namespace missivant {

CNullConversationWindows& CNullConversationWindows::Instance() {
    static CNullConversationWindows windows;
    return windows;
}

CConversationItem MakeIncomingItem(const CInboxRow& row) {
    CConversationItem item;
    item.text = row.messageText;
    const std::time_t time = static_cast<std::time_t>(row.timeStamp);
    std::tm local{};
    localtime_r(&time, &local);
    char buffer[32] = {};
    std::strftime(buffer, sizeof buffer, "%Y/%m/%d %H:%M:%S", &local);
    item.timeText = buffer;
    item.messageId = row.messageId;
    item.contactId = ContactIdFromNumber(row.senderNumber);
    item.incoming = true;
    return item;
}

bool ReloadInboxRow(CInboxManager& inbox, std::int32_t position, std::int32_t messageId, CInboxRow& row) {
    auto lock = inbox.LockFile();
    if (!inbox.IsOpen()) return false;
    row = CInboxRow();
    row.messageId = messageId;
    row.SetRecordPosition(position);
    return inbox.GetFile().ReloadRow(row);
}

bool CIncomingMessageNotice::OnIncomingMessage(std::int32_t position, std::int32_t messageId) {
    if (resetSchedule_) resetSchedule_();
    if (windows_->GetWindowCount() == 0 || position < 0 || !readRow_) return false;
    CInboxRow row;
    if (!readRow_(position, messageId, row)) return false;
    windows_->AddItem(MakeIncomingItem(row));
    return true;
}

}  // namespace missivant
