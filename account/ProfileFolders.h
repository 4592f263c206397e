// The folders of an open profile and the connection settings read from its
// settings: what the log-in and the profile session prepare before the first
// service call of a profile.
#pragma once

#include <string>

#include "gateway/HttpClient.h"

namespace missivant {

struct CProfileFolders {
    std::string program;   // the folder of the program
    std::string data;      // the profile folder
    std::string messages;  // <data>/Messages
    std::string backup;    // <data>/Backup
};

// The folder of the running program; empty when unknown.
std::string GetProgramFolder();

// Creates (0700) the profile folder `dataFolder` (a listed profile's path) and
// its Messages and Backup folders when missing. Tells the user and gives false
// when one cannot be made or a folder is unknown.
bool PrepareProfileFolders(const std::string& dataFolder, CProfileFolders& folders);

// The connection settings of the open profile: API host, port, access type, proxy,
// SSL and keep-alive from the settings file; with "PromptProxyCR" the proxy
// credentials are left empty and asked for through the installed prompt. MISSIVANT_SERVICE_URL, when set
// to a valid address, points every call at that address.
CInternetSettings MakeInternetSettings();

// The prompt for proxy credentials that MakeInternetSettings hands out (the
// program installs one that asks on the UI thread); empty: none is asked.
void SetProxyCredentialsPrompt(ProxyCredentialsPrompt prompt);

}  // namespace missivant
