/*
 * Gathers the endpoint groups into one list and puts a grammar check in front of their POST
 * handlers. A checked handler looks at the raw body first; a body that breaks the grammar is
 * answered with a refusal and never reaches the real handler. GET handlers pass through unchanged.
 */
#include "tools/service-sim/SimEndpoints.h"

#include "tools/service-sim/RequestGrammar.h"

namespace missivant::sim {

namespace {

// Every form call and the XML-RPC call first check what they receive against the
// service's grammar (RequestGrammar.h) and refuse a body that breaks it.
SimHandler CheckedHandler(const std::string& path, SimHandler handler) {
    // The refusals differ in form: the XML-RPC path answers an XML document with status 200, the
    // other paths plain text. Both lambdas capture by value because they outlive this call.
    if (path == "/xmlrpc/1.0") {
        return [handler](ServiceSimulator& sim, const httplib::Request& req, httplib::Response& res) {
            const std::string why = sim.Options().checkGrammar ? CheckXmlRpcCall(req.body) : std::string();
            if (!why.empty()) {
                res.status = 200;
                return res.set_content(XmlRpcRefusal(why), "text/xml");
            }
            handler(sim, req, res);
        };
    }
    return [path, handler](ServiceSimulator& sim, const httplib::Request& req, httplib::Response& res) {
        const std::string why = sim.Options().checkGrammar ? CheckFormGrammar(path, req.body) : std::string();
        if (!why.empty()) return ReplyText(res, GrammarRefusal(path, why));
        handler(sim, req, res);
    };
}

}  // namespace

std::vector<SimEndpoint> AllEndpoints() {
    std::vector<SimEndpoint> all;
    for (auto group :
         {MessageApiEndpoints, RestEndpoints, XmlRpcEndpoints, RichMessageEndpoints, ReplyLinkEndpoints,
          VersionEndpoints}) {
        auto endpoints = group();
        // The original handler moves into the wrapper, which then takes its place in the endpoint.
        for (auto& e : endpoints)
            if (e.method == "POST") e.handler = CheckedHandler(e.path, std::move(e.handler));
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
