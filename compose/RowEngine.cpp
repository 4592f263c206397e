/*
 * Turns a compose state into personalised rows, the side files of the message and the row for the
 * Outbox. BuildRows checks the input, settles the message id and stages the text file; Expand then
 * walks the contacts, and its visitor has PersonaliseRow make one row at a time in work_.
 * JudgeRows can measure them only after that, because one Unicode row changes the limit for the
 * whole batch; it writes the recipient file and swaps the listed rows into rows_. CStagedSideFiles
 * keeps the files under temporary names until Commit, which Rollback can undo until Finish.
 */
#include "compose/RowEngine.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <span>
#include <system_error>

#include "compose/ComposeBoxes.h"
#include "compose/MessageLength.h"
#include "contacts/ContactStores.h"
#include "gateway/ServiceContext.h"
#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "res/StringTable.h"
#include "storage/ContactEntry.h"
#include "storage/FileUtils.h"
#include "storage/MessageRecipientFile.h"
#include "storage/RecipientFile.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"
#include "storage/WideCharacterStorageFile.h"

// The contact side of the row road (expansion, personalisation, judgement); the
// Outbox side is RowEngineSend.cpp: the contact stores' headers and the box
// managers' headers cannot meet in one file.
namespace missivant {

std::uint32_t TakeOutboxMessageId(COutboxManager& outbox);  // RowEngineSend.cpp

namespace {

namespace fs = std::filesystem;

std::string Grouped(int value) {
    // Clamped first, because a negative count would turn into a huge unsigned number: -1 would
    // read as 4,294,967,295.
    return FormatNumberGrouped(static_cast<std::uint32_t>(std::max(value, 0)));
}

// "<name>.tmp" and six hex digits: a temporary name that the stale-temporary
// sweep of the Messages folder recognises.
std::string TemporaryName(const std::string& name) {
    static std::atomic<std::uint32_t> counter{0};
    // The multiplier is odd, so the low 24 bits kept below take 16,777,216 different values before
    // one repeats within a process. The process id shifts the sequence, so that two processes are
    // unlikely to choose the same names.
    const std::uint32_t n = (counter.fetch_add(1) * 2654435761u) ^ static_cast<std::uint32_t>(::getpid());
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".tmp%06x", n & 0xffffffu);
    return name + suffix;
}

}  // namespace

// Returns a view into `text`, which must outlive the result. A negative limit gives an empty view.
std::u16string_view CutTo(std::u16string_view text, int limit) {
    if (limit < 0) limit = 0;
    if (text.size() <= static_cast<std::size_t>(limit)) return text;
    std::size_t at = static_cast<std::size_t>(limit);
    // A cut in front of a low surrogate would split a pair, so it moves back by one. With "ab", a
    // two-unit emoji and "c", a limit of 3 gives "ab".
    if (at > 0 && at < text.size() && text[at] >= 0xDC00 && text[at] <= 0xDFFF) --at;
    return text.substr(0, at);
}

bool AskExtendedCharacters() {
    CSettingsFile& settings = GetSettingsFile();
    PromptRequest request;
    request.heading =
        "You are using one or more of the extended GSM characters ^ { } \\ [ ~ ] | \xE2\x82\xAC.";
    request.text =
        "These characters may not display correctly on all mobile networks, so you should ideally test "
        "before "
        "sending large batches.\n\nClick OK to send anyway or else click Cancel.";
    request.okCaption = "OK";
    request.cancelCaption = "Cancel";
    request.systemIcon = BoxIcon::Warning;
    const PromptResult result = MessageBoxes().Prompt(request);
    // The tick is stored whichever button was pressed, so a user who cancels can still turn off
    // the question that BuildRows asks.
    if (result.checked) {
        settings.SetInt(settings_keys::kDontWarnOnXGSM, 1);
        settings.Save(false);
    }
    return result.answer == BoxAnswer::Ok;
}

// --- staged side files ------------------------------------------------------------------

CStagedSideFiles::~CStagedSideFiles() {
    // A commit that was not rolled back stands: its files keep their final names and the old ones
    // set aside are deleted. Files still staged are removed.
    Finish();
    Discard();
}

