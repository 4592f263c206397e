/*
 * Turns the raw bytes of a request into fields and text. ParseForm splits a form body but leaves
 * names and values encoded, because the decoder depends on what a field holds: PercentDecode for
 * plain values, DecodeGsmText for 7-bit texts, DecodeHexUtf16 for Unicode ones. The first two
 * share PercentBytes. The XML-RPC helpers search for literal tags rather than walk a parsed tree;
 * expat serves only to judge well-formedness. Nothing is kept between calls.
 */
#include "tools/service-sim/SimForm.h"

#include <expat.h>

#include <cctype>
#include <memory>

#include "platform/TextCodec.h"

namespace missivant::sim {

namespace {

// Gives -1 for a character that is no hex digit; the callers rely on this to tell a real escape or
// code unit from a malformed one.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes of a percent-encoded text; a '%' not followed by two hex digits stays as it is.
std::string PercentBytes(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie inside the text, so "100%" and "%4" come out unchanged. A decoded
        // byte skips the '+' rule below: "a+b%2Bc" gives "a b+c".
        if (c == '%' && i + 2 < text.size()) {
            const int hi = HexValue(text[i + 1]);
            const int lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += plusIsSpace && c == '+' ? ' ' : c;
    }
    return out;
}

// The GSM extension table: code after the 0xBB marker -> character.
char32_t GsmExtension(unsigned char code) {
    // Zero means that the code has no extension character; DecodeGsmText then reads the marker and
    // the byte after it separately.
    switch (code) {
        case 0x14:
            return U'^';
        case 0x28:
            return U'{';
        case 0x29:
            return U'}';
        case 0x2F:
            return U'\\';
        case 0x3C:
            return U'[';
        case 0x3D:
            return U'~';
        case 0x3E:
            return U']';
        case 0x40:
            return U'|';
        case 0x65:
            return U'\u20AC';
        default:
            return 0;
    }
}

// The substitute bytes of the GSM alphabet's Greek capitals.
char32_t GreekSubstitute(unsigned char byte) {
    switch (byte) {
        case 0xAC:
            return U'\u0393';  // Γ
        case 0xD0:
            return U'\u0394';  // Δ
        case 0xD4:
            return U'\u0398';  // Θ
        case 0xC2:
            return U'\u039B';  // Λ
        case 0xB1:
            return U'\u039E';  // Ξ
        case 0xBA:
            return U'\u03A0';  // Π
        case 0xCA:
            return U'\u03A3';  // Σ
        case 0xDE:
            return U'\u03A6';  // Φ
        case 0xDD:
            return U'\u03A8';  // Ψ
        case 0xDB:
            return U'\u03A9';  // Ω
        default:
            return 0;
    }
}

// Reads the five named entities in a single pass, so output is never unescaped again: "&amp;lt;"
// becomes "&lt;", not "<". Other references, such as numeric ones, and a lone '&' are copied as
// they are.
std::string XmlUnescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            static constexpr std::pair<std::string_view, char> kEntities[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
            bool matched = false;
            for (const auto& [entity, c] : kEntities) {
                if (text.substr(i, entity.size()) == entity) {
                    out += c;
                    // One less than the entity's length, since the loop's own ++i adds the last
                    // step.
                    i += entity.size() - 1;
                    matched = true;
                    break;
                }
            }
            if (matched) continue;
        }
        out += text[i];
    }
    return out;
}

}  // namespace

// Splits before any decoding, so an escaped '&' or '=' inside a value cannot be taken for a
// separator. Empty pieces are dropped and a name without '=' gets an empty value: "a=1&&b" gives
// a="1" and b="". Only the first '=' divides, so "a=b=c" has the value "b=c".
FormFields ParseForm(std::string_view body) {
    FormFields fields;
    std::size_t start = 0;
    while (start <= body.size()) {
        auto end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        const auto pair = body.substr(start, end - start);
        if (!pair.empty()) {
            const auto eq = pair.find('=');
            if (eq == std::string_view::npos)
                fields.emplace_back(std::string(pair), std::string());
            else
                fields.emplace_back(std::string(pair.substr(0, eq)), std::string(pair.substr(eq + 1)));
        }
        // After the last piece this is body.size() + 1, which ends the loop.
        start = end + 1;
    }
    return fields;
}

