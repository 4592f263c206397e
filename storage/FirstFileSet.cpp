/*
 * Carries five fixed-size record files over to the current format, one pass per file, then moves
 * the originals into an archive folder. A pass reads raw record images, decodes them into plain
 * legacy structs, maps those onto the current record or entry types and appends them through the
 * matching store class. Run decides whether there is work, ConvertFiles describes the five passes
 * as data, and RunPass executes one of them. The passes share the list of current files opened so
 * far, which lets a failure in a late pass undo the earlier ones. Archiving must come last,
 * because a failed conversion relies on the old files still being in place.
 */
#include "storage/FirstFileSet.h"

#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/Bytes.h"
#include "platform/UiServices.h"
#include "storage/ContactsFile.h"
#include "storage/FileUtils.h"
#include "storage/InboxFile.h"
#include "storage/OutboxFile.h"
#include "storage/RecordFields.h"
#include "storage/SentboxFile.h"
#include "storage/TemplateFile.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;

std::string Text(const std::uint8_t* r, std::size_t offset, std::size_t width) {
    return record::GetText(r, offset, width);
}

// What became of one old record.
enum class Outcome { Added, Skipped, Failed };

// How far a pass got: the old records read, those carried over (added, or skipped
// on purpose), and whether it ended because an append failed.
struct PassCount {
    // Runs one ahead of `carried` when an append fails: if the third record cannot be added, read
    // is 3 and carried is 2.
    std::int32_t read = 0;
    std::int32_t carried = 0;
    bool appendFailed = false;
};

using StepFn = std::function<void(std::int32_t)>;

// Reads every record of the old file in order and hands each to `add`; stops at the
// first record that cannot be read or added.
template <class Legacy, class Target, class Add>
PassCount ConvertRecords(CLegacyRecordFile& old, Target& target, bool (CLegacyRecordFile::*first)(Legacy&),
                         bool (CLegacyRecordFile::*next)(Legacy&), Add add, const StepFn& step) {
    // The two member pointers choose the record type, so one loop serves all five files. A false
    // from either reader ends the loop without saying whether the file ended or a record was
    // unreadable; RunPass settles that by comparing the carried count with the count derived from
    // the file size. With three records and a bad marker in the second, carried is 1 against a
    // total of 3, which is a shortfall.
    PassCount count;
    // One object is reused for the whole file. This works because each FromRecord assigns every
    // field, so nothing of the previous record survives into the next.
    Legacy record;
    for (bool ok = (old.*first)(record); ok; ok = (old.*next)(record)) {
        ++count.read;
        // Progress is reported before the append, so the number shown is that of the record being
        // worked on, counted from 1.
        step(count.read);
        if (add(record, target) == Outcome::Failed) {
            count.appendFailed = true;
            break;
        }
        ++count.carried;
    }
    return count;
}

// Deleted and purged sent items are carried over with their flags instead of being dropped, so the
// record count of the old file is matched one for one.
SentboxRecord ToSentboxRecord(const CLegacySentRecord& old) {
    SentboxRecord r;
    r.messageId = old.messageId;
    r.serverMessageId = old.serverMessageId;
    r.messageClass = old.messageClass;
    r.recipientsText = old.recipients;
    r.groupsText = old.groups;
    r.fileBaseName = old.fileBaseName;
    r.reservedText = old.reservedText;
    r.messageText = old.text;
    r.timeStamp = old.timeStamp;
    r.scheduledTime = old.scheduledTime;
    r.nextStatusCheckTime = old.nextCheckTime;
    r.httpStatus = old.httpStatus;
    r.serviceReplyCode = old.replyCode;
    r.statusSummaryCode = old.summaryCode;
    r.recipientCount = old.recipientCount;
    r.scheduledFlag = old.scheduled;
    r.deletedFlag = old.deleted;
    r.purgedFlag = old.purged;
    // allow-concatenation, maximum part count and side-file flag stay 0
    return r;
}

