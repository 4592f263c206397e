// CTemplateEntry: one stored message template, with the packer and unpacker of its
// 1968-byte record in templates_fs2.dat and the side file template_<id>.wc that holds
// the UTF-16 text of a Unicode template (UTF-16LE, no byte-order mark, no final zero).
// A plain value, used by the template store, the compose windows and the Templates view.
//
// Record of templates_fs2.dat, 1968 bytes, little-endian:
//    0    4 template id             4   50 name (at most 49 bytes)    54 2 padding
//   56    4 template value A       60    4 message class
//   64  261 recipients (259)      325  261 groups (259)              586 21 sender ID (19)
//  607 1025 message text (1023)  1632   40 signature text (34)
// 1672    8 scheduled time (int64) 1680 256 rich-page name (254)
// 1936    4 Unicode flag         1940    4 template value B          1944 4 rich-page id
// 1948    4 signature flag       1952    4 batch flag                1956 4 scheduled flag
// 1960    4 deleted flag         1964    4 marker 15769
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace missivant {

// "template_<id>.wc", the side file of a Unicode template.
std::string GetTemplateTextFileName(std::int32_t templateId);

class CTemplateEntry {
public:
    static constexpr std::size_t kRecordSize = 1968;
    static constexpr std::size_t kMarkerOffset = 1964;
    static constexpr std::size_t kDeletedOffset = 1960;
    static constexpr std::size_t kIdOffset = 0;
    // Side files of this size or larger are not read (their text reads as empty).
    static constexpr std::size_t kMaxTextFileBytes = 9999;
    using Record = std::array<std::uint8_t, kRecordSize>;

    CTemplateEntry() = default;

    // Packs every stored field (texts cut to their counts) into the record image,
    // zeroed first, with the marker.
    const Record& ToRecord();
    // Sets every stored field. The UTF-16 text is cleared, then, for a live Unicode
    // template, loaded from its side file in `dataFolder` (never the text of an
    // earlier template held by a reused entry).
    void FromRecord(const Record& record, const std::string& dataFolder);
    static int GetRecordSize() { return static_cast<int>(kRecordSize); }
    const Record& GetRecord() const { return record_; }

    // Writes the UTF-16 text to template_<id>.wc in `dataFolder` (a complete new file
    // put in place of the old one); true when written.
    bool SaveUnicodeText(const std::string& dataFolder) const;
    // Reads the side file when it holds 1 to 9999 bytes (up to its first zero
    // character); true then. A missing, empty or larger file leaves the text as it
    // is and gives false. Never creates the file.
    bool LoadUnicodeText(const std::string& dataFolder);
    // Deletes the side file; true when it did not exist or was deleted.
    bool DeleteUnicodeTextFile(const std::string& dataFolder) const;

    std::int32_t GetTemplateID() const { return templateId_; }
    void SetTemplateID(std::int32_t v) { templateId_ = v; }
    const std::string& GetName() const { return name_; }
    void SetName(std::string v) { name_ = std::move(v); }
    std::int32_t GetValueA() const { return valueA_; }
    void SetValueA(std::int32_t v) { valueA_ = v; }
    std::int32_t GetMessageClass() const { return messageClass_; }
    void SetMessageClass(std::int32_t v) { messageClass_ = v; }
    std::int32_t GetValueB() const { return valueB_; }
    void SetValueB(std::int32_t v) { valueB_ = v; }
    const std::string& GetRecipients() const { return recipients_; }
    void SetRecipients(std::string v) { recipients_ = std::move(v); }
    const std::string& GetGroups() const { return groups_; }
    void SetGroups(std::string v) { groups_ = std::move(v); }
    const std::string& GetSenderID() const { return senderId_; }
    void SetSenderID(std::string v) { senderId_ = std::move(v); }
    const std::string& GetText() const { return text_; }
    void SetText(std::string v) { text_ = std::move(v); }
    const std::u16string& GetUnicodeText() const { return unicodeText_; }
    void SetUnicodeText(std::u16string v) { unicodeText_ = std::move(v); }
    std::int64_t GetScheduledTime() const { return scheduledTime_; }
    void SetScheduledTime(std::int64_t v) { scheduledTime_ = v; }
    bool IsBatch() const { return batch_ != 0; }
    void SetBatch(bool v) { batch_ = v ? 1 : 0; }
    bool IsScheduled() const { return scheduled_ != 0; }
    void SetScheduled(bool v) { scheduled_ = v ? 1 : 0; }
    bool IsDeleted() const { return deleted_ != 0; }
    void SetDeleted(bool v) { deleted_ = v ? 1 : 0; }
    std::int32_t GetFilePosition() const { return filePosition_; }
    void SetFilePosition(std::int32_t v) { filePosition_ = v; }
    bool HasSignature() const { return signatureFlag_ != 0; }
    void SetSignatureFlag(bool v) { signatureFlag_ = v ? 1 : 0; }
    const std::string& GetSignature() const { return signature_; }
    void SetSignature(std::string v) { signature_ = std::move(v); }
    bool IsUnicode() const { return unicode_ != 0; }
    void SetUnicode(bool v) { unicode_ = v ? 1 : 0; }
    std::int32_t GetRichPageID() const { return richPageId_; }
    void SetRichPageID(std::int32_t v) { richPageId_ = v; }
    const std::string& GetRichPageName() const { return richPageName_; }
    void SetRichPageName(std::string v) { richPageName_ = std::move(v); }

private:
    Record record_{};
    std::int32_t templateId_ = 0;
    std::string name_;
    std::int32_t valueA_ = 0;
    std::int32_t messageClass_ = 1;
    std::int32_t valueB_ = 0;
    std::string recipients_;
    std::string groups_;
    std::string senderId_;
    std::string text_;
    std::u16string unicodeText_;
    std::int64_t scheduledTime_ = 0;
    std::int32_t batch_ = 0;
    std::int32_t scheduled_ = 0;
    std::int32_t deleted_ = 0;
    std::int32_t filePosition_ = 0;
    std::int32_t signatureFlag_ = 0;
    std::string signature_;
    std::int32_t unicode_ = 0;
    std::int32_t richPageId_ = 0;
    std::string richPageName_;
};

// What a compose window keeps about the template it edits or was opened from.
struct CTemplateInfo {
    std::string name;
    std::int32_t filePosition = 0;
    std::int32_t templateId = 0;
    std::int32_t editing = 0;  // 1 while the template is being edited
    std::int32_t richPageId = 0;
    std::string richPageName;
};

}  // namespace missivant