// Returns the temporary name, relative to the folder, that the caller writes to. A final name
// keeps one temporary name over repeated builds, so a rebuild replaces its staged file instead of
// adding a second one.
std::string CStagedSideFiles::Stage(const std::string& finalName, bool overwrite) {
    for (const Entry& e : staged_)
        if (e.finalName == finalName) {
            std::error_code ec;
            if (!overwrite) fs::remove(CombinePath(folder_, e.tempName), ec);  // written anew
            return e.tempName;
        }
    Entry entry{finalName, TemporaryName(finalName), {}};
    std::error_code ec;
    fs::remove(CombinePath(folder_, entry.tempName), ec);
    staged_.push_back(entry);
    return entry.tempName;
}

// Takes one file out of the coming commit and deletes its temporary copy; a name that is not
// staged is ignored.
void CStagedSideFiles::Unstage(const std::string& finalName) {
    const auto it = std::find_if(staged_.begin(), staged_.end(),
                                 [&](const Entry& e) { return e.finalName == finalName; });
    if (it == staged_.end()) return;
    std::error_code ec;
    fs::remove(CombinePath(folder_, it->tempName), ec);
    staged_.erase(it);
}

bool CStagedSideFiles::Commit() {
    // Forgets the previous commit together with the names of its set-aside files, so Finish or
    // Rollback must have dealt with that one first.
    committed_.clear();
    // The staged files were written without syncing (a rebuild writes them again);
    // their data reaches the disk before any of them takes its final name.
    for (const Entry& entry : staged_)
        if (!SyncFile(CombinePath(folder_, entry.tempName))) return false;
    // Works on a copy: staged_ stays complete, without aside names, until every file is in place,
    // so a failed commit can be tried again.
    for (Entry entry : staged_) {
        const fs::path target = CombinePath(folder_, entry.finalName);
        std::error_code ec;
        if (fs::exists(target, ec)) {
            // The old file is moved aside, not overwritten, so that Rollback can bring it back.
            entry.asideName = TemporaryName(entry.finalName);
            fs::rename(target, CombinePath(folder_, entry.asideName), ec);
            if (ec) {
                Rollback();
                return false;
            }
        }
        fs::rename(CombinePath(folder_, entry.tempName), target, ec);
        if (ec) {
            // This entry is not in committed_ yet, so Rollback would not see it; its old file has
            // to be put back here.
            if (!entry.asideName.empty()) {
                std::error_code ignored;
                fs::rename(CombinePath(folder_, entry.asideName), target, ignored);
            }
            Rollback();
            return false;
        }
        committed_.push_back(entry);
    }
    staged_.clear();
    SyncFolder(folder_);
    return true;
}

void CStagedSideFiles::Rollback() {
    // Back to staged: the new files return to their temporary names.
    for (auto it = committed_.rbegin(); it != committed_.rend(); ++it) {
        std::error_code ec;
        const fs::path target = CombinePath(folder_, it->finalName);
        fs::rename(target, CombinePath(folder_, it->tempName), ec);
        // The old file can return only after the new one has left the final name.
        if (!it->asideName.empty()) fs::rename(CombinePath(folder_, it->asideName), target, ec);
        Entry back = *it;
        back.asideName.clear();
        // After a failed Commit the entry is still in staged_; after a successful one that list
        // was emptied. The check restores it in the second case without doubling it in the first.
        if (std::none_of(staged_.begin(), staged_.end(),
                         [&](const Entry& e) { return e.finalName == back.finalName; }))
            staged_.push_back(back);
    }
    committed_.clear();
}

// Makes the commit final: with the old files gone and the list empty, a later Rollback has nothing
// to undo.
void CStagedSideFiles::Finish() {
    for (const Entry& e : committed_) {
        if (e.asideName.empty()) continue;
        std::error_code ec;
        fs::remove(CombinePath(folder_, e.asideName), ec);
    }
    committed_.clear();
}

void CStagedSideFiles::Discard() {
    for (const Entry& e : staged_) {
        std::error_code ec;
        fs::remove(CombinePath(folder_, e.tempName), ec);
    }
    staged_.clear();
}

// --- the engine ---------------------------------------------------------------------------

CRowEngine::CRowEngine(COutboxManager& outbox, CSentboxManager* sentbox, CContactStores& stores,
                       std::string dataFolder, RowPolicy policy)
    : outbox_(outbox),
      sentbox_(sentbox),
      stores_(stores),
      dataFolder_(std::move(dataFolder)),
      policy_(std::move(policy)) {
    // Reads the member, since the parameter of nearly the same name has been moved from.
    staged_.SetFolder(GetMessagesFolder(dataFolder_));
}

