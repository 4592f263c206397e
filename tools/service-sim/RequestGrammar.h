// The simulator's check of what a client sends, as strictly as the service
// reads it: the fields of each form call in the service's order with nothing
// missing or added, each value in the encoding the service expects (user names,
// passwords and 7-bit texts in the GSM percent encoding, Unicode texts as hex,
// every other value percent-encoded, batch lines quoted), and XML-RPC calls in
// the exact one-line form. A body that breaks the grammar is refused with the
// service's validation code, so a client fault shows up in the reply.
#pragma once

#include <string>
#include <string_view>

namespace missivant::sim {

// Empty when the form body of a call to `path` follows the service's grammar;
// otherwise why it does not. Paths without a grammar of their own always pass.
std::string CheckFormGrammar(std::string_view path, std::string_view body);

// The grammar of the rich-message and reply-link services' calls
// (RichMessageGrammar.cpp): empty for a path outside "/plovenda_api.asmx/" and
// "/vantiro_api.asmx/", or a body that follows it.
std::string CheckRichMessageGrammar(std::string_view path, std::string_view body);

// The same for an XML-RPC call document.
std::string CheckXmlRpcCall(std::string_view body);

// The reply with which a form call refuses a body that breaks the grammar: code
// 24 and the reason, in the call's reply form ("|" and no batch id for sends,
// "|0" as the count of an inbox page).
std::string GrammarRefusal(std::string_view path, const std::string& reason);

// The XML-RPC fault (code 3, "Malformed call: " and the reason) with which the
// XML-RPC call refuses a document that breaks its form.
std::string XmlRpcRefusal(const std::string& reason);

}  // namespace missivant::sim
