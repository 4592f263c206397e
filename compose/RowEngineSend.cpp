/*
 * Turns the rows of the last build into a queued message: it words the preview's status panel,
 * writes the batch file and queues the Outbox row. Send first refuses anything the user should not
 * send as listed, then asks its questions, and only after that writes files under temporary names.
 * Those files are renamed into place before the row is stored, and put back if storing fails, so
 * the row and its files change together. Everything works from the listed rows and counters of the
 * last build, so a build must come first, and the engine's own row is replaced only once queueing
 * succeeded.
 */
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "compose/ComposeBoxes.h"
#include "compose/RowEngine.h"
#include "gateway/OutboxManager.h"
#include "gateway/RichMessageClient.h"
#include "gateway/SentboxManager.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "res/StringTable.h"
#include "storage/BatchFile.h"
#include "storage/FileUtils.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

// The Outbox side of the row road: Send, the batch file, queueing. The contact side
// is RowEngine.cpp.
namespace missivant {

std::uint32_t TakeOutboxMessageId(COutboxManager& outbox) {
    return outbox.GetNextMessageId();
}

namespace {

// A negative value is shown as 0; without the clamp the unsigned cast would turn -1 into
// 4,294,967,295.
std::string Grouped(int value) {
    return FormatNumberGrouped(static_cast<std::uint32_t>(std::max(value, 0)));
}

}  // namespace

// --- policies and the status panel ------------------------------------------------------

RowPolicy RowPolicy::Extended() {
    // The struct's defaults stand for the rest: link placeholder and batch record on, and no
    // callbacks, so the engine's own prompt and QueueRow are used.
    RowPolicy policy;
    policy.viewingInvalidText =
        "You are currently viewing invalid rows. These rows either require information that is missing "
        "[???], or "
        "they exceed the maximum length <-->.\n\nClick the 'Skip invalid rows' option, then try again.";
    policy.availableFormat = "Available characters (based on longest row): %d";
    policy.unicodeAvailableFormat = "Unicode: Available characters (based on longest row): %d";
    return policy;
}

RowPolicy RowPolicy::Personalised() {
    RowPolicy policy;
    // Turning richBatchRecord off makes WriteBatchFile stop after the batch file itself, whatever
    // the rich page seam answers.
    policy.linkPlaceholder = false;
    policy.richBatchRecord = false;
    policy.viewingInvalidText =
        "You are currently viewing invalid rows. These rows either require missing information [???], or "
        "exceed "
        "the maximum length <-->.\n\nClick the 'Remove Invalid Rows' option, then try again.";
    policy.availableFormat = "Actual available characters (based on longest row): %d";
    policy.unicodeAvailableFormat = "Unicode: Actual available characters (based on longest row): %d";
    return policy;
}

// Reduces the counters to one of three kinds, which MakeRowStatusText then words. With invalid
// rows skipped only the totals matter; otherwise the faults found decide the count and the excess.
RowStatus DecideRowStatus(const RowCounts& c, bool skipInvalid) {
    RowStatus s;
    // With a limit of 160 and a longest row of 175 this gives 15. It is reported only when some
    // row is too long.
    const int excess = std::abs(c.limit - c.longest);
    if (skipInvalid) {
        // No contact has a usable row. rowsShown stays 0 here, and that is what makes
        // MakeRowStatusText say there is nothing to send.
        if (c.invalid == c.unique) {
            s.kind = RowStatus::Kind::Problem;
            s.count = c.invalid;
        } else {
            s.kind = RowStatus::Kind::Valid;
            s.count = c.valid;
        }
        return s;
    }
    // When no row is invalid but the valid ones do not add up to the unique contacts, the kind
    // stays None and the panel gets no text.
    if (c.invalid == 0) {
        if (c.valid == c.unique) {
            s.kind = RowStatus::Kind::Valid;
            s.count = c.valid;
        }
        return s;
    }
    s.kind = RowStatus::Kind::Problem;
    s.rowsShown = c.listed;
    s.missing = c.missing > 0;
    s.tooLong = c.tooLong > 0;
    // With both faults present the count is all invalid rows, since the text then speaks of
    // "and/or"; with one fault it is that fault's own counter.
    s.count = s.missing && s.tooLong ? c.invalid : (s.missing ? c.missing : c.tooLong);
    s.excess = s.tooLong ? excess : 0;
    return s;
}

// The second test keeps the boxes reachable: if a rebuild under "Only show invalid rows" finds
// none, the user must still be able to untick it.
bool ShowRowFilters(const RowCounts& counts, bool onlyInvalid) {
    return counts.invalid > 0 || onlyInvalid;
}

std::string RowCountsLine(const RowCounts& c) {
    return FormatText("%s Rows Displayed. (Total=%s, valid=%s, invalid=%s)", Grouped(c.listed).c_str(),
                      Grouped(c.unique).c_str(), Grouped(c.valid).c_str(), Grouped(c.invalid).c_str());
}

// Fills the lines from the top down, with missing fields taking the first image when both faults
// occur. The link is chosen along with the fault and may be withdrawn at the end.
RowStatusText MakeRowStatusText(const RowStatus& s) {
    RowStatusText t;
    if (s.kind == RowStatus::Kind::None) return t;
    if (s.kind == RowStatus::Kind::Valid) {
        t.images[0] = 1000;
        t.lines[0] = Grouped(s.count) + " messages ready for sending.";
        t.lines[1] = "The following messages are ready to be sent. Preview the content below, then";
        t.lines[2] = "click the Send button when ready";
        return t;
    }
    const bool one = s.count == 1;
    const std::string reduceBy =
        s.excess == 1 ? std::string("1 character.") : FormatText("%d characters.", s.excess);
    // Tested before the faults, because a Problem without listed rows comes with both fault flags
    // unset and would otherwise fall through to the too-long text.
    if (s.rowsShown == 0) {
        t.images[0] = 1001;
        t.lines[0] = "Nothing to send. Please change options or reselect Contacts, then try again.";
        return t;
    }
    if (s.missing && s.tooLong) {
        t.images[0] = 1001;
        t.images[1] = 1002;
        t.lines[0] = Grouped(s.count) + " rows have missing fields and/or exceed the maximum length.";
        t.lines[1] = " - Maximum length is 160 characters. Reduce this message by " + reduceBy;
        t.lines[2] = " - Missing fields are marked as [???]. Edit the Contacts or message to correct this.";
        t.link = "Or click here to automatically exclude these message rows";
    } else if (s.missing) {
        t.images[0] = 1001;
        t.lines[0] =
            one ? std::string("This message has one or more blank personalized fields.")
                : "There are " + Grouped(s.count) + " message rows that have blank personalized fields.";
        t.lines[1] = "These fields are shown as [???].";
        t.lines[2] = one ? "You should click Cancel, then edit the message or Contact to correct this."
                         : "You should edit these Contacts to correct this.";
        t.link = one ? "Or click here to automatically exclude this Contact from this message"
                     : "Or click here to automatically exclude these Contacts from this message";
    } else {
        t.images[0] = 1002;
        t.lines[0] = one ? std::string("This message exceeds the maximum length.")
                         : "There are " + Grouped(s.count) + " messages that exceed the maximum length.";
        t.lines[1] = "The maximum length of a message is 160 characters.";
        t.lines[2] = "You must reduce the length of this message by " + reduceBy;
        t.link = one ? "Or click here to automatically exclude this Contact from this message"
                     : "Or click here to automatically exclude these Contacts from this message";
    }
    // The link is offered only when it would leave something to send and change
    // what is shown.
    if (s.rowsShown == 1 || s.rowsShown == s.count) t.link.clear();
    return t;
}

// --- Send ---------------------------------------------------------------------------------

bool CRowEngine::WriteBatchFile(const RowComposeState& state) {
    const std::string base = MakeMessageBaseName(messageId_);
    const std::string name = MakeBatchFileName(base);
    // A rebuild writes over the batch file of the last build and cuts it to length.
    const std::string temp = staged_.Stage(name, true);
    CBatchFile file;
    if (!Writable(name) || !file.Open(staged_.Folder(), temp, false)) {
        ComposeWarn("Unable to write batch file. This message cannot be sent.");
        return false;
    }
    // The same numbers that go into the entries, joined by commas in row order, for the
    // rich-message record below.
    std::string batchText;
    int rowCount = 0;
    bool written = true;
    // Entries go out in blocks, one write per block.
    constexpr std::size_t kBlock = 256;
    std::vector<std::uint8_t> block;
    block.reserve(kBlock * CBatchEntryW::kRecordSize);
    std::int64_t end = 0;
    // Writes the collected block at the running end offset. After one failure the later blocks are
    // dropped unwritten, so the loop can run on and the result is checked once at the end.
    const auto flush = [&] {
        if (!block.empty() && written) {
            // File offsets are 32-bit, so a block that would end beyond that range counts as a
            // failed write; the sum is made in 64 bits so that it cannot overflow first.
            written = end + static_cast<std::int64_t>(block.size()) <= std::numeric_limits<std::int32_t>::max() &&
                      file.WriteAt(block.data(), block.size(), static_cast<std::int32_t>(end));
            end += static_cast<std::int64_t>(block.size());
        }
        block.clear();
    };
    CBatchEntryW entry;
    for (const ComposeRow& row : rows_) {
        if (row.state != RowState::Valid) continue;  // only valid rows are ever sent
        // Into the entry's own buffers: no allocation a row.
        entry.number = row.number;
        entry.text = CutTo(row.text, kMaxBatchTextChars);
        const std::uint8_t* image = entry.ToRecord();
        block.insert(block.end(), image, image + CBatchEntryW::kRecordSize);
        // 600 valid rows go out as blocks of 256, 256 and 88; the last, partly filled one is
        // written by the flush after the loop.
        if (block.size() >= kBlock * CBatchEntryW::kRecordSize) flush();
        if (!batchText.empty()) batchText += ',';
        batchText += Utf8FromUtf16(row.number);
        ++rowCount;
    }
    flush();
    // Needed because the staged file is written over: if the last one held 300 entries and this
    // one 200, the final 100 would otherwise remain and be part of the batch.
    if (written) written = file.Truncate(static_cast<std::int32_t>(end));
    if (!written) {
        file.Close();
        ComposeWarn("Unable to write batch file. This message cannot be sent.");
        return false;
    }
    // A failed close counts as a failed write. It also has to happen before Commit renames the
    // file.
    if (!file.Close()) {
        ComposeWarn("Unable to close the batch file. This message cannot be sent.");
        return false;
    }
    IRichPageSeam& seam = RichPageSeam();
    if (policy_.richBatchRecord && seam.WritesBatchRecord()) {
        RichBatchRecord record;
        // Without an attached card the record is still written, with an empty attachment.
        if (state.attachment.attached && seam.CanAttach()) record.attachment = state.attachment;
        record.messageId = static_cast<std::int32_t>(messageId_);
        record.sequenceNo = sequenceNo_;
        record.batchText = batchText;
        record.rowCount = rowCount;
        const std::string recordName = MakeLumicardBatchFileName(base);
        const std::string recordTemp = staged_.Stage(recordName);
        if (!Writable(recordName) ||
            !seam.WriteBatchRecord(CombinePath(staged_.Folder(), recordTemp), record)) {
            ComposeWarn("Warning. Unable to save rich message batch. This message cannot be sent.");
            return false;
        }
    }
    return true;
}

// Adds a new row, or rewrites the edited Outbox row or draft and puts it up for sending. The row
// is changed in place, so the caller sees the stamps and flags set here.
bool CRowEngine::QueueRow(COutboxRow& row, ComposeMode mode, bool duplicateAnsweredYes) {
    const std::int64_t now = GetClock().Now();
    const bool rewrite = mode == kComposeEditOutbox || mode == kComposeEditDraft;
    if (!rewrite) {
        row.draftFlag = 0;
        row.timeStamp = now;
        return outbox_.AddRow(row);
    }
    // A draft was never queued: its age is no earlier failure.
    const bool failedBefore = row.sentFlag != 0 || row.lastHttpStatus != 0 || row.attemptCount > 2 ||
                              (row.draftFlag == 0 && row.IsExpired());
    // The question comes last so that it appears only for a row that failed and was not already
    // covered by a Yes to the duplicate question. When the reset is skipped, the row is written
    // with its old send state and time stamp.
    if (!failedBefore || duplicateAnsweredYes ||
        ComposeAskYes("Would you like to try to send this message again?")) {
        row.sentFlag = 0;
        row.attemptCount = 0;
        row.lastHttpStatus = 0;
        row.serviceReplyCode = 0;
        row.serverMessageId = 0;
        row.timeStamp = now;
    }
    // Remembered before the flag is cleared, because both the failure path and the counter update
    // below depend on it.
    const bool wasDraft = row.draftFlag != 0;
    row.draftFlag = 0;
    if (!outbox_.UpdateRow(row)) {
        // The store kept the old record: the row leaves the send queue again.
        outbox_.GetQueue().Remove(static_cast<std::uint32_t>(row.messageId));
        if (wasDraft) row.draftFlag = 1;
        return false;
    }
    if (wasDraft) outbox_.UpdateCounters(-1);
    outbox_.SetSendPending(1);
    return true;
}

// Runs in a fixed order: refusals, questions, batch file, sender, card sequence, files in place,
// row. Nothing is written until the questions are answered.
RowSendOutcome CRowEngine::SendPreviewedMessage(const RowComposeState& state) {
    if (!built_) {
        ComposeWarn(
            "Internal error. Unable to send message. Contact support or restart Missivant, then try again.");
        return RowSendOutcome::NotBuilt;
    }
    // Both the filter of the last build and the box as it stands now are checked, since the list
    // may not have been rebuilt after a click.
    if (builtOnlyInvalid_ || state.onlyInvalid) {
        ComposeInform(rows_.empty()
                          ? std::string("Please uncheck the 'Only show invalid rows' option, then try again.")
                          : policy_.viewingInvalidText);
        return RowSendOutcome::ViewingInvalid;
    }
    const bool invalidListed = std::any_of(rows_.begin(), rows_.end(),
                                           [](const ComposeRow& r) { return r.state != RowState::Valid; });
    // Invalid rows are tolerated only if the last build left them out. Ticking "Skip invalid rows"
    // is not enough without a rebuild, as the list would still hold them.
    if ((!AllRowsValid() && !builtSkipInvalid_) || invalidListed) {
        ComposeInform(
            "Not all message rows are valid (see the table for details).\n\nRemove or fix the invalid "
            "message rows, "
            "then try again.");
        return RowSendOutcome::InvalidRows;
    }
    if (rows_.empty()) {
        ComposeInform("The table is empty. There are no messages to send.");
        return RowSendOutcome::EmptyTable;
    }
    // Works on a copy, so a refusal or failure further down leaves the engine's row as it was. The
    // texts and schedule come from the state given to Send.
    COutboxRow row = row_;
    row.recipientsText = state.recipientsText;
    row.groupsText = state.groupsText;
    row.scheduledFlag = state.row.scheduledFlag;
    row.scheduledTime = state.row.scheduledTime;
    // Set by the duplicate check and handed on to queueing, so that the user is not asked a second
    // time about the same resend.
    bool duplicateYes = false;
    if (!ConfirmUnlikeEarlierMessages(outbox_, sentbox_, row, duplicateYes)) return RowSendOutcome::Declined;
    const int listed = static_cast<int>(rows_.size());
    // A single contact is not asked about. With 100 unique contacts and 96 listed rows the
    // question says 96 of 100, with 4 skipped.
    if (counts_.unique > 1) {
        const std::string question =
            listed == counts_.unique
                ? FormatText("This message is about to be sent to %s Contacts.\n\nContinue?",
                             Grouped(listed).c_str())
                : FormatText(
                      "This message is about to be sent to %s of %s Contacts.\n\n%s Contacts will be skipped "
                      "because of missing information [???] or because the maximum message length was "
                      "exceeded [<--->].\n\nContinue?",
                      Grouped(listed).c_str(), Grouped(counts_.unique).c_str(),
                      Grouped(counts_.unique - listed).c_str());
        if (!ComposeAskYes(question)) return RowSendOutcome::Declined;
    }
    ProgressGuard progress("Sending message to Outbox...", 3);
    Progress().Update(1);
    if (!WriteBatchFile(state)) return RowSendOutcome::BatchFailed;
    Progress().Update(2);
    // The row goes without a sender ID when the list is on its first entry or the country code is
    // "27", even if the edited row had one.
    row.senderId.clear();
    if (state.senderChosen && GetSettingsFile().GetCountryCode() != "27") {
        if (state.senderText.empty()) {
            // The progress display is closed before the message box opens.
            Progress().Close();
            ComposeInform(
                "No Sender ID has been selected.\n\nPlease make a selection by clicking the [From...] list.");
            return RowSendOutcome::SenderMissing;
        }
        row.senderId = state.senderText;
    }
    IRichPageSeam& seam = RichPageSeam();
    if (state.attachment.attached && seam.CanAttach()) {
        // Neither failure stops the message; the user is warned and sending goes on.
        switch (seam.AdvanceSequenceNo(state.attachment.name)) {
            case SequenceAdvance::Advanced:
                break;
            case SequenceAdvance::NotLoaded:
                ComposeWarn(
                    "Warning code B. Unable to increment the Lumi-card sequence ID. The message will still "
                    "be sent, "
                    "but please contact support if errors persist.");
                break;
            case SequenceAdvance::NotSaved:
                ComposeWarn(
                    "Warning code A. Unable to increment the Lumi-card sequence ID. The message will still "
                    "be sent, "
                    "but please contact support if errors persist.");
                break;
        }
    }
    // The side files go in place first, so that the send thread finds them with the
    // row; they are taken back when the row cannot be written.
    if (!staged_.Commit()) {
        ComposeWarn("Unable to write batch file. This message cannot be sent.");
        return RowSendOutcome::BatchFailed;
    }
    // A policy's own function replaces QueueRow entirely, and takes over the duplicate answer too.
    const bool queued =
        policy_.queue ? policy_.queue(row, duplicateYes) : QueueRow(row, state.mode, duplicateYes);
    if (!queued) {
        // Brings back the files a queued message had before, so an edited message keeps matching
        // its unchanged row.
        staged_.Rollback();
        return RowSendOutcome::QueueFailed;
    }
    // From here the replaced files are gone, so this must not run before the row is stored.
    staged_.Finish();
    Progress().Update(3);
    // Row() now shows the row as queued, including what queueing changed in it.
    row_ = row;
    return RowSendOutcome::Queued;
}

}  // namespace missivant
