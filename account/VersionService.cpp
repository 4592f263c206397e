/*
 * Builds and sends the requests to the version web service. GetVersion and RegisterVersion post
 * the shared fields of FormBody to a path from MakeServicePath, while GetDocument fetches a given
 * path with no body. Each takes its host and transport settings from Connection, which works on a
 * copy, so the stored configuration stays as it was given.
 */
#include "account/VersionService.h"

#include <cstdio>

#include "gateway/RestClient.h"

namespace missivant {

std::string FormEncode(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a byte above 127 in a signed char would give a negative index
    // into the digits. The two bytes of a UTF-8 "é" become "%C3%A9", and a space becomes "%20",
    // not "+".
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

CVersionService::CVersionService(CVersionServiceConfig config) : config_(std::move(config)) {}

std::string CVersionService::MakeServicePath(const std::string& name) const {
    return config_.localServer ? "quorvexweb/quorvexapi/" + name : name;
}

CInternetSettings CVersionService::Connection() const {
    CInternetSettings s = config_.connection;
    // Host, security and port replace whatever the copied record held; its other settings are
    // kept.
    s.host = config_.host.empty() ? GetWebHost() : config_.host;
    s.secure = true;  // the user name and our version go over TLS only
    s.port = 443;
    return s;
}

std::string CVersionService::FormBody() const {
    return "security_token=" + FormEncode(config_.securityToken) +
           "&strUsername=" + FormEncode(config_.userName) + "&strServer=" + FormEncode(config_.server) +
           "&nVersionHash=" + std::to_string(kThisVersionHash) +
           "&strVersionTC=" + FormEncode(config_.brandCode);
}

bool CVersionService::GetVersion(CUpdateInfo& answer) {
    CHttpFormRequest request{FormBody(), MakeServicePath("dqvt.asmx/get_version")};
    CHttpResponse response;
    if (!HttpPostForm(Connection(), request, response)) {
        // A failed call leaves the version fields as they were, so error and updateAllowed are
        // what tell the caller not to use them. The description carries both codes and the
        // response body for display.
        answer.error = true;
        answer.updateAllowed = false;
        answer.description = "HTTP Error (" + std::to_string(response.httpStatus) + "," +
                             std::to_string(response.errorCode) + ")\n" + response.body;
        return false;
    }
    if (!answer.ParseXml(response.body)) {
        answer.error = true;
        answer.updateAllowed = false;
        answer.description = "Invalid XML format returned.";
        return false;
    }
    return true;
}

bool CVersionService::RegisterVersion(int statusCode) {
    // The status code is joined on unencoded because a decimal number needs no escaping.
    CHttpFormRequest request{FormBody() + "&nStatusCode=" + std::to_string(statusCode),
                             MakeServicePath("dqvt.asmx/register_version")};
    CHttpResponse response;
    return HttpPostForm(Connection(), request, response);
}

bool CVersionService::GetDocument(const std::string& objectPath, std::string& text) {
    CHttpFormRequest request{{}, objectPath};
    CHttpResponse response;
    // A completed request is not enough here: a page sent with another status would otherwise be
    // shown as the description. The caller's text is left alone on failure.
    if (!HttpGetBasicAuth(Connection(), request, response) || response.httpStatus != 200) return false;
    text = response.body;
    return true;
}

}  // namespace missivant
