// The row road of a compose window: a personalised message (or one that carries a
// Lumi-card) becomes one text per unique contact, each row is judged on its own
// final text, the rows go to the row preview, and the preview's Send queues the
// message with its per-recipient batch file. The window hands over its state; the
// engine gives rows back and owns the message's side files until it is queued.
//
//   CRowEngine engine(outbox, sentbox, stores, dataFolder, RowPolicy::Extended());
//   engine.BuildRows(state);            // Preview, Refresh and the filters
//   engine.Rows(), engine.Counts();     // what the preview lists
//   engine.SendPreviewedMessage(state); // the preview's Send
//   engine.Discard();                   // the window is cancelled
//
// Side files. A build writes msg_<id>_fs2.mlst, .rlst and .wc, and Send the .btwc
// and the rich-message batch record, all under temporary names beside their final
// ones. They are put in place only once the Outbox row was written; a queued
// message that is being edited keeps its files until then, and a cancelled window
// leaves nothing behind (Discard; the destructor discards too).
//
// Judging. Every row is measured on its own text (after its contact's fields went
// in): escapes are counted per row. When the template or any row whose fields are
// all present needs Unicode, the whole batch goes as Unicode (the service takes one
// coding per batch) and every row is judged against the 70-unit limit; otherwise
// every row against the single-part limit, its escapes counted twice.
//
// UI thread only (the contact stores and message boxes are the UI thread's).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "compose/ComposeOpeners.h"
#include "compose/MessageBuilder.h"
#include "compose/Personalisation.h"
#include "compose/RichPageSeam.h"
#include "gateway/OutboxRow.h"
#include "storage/ContactEntry.h"

namespace missivant {

// The question before a message with extended GSM characters goes out; its "Don't
// show this message again" box is kept in DontWarnOnXGSM whatever the answer. True
// for OK.
bool AskExtendedCharacters();

class CContactStores;
class COutboxManager;
class CSentboxManager;

// Unique contacts one personalised message may go to.
inline constexpr int kMaxPersonalisedContacts = 15000;
// Characters of a row's text kept in its batch entry.
inline constexpr int kMaxBatchTextChars = 999;

// The first `limit` UTF-16 units of `text` (all of it when shorter), one fewer when
// the cut would split a surrogate pair; a negative limit keeps nothing.
std::u16string_view CutTo(std::u16string_view text, int limit);

// The row icons of the preview (bitmap indices).
enum class RowState : int { MissingField = 0, Valid = 1, TooLong = 3 };

// One listed row.
struct ComposeRow {
    std::uint32_t contactId = 0;
    std::u16string name;    // the contact's display name
    std::u16string number;  // the number the message goes to
    std::u16string text;    // the personalised text, as sent
    RowState state = RowState::Valid;
    int length = 0;  // units counted against the limit (escapes twice unless Unicode)
    // The units of `text` listed: an over-long row is listed cut to the limit.
    std::size_t shownLength = 0;
    std::u16string_view Shown() const { return std::u16string_view(text).substr(0, shownLength); }
};

// The counters of the last build.
struct RowCounts {
    int valid = 0;
    int invalid = 0;
    int missing = 0;  // invalid for a missing field
    int tooLong = 0;  // invalid for length
    int unique = 0;   // unique contacts of the expansion
    int listed = 0;   // rows in the list
    int longest = 0;  // longest row, in counted units
    bool unicode = false;
    int limit = 160;  // 70 for Unicode, else the single-part limit
};

// What the status panel of the preview shows after a build.
struct RowStatus {
    enum class Kind { None, Valid, Problem } kind = Kind::None;
    int rowsShown = 0;
    int count = 0;
    bool missing = false;
    bool tooLong = false;
    int excess = 0;
};
RowStatus DecideRowStatus(const RowCounts& counts, bool skipInvalid);
// The two check boxes are shown when any row is invalid or only invalid rows are shown.
bool ShowRowFilters(const RowCounts& counts, bool onlyInvalid);
// "%s Rows Displayed. (Total=%s, valid=%s, invalid=%s)".
std::string RowCountsLine(const RowCounts& counts);

// The status panel's lines: a bold first line, up to two more, and the link text
// (empty: no link). Links carry the tag "_skipfailedrows_".
struct RowStatusText {
    int images[2] = {0, 0};  // markup image ids (1000 valid, 1001 missing, 1002 too long); 0 = none
    std::string lines[3];
    std::string link;
};
RowStatusText MakeRowStatusText(const RowStatus& status);
inline constexpr const char* kSkipFailedRowsTag = "_skipfailedrows_";

// What differs between the windows that use the row road.
struct RowPolicy {
    int maxUniqueContacts = kMaxPersonalisedContacts;
    bool linkPlaceholder = true;     // the template may carry the click-link placeholder
    bool richBatchRecord = true;     // Send writes the rich-message batch record
    std::string viewingInvalidText;  // Send refused while only invalid rows are shown
    std::string availableFormat;     // the available-characters line, "%d"
    std::string unicodeAvailableFormat;
    // Asked when the template uses extended GSM characters; false stops the build.
    // Null: the extended-character prompt (its check box kept in DontWarnOnXGSM).
    std::function<bool(int escapeCount)> confirmExtended;
    // Sender, draft conversion and queueing of the finished row; false leaves the
    // window open with nothing queued. `duplicateAnsweredYes`: a duplicate question was
    // answered Yes (a failed row is then sent again without asking). Null: the
    // engine's own (a new row is added, an Outbox row or draft rewritten).
    std::function<bool(COutboxRow& row, bool duplicateAnsweredYes)> queue;