CRowEngine::~CRowEngine() = default;

// The message id is kept, so the next build uses the same id and file names and takes no new one
// from the Outbox.
void CRowEngine::Discard() {
    staged_.Discard();
    rows_.clear();
    work_.clear();
    made_ = 0;
    measures_.clear();
    counts_ = {};
    built_ = false;
}

// The file name comes from messageId_, so the id must be settled first. The visitor set on
// `unique` makes the rows while the list is being built.
RowBuildOutcome CRowEngine::Expand(const RowComposeState& state, CUniqueRecipients& unique) {
    const std::string name = MakeMessageRecipientFileName(MakeMessageBaseName(messageId_));
    const std::string temp = staged_.Stage(name);
    CMessageRecipientFile recipientFile;
    if (!Writable(name) || !recipientFile.Open(staged_.Folder(), temp, true)) {
        ComposeWarn("Unable to open the [Message Recipient] file.");
        return RowBuildOutcome::SideFileFailed;
    }
    int memberTotal = 0;
    const bool built =
        BuildUniqueRecipientList(stores_, state.recipients, recipientFile, unique, memberTotal);
    // Closed before either result is looked at, so a failed expansion does not leave the file
    // open. A failed close counts as a failed write.
    const bool closed = recipientFile.Close();
    if (!built) return RowBuildOutcome::ExpansionFailed;
    if (!closed) {
        ComposeWarn("Unable to write the [Message Recipient] file.");
        return RowBuildOutcome::SideFileFailed;
    }
    return RowBuildOutcome::Built;
}

