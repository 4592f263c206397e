// The service's XML-RPC interface: "userApi.listSenderIds" at /xmlrpc/1.0,
// with the user name and password as its two string parameters. The answer is
// a struct of "statusCode", "statusMsg" and the "result" array of sender ids;
// a call that is not well-formed XML, an unknown method or a wrong parameter
// count is an XML-RPC fault.
#include "tools/service-sim/SimEndpoints.h"
#include "tools/service-sim/SimForm.h"

namespace missivant::sim {

namespace {

constexpr int kCodeAuthFailed = 23;

std::string Member(const std::string& name, const std::string& value) {
    return "<member><name>" + name + "</name><value>" + value + "</value></member>";
}

std::string StatusResponse(int code, const std::string& message, const std::vector<std::string>& result) {
    std::string array = "<array><data>";
    for (const auto& s : result) array += "<value><string>" + XmlEscape(s) + "</string></value>";
    array += "</data></array>";
    return "<?xml version=\"1.0\"?>\n<methodResponse><params><param><value><struct>" +
           Member("statusCode", "<int>" + std::to_string(code) + "</int>") +
           Member("statusMsg", "<string>" + XmlEscape(message) + "</string>") + Member("result", array) +
           "</struct></value></param></params></methodResponse>\n";
}

std::string FaultResponse(int code, const std::string& message) {
    return "<?xml version=\"1.0\"?>\n<methodResponse><fault><value><struct>" +
           Member("faultCode", "<int>" + std::to_string(code) + "</int>") +
           Member("faultString", "<string>" + XmlEscape(message) + "</string>") +
           "</struct></value></fault></methodResponse>\n";
}

void ReplyXml(httplib::Response& res, const std::string& xml) {
    res.status = 200;
    res.set_content(xml, "text/xml");
}

void Call(ServiceSimulator& sim, const httplib::Request& req, httplib::Response& res) {
    if (!IsWellFormedXml(req.body))
        return ReplyXml(res, FaultResponse(-32700, "parse error. not well formed"));
    const std::string method = XmlRpcMethodName(req.body);
    if (method != "userApi.listSenderIds")
        return ReplyXml(res, FaultResponse(1, "Unknown method: " + method));
    const auto params = XmlRpcStringParams(req.body);
    if (params.size() != 2) return ReplyXml(res, FaultResponse(2, "Wrong number of parameters"));
    if (!sim.Account().CheckCredentials(params[0], params[1]))
        return ReplyXml(res, StatusResponse(kCodeAuthFailed, "Authentication failure", {}));
    ReplyXml(res, StatusResponse(0, "OK", sim.Account().SenderIds()));
}

}  // namespace

std::vector<SimEndpoint> XmlRpcEndpoints() {
    return {{"POST", "/xmlrpc/1.0", Call}};
}

}  // namespace missivant::sim
