// The XML-RPC request document, composed by our own code: string parameters
// only, with '&', '<' and '>' escaped, so that any text makes a well-formed document.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace missivant {

// "<param><value><string>%s</string></value></param>" of an escaped text.
std::string XmlRpcStringParam(std::string_view text);

// "<?xml version='1.0'?><methodCall><methodName>%s</methodName><params>%s</params></methodCall>"
// with the method name and the parameters (already in their "<param>" form) joined in order.
std::string ComposeXmlRpcCall(std::string_view method, const std::vector<std::string>& params);

}  // namespace missivant
