// The service calls the transfer threads make: sends, batch sends, the credit
// balance, delivery reports, inbox pages, the sender-id list and the
// connectivity probe. Each takes a copy of the connection settings, replaces a
// port of -1 by the operation's default, posts the body composed by
// ServiceForms.h and hands back the reply text and the outcome. No state; they
// block the calling worker thread for one request and never retry (attempts
// belong to the threads).
//
// Outcome of the message-interface calls: 200 with the reply body when the POST
// succeeded; otherwise the HTTP status (a status other than 200 was received) or
// the system error number, with the text "(%d:%d): Please ensure you are
// connected to the Internet." (error number, HTTP status) or "(%d): ..." (error
// number). A failed transfer after a 200 status line is a failure, never 200.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gateway/HttpClient.h"
#include "gateway/ServerStatus.h"
#include "gateway/ServiceForms.h"

namespace missivant::transfer {

// The result of a send whose text could not be encoded (nothing was posted).
inline constexpr int kResultNotEncoded = 1208;

// Posts `body` to `path` (port -1 becomes `defaultPort`) with the common outcome.
int PostMessageApi(CInternetSettings settings, int defaultPort, const std::string& path, std::string body,
                   std::string& reply);

int SendSms(const CInternetSettings& settings, const SendSmsFields& fields, std::string& reply);
int SendBatch(const CInternetSettings& settings, const SendBatchFields& fields, std::string& reply);
// The balance goes to `credits` when the reply's code is 0; a failed POST gives
// code -1 and "get_credits failed".
CServerStatus GetCredits(const CInternetSettings& settings, const std::string& userName,
                         const std::string& password, float& credits);
// 0 without any request when `batchId` is 0.
int GetStatusReport(const CInternetSettings& settings, const std::string& userName,
                    const std::string& password, std::uint32_t batchId, std::string& reply);
int GetInbox(const CInternetSettings& settings, const std::string& userName, const std::string& password,
             int lastRetrievedId, std::string& reply);
// "userApi.listSenderIds": true when the response was read; every non-empty id is
// appended to `ids`. `status` gets the response's status (or, when the POST
// failed, the error number or HTTP status and the body).
bool ListSenderIds(const CInternetSettings& settings, const std::string& userName,
                   const std::string& password, std::vector<std::string>& ids, CServerStatus* status);

}  // namespace missivant::transfer
