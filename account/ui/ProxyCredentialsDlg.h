// The proxy's user name and password, asked when the proxy challenges a request
// and the settings say to prompt ("Prompt for Proxy Username and Password").
// A worker asks through the UI dispatcher; nothing typed is stored.
#pragma once

#include "gateway/HttpClient.h"

namespace missivant {

// A prompt that shows the credentials dialog on the UI thread (from any thread).
ProxyCredentialsPrompt MakeWxProxyCredentialsPrompt();

}  // namespace missivant
