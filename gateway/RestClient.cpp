/*
 * Sends GET requests to the service and turns each reply into a status code and a text for the
 * user. CheckLogin encodes the credentials and judges the answer to a request made with them;
 * FetchCountries reads the country list, which UpdateCountryList then saves under the profiles
 * root. Both put their own host into a private copy of the connection settings, so the caller's
 * settings stay as they were.
 */
#include "gateway/RestClient.h"

#include <cstdio>

#include "gateway/InternetErrors.h"
#include "gateway/JsonScanner.h"
#include "gateway/ServiceContext.h"
#include "gateway/ServiceStrings.h"
#include "platform/TextCodec.h"
#include "storage/CountryList.h"
#include "storage/SettingsFile.h"

namespace missivant {
namespace {

// Measures the text first and then writes it. `format` must take two ints and then a string, in
// that order, because nothing here checks it. The second call is told of one byte more than the
// length, for the terminating null that std::string keeps room for.
std::string Printf(const char* format, int a, int b, const std::string& text) {
    const int size = std::snprintf(nullptr, 0, format, a, b, text.c_str());
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    std::snprintf(out.data(), out.size() + 1, format, a, b, text.c_str());
    return out;
}

// The outcome of a failed request: the service's status and answer when it
// answered; what failed, in words (libcurl's error and the server), when the
// request went wrong on the way.
std::string Outcome(const char* format, const CHttpResponse& response) {
    if (response.httpStatus == 0 && !response.errorText.empty())
        return "The service could not be reached: " + response.errorText + ".";
    return Printf(format, response.httpStatus, response.errorCode, response.body);
}

std::string ConnectionAdvice(const char* opening, const CHttpResponse& response) {
    return std::string(opening) +
           " Are you connected to the Internet?\r\n\r\nPlease try again when ready.\r\n\r\nContact " +
           ServiceString(kSupportEmailId) + " if errors persist.\r\n\r\n" +
           Outcome("Code : (%d,%d) %s", response);
}

// One override replaces both hosts, so while it is set the log-in check and the country list go to
// the same server.
std::string HostOrOverride(int stringId) {
    ServiceUrl url;
    if (GetServiceContext().GetServiceUrlOverride(url)) return url.host;
    return ServiceString(stringId);
}

}  // namespace

std::string GetRestApiHost() {
    return HostOrOverride(res::IDS_REST_API_HOST);
}
std::string GetWebHost() {
    return HostOrOverride(res::IDS_WEB_HOST);
}

bool EncodeBasicCredentials(std::string_view userName, std::string_view password, std::string& out) {
    std::string bytes;
    const auto append = [&bytes](std::string_view text) {
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::size_t start = pos;
            char32_t cp = 0;
            // A byte that does not decode is copied as it is and decoding resumes at the next one:
            // a lone E9 passes through, while the UTF-8 pair C3 A9 becomes that same E9.
            if (!DecodeUtf8(text, pos, cp)) {
                pos = start + 1;
                bytes += text[start];
                continue;
            }
            const int b = Windows1252ByteOf(cp);
            if (b < 0) return false;
            bytes += static_cast<char>(b);
        }
        return true;
    };
    if (!append(userName)) return false;
    bytes += ':';
    if (!append(password)) return false;
    // `out` is touched only after both parts have been converted, so a refused character leaves it
    // unchanged.
    out.clear();
    return Base64EncodeText(bytes, out);
}

CServerStatus CheckLogin(CInternetSettings settings, std::string_view userName, std::string_view password) {
    CServerStatus result(-1, "authentication failed");
    settings.host = GetRestApiHost();
    std::string credentials;
    if (!EncodeBasicCredentials(userName, password, credentials)) {
        result.Set(-1, kCredentialsNotSendable);
        return result;
    }
    CHttpResponse response;
    // When the call itself returns false, the caller gets the preset code -1 with "authentication
    // failed".
    if (!HttpGetBasicAuth(std::move(settings), CHttpFormRequest{{}, "v1/messages"}, response, credentials))
        return result;
    CJsonScanner scanner(response.body);
    if (response.httpStatus == 200) {
        result.Set(200, "Authenticated");
    } else if (response.httpStatus == 401) {
        std::string detail = scanner.GetValue("detail");
        result.Set(401, detail.empty() ? std::string("Login Failed") : std::move(detail));
    } else if (response.errorCode == kErrorInternetNameNotResolved) {
        // Only a failed name lookup brings the advice about the Internet connection; the branch
        // below gives just the outcome text.
        result.Set(-1, ConnectionAdvice("Unable to Log In.", response));
    } else {
        result.Set(-1, Outcome("(%d,%d) %s", response));
    }
    return result;
}

CServerStatus FetchCountries(CInternetSettings settings, std::vector<CCountry>& countries) {
    CServerStatus result(-1, "");
    settings.host = GetWebHost() + "/integration-gateway";
    CHttpResponse response;
    if (!HttpGetBasicAuth(std::move(settings), CHttpFormRequest{{}, "api/v1/country/countries"}, response))
        return result;
    CJsonScanner scanner(response.body);
    // The body carries a status of its own: with HTTP 200 but another status_code nothing is
    // appended, yet the code returned is 200. UpdateCountryList therefore also checks for an empty
    // table.
    if (scanner.GetValue("status_code") == "200") {
        std::vector<std::string> objects;
        scanner.GetObjectArray("result", objects);
        for (const auto& object : objects) {
            CJsonScanner item(object);
            std::string iso = item.GetValue("iso_code");
            std::string dial = item.GetValue("dial_code");
            std::string name = item.GetValue("name");
            countries.emplace_back(std::move(name), std::move(dial), std::move(iso));
        }
    }
    if (response.httpStatus == 200) {
        result.Set(200, "");
    } else if (response.errorCode == kErrorInternetNameNotResolved) {
        result.Set(-1, ConnectionAdvice("Unable to retrieve list of countries.", response));
    } else {
        result.Set(-1, "Unable to retrieve list of countries. " +
                           Outcome("Error (%d,%d) %s", response));
    }
    return result;
}

bool UpdateCountryList(CInternetSettings settings) {
    // CountryListThreadProc has no handler of its own, so an exception, such as one from a failed
    // allocation, has to end here as a plain false.
    try {
        std::vector<CCountry> countries;
        const CServerStatus status = FetchCountries(std::move(settings), countries);
        if (status.GetCode() != 200) return false;
        std::vector<CountryEntry> table;
        // Countries without a name are dropped. The strings of the others are moved out, so
        // `countries` must not be read after this loop.
        for (auto& c : countries)
            if (!c.name.empty())
                table.push_back(
                    CountryEntry{std::move(c.name), std::move(c.diallingCode), std::move(c.isoCode)});
        // A reply from which no country could be read leaves the saved list as it is.
        if (table.empty()) return false;
        const std::string root = GetSettingsFile().GetProfilesRoot();
        if (root.empty()) return false;
        return SaveCountries(root, kUpdatedCountriesFile, table);
    } catch (...) {
        return false;
    }
}

int CountryListThreadProc(CInternetSettings settings) {
    UpdateCountryList(std::move(settings));
    return 0;
}

}  // namespace missivant
