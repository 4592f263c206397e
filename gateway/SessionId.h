// A web session id for the pages of the service that the program opens in the
// browser (account, purchase, sender-id pages). Runs on the user-interface
// thread: it may ask the user to connect and shows its failures in message boxes.
#pragma once

#include <string>
#include <string_view>

#include "gateway/HttpClient.h"

namespace missivant {

// True when a non-empty session id was obtained into `sessionId`.
bool GetSessionId(CInternetSettings settings, std::string_view userName, std::string_view password,
                  std::string& sessionId);

}  // namespace missivant
