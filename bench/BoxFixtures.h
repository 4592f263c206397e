// Box files for the benchmarks that open a profile's boxes: Sent Items, Inbox and Outbox rows
// of the same shape, from numbered senders, stamped `kBoxNow`.
#pragma once

#include <cstdint>
#include <string>

#include "gateway/InboxRow.h"
#include "gateway/OutboxRow.h"
#include "gateway/SentboxRow.h"
#include "storage/InboxFile.h"
#include "storage/OutboxFile.h"
#include "storage/SentboxFile.h"

namespace missivant::bench {

constexpr std::int64_t kBoxNow = 1'750'000'000;

// The mobile number of sender `i`.
inline std::string BoxSender(int i) {
    return std::to_string(447700000000LL + i);
}

// `rows` messages of the Outbox's and Sent Items' shape to three recipients each, ids
// from 1, the text starting with `kind`; `finish` sets what else the row carries.
template <class File, class Row, class Finish>
void WriteOutgoing(const std::string& folder, int rows, const char* kind, Finish finish) {
    File file;
    file.Open(folder, File::kFileName);
    for (int i = 1; i <= rows; ++i) {
        Row row;
        row.messageId = i;
        row.messageText = kind + std::string(" message ") + std::to_string(i) +
                          ": the meeting moves to Thursday at ten.";
        row.recipientsText = "Anna; Bob; " + BoxSender(i);
        row.groupsText = "Team";
        row.fileBaseName = "msg_" + std::to_string(i);
        row.recipientCount = 3;
        row.timeStamp = kBoxNow;
        finish(row);
        file.AddRow(row);
    }
    file.Close();
}

// `rows` sent messages to three recipients each, ids from 1.
inline void WriteSentbox(const std::string& folder, int rows) {
    WriteOutgoing<CSentboxFile, CSentboxRow>(folder, rows, "Sent",
                                             [](CSentboxRow& row) { row.nextStatusCheckTime = kBoxNow + 15; });
}

// `rows` replies, one from each numbered sender, ids from 1001.
inline void WriteInbox(const std::string& folder, int rows) {
    CInboxFile file;
    file.Open(folder, CInboxFile::kFileName);
    for (int i = 1; i <= rows; ++i) {
        CInboxRow row;
        row.messageId = 1000 + i;
        row.senderNumber = BoxSender(i);
        row.receivingNumber = "447700900999";
        row.messageText = "Reply number " + std::to_string(i) + ": see you at the usual place at ten";
        row.timeStamp = kBoxNow;
        row.encoding = 7;
        file.AddRow(row);
    }
    file.Close();
}

// `rows` queued messages to three recipients each, ids from 1.
inline void WriteOutbox(const std::string& folder, int rows) {
    WriteOutgoing<COutboxFile, COutboxRow>(folder, rows, "Queued", [](COutboxRow&) {});
}

}  // namespace missivant::bench
