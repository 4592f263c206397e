// CVersionService: the client of the version web service on the product web
// host: get_version (is an update offered), register_version (a version event
// with its status code) and the GET of an update's description document.
// Every call goes over HTTPS (unless the service address is an explicit
// "http://" of a local simulator) with the user's proxy, and every form value is
// encoded.
#pragma once

#include <string>

#include "account/UpdateInfo.h"
#include "gateway/HttpClient.h"

namespace missivant {

// What every version call sends, and where to.
struct CVersionServiceConfig {
    CInternetSettings connection;  // a copy of the application's record; host and port are set here
    std::string host;              // the product web host; empty: GetWebHost()
    std::string securityToken;     // a configuration value, sent as it stands
    std::string userName;
    std::string server;     // the service's API host
    std::string brandCode;  // strVersionTC
    bool localServer = false;
};

class CVersionService {
public:
    explicit CVersionService(CVersionServiceConfig config);

    // get_version into `answer`; false with error set and the reason in its
    // description when no answer could be had.
    bool GetVersion(CUpdateInfo& answer);
    // register_version with the status code; true when the POST succeeded.
    bool RegisterVersion(int statusCode);
    // GET of a path on the version host; the body on success.
    bool GetDocument(const std::string& objectPath, std::string& text);

    std::string MakeServicePath(const std::string& name) const;
    // The settings of a request to the version host (HTTPS, port 443 unless overridden).
    CInternetSettings Connection() const;
    // The common part of both form bodies, every value encoded.
    std::string FormBody() const;

private:
    CVersionServiceConfig config_;
};

// A form value encoded as application/x-www-form-urlencoded (unreserved kept).
std::string FormEncode(const std::string& value);

}  // namespace missivant
