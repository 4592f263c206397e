/*
 * Builds an XML-RPC request by joining strings. Only XmlRpcStringParam escapes its text;
 * ComposeXmlRpcCall inserts the method name and the parameters as they are.
 */
#include "gateway/XmlRpcCall.h"

namespace missivant {

std::string XmlRpcStringParam(std::string_view text) {
    std::string out = "<param><value><string>";
    for (const char c : text) {
        // Each input character is escaped once, so "a&lt;" becomes "a&amp;lt;" and reads back as
        // written.
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";  // "]]>" may not stand in text
        else
            out += c;
    }
    out += "</string></value></param>";
    return out;
}

std::string ComposeXmlRpcCall(std::string_view method, const std::vector<std::string>& params) {
    std::string out = "<?xml version='1.0'?><methodCall><methodName>";
    out += method;
    out += "</methodName><params>";
    for (const auto& p : params) out += p;
    out += "</params></methodCall>";
    return out;
}

}  // namespace missivant
