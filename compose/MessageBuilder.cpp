/*
 * Takes a composed message through a fixed run of checks, writes its side files and stores its
 * Outbox row. Queue does the whole job: it trims and measures the text, settles the message id,
 * expands the recipients into one unique list, tests parts and contacts against the limits, and
 * fills the row. WriteRecipientFile turns the unique list into a file and reports back by its
 * result. One staging object links the steps: it is committed just before the row is stored, then
 * finished or rolled back. The order matters, since later sums rely on values that earlier checks
 * have bounded.
 */
#include "compose/MessageBuilder.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "compose/ComposeBoxes.h"
#include "compose/RowEngine.h"
#include "gateway/OutboxManager.h"
#include "gateway/OutboxRow.h"
#include "gateway/ServiceContext.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "res/StringTable.h"
#include "storage/FileUtils.h"
#include "storage/MessageRecipientFile.h"
#include "storage/RecipientFile.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

// A box never shows under the progress display.
void Warn(const std::string& text) {
    Progress().Close();
    ComposeWarn(text);
}
void Inform(const std::string& text) {
    Progress().Close();
    ComposeInform(text);
}

}  // namespace

// The outbox and the stores are kept as references, so both must outlive the builder.
CMessageBuilder::CMessageBuilder(COutboxManager& outbox, CContactStores& stores, std::string dataFolder)
    : outbox_(outbox), stores_(stores), dataFolder_(std::move(dataFolder)) {}

// Plain joining without trimming. Queue passes an empty footer, so that it can trim and measure
// body and signature first and add the footer afterwards.
std::u16string CMessageBuilder::FinalText(const OutgoingMessage& message, const std::u16string& footer) {
    std::u16string text = message.body;
    if (message.appendSignature) text += message.signature;
    return text + footer;
}

bool CMessageBuilder::WriteRecipientFile(CStagedSideFiles& staged, const std::string& name,
                                         const CUniqueRecipients& unique) {
    // The hook is asked with the final name, before anything is staged under it.
    if (!Writable(name)) return false;
    CRecipientFile file;
    if (!file.Open(staged.Folder(), staged.Stage(name), true)) return false;
    ProgressGuard progress("Writing message to disk...", static_cast<int>(unique.Count()));
    CProgressSteps steps(static_cast<int>(unique.Count()));
    // Entries() is filled only while no visitor is set. Queue sets none, so there is one pair here
    // for each contact counted.
    for (const auto& [id, number] : unique.Entries()) {
        steps.Advance();
        CRecipientRecord record;
        record.key = static_cast<std::int32_t>(id);
        record.number = number;
        if (!file.AddRecipient(record)) {
            file.Close();
            return false;
        }
    }
    // A failed close counts as a failed write, so the caller never commits a file whose closing
    // went wrong.
    return file.Close();
}

