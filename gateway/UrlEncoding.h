// Text encoders of the service's form interface: the GSM-oriented percent
// encoding of 7-bit messages (on Windows-1252 bytes, as the service reads
// them), the hexadecimal encoding of Unicode messages, the percent encoding of
// every other value spliced into a form body, and URL escaping for links.
// Free functions without state; any thread.
#pragma once

#include <string>
#include <string_view>

namespace missivant {

// Encodes a narrow (UTF-8) text for the GSM 7-bit alphabet and appends it to
// `out`: letters and digits stay, carriage returns are dropped, the characters
// of the GSM extension table become "%BB%" and their extension code, every other
// character "%" and its Windows-1252 byte in lower-case hex. With `quoteEscape`
// a backslash is put in front of every double quote first. A character that has
// no Windows-1252 byte is encoded as the wide encoder encodes it. False (nothing
// appended) when the text is empty.
bool UrlEncodeGsm(std::string_view text, std::string& out, bool quoteEscape);

// The same for UTF-16 text: the double quote passes unencoded (with `quoteEscape`
// as backslash and quote), the Greek capitals of the GSM alphabet become the
// substitute bytes the service maps back, code units up to 0xFF become "%xx".
// Characters above 0xFF that GSM cannot carry become their Windows-1252 byte
// when they have one, else "?" (never a multi-digit escape). False when empty.
bool UrlEncodeGsmWide(std::u16string_view text, std::string& out, bool quoteEscape);

// Each UTF-16 code unit except carriage return as four lower-case hex digits.
// False when the text is empty.
bool HexEncodeUtf16(std::u16string_view text, std::string& out);

// Percent encoding of an outside value spliced into a form body (sender,
// numbers, codes): the value's Windows-1252 bytes, every byte but A-Z, a-z and
// 0-9 as "%XX". Letters and digits stay, so well-formed values are unchanged.
std::string FormEncodeValue(std::string_view value);

// Percent-encodes, in place, the unsafe characters of a URL text and its "%"
// signs as "%XX", by the rule of CanonicalizeUrl (HttpClient.h), whatever the
// text's length. False (text unchanged) only when that fails.
bool EncodeUrl(std::string& text);
// Decodes, in place, the percent escapes of a text without encoding anything; a
// "%" that is not followed by two hex digits stays as it is. Always true.
bool DecodeUrl(std::string& text);

}  // namespace missivant
