#include "compose/RowEngine.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <span>
#include <system_error>

#include "compose/MessageLength.h"
#include "contacts/ContactStores.h"
#include "gateway/ServiceContext.h"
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

std::string Title() {
    return GetResourceLibrary().LoadString(res::IDS_PRODUCT_TITLE);
}
void Warn(const std::string& text) {
    MessageBoxes().Show(text, BoxIcon::Warning, Title());
}
void Inform(const std::string& text) {
    MessageBoxes().Show(text, BoxIcon::Information, Title());
}

template <typename... Args>
std::string Format(const char* pattern, Args... args) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

std::string Grouped(int value) {
    return FormatNumberGrouped(static_cast<std::uint32_t>(std::max(value, 0)));
}

// "<name>.tmp" and six hex digits: a temporary name that the stale-temporary
// sweep of the Messages folder recognises.
std::string TemporaryName(const std::string& name) {
    static std::atomic<std::uint32_t> counter{0};
    const std::uint32_t n = (counter.fetch_add(1) * 2654435761u) ^ static_cast<std::uint32_t>(::getpid());
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".tmp%06x", n & 0xffffffu);
    return name + suffix;
}

bool AskExtendedCharacters(int /*escapeCount*/) {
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
    if (result.checked) {
        settings.SetInt(settings_keys::kDontWarnOnXGSM, 1);
        settings.Save(false);
    }
    return result.answer == BoxAnswer::Ok;
}

// Cut to `limit` units, never inside a surrogate pair.
std::u16string_view CutTo(std::u16string_view text, int limit) {
    if (limit < 0) limit = 0;
    if (text.size() <= static_cast<std::size_t>(limit)) return text;
    std::size_t at = static_cast<std::size_t>(limit);
    if (at > 0 && at < text.size() && text[at] >= 0xDC00 && text[at] <= 0xDFFF) --at;
    return text.substr(0, at);
}

}  // namespace

// --- staged side files ------------------------------------------------------------------

CStagedSideFiles::~CStagedSideFiles() {
    Finish();
    Discard();
}

std::string CStagedSideFiles::Stage(const std::string& finalName) {
    for (const Entry& e : staged_)
        if (e.finalName == finalName) {
            std::error_code ec;
            fs::remove(CombinePath(folder_, e.tempName), ec);  // written anew
            return e.tempName;
        }
    Entry entry{finalName, TemporaryName(finalName), {}};
    std::error_code ec;
    fs::remove(CombinePath(folder_, entry.tempName), ec);
    staged_.push_back(entry);
    return entry.tempName;
}

void CStagedSideFiles::Unstage(const std::string& finalName) {
    const auto it = std::find_if(staged_.begin(), staged_.end(),
                                 [&](const Entry& e) { return e.finalName == finalName; });
    if (it == staged_.end()) return;
    std::error_code ec;
    fs::remove(CombinePath(folder_, it->tempName), ec);
    staged_.erase(it);
}