RowBuildOutcome CRowEngine::BuildRows(const RowComposeState& state) {
    // The last build's rows are kept aside for their buffers; none is listed meanwhile.
    work_.swap(rows_);
    rows_.clear();
    made_ = 0;
    counts_ = {};
    built_ = false;
    tokens_ = CurrentPersonalisationTokens();

    // Judged on the body alone: a signature or footer does not make an empty message sendable.
    if (MakeCountedText(state.body).empty()) {
        ComposeInform("Please type the message you wish to send.");
        return RowBuildOutcome::EmptyBody;
    }
    CResourceLibrary& library = GetResourceLibrary();
    const std::u16string footer =
        library.HasMessageFooter() ? Utf16FromUtf8(library.GetMessageFooter()) : std::u16string();
    std::u16string templ = state.body;
    if (state.appendSignature) templ += state.signature;
    templ += footer;
    templ = MakeCountedText(templ);

    // The template's own escapes, without its tokens: what the warning is about.
    const GsmTextAnalysis analysis =
        AnalyzeGsmText(RemoveTokens(templ, tokens_, policy_.linkPlaceholder, state.tagline));
    // Escapes cost length only while the text goes as GSM, so a Unicode template is not
    // questioned. The question comes before an id is taken, so declining uses none up. Without
    // recipients it is skipped and the check below answers.
    if (!analysis.unicode && analysis.escapeCount > 0 && !state.recipients.IsEmpty() &&
        GetSettingsFile().GetInt(settings_keys::kDontWarnOnXGSM) == 0) {
        const bool go =
            policy_.confirmExtended ? policy_.confirmExtended(analysis.escapeCount) : AskExtendedCharacters();
        if (!go) return RowBuildOutcome::ExtendedDeclined;
    }
    if (state.recipients.IsEmpty()) {
        ComposeInform("Please specify who you want to send this message to.");
        return RowBuildOutcome::NoRecipients;
    }
    // An id from an earlier build is used again, then the id of the row being edited; only a
    // message with neither takes a new one, which tookId_ records. Zero stands for no id
    // throughout.
    if (messageId_ == 0) {
        if (state.row.messageId != 0) {
            messageId_ = static_cast<std::uint32_t>(state.row.messageId);
        } else {
            messageId_ = TakeOutboxMessageId(outbox_);
            if (messageId_ == 0) return RowBuildOutcome::NoMessageId;
            tookId_ = true;
        }
    }
    const std::string base = MakeMessageBaseName(messageId_);
    std::error_code ec;
    fs::create_directories(staged_.Folder(), ec);

    // The message's text with its tokens, as the row keeps it.
    {
        const std::string name = MakeUnicodeTextFileName(base);
        const std::string temp = staged_.Stage(name);
        if (!Writable(name) || !WriteWholeFile(CombinePath(staged_.Folder(), temp), Utf16LeBytes(templ), false)) {
            ComposeWarn("Unable to write the message text file.");
            return RowBuildOutcome::SideFileFailed;
        }
    }
    IRichPageSeam& seam = RichPageSeam();
    // When the seam cannot attach, the page is ignored and the message is built as an ordinary
    // one, with page id 0 in its row.
    const bool attached = state.attachment.attached && seam.CanAttach();
    // The link codes of the rows need the page's sequence number before any row is made.
    sequenceNo_ = 0;
    if (attached && !seam.LoadSequenceNo(state.attachment.name, sequenceNo_)) {
        ComposeWarn(FormatText(
            "Unable to retrieve the Lumi-card properties for \n\n'%s'.\n\nThis message cannot be sent.\n\n"
            "You should re-publish the message then try again.",
            state.attachment.name.c_str()));
        return RowBuildOutcome::LumicardUnreadable;
    }
    // Each unique contact is personalised as the expansion reads it: no contact is
    // read twice. Past the contact limit the build is refused, so no more rows are made.
    CUniqueRecipients unique;
    // Room for every row the limit lets through, taken once: the memory is touched
    // only as rows are made, and no row is moved while the list grows.
    const std::size_t room = static_cast<std::size_t>(std::max(policy_.maxUniqueContacts, 0)) + 1;
    work_.reserve(room);
    measures_.reserve(room);
    {
        ProgressGuard progress(
            "Building message and unique Contact list...",
            state.recipients.expectedContacts > 0
                ? state.recipients.expectedContacts
                : static_cast<int>(state.recipients.toContactIds.size() + state.recipients.groupIds.size()));
        CPersonaliser personaliser(templ, tokens_, state.tagline);
        // The visitor refers to the personaliser, which ends with this block while `unique` lives
        // on, so the expansion has to run inside the block.
        unique.SetVisitor([&](std::uint32_t id, CContactEntry& entry) {
            // Past the limit no rows are made, but the expansion goes on counting, so the refusal
            // below can give the full number.
            if (unique.Count() > static_cast<std::size_t>(policy_.maxUniqueContacts)) return;
            PersonaliseRow(state, personaliser, id, entry, attached);
        });
        if (const RowBuildOutcome expanded = Expand(state, unique); expanded != RowBuildOutcome::Built)
            return expanded;
    }
    const int uniqueCount = static_cast<int>(unique.Count());

    if (attached) {
        CServiceContext& context = GetServiceContext();
        // Zero is taken as not set; the 5000 put in its place stays in the service context for
        // later builds.
        if (context.GetMaxRichGroupSize() == 0) context.SetMaxRichGroupSize(5000);
        const int maximum = context.GetMaxRichGroupSize();
        if (uniqueCount > maximum) {
            Progress().Close();
            ComposeInform(FormatText(
                "Missivant cannot send a Lumi-card to more than %s Contacts at one time.\n\nYou currently "
                "have %s Contacts selected for this message.\n\nPlease reduce the number of Contacts, "
                "then try to send again as multiple smaller batches.",
                Grouped(maximum).c_str(), Grouped(uniqueCount).c_str()));
            return RowBuildOutcome::TooManyForLumicard;
        }
    }
    // Exactly the limit is still accepted. For a message with a page the page's own maximum was
    // tested first, so its message wins when both are exceeded.
    if (uniqueCount > policy_.maxUniqueContacts) {
        Progress().Close();
        ComposeInform(FormatText(
            "Missivant cannot send to more than %s unique Contacts in a single personalized message.\n\n"
            "You currently have %s Contacts selected for this message.\n\nPlease reduce the number of "
            "Contacts, then try to send again.",
            Grouped(policy_.maxUniqueContacts).c_str(), Grouped(uniqueCount).c_str()));
        return RowBuildOutcome::TooManyContacts;
    }
    if (!JudgeRows(state, templ)) return RowBuildOutcome::SideFileFailed;
    counts_.unique = uniqueCount;
    builtSkipInvalid_ = state.skipInvalid;
    builtOnlyInvalid_ = state.onlyInvalid;

    // The row as the Outbox will keep it.
    row_ = state.row;
    row_.messageId = static_cast<std::int32_t>(messageId_);
    row_.fileBaseName = base;
    // Holds the body alone, while SetUnicodeText below gets the whole template with signature and
    // footer.
    row_.messageText = Utf8FromUtf16(MakeCountedText(state.body));
    row_.sideFileFlag = 1;
    row_.SetUnicodeText(templ);
    row_.unicodeFlag = counts_.unicode ? 1 : 0;
    row_.batchFlag = 1;
    // Counts the rows that JudgeRows found valid, whatever the list filters hide: of 10 rows with
    // 2 missing fields and 1 too long, 7 are recipients.
    row_.recipientCount = counts_.valid;
    row_.messageClass = 2;
    row_.allowConcatenation = 0;
    row_.maximumPartCount = 0;
    row_.optionBits = 1 | (state.appendSignature ? 2u : 0u);
    row_.signatureFlag = state.appendSignature ? 1 : 0;
    row_.signatureText = state.appendSignature ? Utf8FromUtf16(state.signature) : std::string();
    row_.attachedRichPageId = attached ? state.attachment.richMessageId : 0;
    // Set last, so a build that returned early is not taken for a finished one.
    built_ = true;
    return RowBuildOutcome::Built;
}

