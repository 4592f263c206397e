// The simulator's endpoints: one handler per call of the service, grouped by
// interface (MessageApiEndpoints.cpp, RestEndpoints.cpp, XmlRpcEndpoints.cpp).
// A new service is a new group added to AllEndpoints.
#pragma once

#include <httplib.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/service-sim/ServiceSimulator.h"

namespace missivant::sim {

using SimHandler = std::function<void(ServiceSimulator&, const httplib::Request&, httplib::Response&)>;

struct SimEndpoint {
    std::string method;  // "GET" or "POST"
    std::string path;    // the exact request path
    SimHandler handler;
};

std::vector<SimEndpoint> MessageApiEndpoints();
std::vector<SimEndpoint> RestEndpoints();
std::vector<SimEndpoint> XmlRpcEndpoints();
std::vector<SimEndpoint> RichMessageEndpoints();
// The reply-link service: its two form calls, and its page at "/" (where a reply link leads).
std::vector<SimEndpoint> ReplyLinkEndpoints();
std::vector<SimEndpoint> VersionEndpoints();
// A GET of a file of the version service's folder (SimVersions); false when none.
bool ServeVersionFile(ServiceSimulator& sim, const httplib::Request& req, httplib::Response& res);
// A reader's request of a page by the link code of a sent message ("/<code>"):
// GET records the read and answers the page with its pictures, POST records the
// form field "answer" as the reader's answer. False when the path is no code of a
// stored page.
bool ServeRichPage(ServiceSimulator& sim, const httplib::Request& req, httplib::Response& res);
std::vector<SimEndpoint> AllEndpoints();

// Answers with a plain text body.
void ReplyText(httplib::Response& response, const std::string& body, int status = 200);

}  // namespace missivant::sim