std::optional<std::string> FormValue(const FormFields& form, std::string_view name) {
    for (const auto& [key, value] : form)
        if (key == name) return value;
    return std::nullopt;
}

std::string PercentDecode(std::string_view text) {
    return PercentBytes(text, true);
}

// Works on bytes after the percent escapes are read, in order of precedence: extension pair, Greek
// substitute, then Windows-1252. For example "%BB%65" gives the bytes BB 65 and so the euro sign,
// while AC gives Γ instead of its Windows-1252 character.
std::string DecodeGsmText(std::string_view encoded) {
    const std::string bytes = PercentBytes(encoded, true);
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // A marker at the end of the text, or before an unknown code, falls through and is read as
        // an ordinary byte.
        if (b == 0xBB && i + 1 < bytes.size()) {
            if (const char32_t ext = GsmExtension(static_cast<unsigned char>(bytes[i + 1]))) {
                AppendUtf8(out, ext);
                ++i;
                continue;
            }
        }
        if (const char32_t greek = GreekSubstitute(b)) {
            AppendUtf8(out, greek);
            continue;
        }
        out += Utf8FromWindows1252(std::string_view(&bytes[i], 1));
    }
    return out;
}

// Collects all the code units before converting, so that the two halves of a surrogate pair reach
// the converter together. "20AC" becomes the single unit 0x20AC, the euro sign; a length that is
// no multiple of four is refused.
std::optional<std::string> DecodeHexUtf16(std::string_view hex) {
    if (hex.size() % 4 != 0) return std::nullopt;
    std::u16string units;
    for (std::size_t i = 0; i < hex.size(); i += 4) {
        int value = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const int v = HexValue(hex[i + k]);
            if (v < 0) return std::nullopt;
            value = value * 16 + v;
        }
        units += static_cast<char16_t>(value);
    }
    return Utf8FromUtf16(units);
}

std::optional<std::string> DecodeBase64(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Padding counts only in the last two places of the final group; once one '=' is seen,
            // any other character in that group is malformed.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                v[k] = 0;
                ++pad;
            } else {
                if (pad) return std::nullopt;
                v[k] = value(c);
                if (v[k] < 0) return std::nullopt;
            }
        }
        // Four 6-bit values make 24 bits, and each '=' drops one output byte. "TWE=" has the
        // values 19, 22, 4 and 0, which give 0x4D6100: "Ma" is written and the third byte left
        // out.
        const unsigned triple = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out += static_cast<char>(triple >> 16);
        if (pad < 2) out += static_cast<char>((triple >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(triple & 0xFF);
    }
    return out;
}

bool IsWellFormedXml(std::string_view xml) {
    const std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr),
                                                                         XML_ParserFree);
    // XML_TRUE marks this as the final piece, so expat also reports a document that ends too
    // early.
    return parser &&
           XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_OK;
}

std::vector<std::string> XmlRpcStringParams(std::string_view xml) {
    std::vector<std::string> params;
    std::size_t pos = 0;
    for (;;) {
        const auto open = xml.find("<string>", pos);
        if (open == std::string_view::npos) break;
        const auto close = xml.find("</string>", open);
        if (close == std::string_view::npos) break;
        params.push_back(XmlUnescape(xml.substr(open + 8, close - open - 8)));
        // Continues past the closing tag, whose length is 9; an opening tag without a closing one
        // ends the search and keeps the values found so far.
        pos = close + 9;
    }
    return params;
}

std::string XmlRpcMethodName(std::string_view xml) {
    const auto open = xml.find("<methodName>");
    const auto close = xml.find("</methodName>");
    // The order check matters: with the closing tag first, the unsigned length below would wrap
    // around.
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return {};
    return XmlUnescape(xml.substr(open + 12, close - open - 12));
}

// Quotes are left alone, so the result fits element text but not a quoted attribute value.
std::string XmlEscape(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

}  // namespace missivant::sim
