// The fixed texts that turn the service's codes into words for the user:
// status texts of service codes, advice texts of error codes, and the summary
// texts of a sent message's delivery outcome. Free functions; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace missivant {

class CSentboxRow;

// The text of a service status code; empty for -1, "Undefined status %d." for
// an unknown code. Code 23 depends on whether the account is registered.
std::string GetMessageStatusText(int code, bool registered);
// The same, with the registration state of the open profile's settings.
std::string GetMessageStatusText(int code);

// What became of a send whose last attempt ended with a network error number
// (InternetErrors.h), in words; empty for an HTTP status or any other number.
std::string GetSendFailureText(int errorCode);

// Advice for an error code (service code, HTTP status or network error).
std::string GetErrorAdvice(int code, bool registered);
std::string GetErrorAdvice(int code);

// What the summary text of a sent message needs of its row.
struct SentSummaryFacts {
    int summaryCode = 0;
    int recipientCount = 0;
    bool scheduled = false;
    std::int64_t scheduledTime = 0;
    std::int64_t nextStatusCheck = 0;
    int httpStatus = 0;
    int replyCode = 0;
    bool registered = false;  // the account's registration state (texts of code 23)
};
std::string SentStatusSummaryText(const SentSummaryFacts& facts);
// The text of a sent row's status summary code.
std::string GetSentStatusSummaryText(const CSentboxRow& row, bool registered);
std::string GetSentStatusSummaryText(const CSentboxRow& row);

}  // namespace missivant
