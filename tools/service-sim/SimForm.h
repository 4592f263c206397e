// Reading what the service's clients send: form bodies, the GSM-oriented
// percent-encoding of 7-bit texts, the hexadecimal UTF-16 of Unicode texts,
// Base64 credentials and the few XML values of an XML-RPC call.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace missivant::sim {

// The fields of an application/x-www-form-urlencoded body, in order, still encoded.
using FormFields = std::vector<std::pair<std::string, std::string>>;
FormFields ParseForm(std::string_view body);
// The first value of a field, still encoded; nullopt when the field is missing.
std::optional<std::string> FormValue(const FormFields& form, std::string_view name);

// Plain percent-decoding ('+' reads as a space, as in every form).
std::string PercentDecode(std::string_view text);
// The service's reading of a 7-bit text: percent escapes give bytes of the
// Windows-1252 code page, "%BB%xx" gives a character of the GSM extension table,
// and the substitute bytes of the Greek capitals give those capitals. Result in UTF-8.
std::string DecodeGsmText(std::string_view encoded);
// Four hexadecimal digits per UTF-16 code unit; nullopt when malformed. Result in UTF-8.
std::optional<std::string> DecodeHexUtf16(std::string_view hex);

// Base64 (standard alphabet, padded); nullopt when malformed.
std::optional<std::string> DecodeBase64(std::string_view text);

// True when the text is a well-formed XML document (read by expat).
bool IsWellFormedXml(std::string_view xml);
// The text of every "<string>" value of an XML-RPC call, in order, with the XML escapes read.
std::vector<std::string> XmlRpcStringParams(std::string_view xml);
// The method name of an XML-RPC call; empty when there is none.
std::string XmlRpcMethodName(std::string_view xml);
// Writes '&', '<' and '>' as XML escapes.
std::string XmlEscape(std::string_view text);

}  // namespace missivant::sim