void CRowEngine::PersonaliseRow(const RowComposeState& state, CPersonaliser& personaliser, std::uint32_t id,
                                CContactEntry& entry, bool attached) {
    // An entry that does not hold the requested contact makes no row, so nobody gets a text filled
    // from another contact's fields.
    if (entry.GetContactID() != id) return;
    const std::string& stored = entry.GetFormattedNumberText();
    const std::string number = stored.empty() ? entry.GetFormattedNumber() : stored;
    // Set before wide_ is filled from the entry, because the personaliser is given wide_ and not
    // the entry.
    if (attached)
        entry.SetLinkCode(RichPageSeam().EncodeLinkCode(state.attachment.richMessageId, number, sequenceNo_));
    wide_.SetFromContact(entry);
    // Overrides the number copied from the contact, so the row, the text and the link code all use
    // the same one.
    AssignUtf16FromUtf8(wide_.formattedNumberW, number);
    // Entries left from the last build are used again with their buffers, so they still hold old
    // values. Each field of a row must be set here or in JudgeRows, and a newly added one would
    // otherwise show another contact's data. The references are taken after the growth, which
    // could move the entries.
    if (made_ == work_.size()) work_.emplace_back();
    if (made_ == measures_.size()) measures_.emplace_back();
    ComposeRow& row = work_[made_];
    RowMeasure& measure = measures_[made_];
    ++made_;
    row.contactId = id;
    // The display name first: when the contact has none it is made from the first
    // name and surname, and the text's display-name token takes that.
    row.name = wide_.GetDisplayNameW();
    row.number = wide_.formattedNumberW;
    personaliser.Apply(wide_, row.text);
    MakeCountedTextInPlace(row.text);
    const GsmTextAnalysis analysis = AnalyzeGsmText(row.text);
    // Measured once and kept, as the row cannot be judged until the encoding of the whole batch is
    // known.
    measure.escapes = analysis.escapeCount;
    measure.unicode = analysis.unicode;
    measure.missing = row.text.find(kMissingFieldMarker) != std::u16string::npos;
}

