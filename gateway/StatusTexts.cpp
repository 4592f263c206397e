/*
 * Maps numeric outcomes to user text through plain switches, one for each set of codes, with no
 * state kept between calls. The sets overlap in value but not in meaning: 10 is "Delivered to
 * mobile network" as a service status and "Status Unknown" as a summary code, so a code must go to
 * the function for its own set. Where registration matters it is a parameter, and the overloads
 * without it read the current settings and forward. A summary text is built from a few facts
 * copied out of the row, and one of its cases embeds a service status text.
 */
#include "gateway/StatusTexts.h"

#include <cstdio>

#include "gateway/InternetErrors.h"
#include "gateway/SentboxRow.h"
#include "gateway/ServiceStrings.h"
#include "gateway/TransferTexts.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {
namespace {

// Puts the value in place of the first "%s" only; a format without one comes back unchanged. The
// value is inserted as plain text and never read as a format, so a percent sign inside it does no
// harm.
std::string Format(const char* format, const std::string& value) {
    std::string out(format);
    const std::size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, value);
    return out;
}

// Asks the settings on every call, so a registration made while the program runs shows in the next
// text.
bool AccountRegistered() {
    return GetSettingsFile().IsRegistered() != 0;
}

// Begins with a blank line because it is appended to a finished sentence. The callers wrap that
// sentence in std::string first, since two character arrays cannot be joined with a plus.
const char kSupportAdvice[] =
    "\r\n\r\nIf you are unable to resolve this problem, then please contact support. See the Help Menu for "
    "Contact Details";

}  // namespace

// Works from its two arguments and the service strings, without reading the registration from the
// settings. That lets SentStatusSummaryText reuse it with the registration state it was given.
std::string GetMessageStatusText(int code, bool registered) {
    switch (code) {
        case -1:
            return {};
        case 0:
            return "In progress";
        case 1:
            return Format("Message submitted to %s and scheduled for later delivery",
                          ServiceString(kBrandNameId));
        case 10:
            return "Delivered to mobile network";
        case 11:
            return "Delivered to mobile";
        case 12:
            return "Delivered upstream unacknowledged (assume message is in progress)";
        case 22:
            return "This failure is for testing purposes (test_always_fail is set)";
        case 23:
            return registered ? "Authentication failure - check your username and password"
                              : "Authentication failure (Missivant not registered)";
        case 24:
            return "Data validation failed. ";
        case 25:
            return "You do not have sufficient credits - go to the 'My Account' menu item.";
        case 26:
            return Format("Upstream credits not available - report to %s", ServiceString(kSupportEmailId));
        case 27:
            return Format("Daily quota exceeded- contact %s to increase daily quota",
                          ServiceString(kSupportEmailId));
        case 28:
            return "Upstream quota exceeded";
        case 29:
            return "Message sending cancelled";
        case 30:
            return "Test complete (you should never see this)";
        case 31:
            return "Unroutable - possible invalid number. Contact support if necessary";
        case 32:
            return "Blocked - probably as a result of a complaint";
        case 33:
            return "Failed: sensored";
        case 40:
            return "Temporarily unavailable - try again later";
        case 50:
            return "Delivery failed";
        case 51:
            return "Delivery to phone failed";
        case 52:
            return "Delivery to network failed";
        case 53:
            return "Delivery failed - Message expired";
        case 54:
            return "Failed on remote network";
        case 57:
            return "Delivery failed - Phone possibly off or SIM card full";
        case 60:
            return "Transient upstream failure (transient)";
        case 61:
            return "Upstream status update (transient)";
        case 62:
            return "Upstream cancel failed (transient)";
        case 64:
            return "Delivery to phone delayed. Phone possibly switched off or out of range. Will retry "
                   "later.";
        case 70:
            return "Unknown upstream status";
        case 1001:
            return "Message too large. Reduce the number of recpients and/or the size of the message.";
        default:
            // The number is kept in the text so that a code new to this table can still be told
            // apart: 21 gives "Undefined status 21."
            return FormatText("Undefined status %d.", code);
    }
}

