/*
 * Converts a message template between its members and a fixed-size record, and keeps its UTF-16
 * text in a separate file named after the template id. ToRecord and FromRecord share one table of
 * offsets and must change together. Unpacking loads the side file by itself, but packing does not
 * write it: a Unicode template also needs SaveUnicodeText, called once its id is set.
 */
#include "storage/TemplateEntry.h"

#include <filesystem>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/Bytes.h"
#include "platform/TextCodec.h"
#include "storage/ISAMFile.h"
#include "storage/RecordFields.h"

namespace missivant {
namespace {

// Offsets, and the most bytes of text each field keeps.
constexpr std::size_t kNameOffset = 4, kNameMax = 49;
// The name ends at 4 + 50 = 54; two bytes of padding put this integer on a multiple of four. These
// offsets are the stored format, so moving one misreads existing records.
constexpr std::size_t kValueAOffset = 56;
constexpr std::size_t kClassOffset = 60;
// The field is 261 bytes wide (64 to 324) but takes at most 259 of text, so at least two zero
// bytes follow it.
constexpr std::size_t kRecipientsOffset = 64, kRecipientsMax = 259;
constexpr std::size_t kGroupsOffset = 325, kGroupsMax = 259;
constexpr std::size_t kSenderOffset = 586, kSenderMax = 19;
constexpr std::size_t kTextOffset = 607, kTextMax = 1023;
constexpr std::size_t kSignatureOffset = 1632, kSignatureMax = 34;
constexpr std::size_t kScheduledTimeOffset = 1672;
constexpr std::size_t kRichNameOffset = 1680, kRichNameMax = 254;
constexpr std::size_t kUnicodeOffset = 1936;
constexpr std::size_t kValueBOffset = 1940;
constexpr std::size_t kRichIdOffset = 1944;
constexpr std::size_t kSignatureFlagOffset = 1948;
constexpr std::size_t kBatchOffset = 1952;
constexpr std::size_t kScheduledOffset = 1956;

// A text of at most `max` bytes: the field is max+1 bytes wide as far as the packer
// is concerned (the rest of the field stays zero).
void PutLimited(std::uint8_t* r, std::size_t offset, std::size_t max, const std::string& text) {
    record::PutText(r, offset, max + 1, text);
}

// Saving, loading and deleting all build the path here, which keeps them on the same file.
std::filesystem::path SideFilePath(const std::string& folder, std::int32_t id) {
    return std::filesystem::path(folder) / GetTemplateTextFileName(id);
}

}  // namespace

std::string GetTemplateTextFileName(std::int32_t templateId) {
    return "template_" + std::to_string(templateId) + ".wc";
}

const CTemplateEntry::Record& CTemplateEntry::ToRecord() {
    // The image is reused between calls; without this, a shorter text could leave the tail of an
    // earlier one behind it, and the padding would keep old bytes. The returned reference is to
    // this same member, so the next call overwrites what it shows.
    record_.fill(0);
    std::uint8_t* r = record_.data();
    PutI32(r + kIdOffset, templateId_);
    PutLimited(r, kNameOffset, kNameMax, name_);
    PutI32(r + kValueAOffset, valueA_);
    PutI32(r + kClassOffset, messageClass_);
    PutLimited(r, kRecipientsOffset, kRecipientsMax, recipients_);
    PutLimited(r, kGroupsOffset, kGroupsMax, groups_);
    PutLimited(r, kSenderOffset, kSenderMax, senderId_);
    PutLimited(r, kTextOffset, kTextMax, text_);
    PutLimited(r, kSignatureOffset, kSignatureMax, signature_);
    PutI64(r + kScheduledTimeOffset, scheduledTime_);
    PutLimited(r, kRichNameOffset, kRichNameMax, richPageName_);
    PutI32(r + kUnicodeOffset, unicode_);
    PutI32(r + kValueBOffset, valueB_);
    PutI32(r + kRichIdOffset, richPageId_);
    PutI32(r + kSignatureFlagOffset, signatureFlag_);
    PutI32(r + kBatchOffset, batch_);
    PutI32(r + kScheduledOffset, scheduled_);
    PutI32(r + kDeletedOffset, deleted_);
    PutRecordMarker(r, kMarkerOffset);
    return record_;
}

// Leaves two members alone: filePosition_, which is not stored in the record, and record_, so
// GetRecord still gives the image last packed. The marker is not examined here.
void CTemplateEntry::FromRecord(const Record& rec, const std::string& dataFolder) {
    const std::uint8_t* r = rec.data();
    templateId_ = GetI32(r + kIdOffset);
    // Field widths as stored: the text reads stop at the NUL or the field's end.
    name_ = record::GetText(r, kNameOffset, 50);
    valueA_ = GetI32(r + kValueAOffset);
    messageClass_ = GetI32(r + kClassOffset);
    recipients_ = record::GetText(r, kRecipientsOffset, 261);
    groups_ = record::GetText(r, kGroupsOffset, 261);
    senderId_ = record::GetText(r, kSenderOffset, 21);
    text_ = record::GetText(r, kTextOffset, 1025);
    // Reads the full 40 bytes although ToRecord writes at most 34, so a longer stored signature is
    // shown whole but shortened when packed again.
    signature_ = record::GetText(r, kSignatureOffset, 40);
    scheduledTime_ = GetI64(r + kScheduledTimeOffset);
    richPageName_ = record::GetText(r, kRichNameOffset, 256);
    unicode_ = GetI32(r + kUnicodeOffset);
    valueB_ = GetI32(r + kValueBOffset);
    richPageId_ = GetI32(r + kRichIdOffset);
    signatureFlag_ = GetI32(r + kSignatureFlagOffset);
    batch_ = GetI32(r + kBatchOffset);
    scheduled_ = GetI32(r + kScheduledOffset);
    deleted_ = GetI32(r + kDeletedOffset);

    unicodeText_.clear();
    // The result is ignored on purpose of the flags: with no readable side file, the entry still
    // says it is Unicode and its UTF-16 text is empty.
    if (unicode_ != 0 && deleted_ == 0) LoadUnicodeText(dataFolder);
}

bool CTemplateEntry::SaveUnicodeText(const std::string& dataFolder) const {
    return WriteFileAtomic(SideFilePath(dataFolder, templateId_), Utf16LeBytes(unicodeText_));
}

bool CTemplateEntry::LoadUnicodeText(const std::string& dataFolder) {
    const auto path = SideFilePath(dataFolder, templateId_);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const auto size = std::filesystem::file_size(path, ec);
    // At two bytes per code unit, 4999 units (9998 bytes) still load and 5000 (10000 bytes) do
    // not. Testing the size first avoids reading a huge file into memory.
    if (ec || size == 0 || size > kMaxTextFileBytes) return false;
    std::string bytes;
    // The limits are tested again on the bytes obtained, as the file may have changed since its
    // size was taken.
    if (!ReadWholeFile(path, bytes) || bytes.empty() || bytes.size() > kMaxTextFileBytes) return false;
    std::u16string text = Utf16FromLeBytes(bytes.data(), bytes.size());
    const auto zero = text.find(u'\0');
    if (zero != std::u16string::npos) text.resize(zero);
    // The member is replaced only after every check has passed, which is why a failed load keeps
    // the earlier text.
    unicodeText_ = std::move(text);
    return true;
}

bool CTemplateEntry::DeleteUnicodeTextFile(const std::string& dataFolder) const {
    std::error_code ec;
    std::filesystem::remove(SideFilePath(dataFolder, templateId_), ec);
    // Removing a missing file sets no error, so only a real failure gives false.
    return !ec;
}

}  // namespace missivant
