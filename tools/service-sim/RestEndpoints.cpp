// The service's JSON interface: the log-in check ("v1/messages" with Basic
// authorisation) and the country list of the public web host (under its
// "integration-gateway" prefix).
#include "platform/TextCodec.h"
#include "tools/service-sim/SimEndpoints.h"
#include "tools/service-sim/SimForm.h"

namespace missivant::sim {

namespace {

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

void ReplyJson(httplib::Response& res, const std::string& json, int status) {
    res.status = status;
    res.set_content(json, "application/json");
}

void Messages(ServiceSimulator& sim, const httplib::Request& req, httplib::Response& res) {
    const std::string authorization = req.get_header_value("Authorization");
    if (authorization.empty())
        return ReplyJson(res, R"({"detail":"Authentication credentials were not provided."})", 401);
    constexpr std::string_view kBasic = "Basic ";
    const auto decoded = authorization.compare(0, kBasic.size(), kBasic) == 0
                             ? DecodeBase64(std::string_view(authorization).substr(kBasic.size()))
                             : std::nullopt;
    // The credentials are Windows-1252 bytes, as in the form calls.
    const auto colon = decoded ? decoded->find(':') : std::string::npos;
    if (colon == std::string::npos ||
        !sim.Account().CheckCredentials(Utf8FromWindows1252(decoded->substr(0, colon)),
                                        Utf8FromWindows1252(decoded->substr(colon + 1))))
        return ReplyJson(res, R"({"detail":"Invalid username/password."})", 401);
    ReplyJson(res, R"({"count":0,"results":[]})", 200);
}

void Countries(ServiceSimulator& sim, const httplib::Request&, httplib::Response& res) {
    // Compact, as the service writes it: "status_code" first and followed directly by a comma.
    std::string json = R"({"status_code":"200","result":[)";
    bool first = true;
    for (const auto& c : sim.Options().countries) {
        if (!first) json += ',';
        first = false;
        json += "{\"iso_code\":" + JsonString(c.isoCode) + ",\"dial_code\":" + JsonString(c.dialCode) +
                ",\"name\":" + JsonString(c.name) + "}";
    }
    json += "]}";
    ReplyJson(res, json, 200);
}

}  // namespace

std::vector<SimEndpoint> RestEndpoints() {
    return {
        {"GET", "/v1/messages", Messages},
        {"GET", "/integration-gateway/api/v1/country/countries", Countries},
    };
}

}  // namespace missivant::sim
