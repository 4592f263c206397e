#include "tools/service-sim/SimEndpoints.h"

namespace missivant::sim {

std::vector<SimEndpoint> AllEndpoints() {
    std::vector<SimEndpoint> all;
    for (auto group : {MessageApiEndpoints, RestEndpoints, XmlRpcEndpoints}) {
        auto endpoints = group();
        all.insert(all.end(), std::make_move_iterator(endpoints.begin()),
                   std::make_move_iterator(endpoints.end()));
    }
    return all;
}

void ReplyText(httplib::Response& response, const std::string& body, int status) {
    response.status = status;
    response.set_content(body, "text/plain; charset=utf-8");
}

}  // namespace missivant::sim
