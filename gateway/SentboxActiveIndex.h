// CSentboxActiveIndex: the status index, message id -> the index entry of each
// sent row whose delivery report is still awaited. Owned by the sent-items manager,
// which installs the row loader that reads an indexed row back from the Sent Items
// file; the delivery-status thread walks it, replaces and removes entries; the Sent
// Items and Deleted Items views look entries up and put rows back; the main frame's
// timer counts it. Every operation takes the index's own lock for its duration.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gateway/ActiveRowMap.h"
#include "gateway/SentboxRow.h"

namespace missivant {

// What the index keeps of a row: its place in the file and the report bookkeeping
// the delivery-status thread decides on and moves (summary code, next check time,
// HTTP status, reply code), plus the few fields a report is read with. A UTF-16
// text held only in memory (no msg_<id>.wc) is kept too.
struct CSentboxIndexEntry {
    CSentboxIndexEntry() = default;
    explicit CSentboxIndexEntry(const CSentboxRow& row);

    std::uint32_t Key() const { return static_cast<std::uint32_t>(messageId); }
    void ApplyTo(CSentboxRow& row) const;

    std::int64_t nextStatusCheckTime = 0;
    std::shared_ptr<const std::u16string> heldText;  // only without a side file
    std::int32_t messageId = 0;
    std::int32_t recordPosition = 0;
    std::int32_t statusSummaryCode = 0;
    std::int32_t httpStatus = 0;
    std::int32_t serviceReplyCode = 0;
    std::uint32_t serverMessageId = 0;
    std::int32_t recipientCount = 0;
    std::int32_t maximumPartCount = 0;
    std::uint8_t allowConcatenation = 0;
    std::uint8_t unicodeFlag = 0;
};

class CSentboxActiveIndex final : public CActiveRowMap<CSentboxRow, CSentboxIndexEntry> {};

}  // namespace missivant