// Draft, sent, scheduled and attempt state are copied unchanged along with the ids, so an entry
// keeps its old status rather than starting afresh.
OutboxRecord ToOutboxRecord(const CLegacyOutboxRecord& old) {
    OutboxRecord r;
    r.messageId = old.messageId;
    r.serverMessageId = old.serverMessageId;
    r.messageClass = old.messageClass;
    r.reservedValue = old.reservedValue;
    r.recipientsText = old.recipients;
    r.groupsText = old.groups;
    r.fileBaseName = old.fileBaseName;
    r.senderId = old.senderId;
    r.messageText = old.text;
    r.timeStamp = old.timeStamp;
    r.scheduledTime = old.scheduledTime;
    r.lastHttpStatus = old.lastHttpStatus;
    r.serviceReplyCode = old.replyCode;
    r.recipientCount = old.recipientCount;
    r.attemptCount = old.attemptCount;
    r.batchFlag = old.batch;
    r.scheduledFlag = old.scheduled;
    r.draftFlag = old.draft;
    r.sentFlag = old.sent;
    r.deletedFlag = old.deleted;
    r.purgedFlag = old.purged;
    // no signature (text empty, option bits 0), no rich page, no side file
    return r;
}

InboxRecord ToInboxRecord(const CLegacyInboxRecord& old) {
    InboxRecord r;
    r.messageId = old.messageId;
    // The old batch id takes the server message id's place in the current record; both are
    // unsigned 32-bit values.
    r.serverMessageId = old.batchId;
    r.timeStamp = old.timeStamp;
    r.messageText = old.text;
    r.receivingNumber = old.receivingNumber;
    r.senderNumber = old.senderNumber;
    r.readFlag = old.read;
    r.deletedFlag = old.deleted;
    r.purgedFlag = old.purged;
    // encoding stays 0
    return r;
}

// Packs a current message record into a fresh image and appends it.
template <class Record, class File>
Outcome AppendMessage(const Record& record, File& file) {
    // Starts zero-filled, so any byte that Pack does not write is stored as 0 rather than as
    // leftover stack content.
    std::array<std::uint8_t, Record::kSize> image{};
    record.Pack(image.data());
    // AddRecord needs somewhere to put a position, but the conversion has no use for it
    // afterwards.
    std::int32_t position = 0;
    return file.AddRecord(image.data(), &position) ? Outcome::Added : Outcome::Failed;
}

CTemplateEntry ToTemplateEntry(const CLegacyTemplateRecord& old) {
    CTemplateEntry t;
    t.SetTemplateID(old.templateId);
    t.SetName(old.name);
    t.SetValueA(old.valueA);
    t.SetMessageClass(old.messageClass);
    t.SetRecipients(old.recipients);
    t.SetGroups(old.groups);
    t.SetSenderID(old.senderId);
    t.SetText(old.text);
    t.SetSignature(old.signature);
    // The old files keep flags as 32-bit integers; here and below, any non-zero value becomes
    // true.
    t.SetSignatureFlag(old.signatureFlag != 0);
    t.SetScheduledTime(old.scheduledTime);
    t.SetBatch(old.batch != 0);
    t.SetScheduled(old.scheduled != 0);
    t.SetDeleted(old.deleted != 0);
    // A position in the old file would mean nothing in the new one, so the entry starts at 0.
    t.SetFilePosition(0);
    return t;
}

CContactEntry ToContactEntry(const CLegacyContactRecord& old) {
    CContactEntry e;
    e.SetTitle(old.title);
    e.SetFirstName(old.firstName);
    e.SetSurname(old.surname);
    e.SetDisplayName(old.displayName);
    e.SetMobileNumber(old.mobileNumber);
    e.SetFormattedNumber(old.formattedNumber);
    e.SetCountryCode(old.countryCode);
    e.SetCountryShortCode(old.countryShortCode);
    // The old record holds exactly five custom fields, so kCustomFieldCount must not exceed 5 or
    // this would index past the array.
    for (int i = 0; i < CContactEntry::kCustomFieldCount; ++i) e.SetCustomField(i, old.custom[i]);
    e.SetReservedNumber(old.valueA);
    // In the contacts pass this is false for each entry, since deleted records are skipped before
    // they get here.
    e.SetDeleted(old.deleted != 0);
    e.SetAddressBookMarker(old.valueB);
    e.SetOutlookMarker(old.valueC);
    e.SetReservedFlag(old.valueD);
    e.SetInternational(old.international != 0);
    e.SetFilePosition(0);
    // The old id is signed. The cast keeps its bits, so a negative id such as -1 becomes
    // 4294967295.
    e.SetContactID(static_cast<std::uint32_t>(old.contactId));
    return e;
}

