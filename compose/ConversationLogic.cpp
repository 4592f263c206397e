/*
 * Measures the text typed in a conversation and sends it to that conversation's single contact.
 * SetFilter has to run first, as it stores the contact id and the recipient text that Send relies
 * on. Send lets BuildMessage fill base_.row and write the side files, queues the row, then copies
 * it into a bubble for the open windows. The row is shared by these steps and emptied only after
 * queuing succeeded.
 */
#include "compose/ConversationLogic.h"

#include <cstdio>

#include "compose/OneRecipientMessage.h"
#include "contacts/ContactStores.h"
#include "gateway/OutboxManager.h"
#include "gateway/ServiceContext.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "res/StringTable.h"
#include "kit/MessageListRows.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {

CConversationLogic::CConversationLogic(ConversationServices services) : services_(std::move(services)) {}

std::string CConversationLogic::SetFilter(const CConversationFilter& filter) {
    filter_ = filter;
    // The id is added to the list, not put in its place, and BuildMessage accepts exactly one, so
    // a conversation takes its filter once.
    base_.toContactIds.push_back(filter.contactId);
    base_.mode = kComposeNew;
    CContactEntry found;
    if (services_.stores != nullptr &&
        services_.stores->Contacts().FindContactByID(filter.contactId, found, false)) {
        base_.row.recipientsText = found.GetDisplayText();
        return kConversationTitlePrefix + base_.row.recipientsText;
    }
    CContactEntry contact = filter_.contact;
    base_.row.recipientsText = contact.GetDisplayText();
    return kConversationTitlePrefix + filter_.contact.GetMobileNumber();
}

// Available is the plain difference and turns negative for a text over the limit. With a limit of
// 160 and 45 units used, the label reads "45 used, 115 characters available".
std::string CConversationLogic::CounterText(const std::u16string& typed) {
    const OneRecipientText measured = MeasureOneRecipientText(typed);
    const int available = measured.limit - measured.units;
    const CSettingsFile& settings = GetSettingsFile();
    const int maxParts = settings.GetConcatenationMaxParts();
    const int parts = FinalTextPartCount(measured.text, 0, GetServiceContext().GetMaxSinglePartChars());
    if (settings.IsConcatenationEnabled() != 0 && parts >= 2)
        return FormatText("Part %d of %d, %d used, %d characters available.", parts, maxParts, measured.units,
                          available);
    return FormatText("%d used, %d characters available", measured.units, available);
}

// Outcome::Sent means here that the row is complete; queuing it is left to Send. Empty text and a
// missing id return without a box from this method, while excess length and a missing number are
// explained.
CConversationLogic::Outcome CConversationLogic::BuildMessage(const std::u16string& typed) {
    CountStartedComposeWindow();
    const OneRecipientText measured = MeasureOneRecipientText(typed);
    if (measured.Empty()) return Outcome::EmptyText;
    const std::string title = ProductTitle();
    if (measured.TooLong()) {
        MessageBoxes().Show(OneRecipientTooLongText(measured), BoxIcon::Information, title);
        return Outcome::TooLong;
    }
    COutboxRow& row = base_.row;
    // An id already in the row is kept, so a new one is drawn only for an empty row. Without an
    // outbox it stays 0 and the next test stops the send.
    if (row.messageId == 0 && services_.outbox != nullptr)
        row.messageId = static_cast<std::int32_t>(services_.outbox->GetNextMessageId());
    if (row.messageId == 0) return Outcome::NoMessageId;
    // The stored contact, else the number the conversation was opened with.
    CContactEntry contact;
    // The size test also guards front(), here and in the calls after a contact was found.
    bool found = base_.toContactIds.size() == 1 && services_.stores != nullptr &&
                 services_.stores->Contacts().FindContactByID(base_.toContactIds.front(), contact, false);
    if (!found && base_.toContactIds.size() == 1 && filter_.contactId > 1) {
        contact = filter_.contact;
        // The contact from the filter is good enough only if it yields a number to send to.
        found = !contact.GetFormattedNumber().empty();
    }
    if (!found) {
        MessageBoxes().Show(
            "This message cannot be sent because the destination mobile number doesn't exist.",
            BoxIcon::Information, title);
        return Outcome::NoDestination;
    }
    // The files are written before Send queues the row, so a failed write leaves nothing in the
    // Outbox.
    if (!WriteOneRecipientFiles(services_.dataFolder, row, measured, base_.toContactIds.front(),
                                contact.GetFormattedNumber(), writeHook_))
        return Outcome::SideFileFailed;
    row.scheduledFlag = 0;
    row.scheduledTime = 0;
    row.messageClass = COutboxRow::kDefaultMessageClass;
    row.timeStamp = GetClock().Now();
    return Outcome::Sent;
}

CConversationLogic::Outcome CConversationLogic::Send(const std::u16string& typed,
                                                     CConversationWindows* windows, CConversationItem* item) {
    const Outcome built = BuildMessage(typed);
    if (built != Outcome::Sent) return built;
    COutboxRow& row = base_.row;
    // A failure here returns before any bubble is made, so the windows do not show a message that
    // was not queued.
    if (services_.outbox == nullptr || !services_.outbox->AddRow(row)) return Outcome::QueueFailed;
    CConversationItem sent;
    sent.text = row.messageText;
    // The bubble needs the message id so that a later status update can find it, and has to copy
    // it before the row is reset.
    sent.messageId = row.messageId;
    sent.contactId = base_.toContactIds.front();
    sent.SetOutgoing();
    sent.timeLabel = FormatDayDateTime(row.timeStamp);
    if (windows != nullptr) windows->AddItem(sent);
    if (item != nullptr) *item = sent;
    // The recipient text is set in SetFilter and not per message, so it is carried over the reset
    // for the next send.
    const std::string recipients = row.recipientsText;
    row.Reset();
    row.recipientsText = recipients;
    return Outcome::Sent;
}

}  // namespace missivant
