// Message records written straight into a profile's folder files, before the
// folder managers open them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gateway/InboxRow.h"
#include "gateway/OutboxRow.h"
#include "gateway/SentboxRow.h"
#include "storage/InboxFile.h"
#include "storage/OutboxFile.h"
#include "storage/SentboxFile.h"

namespace missivant::test {

// The records of the three folder files, in file order.
struct FolderRecords {
    std::vector<CSentboxRow> sent;
    std::vector<CInboxRow> inbox;
    std::vector<COutboxRow> outbox;
};

// A deleted message `id` with `text` at `now`.
template <class Row>
Row DeletedRow(std::int32_t id, const char* text, std::int64_t now) {
    Row row;
    row.messageId = id;
    row.deletedFlag = 1;
    row.messageText = text;
    row.timeStamp = now;
    return row;
}

// One deleted message of each kind, all at `now`: sent 1 "sent one" to 447700900111,
// unread inbox 2 "got two" from 447700900222, queued 3 "queued three" and draft 4
// "draft four", both to 447700900333.
inline FolderRecords DeletedRecords(std::int64_t now) {
    FolderRecords records;
    records.sent = {DeletedRow<CSentboxRow>(1, "sent one", now)};
    records.sent[0].recipientsText = "447700900111";
    records.inbox = {DeletedRow<CInboxRow>(2, "got two", now)};
    records.inbox[0].senderNumber = "447700900222";
    records.outbox = {DeletedRow<COutboxRow>(3, "queued three", now),
                      DeletedRow<COutboxRow>(4, "draft four", now)};
    for (COutboxRow& row : records.outbox) row.recipientsText = "447700900333";
    records.outbox[1].draftFlag = 1;
    return records;
}

// Appends `rows` to the folder file `name` of `folder`.
template <class File, class Row>
void AppendRecords(const std::string& folder, const char* name, std::vector<Row> rows) {
    File file;
    ASSERT_TRUE(file.Open(folder, name));
    for (Row& row : rows) ASSERT_TRUE(file.AddRow(row));
    file.Close();
}

// Appends `records` to the folder files of `folder` (a file without records is left alone).
inline void WriteRecords(const std::string& folder, const FolderRecords& records) {
    if (!records.sent.empty()) {
        ASSERT_NO_FATAL_FAILURE(AppendRecords<CSentboxFile>(folder, CSentboxFile::kFileName, records.sent));
    }
    if (!records.inbox.empty()) {
        ASSERT_NO_FATAL_FAILURE(AppendRecords<CInboxFile>(folder, CInboxFile::kFileName, records.inbox));
    }
    if (!records.outbox.empty()) {
        ASSERT_NO_FATAL_FAILURE(AppendRecords<COutboxFile>(folder, COutboxFile::kFileName, records.outbox));
    }
}

}  // namespace missivant::test