// Builds the result by appending the pieces around "%s" (no replace within the
// pattern's own buffer, which GCC's -O3 restrict check cannot follow).
std::string Format(std::string_view pattern, const std::string& value) {
    // Just the first "%s" is replaced, and the value goes in literally, so a percent sign in a
    // path has no effect. A pattern without the marker comes back unchanged.
    const auto at = pattern.find("%s");
    if (at == std::string_view::npos) return std::string(pattern);
    std::string text;
    // The 2 is the length of "%s", which the value replaces.
    text.reserve(pattern.size() - 2 + value.size());
    text.append(pattern.substr(0, at)).append(value).append(pattern.substr(at + 2));
    return text;
}

}  // namespace

// --- old records -----------------------------------------------------------------------

void CLegacySentRecord::FromRecord(const std::uint8_t* r) {
    // The caller must supply a full kSize image, as no bounds are checked here. The text fields
    // follow one another without gaps: 12 + 261 = 273, 273 + 261 = 534, and so on up to 606 + 162
    // = 768, where the 64-bit times begin. Changing one width therefore shifts every later offset.
    messageId = GetI32(r + 0);
    serverMessageId = GetU32(r + 4);
    messageClass = GetI32(r + 8);
    recipients = Text(r, 12, 261);
    groups = Text(r, 273, 261);
    fileBaseName = Text(r, 534, 51);
    reservedText = Text(r, 585, 21);
    text = Text(r, 606, 162);
    timeStamp = GetI64(r + 768);
    scheduledTime = GetI64(r + 776);
    nextCheckTime = GetI64(r + 784);
    httpStatus = GetI32(r + 792);
    replyCode = GetI32(r + 796);
    summaryCode = GetI32(r + 800);
    recipientCount = GetI32(r + 804);
    scheduled = GetI32(r + 808);
    deleted = GetI32(r + 812);
    purged = GetI32(r + 816);
}

void CLegacyOutboxRecord::FromRecord(const std::uint8_t* r) {
    messageId = GetI32(r + 0);
    serverMessageId = GetU32(r + 4);
    messageClass = GetI32(r + 8);
    reservedValue = GetI32(r + 12);
    recipients = Text(r, 16, 261);
    groups = Text(r, 277, 261);
    fileBaseName = Text(r, 538, 51);
    senderId = Text(r, 589, 21);
    // This text field is 166 bytes wide, against 162 in the sent-items record, and ends at 776
    // where the times start. The two layouts cannot share a decoder.
    text = Text(r, 610, 166);
    timeStamp = GetI64(r + 776);
    scheduledTime = GetI64(r + 784);
    lastHttpStatus = GetI32(r + 792);
    replyCode = GetI32(r + 796);
    recipientCount = GetI32(r + 800);
    attemptCount = GetI32(r + 804);
    batch = GetI32(r + 808);
    scheduled = GetI32(r + 812);
    draft = GetI32(r + 816);
    sent = GetI32(r + 820);
    deleted = GetI32(r + 824);
    purged = GetI32(r + 828);
}

void CLegacyInboxRecord::FromRecord(const std::uint8_t* r) {
    messageId = GetI32(r + 0);
    batchId = GetU32(r + 4);
    timeStamp = GetI64(r + 8);
    text = Text(r, 16, 161);
    receivingNumber = Text(r, 177, 21);
    senderNumber = Text(r, 198, 21);
    // The sender number ends at 198 + 21 = 219; one padding byte brings the integer to a multiple
    // of four.
    read = GetI32(r + 220);
    deleted = GetI32(r + 224);
    purged = GetI32(r + 228);
}

