// The fixed texts of the events the transfer threads raise, kept in one place.
#pragma once

namespace missivant::transfer_texts {

// Advice for network error 2 (the Inbox and Sender ID events).
inline constexpr char kAdviceConnectOnline[] =
    "Please ensure that you are connected to the Internet and also ensure that you are not 'Working "
    "Offline'. "
    "To check and correct the \u2018Working Offline\u2019 state, open Internet Explorer, then press the "
    "[Alt] "
    "key and select the \u2018File\u2019 menu. Untick the \u2018Work Offline\u2019 menu item, then try "
    "again.\r\n\r\nIf errors persist, then please contact support.";

inline constexpr char kTypeInbox[] = "Inbox";
inline constexpr char kTypeOutbox[] = "Outbox";
inline constexpr char kTypeSenderId[] = "Sender ID";
inline constexpr char kTypeNotification[] = "Notification:";
inline constexpr char kTypeLumicardBatch[] = "Lumi-card batch was not saved";
inline constexpr char kTypeSentItems[] = "Sent Items";
inline constexpr char kTypeConnection[] = "Connection";

inline constexpr char kInboxNetworkError[] =
    "An error was returned from the Network. See below for a suggested solution.";
inline constexpr char kInboxUnreadable[] = "Return data could not be processed.";
inline constexpr char kAdviceContactSupport[] =
    "If you are unable to resolve this problem, then please contact support.";

// A send whose reply could not be read: the service may have taken the message.
// The Outbox status of such a row, and the event (after "Message <id> ").
inline constexpr char kSentReplyNotReadable[] =
    "Sent, reply not readable: it will be sent again and the service drops repeats.";
inline constexpr char kReplyNotReadable[] =
    "was sent, but the reply could not be read: it will be sent again and the service drops repeats.";
inline constexpr char kReplyNotReadableAdvice[] =
    "Nothing needs to be done: the message stays in the Outbox and is posted again with the next send. "
    "The service recognises a repeat of a message it has taken and neither sends nor charges it twice.";

inline constexpr char kLowCreditDescription[] = "Your SMS credit level is low (%s remaining credits)";
inline constexpr char kLowCreditAdvice[] =
    "Your SMS credit level is low and you should top-up your credits for uninterrupted use.\r\n\r\nTo "
    "purchase more credits, select the menu item 'My Account|Purchase Credits'";

inline constexpr char kSenderIdsUnreachable[] =
    "Unable to retrieve sender ID's. See below for a suggested solution.";
inline constexpr char kSenderIdsFailed[] =
    "Unable to retrieve sender ID's: (%d) %s. See below for a suggested solution.";
inline constexpr char kSenderIdsException[] = "Unable to retrieve sender ID's: %s";

}  // namespace missivant::transfer_texts