BuildOutcome CMessageBuilder::Queue(const ComposeRecipients& recipients, const OutgoingMessage& message,
                                    COutboxRow* queued) {
    // The body is tested alone: a body of nothing but white space is refused even when a signature
    // would be appended.
    if (MakeCountedText(message.body).empty()) {
        Inform("Please type the message you wish to send.");
        return BuildOutcome::EmptyBody;
    }
    CResourceLibrary& library = GetResourceLibrary();
    const std::u16string footer =
        library.HasMessageFooter() ? Utf16FromUtf8(library.GetMessageFooter()) : std::u16string();
    // The length is checked on what is sent: body and signature; the footer comes in
    // through the limits.
    const std::u16string sentText = MakeCountedText(FinalText(message, {}));
    const GsmTextAnalysis analysis = AnalyzeGsmText(sentText);
    // The footer takes its share of the 70 units: with a footer of 10, a text of 60 passes and one
    // of 61 is refused. A Unicode text that passes here also passes the loop below, so the long
    // message questions there come up only for GSM text.
    if (analysis.unicode &&
        CountedLength(sentText) > kUnicodeMessageChars - static_cast<int>(footer.size())) {
        Inform(
            "This message contains one or more Unicode characters. Unicode messages are limited to 70 "
            "characters and cannot currently use the long message facility.\n\nYou should either remove the "
            "Unicode characters, or reduce the length of the message.");
        return BuildOutcome::UnicodeTooLong;
    }
    // The limits are read again on each round, because the settings page opened by the check may
    // have changed them. The loop ends when the text fits or the check gives up.
    for (;;) {
        bool giveUp = false;
        LengthLimits limits = CurrentLengthLimits();
        // The length of the footer really appended replaces the one just read, so that this check
        // and the part count below use the same number.
        limits.footerLength = static_cast<int>(footer.size());
        if (CheckMessageLength(sentText, limits, giveUp)) break;
        if (giveUp) return BuildOutcome::TooLong;
    }
    if (recipients.IsEmpty()) {
        Inform("Please specify who you want to send this message to.");
        return BuildOutcome::NoRecipients;
    }
    // An id is asked for only after the text and recipient checks, so a refusal above takes none.
    const std::uint32_t messageId = message.messageId != 0 ? message.messageId : outbox_.GetNextMessageId();
    if (messageId == 0) return BuildOutcome::NoMessageId;

    // The footer joins after the trimming, so its own white space stays: "Hi " with the footer "
    // Bye" becomes "Hi Bye".
    const std::u16string finalText = sentText + footer;
    const bool replacing = message.recordPosition >= 0;
    const std::string base = MakeMessageBaseName(messageId);
    // Every side file is written under a temporary name and put in place only when the
    // row is stored: a refused or declined build leaves the files of a stored row (and
    // of a queued row of the same id) exactly as they were, and a new message nothing.
    CStagedSideFiles staged;
    staged.SetFolder(GetMessagesFolder(dataFolder_));
    std::error_code ec;
    // Passing ec makes a failure to create the folder come back as a value instead of an
    // exception; a folder that exists already is no error.
    std::filesystem::create_directories(staged.Folder(), ec);

    // Recipients first: nothing is written for the text until they are known.
    CUniqueRecipients unique;
    int memberTotal = 0;
    {
        // Big groups take a while: the display closes before anything is said.
        std::optional<ProgressGuard> progress;
        if (recipients.expectedContacts > 0)
            progress.emplace("Building message and unique Contact list...", recipients.expectedContacts);
        const std::string name = MakeMessageRecipientFileName(base);
        CMessageRecipientFile recipientFile;
        if (!Writable(name) || !recipientFile.Open(staged.Folder(), staged.Stage(name), true)) {
            Warn("Unable to open the [Message Recipient] file.");
            return BuildOutcome::SideFileFailed;
        }
        const bool built = BuildUniqueRecipientList(stores_, recipients, recipientFile, unique, memberTotal);
        // Closed before either result is looked at, so the file is shut on both paths. A failed
        // expansion gets no box here, because BuildUniqueRecipientList has warned already or the
        // user cancelled.
        const bool closed = recipientFile.Close();
        if (!built) {
            return BuildOutcome::ExpansionFailed;
        }
        if (!closed) {
            Warn("Unable to write the [Message Recipient] file.");
            return BuildOutcome::SideFileFailed;
        }
    }
    // A contact chosen directly and also reached through two groups counts once here.
    const int contacts = static_cast<int>(unique.Count());
    const CSettingsFile& settings = GetSettingsFile();
    const bool longAllowed = settings.IsConcatenationEnabled() != 0;
    const int parts = FinalTextPartCount(sentText, static_cast<int>(footer.size()),
                                         GetServiceContext().GetMaxSinglePartChars());
    // Six parts of 153 units hold 918, so a GSM text of 919 units gives (919 + 152) / 153 = 7 and
    // is refused.
    if (parts < 1 || parts > kMaxLongParts) {
        Inform(FormatText("Message part quantity out of range (%d). Must be between 1 and 6.", parts));
        return BuildOutcome::TooManyParts;
    }
    if (contacts > kMaxUniqueContacts) {
        Inform(FormatText(
            "Missivant cannot send to more than %s unique Contacts in a single message.\n\nYou currently "
            "have %s Contacts selected for this message.\n\nPlease reduce the number of Contacts, then try "
            "to send again.",
            FormatNumberGrouped(kMaxUniqueContacts).c_str(),
            FormatNumberGrouped(static_cast<std::uint32_t>(contacts)).c_str()));
        return BuildOutcome::TooManyContacts;
    }
    if (parts > 1) {
        // The product cannot overflow: the checks above leave at most 6 parts and 20,000 contacts.
        // With 3 parts, 6,666 contacts give 19,998 and pass, while 6,667 give 20,001 and are
        // refused.
        if (parts * contacts > kMaxUniqueContacts) {
            Inform(FormatText(
                "This is a long message with %d parts.\n\nEach part reduces the maximum number of contacts "
                "you can send to. With 1 part you can send to 20,000 contacts, With 4 parts, you can only "
                "send to 5,000 contacts.\n\nYou need to reduce the length of the message or send the "
                "message to fewer contacts.",
                parts));
            return BuildOutcome::TooManyContacts;
        }
        // A long message to a single contact goes on without this question.
        if (contacts > 1 &&
            MessageBoxes().AskYesNo(
                FormatText(
                    "This is a long messages consisting of %d parts, being sent to %s unique contacts. This "
                    "message will cost the same as %s messages.\n\nContinue?",
                    parts, FormatNumberGrouped(static_cast<std::uint32_t>(contacts)).c_str(),
                    FormatNumberGrouped(static_cast<std::uint32_t>(parts * contacts)).c_str()),
                true, ProductTitle()) != BoxAnswer::Yes) {
            return BuildOutcome::CostDeclined;
        }
    }
    // Written only after the limits and the cost question, so a refusal there does not first write
    // thousands of records.
    if (!WriteRecipientFile(staged, MakeRecipientFileName(base), unique)) {
        Warn("Unable to write the [Message Recipient] file.");
        return BuildOutcome::SideFileFailed;
    }

    COutboxRow row;
    row.messageId = static_cast<std::int32_t>(messageId);
    // This text already holds the signature and the footer; signatureText below is a separate copy
    // of the signature.
    row.messageText = Utf8FromUtf16(finalText);
    row.fileBaseName = base;
    row.recipientCount = contacts;
    row.recipientsText = message.recipientsText;
    row.groupsText = message.groupsText;
    row.senderId = message.senderId;
    row.scheduledFlag = message.scheduled ? 1 : 0;
    // A time left in an unscheduled message is dropped, so it never reaches the row.
    row.scheduledTime = message.scheduled ? message.scheduledTime : 0;
    row.unicodeFlag = analysis.unicode ? 1 : 0;
    // Set only when the setting is on and the text needs more than one part; the part limit in the
    // next line stays 0 otherwise.
    row.allowConcatenation = longAllowed && parts > 1 ? 1 : 0;
    row.maximumPartCount = row.allowConcatenation != 0 ? settings.GetConcatenationMaxParts() : 0;
    row.optionBits = 1 | (message.appendSignature ? 2u : 0u);
    if (message.appendSignature) row.signatureText = Utf8FromUtf16(message.signature);
    // Only texts with extension characters, Greek capitals or characters outside GSM get this
    // file. For the others sideFileFlag keeps its default.
    if (analysis.extended || analysis.unicode) {
        const std::string name = MakeUnicodeTextFileName(base);
        if (!Writable(name) ||
            !WriteWholeFile(CombinePath(staged.Folder(), staged.Stage(name)), Utf16LeBytes(finalText), false)) {
            Warn("Unable to write the message text file.");
            return BuildOutcome::SideFileFailed;
        }
        row.sideFileFlag = 1;
        row.SetUnicodeText(finalText);
    }
    row.timeStamp = GetClock().Now();
    COutboxRow earlier;
    // A given record position decides first. Without one, an id kept from an earlier build is
    // looked up in the queue: a hit rewrites that row, so the id is not queued twice, and a miss
    // adds a row under the same id.
    bool rewrite = replacing;
    if (replacing)
        row.recordPosition = message.recordPosition;
    else if (message.messageId != 0 && outbox_.GetQueue().Lookup(messageId, earlier)) {
        rewrite = true;
        row.recordPosition = earlier.recordPosition;
    }
    if (beforeQueue_ && !beforeQueue_(row, memberTotal)) return BuildOutcome::Declined;
    // The side files go in place first, so that the send thread finds them with the
    // row; they are taken back when the row cannot be written.
    if (!staged.Commit()) {
        Warn("Unable to write the [Message Recipient] file.");
        return BuildOutcome::SideFileFailed;
    }
    // The condition is true on failure, whichever of the two calls is made.
    if (rewrite ? !outbox_.UpdateRow(row) : !outbox_.AddRow(row)) {
        staged.Rollback();
        return BuildOutcome::QueueFailed;
    }
    // Called only once the row is stored, since until then the files may still have to be rolled
    // back.
    staged.Finish();
    // The copy includes what the hook changed. On every other outcome `queued` is left untouched.
    if (queued) *queued = row;
    return BuildOutcome::Queued;
}

}  // namespace missivant