void CLegacyTemplateRecord::FromRecord(const std::uint8_t* r) {
    templateId = GetI32(r + 0);
    name = Text(r, 4, 50);
    // The name ends at 4 + 50 = 54, so two padding bytes precede this integer.
    valueA = GetI32(r + 56);
    messageClass = GetI32(r + 60);
    recipients = Text(r, 64, 261);
    groups = Text(r, 325, 261);
    senderId = Text(r, 586, 21);
    text = Text(r, 607, 161);
    signature = Text(r, 768, 40);
    scheduledTime = GetI64(r + 808);
    signatureFlag = GetI32(r + 816);
    batch = GetI32(r + 820);
    scheduled = GetI32(r + 824);
    deleted = GetI32(r + 828);
}

void CLegacyContactRecord::FromRecord(const std::uint8_t* r) {
    contactId = GetI32(r + 0);
    // A single byte, unlike the other values; the title starts right behind it at offset 5.
    valueA = r[4];
    title = Text(r, 5, 11);
    firstName = Text(r, 16, 16);
    surname = Text(r, 32, 21);
    displayName = Text(r, 53, 51);
    mobileNumber = Text(r, 104, 21);
    formattedNumber = Text(r, 125, 21);
    countryCode = Text(r, 146, 11);
    countryShortCode = Text(r, 157, 3);
    // The five fields start at 160, 181, 202, 223 and 244 and end at 265; three padding bytes then
    // lead to the deleted flag at 268.
    for (std::size_t i = 0; i < custom.size(); ++i) custom[i] = Text(r, 160 + 21 * i, 21);
    deleted = GetI32(r + 268);
    valueB = GetI32(r + 272);
    valueC = GetI32(r + 276);
    valueD = GetI32(r + 280);
    international = GetI32(r + 284);
}

bool CLegacyRecordFile::Open(const std::string& dataFolder, const std::string& name) {
    // Cleared first, so that a failed open leaves the record counts at 0 instead of those of a
    // file opened earlier.
    size_ = 0;
    if (!file_.OpenExisting(dataFolder, name)) return false;
    // The record counts divide this size by the record length and drop the remainder: 1700 bytes
    // of sent items give 1700 / 824 = 2 records, and the last 52 bytes are not counted.
    size_ = file_.GetFileSize();
    return true;
}

// --- the converter ---------------------------------------------------------------------

const std::array<const char*, 5> CFileSetConverter::kOldFiles = {"inbox.dat", "outbox.dat", "sentbox.dat",
                                                                 "templates.dat", "contacts.dat"};
const std::array<const char*, 5> CFileSetConverter::kOldBackups = {"inbox.bak", "outbox.bak", "sentbox.bak",
                                                                   "templates.bak", "contacts.bak"};
const std::array<const char*, 5> CFileSetConverter::kCurrentFileNames = {
    "inbox_fs2.dat", "outbox_fs2.dat", "sentbox_fs2.dat", "templates_fs2.dat", "contacts_fs2.dat"};

// One conversion pass: the old and current file names, the refusal text shown when
// the current file holds data, and how the records are carried over.
struct CFileSetConverter::Pass {
    // PerRecordThenClose closes the progress window when the pass ends, PerRecordLeftOpen does
    // not, and None leaves the window entirely to ConvertFiles.
    enum class Display { PerRecordThenClose, PerRecordLeftOpen, None };
    const char* oldName;
    // Must name the same file that `convert` opens through the store's kFileName. RunPass checks
    // this path for existing data and later lists it for removal, so a mismatch would check or
    // delete the wrong file.
    const char* currentName;
    const char* refusal;
    const char* progressText;
    Display display;
    // Has to belong to the same record type as recordSize and the readers used in `convert`, or
    // the total could not match the records carried.
    std::int32_t (CLegacyRecordFile::*count)() const;
    std::size_t recordSize;
    // Opens the current file and converts; false when the current file cannot be opened.
    std::function<bool(CLegacyRecordFile&, const std::string& folder, const StepFn&, PassCount&)> convert;
};