// The wording separates requests that did not reach the service from those that may have. After a
// timeout or a cancelled wait the message may already have been accepted, so those texts mention
// that repeats are dropped, while a refused connection or an unknown host can say "Not sent"
// outright. Keep that distinction when adding an error number.
std::string GetSendFailureText(int errorCode) {
    switch (errorCode) {
        case kErrorHttpInvalidServerResponse:
        case kErrorInternetConnectionAborted:
        case kErrorInternetConnectionReset:
            return transfer_texts::kSentReplyNotReadable;
        case kErrorInternetTimeout:
            return "No reply from the service in time: it will be sent again and the service drops repeats.";
        case kErrorInternetOperationCancelled:
            return "Stopped before the reply came: it will be sent again and the service drops repeats.";
        case kErrorInternetCannotConnect:
            return "Not sent: the service could not be reached (connection refused). It will be sent again.";
        case kErrorInternetNameNotResolved:
            return "Not sent: the service's host name could not be found. It will be sent again.";
        case kErrorInternetInvalidCa:
        case kErrorInternetSecCertDateInvalid:
        case kErrorInternetSecCertCnInvalid:
        case kErrorInternetSecCertErrors:
        case kErrorInternetSecCertRevFailed:
        case kErrorInternetSecCertRevoked:
            // Unlike the connection failures above, the certificate, secure channel, proxy and
            // address texts do not promise another attempt.
            return "Not sent: the service's certificate is not trusted.";
        case kErrorInternetSecurityChannelError:
            return "Not sent: no secure connection could be made to the service.";
        case kErrorNotEnoughMemory:
            // Here the reply did arrive but could not be held, hence "Sent" although the attempt
            // counts as failed.
            return "Sent, but the service's reply was too large to read: it will be sent again and the "
                   "service drops repeats.";
        case kErrorInsufficientBuffer:
            return "Not sent: the proxy settings are too long.";
        case kErrorInternetInvalidUrl:
        case kErrorInternetUnrecognizedScheme:
            return "Not sent: the service's address is not valid.";
        case kErrorNoBetterCode:
        case kErrorInternetInternalError:
            return "Not sent: the request failed. It will be sent again.";
        default:
            return {};
    }
}

// One switch takes numbers from several sources, which works because the cases listed do not
// collide. An unlisted code gets the general support advice, not an empty text, so a code that
// should show no advice needs its own case.
std::string GetErrorAdvice(int code, bool registered) {
    switch (code) {
        case 23:
            return registered
                       ? "Your username and/or password are invalid.\r\n\r\nUse the 'Settings|Account' menu "
                         "item to change your credentials."
                       : "Missivant has not yet been registered.\r\n\r\nClick the 'My Account|Register' menu "
                         "item to complete the registration.";
        case 24:
            return "This error typically occurs when the mobile numbers you are trying to send to are not "
                   "correctly "
                   "formatted. Make sure the 'Auto Format' option has been ticked for the failed Contacts "
                   "and/or "
                   "that the numbers starts with a valid country code.\r\n\r\nYou need to re-send this "
                   "message. "
                   "Double click this message in the Outbox, then once opened click the 'Send' button.";
        case 25:
            return "You do not have sufficient credits to send the message(s).\r\n\r\nYou may purchase "
                   "additional "
                   "credits at any time by selecting the menu option 'My Account|Purchase More Credits...'";
        case 404:
            return std::string("A required system resource is not available.") + kSupportAdvice;
        // Deliberately separate from the default: the status text for 1001 already tells the user
        // what to reduce.
        case 1001:
            return {};
        case 1064:
            return std::string("Exception in service.") + kSupportAdvice;
        case 12007:
        case 12029:
            return "This condition might be temporary and might have been caused by a momentary interruption "
                   "in "
                   "communication. You may ignore this message, but should contact support if unable to send "
                   "messages or perform other functions. You should also ensure that you are connected to "
                   "the "
                   "internet.";
        default:
            return "Contact support if you are unable to resolve this problem.";
    }
}