    // The extended compose window (a Lumi-card may be attached).
    static RowPolicy Extended();
    // The personalised bulk compose window (no link placeholder, no rich page).
    static RowPolicy Personalised();
};

// The window's state, handed over for each build and for Send.
struct RowComposeState {
    ComposeMode mode = kComposeNew;
    std::u16string body;  // line breaks as "\n"
    std::u16string signature;
    bool appendSignature = false;  // exactly when the box is ticked
    ComposeRecipients recipients;
    std::string recipientsText;  // the To line
    std::string groupsText;      // the Group line
    bool tagline = true;         // tagline discount on: the click-link host
    RichAttachment attachment;
    bool onlyInvalid = false;   // "Only show invalid rows"
    bool skipInvalid = false;   // "Skip invalid rows"
    bool senderChosen = false;  // the sender list's selection is not its first entry
    std::string senderText;     // the sender list's text
    // The row the window edits (EditOutbox, EditDraft: its id, position and send
    // state) or starts from; a message id of 0 takes a new one at the first build.
    COutboxRow row;
};

enum class RowBuildOutcome {
    Built,
    EmptyBody,
    ExtendedDeclined,
    NoMessageId,
    NoRecipients,
    SideFileFailed,
    ExpansionFailed,
    TooManyForLumicard,
    TooManyContacts,
    LumicardUnreadable,
};

enum class RowSendOutcome {
    Queued,
    NotBuilt,
    ViewingInvalid,
    InvalidRows,
    EmptyTable,
    Declined,
    BatchFailed,
    SenderMissing,
    QueueFailed,
};

// The side files of one build, under temporary names until Commit.
class CStagedSideFiles {
public:
    CStagedSideFiles() = default;
    ~CStagedSideFiles();
    CStagedSideFiles(const CStagedSideFiles&) = delete;
    CStagedSideFiles& operator=(const CStagedSideFiles&) = delete;

    void SetFolder(std::string folder) { folder_ = std::move(folder); }
    const std::string& Folder() const { return folder_; }
    // The temporary name under which `finalName` is written (registered for Commit).
    // An earlier staged file of that name is deleted, unless `overwrite`: then it stays
    // for the caller to write over and cut to its new length (far cheaper for a large
    // file than deleting it and writing it anew).
    std::string Stage(const std::string& finalName, bool overwrite = false);
    // Forgets one staged file and deletes it.
    void Unstage(const std::string& finalName);
    // Puts every staged file in place; the files it replaces are kept aside until
    // Finish or Rollback. False (everything as before) when a rename fails.
    bool Commit();
    // After Commit: the row could not be written; the old files come back.
    void Rollback();
    // After Commit: drops the replaced files.
    void Finish();
    // Deletes every staged file.
    void Discard();
    bool HasStaged() const { return !staged_.empty(); }

private:
    struct Entry {
        std::string finalName;
        std::string tempName;
        std::string asideName;  // the replaced file while committed; empty: there was none
    };
    std::string folder_;
    std::vector<Entry> staged_;
    std::vector<Entry> committed_;
};

class CRowEngine {
public:
    CRowEngine(COutboxManager& outbox, CSentboxManager* sentbox, CContactStores& stores,
               std::string dataFolder, RowPolicy policy);
    ~CRowEngine();
    CRowEngine(const CRowEngine&) = delete;
    CRowEngine& operator=(const CRowEngine&) = delete;

