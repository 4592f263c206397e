#include "gateway/UrlEncoding.h"

#include <cstdint>

#include "gateway/HttpClient.h"
#include "platform/TextCodec.h"
#include "storage/GsmCharset.h"

namespace missivant {
namespace {

constexpr char kLowerHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";

bool IsAsciiAlnum(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

void AppendLowerEscape(std::string& out, unsigned byte) {
    out += '%';
    out += kLowerHex[(byte >> 4) & 0xF];
    out += kLowerHex[byte & 0xF];
}

void AppendUpperEscape(std::string& out, unsigned byte) {
    out += '%';
    out += kUpperHex[(byte >> 4) & 0xF];
    out += kUpperHex[byte & 0xF];
}

// The GSM 03.38 extension code of an ASCII character, or -1.
int ExtensionCodeOfAscii(char32_t c) {
    switch (c) {
        case '^':
            return 0x14;
        case '{':
            return 0x28;
        case '}':
            return 0x29;
        case '\\':
            return 0x2F;
        case '[':
            return 0x3C;
        case '~':
            return 0x3D;
        case ']':
            return 0x3E;
        case '|':
            return 0x40;
        default:
            return -1;
    }
}

constexpr int kEuroExtensionCode = 0x65;

// "%BB%" and the extension code in upper-case hex.
void AppendExtension(std::string& out, int code) {
    out += "%BB";
    AppendUpperEscape(out, static_cast<unsigned>(code));
}

// The byte the service maps back to a Greek capital of the GSM alphabet, or -1.
int GreekSubstituteOf(char32_t c) {
    switch (c) {
        case 0x0393:
            return 0xAC;  // Gamma
        case 0x0394:
            return 0xD0;  // Delta
        case 0x0398:
            return 0xD4;  // Theta
        case 0x039B:
            return 0xC2;  // Lambda
        case 0x039E:
            return 0xB1;  // Xi
        case 0x03A0:
            return 0xBA;  // Pi
        case 0x03A3:
            return 0xCA;  // Sigma
        case 0x03A6:
            return 0xDE;  // Phi
        case 0x03A8:
            return 0xDD;  // Psi
        case 0x03A9:
            return 0xDB;  // Omega
        default:
            return -1;
    }
}

// A character above 0xFF, by its GSM class: the euro sign is an extension
// character, a Greek capital becomes the substitute byte the service maps back,
// and a character GSM cannot carry becomes its Windows-1252 byte when it has one,
// else a question mark. Never an escape of more than two digits.
void AppendWideOnly(std::string& out, char32_t c) {
    const GsmCharClass cls = c <= 0xFFFF ? GetGsmCharClass(static_cast<char16_t>(c)) : kGsmNotEncodable;
    if (cls == kGsmExtension && c == 0x20AC) {
        AppendExtension(out, kEuroExtensionCode);
        return;
    }
    if (const int g = GreekSubstituteOf(c); cls == kGsmGreekCapital && g >= 0) {
        AppendLowerEscape(out, static_cast<unsigned>(g));
        return;
    }
    if (const int b = Windows1252ByteOf(c); b >= 0) {
        AppendLowerEscape(out, static_cast<unsigned>(b));
        return;
    }
    AppendLowerEscape(out, '?');
}

// One Windows-1252 byte of a narrow text.
void AppendNarrowByte(std::string& out, unsigned char b) {
    if (IsAsciiAlnum(b)) {
        out += static_cast<char>(b);
    } else if (b == '\r') {
        // dropped
    } else if (b == 0x80) {
        AppendExtension(out, kEuroExtensionCode);
    } else if (const int ext = ExtensionCodeOfAscii(b); ext >= 0) {
        AppendExtension(out, ext);
    } else {
        AppendLowerEscape(out, b);
    }
}

}  // namespace

bool UrlEncodeGsm(std::string_view text, std::string& out, bool quoteEscape) {
    if (text.empty()) return false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        char32_t cp = 0;
        if (!DecodeUtf8(text, pos, cp)) {
            // A byte that is not UTF-8 is the Windows-1252 byte an older profile stored.
            pos = start + 1;
            const auto raw = static_cast<unsigned char>(text[start]);
            AppendNarrowByte(out, raw);
            continue;
        }
        if (quoteEscape && cp == U'"') AppendNarrowByte(out, '\\');
        if (const int b = Windows1252ByteOf(cp); b >= 0)
            AppendNarrowByte(out, static_cast<unsigned char>(b));
        else
            AppendWideOnly(out, cp);
    }
    return true;
}

bool UrlEncodeGsmWide(std::u16string_view text, std::string& out, bool quoteEscape) {
    if (text.empty()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == u'\r') continue;
        if (c == u'"') {
            if (quoteEscape) out += '\\';
            out += '"';
            continue;
        }
        if (IsAsciiAlnum(c)) {
            out += static_cast<char>(c);
            continue;
        }
        if (const int ext = ExtensionCodeOfAscii(c); ext >= 0) {
            AppendExtension(out, ext);
            continue;
        }
        if (c <= 0xFF) {
            AppendLowerEscape(out, static_cast<unsigned>(c));
            continue;
        }
        // A surrogate pair is one character (and one substitute).
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        AppendWideOnly(out, c);
    }
    return true;
}

bool HexEncodeUtf16(std::u16string_view text, std::string& out) {
    if (text.empty()) return false;
    out.reserve(out.size() + text.size() * 4);
    for (const char16_t c : text) {
        if (c == u'\r') continue;
        out += kLowerHex[(c >> 12) & 0xF];
        out += kLowerHex[(c >> 8) & 0xF];
        out += kLowerHex[(c >> 4) & 0xF];
        out += kLowerHex[c & 0xF];
    }
    return true;
}

std::string FormEncodeValue(std::string_view value) {
    const std::string bytes = Windows1252FromUtf8(value, '?');
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (IsAsciiAlnum(b))
            out += ch;
        else
            AppendUpperEscape(out, b);
    }
    return out;
}

bool EncodeUrl(std::string& text) {
    // The same rule as the URLs of the GET requests, without a size limit.
    std::string out;
    if (!CanonicalizeUrl(text, out, static_cast<std::size_t>(-1))) return false;
    text = std::move(out);
    return true;
}

bool DecodeUrl(std::string& text) {
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    text = std::move(out);
    return true;
}

}  // namespace missivant
