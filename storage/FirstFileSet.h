// The first file set of older profiles (inbox.dat, outbox.dat, sentbox.dat,
// templates.dat, contacts.dat: shorter records, no Unicode fields), read only, and
// its one-time conversion into the current files (inbox_fs2.dat, outbox_fs2.dat,
// sentbox_fs2.dat, templates_fs2.dat, contacts_fs2.dat), after which the old files
// are moved into Archive_FS1 in the data folder. The application object runs
// CFileSetConverter::Run when it opens a profile whose settings name no file set,
// on the user-interface thread, before the stores open their files.
//
// The conversion is all or nothing: every append is checked and the records read
// are compared with each old file's record count. On any shortfall the user is
// told, the current files written by this run are removed again (they were empty
// before), nothing is archived and Run gives false, so the next opening of the
// profile converts again from the untouched old files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/ISAMFile.h"

namespace missivant {

// Old sent-items record, sentbox.dat, 824 bytes:
//   0 id  4 server id  8 class  12 recipients[261]  273 groups[261]  534 base name[51]
// 585 reserved text[21]  606 text[162]  768 time stamp (int64)  776 scheduled time
// 784 next status check  792 HTTP status  796 reply code  800 summary code
// 804 recipient count  808 scheduled  812 deleted  816 purged  820 marker
struct CLegacySentRecord {
    static constexpr std::size_t kSize = 824, kMarkerOffset = 820;
    std::int32_t messageId = 0;
    std::uint32_t serverMessageId = 0;
    std::int32_t messageClass = 0;
    std::string recipients, groups, fileBaseName, reservedText, text;
    std::int64_t timeStamp = 0, scheduledTime = 0, nextCheckTime = 0;
    std::int32_t httpStatus = 0, replyCode = 0, summaryCode = 0, recipientCount = 0;
    std::int32_t scheduled = 0, deleted = 0, purged = 0;
    void FromRecord(const std::uint8_t* record);
};

// Old outbox record, outbox.dat, 840 bytes:
//   0 id  4 server id  8 class  12 reserved value  16 recipients[261]  277 groups[261]
// 538 base name[51]  589 sender ID[21]  610 text[166]  776 time stamp  784 scheduled time
// 792 last HTTP status  796 reply code  800 recipient count  804 attempts  808 batch
// 812 scheduled  816 draft  820 sent  824 deleted  828 purged  832 marker  836 padding
struct CLegacyOutboxRecord {
    static constexpr std::size_t kSize = 840, kMarkerOffset = 832;
    std::int32_t messageId = 0;
    std::uint32_t serverMessageId = 0;
    std::int32_t messageClass = 0, reservedValue = 0;
    std::string recipients, groups, fileBaseName, senderId, text;
    std::int64_t timeStamp = 0, scheduledTime = 0;
    std::int32_t lastHttpStatus = 0, replyCode = 0, recipientCount = 0, attemptCount = 0;
    std::int32_t batch = 0, scheduled = 0, draft = 0, sent = 0, deleted = 0, purged = 0;
    void FromRecord(const std::uint8_t* record);
};

// Old inbox record, inbox.dat, 240 bytes:
//   0 id  4 referring batch id  8 time stamp (int64)  16 text[161]  177 receiving number[21]
// 198 sender number[21]  219 padding  220 read  224 deleted  228 purged  232 marker  236 padding
struct CLegacyInboxRecord {
    static constexpr std::size_t kSize = 240, kMarkerOffset = 232;
    std::int32_t messageId = 0;
    std::uint32_t batchId = 0;
    std::int64_t timeStamp = 0;
    std::string text, receivingNumber, senderNumber;
    std::int32_t read = 0, deleted = 0, purged = 0;
    void FromRecord(const std::uint8_t* record);
};

// Old template record, templates.dat, 840 bytes:
//   0 id  4 name[50]  56 value A  60 class  64 recipients[261]  325 groups[261]
// 586 sender ID[21]  607 text[161]  768 signature[40]  808 scheduled time (int64)
// 816 signature flag  820 batch  824 scheduled  828 deleted  832 marker  836 padding
struct CLegacyTemplateRecord {
    static constexpr std::size_t kSize = 840, kMarkerOffset = 832;
    std::int32_t templateId = 0;
    std::string name;
    std::int32_t valueA = 0, messageClass = 0;
    std::string recipients, groups, senderId, text, signature;
    std::int64_t scheduledTime = 0;
    std::int32_t signatureFlag = 0, batch = 0, scheduled = 0, deleted = 0;
    void FromRecord(const std::uint8_t* record);
};

// Old contact record, contacts.dat, 292 bytes:
//   0 id  4 value A (one byte)  5 title[11]  16 first name[16]  32 surname[21]
//  53 display name[51]  104 mobile[21]  125 formatted[21]  146 dialling code[11]
// 157 country code[3]  160 custom 1-5 [21 each]  265 padding  268 deleted  272 value B
// 276 value C  280 value D  284 international  288 marker
struct CLegacyContactRecord {
    static constexpr std::size_t kSize = 292, kMarkerOffset = 288;
    std::int32_t contactId = 0;
    std::uint8_t valueA = 0;
    std::string title, firstName, surname, displayName, mobileNumber, formattedNumber;
    std::string countryCode, countryShortCode;
    std::array<std::string, 5> custom;
    std::int32_t deleted = 0, valueB = 0, valueC = 0, valueD = 0, international = 0;
    void FromRecord(const std::uint8_t* record);
};

// Reads one old file: the file plus its size in bytes taken when it was opened.
class CLegacyRecordFile {
public:
    // Opens an existing old file in the data folder, exclusively; a missing file is
    // not created (false).
    bool Open(const std::string& dataFolder, const std::string& name);
    bool Close() { return file_.Close(); }