bool CStagedSideFiles::Commit() {
    committed_.clear();
    for (Entry entry : staged_) {
        const fs::path target = CombinePath(folder_, entry.finalName);
        std::error_code ec;
        if (fs::exists(target, ec)) {
            entry.asideName = TemporaryName(entry.finalName);
            fs::rename(target, CombinePath(folder_, entry.asideName), ec);
            if (ec) {
                Rollback();
                return false;
            }
        }
        fs::rename(CombinePath(folder_, entry.tempName), target, ec);
        if (ec) {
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
    return true;
}

void CStagedSideFiles::Rollback() {
    // Back to staged: the new files return to their temporary names.
    for (auto it = committed_.rbegin(); it != committed_.rend(); ++it) {
        std::error_code ec;
        const fs::path target = CombinePath(folder_, it->finalName);
        fs::rename(target, CombinePath(folder_, it->tempName), ec);
        if (!it->asideName.empty()) fs::rename(CombinePath(folder_, it->asideName), target, ec);
        Entry back = *it;
        back.asideName.clear();
        if (std::none_of(staged_.begin(), staged_.end(),
                         [&](const Entry& e) { return e.finalName == back.finalName; }))
            staged_.push_back(back);
    }
    committed_.clear();
}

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

// One contact's personalised text, before the rows are judged together.
struct CRowEngine::PendingRow {
    std::uint32_t id = 0;
    std::u16string name, number, text;
    GsmTextAnalysis analysis;
    bool missing = false;
};

// The rows of the build in progress, in the first `count` entries. The entries stay
// from one build to the next (Refresh and the filters build again), so a rebuild
// writes its texts into the buffers of the last one instead of allocating anew.
struct CRowEngine::PendingRows {
    std::vector<PendingRow> rows;
    std::size_t count = 0;
    PendingRow& Next() {
        if (count == rows.size()) rows.emplace_back();
        return rows[count++];
    }
};

CRowEngine::CRowEngine(COutboxManager& outbox, CSentboxManager* sentbox, CContactStores& stores,
                       std::string dataFolder, RowPolicy policy)
    : outbox_(outbox),
      sentbox_(sentbox),
      stores_(stores),
      dataFolder_(std::move(dataFolder)),
      policy_(std::move(policy)),
      pending_(std::make_unique<PendingRows>()) {
    staged_.SetFolder(GetMessagesFolder(dataFolder_));
}

CRowEngine::~CRowEngine() = default;

void CRowEngine::Discard() {
    staged_.Discard();
    rows_.clear();
    spareRows_.clear();
    *pending_ = {};
    counts_ = {};
    built_ = false;
}

RowBuildOutcome CRowEngine::Expand(const RowComposeState& state, CUniqueRecipients& unique) {
    const std::string name = MakeMessageRecipientFileName(MakeMessageBaseName(messageId_));
    const std::string temp = staged_.Stage(name);
    CMessageRecipientFile recipientFile;
    if (!Writable(name) || !recipientFile.Open(staged_.Folder(), temp, true)) {
        Warn("Unable to open the [Message Recipient] file.");
        return RowBuildOutcome::SideFileFailed;
    }
    int memberTotal = 0;
    const bool built =
        BuildUniqueRecipientList(stores_, state.recipients, recipientFile, unique, memberTotal);
    const bool closed = recipientFile.Close();
    if (!built) return RowBuildOutcome::ExpansionFailed;
    if (!closed) {
        Warn("Unable to write the [Message Recipient] file.");
        return RowBuildOutcome::SideFileFailed;
    }
    return RowBuildOutcome::Built;
}

RowBuildOutcome CRowEngine::BuildRows(const RowComposeState& state) {
    // The last build's rows are kept aside for their buffers; none is listed meanwhile.
    spareRows_.swap(rows_);
    rows_.clear();
    counts_ = {};
    built_ = false;
    tokens_ = CurrentPersonalisationTokens();

    if (MakeCountedText(state.body).empty()) {
        Inform("Please type the message you wish to send.");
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
    if (!analysis.unicode && analysis.escapeCount > 0 && !state.recipients.IsEmpty() &&
        GetSettingsFile().GetInt(settings_keys::kDontWarnOnXGSM) == 0) {
        const bool go = policy_.confirmExtended ? policy_.confirmExtended(analysis.escapeCount)
                                                : AskExtendedCharacters(analysis.escapeCount);
        if (!go) return RowBuildOutcome::ExtendedDeclined;
    }
    if (state.recipients.IsEmpty()) {
        Inform("Please specify who you want to send this message to.");
        return RowBuildOutcome::NoRecipients;
    }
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
        if (!Writable(name) || !CWideCharacterStorageFile::WriteText(staged_.Folder(), temp, templ)) {
            Warn("Unable to write the message text file.");
            return RowBuildOutcome::SideFileFailed;
        }
    }
    IRichPageSeam& seam = RichPageSeam();
    const bool attached = state.attachment.attached && seam.CanAttach();
    // The link codes of the rows need the page's sequence number before any row is made.
    sequenceNo_ = 0;
    if (attached && !seam.LoadSequenceNo(state.attachment.name, sequenceNo_)) {
        Warn(Format(
            "Unable to retrieve the Lumi-card properties for \n\n'%s'.\n\nThis message cannot be sent.\n\n"
            "You should re-publish the message then try again.",
            state.attachment.name.c_str()));
        return RowBuildOutcome::LumicardUnreadable;
    }
    // Each unique contact is personalised as the expansion reads it: no contact is
    // read twice. Past the contact limit the build is refused, so no more rows are made.
    CUniqueRecipients unique;
    // Kept from build to build: a rebuild (Refresh, the filters) fills the memory the
    // last one used instead of growing a new vector.
    PendingRows& pending = *pending_;
    pending.count = 0;
    {
        ProgressGuard progress(
            "Building message and unique Contact list...",
            static_cast<int>(state.recipients.toContactIds.size() + state.recipients.groupIds.size()));
        CPersonaliser personaliser(templ, tokens_, state.tagline);
        unique.SetVisitor([&](std::uint32_t id, CContactEntry& entry) {
            if (unique.Count() > static_cast<std::size_t>(policy_.maxUniqueContacts)) return;
            PersonaliseRow(state, personaliser, id, entry, attached, pending);
        });
        if (const RowBuildOutcome expanded = Expand(state, unique); expanded != RowBuildOutcome::Built)
            return expanded;
    }
    const int uniqueCount = static_cast<int>(unique.Count());

    if (attached) {
        CServiceContext& context = GetServiceContext();
        if (context.GetMaxRichGroupSize() == 0) context.SetMaxRichGroupSize(5000);
        const int maximum = context.GetMaxRichGroupSize();
        if (uniqueCount > maximum) {
            Progress().Close();
            Inform(Format(
                "Missivant cannot send a Lumi-card to more than %s Contacts at one time.\n\nYou currently "
                "have %s Contacts selected for this message.\n\nPlease reduce the number of Contacts, "
                "then try to send again as multiple smaller batches.",
                Grouped(maximum).c_str(), Grouped(uniqueCount).c_str()));
            return RowBuildOutcome::TooManyForLumicard;
        }
    }
    if (uniqueCount > policy_.maxUniqueContacts) {
        Progress().Close();
        Inform(Format(
            "Missivant cannot send to more than %s unique Contacts in a single personalized message.\n\n"
            "You currently have %s Contacts selected for this message.\n\nPlease reduce the number of "
            "Contacts, then try to send again.",
            Grouped(policy_.maxUniqueContacts).c_str(), Grouped(uniqueCount).c_str()));
        return RowBuildOutcome::TooManyContacts;
    }
    if (!JudgeRows(state, templ, pending)) return RowBuildOutcome::SideFileFailed;
    counts_.unique = uniqueCount;
    builtSkipInvalid_ = state.skipInvalid;
    builtOnlyInvalid_ = state.onlyInvalid;

    // The row as the Outbox will keep it.
    row_ = state.row;
    row_.messageId = static_cast<std::int32_t>(messageId_);
    row_.fileBaseName = base;
    row_.messageText = Utf8FromUtf16(MakeCountedText(state.body));
    row_.sideFileFlag = 1;
    row_.SetUnicodeText(templ);
    row_.unicodeFlag = counts_.unicode ? 1 : 0;
    row_.batchFlag = 1;
    row_.recipientCount = counts_.valid;
    row_.messageClass = 2;
    row_.allowConcatenation = 0;
    row_.maximumPartCount = 0;
    row_.optionBits = 1 | (state.appendSignature ? 2u : 0u);
    row_.signatureFlag = state.appendSignature ? 1 : 0;
    row_.signatureText = state.appendSignature ? Utf8FromUtf16(state.signature) : std::string();
    row_.attachedRichPageId = attached ? state.attachment.richMessageId : 0;
    built_ = true;
    return RowBuildOutcome::Built;
}

void CRowEngine::PersonaliseRow(const RowComposeState& state, CPersonaliser& personaliser, std::uint32_t id,
                                CContactEntry& entry, bool attached, PendingRows& pending) {
    if (entry.GetContactID() != id) return;
    const std::string& stored = entry.GetFormattedNumberText();
    const std::string number = stored.empty() ? entry.GetFormattedNumber() : stored;
    if (attached)
        entry.SetLinkCode(RichPageSeam().EncodeLinkCode(state.attachment.richMessageId, number, sequenceNo_));
    wide_.SetFromContact(entry);
    AssignUtf16FromUtf8(wide_.formattedNumberW, number);
    // The display name first: when the contact has none it is made from the first
    // name and surname, and the text's display-name token takes that.
    const std::u16string& name = wide_.GetDisplayNameW();
    PendingRow& row = pending.Next();
    row.id = id;
    row.name = name;
    row.number = wide_.formattedNumberW;
    personaliser.Apply(wide_, row.text);
    MakeCountedTextInPlace(row.text);
    row.analysis = AnalyzeGsmText(row.text);
    row.missing = row.text.find(kMissingFieldMarker) != std::u16string::npos;
}

bool CRowEngine::JudgeRows(const RowComposeState& state, const std::u16string& templ, PendingRows& pending) {
    const auto judged = std::span<PendingRow>(pending.rows.data(), pending.count);
    // Whether the batch must go as Unicode depends on every row whose fields are all there.
    bool unicode = AnalyzeGsmText(templ).unicode;
    for (const PendingRow& row : judged)
        if (!row.missing && row.analysis.unicode) unicode = true;
    ProgressGuard progress("Writing message to disk...", static_cast<int>(judged.size()));
    int step = 0;
    counts_.unicode = unicode;
    counts_.limit = unicode ? kUnicodeMessageChars : GetServiceContext().GetMaxSinglePartChars();
    const std::string name = MakeRecipientFileName(MakeMessageBaseName(messageId_));
    const std::string temp = staged_.Stage(name);
    CRecipientFile recipients;
    if (!Writable(name) || !recipients.Open(staged_.Folder(), temp, true)) {
        Warn("Unable to open the [Recipient] file.");
        return false;
    }
    std::vector<CRecipientRecord> records;
    records.reserve(judged.size());
    // The listed rows go into the entries of the last build where there are some.
    rows_.swap(spareRows_);
    rows_.reserve(judged.size());
    std::size_t listed = 0;
    for (PendingRow& j : judged) {
        Progress().Update(step++);
        if (listed == rows_.size()) rows_.emplace_back();
        ComposeRow& row = rows_[listed];
        row.contactId = j.id;
        row.length = static_cast<int>(j.text.size()) + (unicode ? 0 : j.analysis.escapeCount);
        if (j.missing) {
            row.state = RowState::MissingField;
            ++counts_.missing;
        } else if (row.length > counts_.limit) {
            row.state = RowState::TooLong;
            ++counts_.tooLong;
        } else {
            row.state = RowState::Valid;
            ++counts_.valid;
            CRecipientRecord record;
            record.key = static_cast<std::int32_t>(j.id);
            record.number = Utf8FromUtf16(j.number);
            records.push_back(std::move(record));
        }
        counts_.longest = std::max(counts_.longest, row.length);
        const bool valid = row.state == RowState::Valid;
        if ((state.skipInvalid && !valid) || (state.onlyInvalid && valid)) continue;
        if (row.length > counts_.limit)
            row.shown.assign(CutTo(j.text, counts_.limit - (unicode ? 0 : j.analysis.escapeCount)));
        else
            row.shown.assign(j.text);
        // The texts change places with the row's old ones: the buffers go round between
        // the pending rows and the listed rows, so a rebuild allocates nothing for them.
        row.name.swap(j.name);
        row.number.swap(j.number);
        row.text.swap(j.text);
        ++listed;
    }
    rows_.resize(listed);
    counts_.invalid = counts_.missing + counts_.tooLong;
    counts_.listed = static_cast<int>(rows_.size());
    // One write for every record of the file.
    std::vector<std::uint8_t> images;
    images.reserve(records.size() * CRecipientRecord::kRecordSize);
    for (CRecipientRecord& record : records) {
        const std::uint8_t* image = record.ToRecord();
        images.insert(images.end(), image, image + CRecipientRecord::kRecordSize);
    }
    const bool written = records.empty() || recipients.AppendRecords(
                                                images.data(), CRecipientRecord::kRecordSize, records.size());
    if (!recipients.Close() || !written) {
        Warn("Unable to write the [Recipient] file.");
        return false;
    }
    return true;
}

std::string CRowEngine::AvailableLine() const {
    const std::string& format = counts_.unicode ? policy_.unicodeAvailableFormat : policy_.availableFormat;
    return Format(format.c_str(), counts_.limit - counts_.longest);
}

// --- the list model --------------------------------------------------------------------

int CRowListModel::Icon(std::size_t row) const {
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
            return r.shown;
        default:
            return {};
    }
}

std::uint32_t CRowListModel::ContactId(std::size_t row) const {
    return row < Count() ? (*rows_)[row].contactId : 0;
}

}  // namespace missivant
