// The one call the service offers only through XML-RPC: the list of sender ids
// the account may use ("userApi.listSenderIds" on "/xmlrpc/1.0"). Made by the
// sender-id manager's worker thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gateway/HttpClient.h"
#include "gateway/ServerStatus.h"

namespace missivant {

// Appends every non-empty sender id of the response, in order, to `senderIds`;
// true when the response was parsed. The optional status gets, on a transport
// failure, the system error code (or the HTTP status when it is neither 200 nor
// 0) and the reply body; otherwise the response's status code and message.
bool ApiListSenderIds(CInternetSettings settings, std::string_view userName, std::string_view password,
                      std::vector<std::string>& senderIds, CServerStatus* status = nullptr);

}  // namespace missivant