// Turns a summary code into text using only the facts passed in, and each code reads just the
// facts it needs: 0 the schedule and the two times, 4 the HTTP status, 5 the reply code and
// registration, 8 and 9 the recipient count. Unused facts may keep their defaults.
std::string SentStatusSummaryText(const SentSummaryFacts& f) {
    // True for exactly one recipient; a count of 0 therefore gets the plural wording.
    const bool one = f.recipientCount == 1;
    switch (f.summaryCode) {
        case 0:
            // Code 0 covers two situations. A scheduled message shows its delivery time; any other
            // is described as a large message and shows the time of its next status check.
            return f.scheduled ? Format("Scheduled for delivery %s", FormatDateTime(f.scheduledTime))
                               : Format("This is a large message. Status to be updated %s.",
                                        FormatDateTime(f.nextStatusCheck));
        case 2:
            return "Busy getting status update...will take a few seconds.";
        case 3:
            return "Invalid report format returned from server.";
        case 4:
            return FormatText("Communications failure (%d). Could not get status report.", f.httpStatus);
        // The braces give the local string its own scope; without them the jumps to the later
        // cases would cross its initialisation, which does not compile.
        case 5: {
            std::string text =
                FormatText("Unable to retrieve message status report: Server error (%d, ", f.replyCode);
            // The service text is appended after formatting, so it is never taken as a format
            // itself. Reply code 23 on an unregistered account ends as "Server error (23,
            // Authentication failure (Missivant not registered))".
            return text + GetMessageStatusText(f.replyCode, f.registered) + ")";
        }
        case 6:
            return "More results returned than expected. Are you using the same Quorvex Account from more "
                   "than 1 "
                   "computer? Please contact support for assistance.";
        case 7:
            return "Less results returned than expected (server may still be busy processing).";
        case 8:
            return one ? "Message delivered to mobile" : "Message delivered to all mobiles";
        case 9:
            return one ? "Message was not delivered to mobile (failed)"
                       : "Message was not delivered to any of the mobiles (failed for all)";
        case 10:
            return "Status Unknown";
        case 11:
            return "No status reports yet - check manually";
        case 12:
            return "Message delivered to network.";
        case 13:
            return "Message was delivered to some mobiles, failed for others";
        case 14:
            return "Message was delivered to some mobiles, unkown status for others";
        case 15:
            return "Message was delivered to some mobiles, various results for others";
        case 16:
            return "Message was delivered to some mobiles, to network for others";
        case 17:
            return "Message not delivered to any mobiles, various results";
        case 18:
            return "Undefined result. Please report to support.";
        default:
            // Catches every code without a case, including 1, which lies inside the listed range:
            // it gives "Various results (1)."
            return FormatText("Various results (%d).", f.summaryCode);
    }
}

// Copies the row's fields into the facts, renaming some and turning the scheduled flag into a bool
// (any nonzero value counts). A new fact must be filled in here too, or texts for rows will
// silently use its default.
std::string GetSentStatusSummaryText(const CSentboxRow& row, bool registered) {
    SentSummaryFacts facts;
    facts.summaryCode = row.statusSummaryCode;
    facts.recipientCount = row.recipientCount;
    facts.scheduled = row.scheduledFlag != 0;
    facts.scheduledTime = row.scheduledTime;
    facts.nextStatusCheck = row.nextStatusCheckTime;
    facts.httpStatus = row.httpStatus;
    facts.replyCode = row.serviceReplyCode;
    facts.registered = registered;
    return SentStatusSummaryText(facts);
}

std::string GetMessageStatusText(int code) {
    return GetMessageStatusText(code, AccountRegistered());
}

std::string GetErrorAdvice(int code) {
    return GetErrorAdvice(code, AccountRegistered());
}

// Reads the registration from the settings for each row; a caller with many rows can read it once
// and use the two-argument overload.
std::string GetSentStatusSummaryText(const CSentboxRow& row) {
    return GetSentStatusSummaryText(row, AccountRegistered());
}

}  // namespace missivant
