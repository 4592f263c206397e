// The service's JSON interface: the log-in check of a user name and password
// (called by the log-in and account-setup threads) and the list of countries
// with their dialling codes (fetched once per run by the country-list thread
// that the application starts). Replies are read with CJsonScanner.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gateway/HttpClient.h"
#include "gateway/ServerStatus.h"

namespace missivant {

// One country of the service's list.
struct CCountry {
    CCountry() = default;
    CCountry(std::string name, std::string diallingCode, std::string isoCode)
        : name(std::move(name)), diallingCode(std::move(diallingCode)), isoCode(std::move(isoCode)) {}
    std::string name;
    std::string diallingCode;
    std::string isoCode;
};

// The service's REST API host and its public web host (deployment values in the
// string table; the host of MISSIVANT_SERVICE_URL when that names the service).
std::string GetRestApiHost();
std::string GetWebHost();

// The text of a log-in refused before any request because the user name or the
// password holds a character that Windows-1252 lacks.
inline constexpr char kCredentialsNotSendable[] =
    "Unable to Log In. Your user name or password contains a character that cannot be sent to the "
    "service. Please use only Western European letters, digits and symbols.";

// The credentials of an "Authorization: Basic" header: the Base64 text of the
// user name, ':' and the password as Windows-1252 bytes, the bytes the form calls
// send (a byte that is not UTF-8 is taken to be Windows-1252 already, as there).
// False when either holds a character that Windows-1252 lacks: the two channels
// would then carry the user's text differently.
bool EncodeBasicCredentials(std::string_view userName, std::string_view password, std::string& out);

// Checks a user name and password: code 200 "Authenticated"; code 401 with the
// reply's "detail", or "Login Failed" when it carries none; code -1 with
// kCredentialsNotSendable, without a request, when EncodeBasicCredentials
// refuses them; code -1 with an explanatory text for anything else.
CServerStatus CheckLogin(CInternetSettings settings, std::string_view userName, std::string_view password);

// Appends every country of the service's list to `countries`; code 200 (empty
// text) when the server answered 200, else code -1 with a text.
CServerStatus FetchCountries(CInternetSettings settings, std::vector<CCountry>& countries);

// The country-list thread's work: fetches the list and, when the server answered
// 200 and at least one named country was read, writes it to "countries_updated.dat"
// in the profiles root (an unreadable reply never replaces a good saved list).
// Returns true when the file was written. Never throws.
bool UpdateCountryList(CInternetSettings settings);
// The country-list thread's entry (started once per run by the application with a
// copy of its connection settings): UpdateCountryList; returns 0.
int CountryListThreadProc(CInternetSettings settings);

}  // namespace missivant