    // Each true only when the whole record was read and carries the marker.
    bool ReadFirstSentRecord(CLegacySentRecord& record) { return Read(true, record); }
    bool ReadNextSentRecord(CLegacySentRecord& record) { return Read(false, record); }
    bool ReadFirstOutboxRecord(CLegacyOutboxRecord& record) { return Read(true, record); }
    bool ReadNextOutboxRecord(CLegacyOutboxRecord& record) { return Read(false, record); }
    bool ReadFirstInboxRecord(CLegacyInboxRecord& record) { return Read(true, record); }
    bool ReadNextInboxRecord(CLegacyInboxRecord& record) { return Read(false, record); }
    bool ReadFirstTemplateRecord(CLegacyTemplateRecord& record) { return Read(true, record); }
    bool ReadNextTemplateRecord(CLegacyTemplateRecord& record) { return Read(false, record); }
    bool ReadFirstContactRecord(CLegacyContactRecord& record) { return Read(true, record); }
    bool ReadNextContactRecord(CLegacyContactRecord& record) { return Read(false, record); }

    // Record counts from the size kept at the open; 0 when it is not positive.
    std::int32_t GetSentRecordCount() const { return Count(CLegacySentRecord::kSize); }
    std::int32_t GetOutboxRecordCount() const { return Count(CLegacyOutboxRecord::kSize); }
    std::int32_t GetInboxRecordCount() const { return Count(CLegacyInboxRecord::kSize); }
    std::int32_t GetTemplateRecordCount() const { return Count(CLegacyTemplateRecord::kSize); }
    std::int32_t GetContactRecordCount() const { return Count(CLegacyContactRecord::kSize); }
    std::int32_t GetFileSize() const { return size_; }

private:
    template <class R>
    bool Read(bool first, R& out) {
        std::array<std::uint8_t, R::kSize> image{};
        const bool ok =
            first ? file_.ReadFirst(image.data(), image.size()) : file_.ReadNext(image.data(), image.size());
        if (!ok || !HasRecordMarker(image.data(), R::kMarkerOffset)) return false;
        out.FromRecord(image.data());
        return true;
    }
    std::int32_t Count(std::size_t recordSize) const {
        return size_ > 0 ? static_cast<std::int32_t>(static_cast<std::size_t>(size_) / recordSize) : 0;
    }

    CISAMFile file_;
    std::int32_t size_ = 0;
};

class CFileSetConverter {
public:
    enum FileList { kOldDataFiles = 1, kCurrentFiles = 2 };
    static const std::array<const char*, 5> kOldFiles;
    static const std::array<const char*, 5> kOldBackups;
    static const std::array<const char*, 5> kCurrentFileNames;
    static constexpr const char* kArchiveFolder = "Archive_FS1";

    explicit CFileSetConverter(std::string dataFolder) : dataFolder_(std::move(dataFolder)) {}

    // True when a file of the list holds data, or its size or permissions cannot be
    // read (CheckTargetEmpty fails for it).
    bool HasData(int list) const;
    // True at once when a current file holds data or no old file does; otherwise
    // converts and, when that succeeded, archives the old files.
    bool Run();
    // The five passes: sent items, outbox, inbox, templates, contacts. False (after
    // telling the user and removing what this run wrote) when a record was not
    // carried over.
    bool ConvertFiles();
    // Moves the old files (and their backups) into Archive_FS1, never replacing a
    // file already there.
    bool ArchiveOldFiles();

private:
    struct Pass;
    bool RunPass(const Pass& pass);
    static void ReportShortfall(const char* oldName, std::int32_t carried, std::int32_t total);
    std::string PathOf(const std::string& name) const;
    void RemoveWrittenFiles();

    std::string dataFolder_;
    std::vector<std::string> written_;  // current files this run opened to fill
};

}  // namespace missivant