std::string CFileSetConverter::PathOf(const std::string& name) const {
    return (fs::path(dataFolder_) / name).string();
}

bool CFileSetConverter::HasData(int list) const {
    // Any value other than kOldDataFiles selects the current files.
    const auto& names = list == kOldDataFiles ? kOldFiles : kCurrentFileNames;
    for (const char* name : names) {
        std::string reason;
        // The reason text is discarded, because callers need just the yes or no. A current file
        // that cannot be examined thus counts as data and keeps Run from converting over it.
        if (!CheckTargetEmpty(PathOf(name), reason)) return true;
    }
    return false;
}

bool CFileSetConverter::Run() {
    // The current files are tested first: if both sets hold data, the current set wins and the old
    // files are neither converted nor archived.
    if (HasData(kCurrentFiles) || !HasData(kOldDataFiles)) return true;
    if (!ConvertFiles()) return false;
    // A false from here leaves the converted files in place; they are removed for a failed
    // conversion, not for a failed archive step.
    return ArchiveOldFiles();
}

void CFileSetConverter::RemoveWrittenFiles() {
    for (const auto& path : written_) {
        // The error code overload keeps a failed removal from throwing, so the remaining paths are
        // still tried.
        std::error_code ec;
        fs::remove(path, ec);
    }
    written_.clear();
}

void CFileSetConverter::ReportShortfall(const char* oldName, std::int32_t carried, std::int32_t total) {
    // Closed before the message box, since a pass can fail while its progress window is still up.
    Progress().Close();
    std::string text = "Missivant was unable to convert the file ";
    text += oldName;
    text += " of the previous fileset (FS1): " + std::to_string(carried) + " of " + std::to_string(total) +
            " records were carried over. No file has been changed; the conversion will be tried again the "
            "next time this profile is opened. Please report this message to support.";
    MessageBoxes().Show(text, BoxIcon::Warning);
}

bool CFileSetConverter::RunPass(const Pass& pass) {
    const std::string oldPath = PathOf(pass.oldName);
    CLegacyRecordFile old;
    if (!old.Open(dataFolder_, pass.oldName)) {
        // No old file (or an empty one): nothing to carry over. One that holds data but
        // cannot be opened (held by another program, no permission) is a shortfall.
        std::string reason;
        // Here the emptiness test is applied to the old file, to tell "nothing to convert" from
        // "data that could not be opened".
        if (CheckTargetEmpty(oldPath, reason)) return true;
        std::error_code ec;
        const auto size = fs::file_size(oldPath, ec);
        // The record count has to come from the size on disk, as nothing was opened: 8240 bytes of
        // sent items are reported as 0 of 10. If the size cannot be read either, the total is
        // given as 0.
        ReportShortfall(pass.oldName, 0, ec ? 0 : static_cast<std::int32_t>(size / pass.recordSize));
        return false;
    }
    const std::int32_t total = (old.*pass.count)();

    const std::string currentPath = PathOf(pass.currentName);
    std::string reason;
    // Run has already made this check, but ConvertFiles can be called directly, and appending to a
    // file with data would mix two sets and expose it to removal after a failure.
    if (!CheckTargetEmpty(currentPath, reason)) {
        MessageBoxes().Show(std::string(pass.refusal) + reason, BoxIcon::Warning);
        old.Close();
        // The user has just seen the refusal, so no shortfall message follows. The pass still
        // succeeds if the old file had no whole records, because then nothing is left behind.
        return total == 0;
    }

    if (pass.display != Pass::Display::None) Progress().Show(pass.progressText, total);
    // Captures `pass` by reference, which is fine because the function is used within this call
    // alone.
    const StepFn step = [&pass](std::int32_t n) {
        if (pass.display != Pass::Display::None) Progress().Update(n);
    };
    PassCount count;
    const bool opened = pass.convert(old, dataFolder_, step, count);
    // Recorded as soon as the file was opened, before the result is judged, so that a partly
    // filled file is removed too. If the open failed, `count` stays at zero and the pass ends as a
    // shortfall.
    if (opened) written_.push_back(currentPath);
    // The old file is held exclusively while open, so it has to be released before ArchiveOldFiles
    // can move it.
    old.Close();
    if (pass.display == Pass::Display::PerRecordThenClose) Progress().Close();

    if (opened && !count.appendFailed && count.carried == total) return true;
    // Not every old record reached the current file: nothing of this run is kept.
    ReportShortfall(pass.oldName, count.carried, total);
    return false;
}