    // Builds and judges the rows with the state's filters and writes the message's
    // recipient files and text (staged). Every refusal is explained to the user.
    RowBuildOutcome BuildRows(const RowComposeState& state);
    // The preview's Send: checks, questions, batch file, queueing; the side files go
    // in place once the row was written. The row queued is in Row().
    RowSendOutcome SendPreviewedMessage(const RowComposeState& state);
    // Writes the batch file and the rich-message batch record (staged) from the
    // listed rows. False after a warning.
    bool WriteBatchFile(const RowComposeState& state);
    // The window is cancelled or closed: every staged file goes.
    void Discard();

    const std::vector<ComposeRow>& Rows() const { return rows_; }
    const RowCounts& Counts() const { return counts_; }
    bool Built() const { return built_; }
    bool AllRowsValid() const { return built_ && counts_.invalid == 0; }
    // "Available characters (based on longest row): %d", or its Unicode form.
    std::string AvailableLine() const;
    RowStatus Status(bool skipInvalid) const { return DecideRowStatus(counts_, skipInvalid); }
    // The message id of the builds (0 before the first); whether this engine took it.
    std::uint32_t MessageId() const { return messageId_; }
    bool TookMessageId() const { return tookId_; }
    const COutboxRow& Row() const { return row_; }
    const RowPolicy& Policy() const { return policy_; }

    // Test seam: asked before each side file is written with its final name; false
    // makes the write fail.
    void SetWriteHook(std::function<bool(const std::string& name)> hook) { writeHook_ = std::move(hook); }
    // Test and benchmark seam: no contact limit (a bench builds 20,000 rows).
    void SetContactLimit(int limit) { policy_.maxUniqueContacts = limit; }

private:
    bool Writable(const std::string& name) const { return !writeHook_ || writeHook_(name); }
    RowBuildOutcome Expand(const RowComposeState& state, CUniqueRecipients& unique);
    void PersonaliseRow(const RowComposeState& state, CPersonaliser& personaliser, std::uint32_t id,
                        CContactEntry& entry, bool attached);
    bool JudgeRows(const RowComposeState& state, const std::u16string& templ);
    bool QueueRow(COutboxRow& row, ComposeMode mode, bool duplicateAnsweredYes);

    COutboxManager& outbox_;
    CSentboxManager* sentbox_;
    CContactStores& stores_;
    std::string dataFolder_;
    RowPolicy policy_;
    CPersonalisationTokens tokens_;
    CContactEntryW wide_;  // reused for every row's fields
    std::function<bool(const std::string&)> writeHook_;

    std::vector<ComposeRow> rows_;
    // The rows of the build in progress, in the first `made_` entries; none is listed
    // meanwhile. The entries keep their texts' buffers from one build to the next, so a
    // rebuild (Refresh, the filters) writes into the memory of the last one.
    std::vector<ComposeRow> work_;
    std::size_t made_ = 0;
    // What the judgement needs of each row made, by the row's place in `work_`.
    struct RowMeasure {
        int escapes = 0;
        bool unicode = false;
        bool missing = false;  // a field of the text was empty
    };
    std::vector<RowMeasure> measures_;
    RowCounts counts_;
    bool built_ = false;
    std::uint32_t messageId_ = 0;
    bool tookId_ = false;
    int sequenceNo_ = 0;
    bool builtSkipInvalid_ = false;  // the filters of the last build
    bool builtOnlyInvalid_ = false;
    COutboxRow row_;
    CStagedSideFiles staged_;
};

// The virtual list of the preview over the engine's rows: column texts by row, so
// the window asks only for what it shows.
class CRowListModel {
public:
    enum Column { kContact = 0, kMobileNo = 1, kMessage = 2 };
    void SetRows(const std::vector<ComposeRow>* rows) { rows_ = rows; }
    std::size_t Count() const { return rows_ ? rows_->size() : 0; }
    // The row's icon and column text; empty for a row out of range.
    int Icon(std::size_t row) const;
    std::u16string Text(std::size_t row, int column) const;
    std::uint32_t ContactId(std::size_t row) const;

private:
    const std::vector<ComposeRow>* rows_ = nullptr;
};

}  // namespace missivant
