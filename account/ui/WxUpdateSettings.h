// Reads the update settings (account/UpdateSettings.h) from the user's
// configuration file.
#pragma once

#include <string>

#include "account/UpdateSettings.h"

namespace missivant {

// `file` empty: the default configuration file (CWxDefaultAccountStore's). A
// missing file or value gives the defaults.
CUpdateSettings LoadUpdateSettings(const std::string& file = {});

}  // namespace missivant
