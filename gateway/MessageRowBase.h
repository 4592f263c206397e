// CMessageRowBase: what every message row of a folder has (CInboxRow, COutboxRow,
// CSentboxRow): its narrow text, ids, flags, record position and its optional
// UTF-16 text, which outbox and sent rows load on demand from msg_<id>.wc. Rows
// are values: the box managers, send queue, views and dialogs copy them freely and
// every copy owns its own UTF-16 text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace missivant {

class CMessageRowBase {
public:
    CMessageRowBase() = default;
    virtual ~CMessageRowBase() = default;
    CMessageRowBase(const CMessageRowBase&) = default;
    CMessageRowBase& operator=(const CMessageRowBase&) = default;

    // The UTF-16 text of the message, or null when it has none. When the side-file
    // flag is set and no text is held yet, reads msg_<message id>.wc in the
    // Messages folder of `dataFolder` (without a lock; a missing file is not
    // created and gives null; an empty or odd-sized file gives null).
    virtual const std::u16string* GetUnicodeText(const std::string& dataFolder);

    // Keeps a copy of `length` bytes of UTF-16LE text; refused (false, the held text
    // unchanged) when the length is below 2 or odd.
    bool SetUnicodeText(const void* bytes, std::size_t length);
    // The same from UTF-16 units; refused when empty.
    bool SetUnicodeText(std::u16string_view text);
    // Byte length of the held UTF-16 text (0 when none).
    std::size_t GetUnicodeTextLength() const { return unicodeText_.size() * 2; }
    bool HasUnicodeText() const { return !unicodeText_.empty(); }
    // The held UTF-16 text without loading anything, or null.
    const std::u16string* HeldUnicodeText() const { return HasUnicodeText() ? &unicodeText_ : nullptr; }
    void ClearUnicodeText() { unicodeText_.clear(); }

    std::int32_t GetMessageID() const { return messageId; }
    std::int32_t GetRecordPosition() const { return recordPosition; }
    void SetRecordPosition(std::int32_t position) { recordPosition = position; }
    // "msg_<message id>": the base of the message's side-file names, always built
    // from the id. (A base name stored in a record is used only after
    // IsMessageBaseName accepts it.)
    std::string SideFileBaseName() const;
    // True when the current time (GetClock) is more than 60 seconds past the time
    // stamp: a queued message that old is not sent any more.
    bool IsExpired() const;

    std::string messageText;              // as typed (outbox, sent) or as received (inbox)
    std::int32_t messageId = 0;           // local id (outbox, sent) or the service's id (inbox)
    std::int64_t timeStamp = 0;           // seconds since 1970 UTC
    std::uint32_t serverMessageId = 0;    // batch id of the submission (or the answered one)
    std::int32_t deletedFlag = 0;         // set: the row is in Deleted Items
    std::int32_t recordPosition = 0;      // byte offset of the row's record; not stored
    std::int32_t purgedFlag = 0;          // set: dropped by the next compaction
    std::int32_t sideFileFlag = 0;        // set: the UTF-16 text is kept in msg_<id>.wc
    std::int32_t unicodeFlag = 0;         // set: a Unicode message whose text is held; not stored
    std::int32_t attachedRichPageId = 0;  // outbox only: attached rich page, 0 when none
    std::uint32_t optionBits = 0;         // outbox only: 1 extended compose, 2 signature

protected:
    // Puts every field of the base back to a new row's value, except the message
    // text, which every record stores and the unpack overwrites in its own buffer
    // (a row read again and again then allocates nothing for its texts).
    void ResetBaseForRead() {
        messageId = 0;
        timeStamp = 0;
        serverMessageId = 0;
        deletedFlag = 0;
        recordPosition = 0;
        purgedFlag = 0;
        sideFileFlag = 0;
        unicodeFlag = 0;
        attachedRichPageId = 0;
        optionBits = 0;
        unicodeText_.clear();
    }

private:
    std::u16string unicodeText_;  // empty when the row holds no UTF-16 text
};

}  // namespace missivant
