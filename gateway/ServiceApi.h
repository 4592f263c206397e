// The client side of the service's message interface: one function per
// operation, each composing its form body (ServiceForms.h), posting it with
// HttpPostForm to the operation's path on the API host, and handing back the
// reply text (or an error text) and the outcome. Called by the worker threads
// and, behind a please-wait dialog, by the account dialogs; no state, no retries.
//
// The common outcome: 200 with the reply body in `reply` when the POST
// succeeded; the HTTP status with "(%d:%d): Please ensure you are connected to
// the Internet." (system error code, status) when a status other than success
// came back; the system error code with "(%d): Please ensure ..." when none did.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gateway/HttpClient.h"
#include "gateway/ServerStatus.h"
#include "gateway/ServiceForms.h"

namespace missivant {

// The result of a send whose message text cannot be encoded; no request is made.
constexpr int kMessageEncodeFailed = 1208;
inline constexpr char kMessageEncodeFailedText[] =
    "Unable to URL Encode the message. Please report to support.";

int ApiSendSms(CInternetSettings settings, const SendSmsFields& fields, std::string& reply);
int ApiSendBatch(CInternetSettings settings, const SendBatchFields& fields, std::string& reply);

// Code -1 and "get_credits failed" when the POST failed; otherwise the reply line
// as a status reply, and with code 0 the balance is its text read as a number
// (the balance is left untouched otherwise).
CServerStatus ApiGetCredits(CInternetSettings settings, std::string_view userName, std::string_view password,
                            float& balance);

// 0 without any request when the batch id is 0.
int ApiGetStatusReport(CInternetSettings settings, std::string_view userName, std::string_view password,
                       std::uint32_t batchId, std::string& reply);
int ApiGetInbox(CInternetSettings settings, std::string_view userName, std::string_view password,
                int lastRetrievedId, std::string& reply);
// Posts a complete body composed by the caller; its error texts say "There was a
// problem connecting to the Internet." instead.
int ApiRegister(CInternetSettings settings, std::string_view formBody, std::string& reply);
int ApiClaimCredits(CInternetSettings settings, std::string_view userName, std::string_view password,
                    std::string_view registrationCode, std::string& reply);
int ApiClaimVoucher(CInternetSettings settings, std::string_view userName, std::string_view password,
                    std::string_view voucherId, std::string& reply);
// Asks for a web session; the reply is a status reply with code 1 and the session id.
int ApiLoginSession(CInternetSettings settings, std::string_view userName, std::string_view password,
                    std::string& reply);

}  // namespace missivant