bool CRowEngine::JudgeRows(const RowComposeState& state, const std::u16string& templ) {
    // Whether the batch must go as Unicode depends on every row whose fields are all there.
    bool unicode = AnalyzeGsmText(templ).unicode;
    // One complete row with a character outside GSM turns the whole batch to Unicode. Rows with a
    // missing field are left out because they are not sent.
    for (std::size_t i = 0; i < made_ && !unicode; ++i)
        if (!measures_[i].missing && measures_[i].unicode) unicode = true;
    ProgressGuard progress("Writing message to disk...", static_cast<int>(made_));
    counts_.unicode = unicode;
    counts_.limit = unicode ? kUnicodeMessageChars : GetServiceContext().GetMaxSinglePartChars();
    const std::string name = MakeRecipientFileName(MakeMessageBaseName(messageId_));
    const std::string temp = staged_.Stage(name);
    CRecipientFile recipients;
    if (!Writable(name) || !recipients.Open(staged_.Folder(), temp, true)) {
        ComposeWarn("Unable to open the [Recipient] file.");
        return false;
    }
    // The records of the valid rows go out in blocks, one write per block.
    constexpr std::size_t kBlock = 256;
    std::vector<std::uint8_t> images;
    images.reserve(kBlock * CRecipientRecord::kRecordSize);
    bool written = true;
    // After a failed write the later blocks are dropped and `written` stays false, which is
    // reported once at the end. 600 valid rows go out as 256, 256 and 88.
    const auto flush = [&] {
        const std::size_t count = images.size() / CRecipientRecord::kRecordSize;
        if (count > 0 && written)
            written = recipients.AppendRecords(images.data(), CRecipientRecord::kRecordSize, count);
        images.clear();
    };
    CRecipientRecord record;
    std::size_t listed = 0;
    for (std::size_t i = 0; i < made_; ++i) {
        Progress().Update(static_cast<int>(i));
        ComposeRow& row = work_[i];
        const RowMeasure& measure = measures_[i];
        // An extended GSM character takes two places, so each escape adds one to the length; in
        // Unicode it adds nothing. With a limit of 160, a text of 158 characters with 3 euro signs
        // measures 161 and is too long.
        const int escapes = unicode ? 0 : measure.escapes;
        row.length = static_cast<int>(row.text.size()) + escapes;
        // Tested before the length, so a row with both defects counts once, as missing, and the
        // invalid total below is a plain sum.
        if (measure.missing) {
            row.state = RowState::MissingField;
            ++counts_.missing;
        } else if (row.length > counts_.limit) {
            row.state = RowState::TooLong;
            ++counts_.tooLong;
        } else {
            row.state = RowState::Valid;
            ++counts_.valid;
            record.key = static_cast<std::int32_t>(row.contactId);
            record.number = Utf8FromUtf16(row.number);
            const std::uint8_t* image = record.ToRecord();
            images.insert(images.end(), image, image + CRecipientRecord::kRecordSize);
            if (images.size() >= kBlock * CRecipientRecord::kRecordSize) flush();
        }
        counts_.longest = std::max(counts_.longest, row.length);
        const bool valid = row.state == RowState::Valid;
        // The filters affect the list alone: a valid row that is not listed already has its record
        // in the recipient file.
        if ((state.skipInvalid && !valid) || (state.onlyInvalid && valid)) continue;
        // The cut leaves room for the escapes. With a limit of 160, a text of 165 units with 3
        // escapes is shown up to 157 units.
        row.shownLength = row.length > counts_.limit ? CutTo(row.text, counts_.limit - escapes).size()
                                                     : row.text.size();
        // The listed rows close up at the front; a row left out keeps its buffers
        // further back until the list is cut.
        if (listed != i) std::swap(work_[listed], row);
        ++listed;
    }
    // The rows left out go; the listed ones become the list, and the list's old
    // entries wait for the next build.
    work_.resize(listed);
    rows_.swap(work_);
    // The swaps moved rows but not their measures, so the two no longer match by index and none
    // may count as made.
    made_ = 0;
    counts_.invalid = counts_.missing + counts_.tooLong;
    counts_.listed = static_cast<int>(rows_.size());
    // Writes the last, partly filled block; it must come before the close.
    flush();
    // Close stands first in the condition, so the file is closed even when a write has failed.
    if (!recipients.Close() || !written) {
        ComposeWarn("Unable to write the [Recipient] file.");
        return false;
    }
    return true;
}

std::string CRowEngine::AvailableLine() const {
    const std::string& format = counts_.unicode ? policy_.unicodeAvailableFormat : policy_.availableFormat;
    // The format must take one integer. The longest length includes rows that are not valid, so
    // the result can be negative: a limit of 160 and a longest row of 172 give -12.
    return FormatText(format.c_str(), counts_.limit - counts_.longest);
}

// --- the list model --------------------------------------------------------------------

int CRowListModel::Icon(std::size_t row) const {
    // The numeric value of the row's state serves as the icon index, so reordering RowState
    // changes the icons.
    return row < Count() ? static_cast<int>((*rows_)[row].state) : 0;
}

std::u16string CRowListModel::Text(std::size_t row, int column) const {
    if (row >= Count()) return {};
    const ComposeRow& r = (*rows_)[row];
    switch (column) {
        case kContact:
            return r.name;
        case kMobileNo:
            return r.number;
        case kMessage:
            // Gives the shown part of the text, which JudgeRows limited through shownLength, and
            // not the full text of a row that is too long.
            return std::u16string(r.Shown());
        default:
            return {};
    }
}

std::uint32_t CRowListModel::ContactId(std::size_t row) const {
    // A row outside the list gives 0 instead of reading past the end.
    return row < Count() ? (*rows_)[row].contactId : 0;
}

}  // namespace missivant