bool CFileSetConverter::ConvertFiles() {
    // Forgets paths from an earlier call, so a failure now cannot remove files that a previous
    // successful run filled.
    written_.clear();

    const Pass sentbox{
        "sentbox.dat",
        "sentbox_fs2.dat",
        "Unable to convert Sentbox file. See reason below and contact support if necessary.\n\n",
        "Converting Sentbox...",
        Pass::Display::PerRecordThenClose,
        &CLegacyRecordFile::GetSentRecordCount,
        CLegacySentRecord::kSize,
        [](CLegacyRecordFile& old, const std::string& folder, const StepFn& step, PassCount& count) {
            // The store object is local to the lambda, so it is destroyed before RunPass judges
            // the result and before any removal of the file. The other four passes follow the same
            // pattern.
            CSentboxFile target;
            if (!target.Open(folder, CSentboxFile::kFileName)) return false;
            count = ConvertRecords(
                old, target, &CLegacyRecordFile::ReadFirstSentRecord, &CLegacyRecordFile::ReadNextSentRecord,
                [](const CLegacySentRecord& r, CSentboxFile& file) {
                    return AppendMessage(ToSentboxRecord(r), file);
                },
                step);
            return true;
        }};

    // The outbox pass shows the sent-items text too.
    const Pass outbox{
        "outbox.dat",
        "outbox_fs2.dat",
        "Unable to convert Outbox file. See reason below and contact support if necessary.\n\n",
        "Converting Sentbox...",
        Pass::Display::PerRecordThenClose,
        &CLegacyRecordFile::GetOutboxRecordCount,
        CLegacyOutboxRecord::kSize,
        [](CLegacyRecordFile& old, const std::string& folder, const StepFn& step, PassCount& count) {
            COutboxFile target;
            if (!target.Open(folder, COutboxFile::kFileName)) return false;
            count = ConvertRecords(
                old, target, &CLegacyRecordFile::ReadFirstOutboxRecord,
                &CLegacyRecordFile::ReadNextOutboxRecord,
                [](const CLegacyOutboxRecord& r, COutboxFile& file) {
                    return AppendMessage(ToOutboxRecord(r), file);
                },
                step);
            return true;
        }};

    const Pass inbox{
        "inbox.dat",
        "inbox_fs2.dat",
        "Unable to convert Inbox file. See reason below and contact support if necessary.\n\n",
        "Converting Inbox...",
        Pass::Display::PerRecordThenClose,
        &CLegacyRecordFile::GetInboxRecordCount,
        CLegacyInboxRecord::kSize,
        [](CLegacyRecordFile& old, const std::string& folder, const StepFn& step, PassCount& count) {
            CInboxFile target;
            if (!target.Open(folder, CInboxFile::kFileName)) return false;
            count = ConvertRecords(
                old, target, &CLegacyRecordFile::ReadFirstInboxRecord,
                &CLegacyRecordFile::ReadNextInboxRecord,
                [](const CLegacyInboxRecord& r, CInboxFile& file) {
                    return AppendMessage(ToInboxRecord(r), file);
                },
                step);
            return true;
        }};

    const Pass templates{
        "templates.dat",
        "templates_fs2.dat",
        "Unable to convert Template file. See reason below and contact support if necessary.\n\n",
        "Converting Templates...",
        Pass::Display::None,
        &CLegacyRecordFile::GetTemplateRecordCount,
        CLegacyTemplateRecord::kSize,
        [](CLegacyRecordFile& old, const std::string& folder, const StepFn& step, PassCount& count) {
            CTemplateFile target;
            if (!target.Open(folder, CTemplateFile::kFileName)) return false;
            count = ConvertRecords(
                old, target, &CLegacyRecordFile::ReadFirstTemplateRecord,
                &CLegacyRecordFile::ReadNextTemplateRecord,
                [](const CLegacyTemplateRecord& r, CTemplateFile& file) {
                    CTemplateEntry entry = ToTemplateEntry(r);
                    return file.AddTemplate(entry) ? Outcome::Added : Outcome::Failed;
                },
                step);
            return true;
        }};

    const Pass contacts{
        "contacts.dat",
        "contacts_fs2.dat",
        "Unable to convert Contacts file. See reason below and contact support if necessary.\n\n",
        "Converting Contacts...",
        Pass::Display::PerRecordLeftOpen,
        &CLegacyRecordFile::GetContactRecordCount,
        CLegacyContactRecord::kSize,
        [](CLegacyRecordFile& old, const std::string& folder, const StepFn& step, PassCount& count) {
            CContactsFile target;
            if (!target.Open(folder, CContactsFile::kFileName)) return false;
            count = ConvertRecords(
                old, target, &CLegacyRecordFile::ReadFirstContactRecord,
                &CLegacyRecordFile::ReadNextContactRecord,
                [](const CLegacyContactRecord& r, CContactsFile& file) {
                    // Deleted contacts are left behind, yet still count as carried. With 10 old
                    // contacts of which 3 are deleted, 7 are added and the pass compares 10 with
                    // 10.
                    if (r.deleted != 0) return Outcome::Skipped;
                    CContactEntry entry = ToContactEntry(r);
                    return file.AddContact(entry) ? Outcome::Added : Outcome::Failed;
                },
                step);
            return true;
        }};

    // Short-circuit evaluation stops at the first failing pass, so the user sees one message and
    // no later file is opened.
    bool ok = RunPass(sentbox) && RunPass(outbox) && RunPass(inbox);
    if (ok) {
        // Shown whether or not there is a template file.
        if (!Progress().IsShown()) Progress().Show("Converting Templates...", 1);
        Progress().Update(1, "Converting Templates...");
        ok = RunPass(templates);
    }
    if (ok) ok = RunPass(contacts);
    // Undoes the whole run, not just the failing pass: if contacts fail, the files already filled
    // with sent items, outbox, inbox and templates are removed as well.
    if (!ok) RemoveWrittenFiles();
    return ok;
}

bool CFileSetConverter::ArchiveOldFiles() {
    const fs::path archive = fs::path(dataFolder_) / kArchiveFolder;
    std::error_code ec;
    if (!fs::is_directory(archive, ec)) CreatePrivateFolder(archive);
    // Tests the folder itself instead of relying on the creation call. This also catches an
    // ordinary file that occupies the folder's name.
    if (!fs::is_directory(archive, ec)) {
        MessageBoxes().Show(
            Format("Missivant was unable to create the following path. Please report this message "
                   "to support.\n\n%s",
                   archive.string()),
            BoxIcon::None);
        return false;
    }

    bool result = true;
    if (HasData(kOldDataFiles)) {
        int moved = 0;
        for (const char* name : kOldFiles)
            if (MoveNoReplace(fs::path(dataFolder_) / name, archive / name)) ++moved;
        // A count below five is not a failure by itself, since a profile may lack some of the
        // files. The message appears only if an old file still holds data in the data folder, for
        // example because the archive already has a file of that name.
        if (moved != static_cast<int>(kOldFiles.size()) && HasData(kOldDataFiles)) {
            MessageBoxes().Show(
                "Missivant was unable to archive a previous fileset (FS1). This may be because you do not "
                "have "
                "sufficient security privelages or that one or more files in the fileset are in-use or "
                "marked "
                "read-only. You may safely ignore this message, but you should contact support if other "
                "problems "
                "become evident.",
                BoxIcon::Information);
            result = false;
        }
    }
    for (const char* name : kOldBackups) {
        const fs::path from = fs::path(dataFolder_) / name;
        // Backups are moved on a best-effort basis: a failed move is ignored and does not change
        // the result, which depends on the main files.
        if (fs::exists(from, ec)) MoveNoReplace(from, archive / name);
    }
    return result;
}

}  // namespace missivant
