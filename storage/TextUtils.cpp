#include "storage/TextUtils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/Clock.h"
#include "platform/TextCodec.h"
#include "res/StringTable.h"
#include "storage/PhoneNumbers.h"
#include "storage/ResourceLibrary.h"

namespace missivant {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A byte that can be part of a key name (letters of any script included).
bool IsNameByte(char c) {
    return IsAsciiLetter(c) || IsDigit(c) || c == '_' || c == '-' || static_cast<unsigned char>(c) >= 0x80;
}

// The lower-case letter of `cp` when it has one of the same UTF-8 length, else `cp`.
char32_t LowerSameLength(char32_t cp) {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 0x20 : cp;
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
    if (cp >= 0x100 && cp <= 0x17F) {
        if (cp == 0x130 || cp == 0x131 || cp == 0x138 || cp == 0x149 || cp == 0x17F) return cp;
        if (cp == 0x178) return 0xFF;
        const bool oddUpper = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
        if (oddUpper) return (cp % 2 == 1) ? cp + 1 : cp;
        return (cp % 2 == 0) ? cp + 1 : cp;
    }
    if (cp >= 0x391 && cp <= 0x3A9 && cp != 0x3A2) return cp + 0x20;
    if (cp == 0x386) return 0x3AC;
    if (cp >= 0x388 && cp <= 0x38A) return cp + 37;
    if (cp == 0x38C) return 0x3CC;
    if (cp == 0x38E || cp == 0x38F) return cp + 63;
    if (cp >= 0x410 && cp <= 0x42F) return cp + 0x20;
    if (cp >= 0x400 && cp <= 0x40F) return cp + 0x50;
    return cp;
}

// Digits of a non-negative decimal integer text with "," between groups of three.
std::string GroupThousands(std::string_view digits) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Adds one to the last digit of a decimal digit text, carrying.
void IncrementDigits(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

}  // namespace

std::string DigitsOnly(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '.') break;
        if (IsDigit(c)) out += c;
    }
    return out;
}

std::string NormalizeMobileNumber(std::string_view diallingCode, std::string_view number) {
    // The part after a full stop (an extension, a note) is not dialled.
    if (const auto dot = number.find('.', 1); dot != std::string_view::npos) number = number.substr(0, dot);
    // A national trunk zero written in brackets, "+44 (0)7700...", disappears.
    std::string text(number);
    for (std::size_t pos = 0; (pos = text.find("(0", pos)) != std::string::npos;) text.erase(pos + 1, 1);

    const std::string digits = DigitsOnly(text);
    if (digits.empty()) return {};
    const std::string code = DigitsOnly(diallingCode);

    // An international prefix means the number carries its own country code.
    const std::string trimmed = TrimBlanks(text);
    if (!trimmed.empty() && trimmed[0] == '+') return digits;
    if (digits.starts_with("00")) return digits.substr(2);
    // A national number with its trunk zero always takes the code, even when the
    // digits after the zero happen to begin with the code.
    if (digits[0] == '0') return digits.size() > 1 ? code + digits.substr(1) : std::string();
    if (!code.empty() && digits.starts_with(code)) return digits;
    // Digits that are no number of this country but a valid international number
    // (an export's "33612345678", a spreadsheet cell holding 2348031234567) already
    // carry their own country code.
    if (!code.empty() && CarriesOwnCountryCode(code, digits)) return digits;
    return code + digits;
}

std::uint32_t ContactIdFromNumber(std::string_view number) {
    const std::string digits = DigitsOnly(number);
    const std::string last = digits.size() > 9 ? digits.substr(digits.size() - 9) : digits;
    std::uint32_t id = 1;
    for (char c : last) id = id * 10 + static_cast<std::uint32_t>(c - '0');
    return id;
}

std::string LowerCaseUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        char32_t cp = 0;
        if (!DecodeUtf8(text, pos, cp)) {
            out += text[start];  // a stray byte stays as it is
            pos = start + 1;
            continue;
        }
        const char32_t lower = LowerSameLength(cp);
        if (lower == cp)
            out.append(text.substr(start, pos - start));
        else
            AppendUtf8(out, lower);
    }
    return out;
}

int FindNoCase(std::string_view text, std::string_view sub, int start) {
    if (start < 0 || static_cast<std::size_t>(start) > text.size()) return -1;
    const std::string haystack = LowerCaseUtf8(text);
    const std::string needle = LowerCaseUtf8(sub);
    const auto found = haystack.find(needle, static_cast<std::size_t>(start));
    return found == std::string::npos ? -1 : static_cast<int>(found);
}

bool StripTrailingBackslash(std::string& path) {
    if (path.empty()) return false;
    if (path.size() > 1 && path.back() == '/') path.pop_back();  // the root "/" stays as it is
    return true;
}

std::string LoadStringOrDefault(int id) {
    std::string text = GetResourceLibrary().LoadString(id);
    return text.empty() ? std::string("unable to load string") : text;
}

std::string MakeIdentifier(std::string_view text) {
    std::string out = LowerCaseUtf8(TrimBlanks(text));
    for (char& c : out)
        if (c == ' ' || c == '\t') c = '_';
    return out;
}

std::string GetKeyValue(std::string_view text, std::string_view key, std::string_view separator) {
    if (separator.empty()) separator = ";";
    if (key.empty()) return {};
    const std::string haystack = LowerCaseUtf8(text);
    const std::string needle = LowerCaseUtf8(key);
    for (std::size_t pos = 0; (pos = haystack.find(needle, pos)) != std::string::npos; ++pos) {
        // Inside a longer name, or in a value ("a=b=1" holds no key "b").
        if (pos > 0 && (IsNameByte(text[pos - 1]) || text[pos - 1] == '=')) continue;
        std::size_t eq = pos + needle.size();
        while (eq < text.size() && (text[eq] == ' ' || text[eq] == '\t')) ++eq;
        if (eq >= text.size() || text[eq] != '=') continue;
        const std::size_t value = eq + 1;
        std::size_t end = text.find(separator, value);
        if (end == std::string_view::npos) end = text.find('"', value);
        if (end == std::string_view::npos) end = text.size();
        return std::string(text.substr(value, end - value));
    }
    return {};
}

bool IsAlnumOrSpace(std::string_view text) {
    for (char c : text)
        if (!IsAsciiLetter(c) && !IsDigit(c) && c != ' ') return false;
    return true;
}

std::string ExtractBetween(std::string_view text, char open, char close) {
    const auto first = text.find(open);
    if (first == std::string_view::npos) return {};
    const auto last = text.find(close, first + 1);
    if (last == std::string_view::npos) return {};
    return std::string(text.substr(first + 1, last - first - 1));
}

std::string ExtractElementText(std::string_view text) {
    const auto end = text.find("</");
    if (end == std::string_view::npos || end == 0) return {};
    const auto gt = text.rfind('>', end - 1);
    const std::size_t start = gt == std::string_view::npos ? 0 : gt + 1;
    return std::string(text.substr(start, end - start));
}

std::string EscapeRtfUnicode(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 8);
    for (char16_t c : text) {
        out += "\\u";
        out += std::to_string(static_cast<unsigned>(c));
        out += '?';
    }
    return out;
}

void EscapeForExport(std::string& text) {
    std::string step;
    step.reserve(text.size() + 16);
    for (char c : text) {
        switch (c) {
            case '\r':
                step += "\\r";
                break;
            case '\n':
                step += "\\n";
                break;
            case '\t':
                step += "\\t";
                break;
            case '&':
                step += "&amp;";
                break;
            case '<':
                step += "&lt;";
                break;
            case '>':
                step += "&gt;";
                break;
            default:
                step += c;
        }
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(step.size() + 16);
    auto put = [&out](unsigned char b) {
        if (b < 32 || b > 122) {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += static_cast<char>(b);
        }
    };
    // The encoding works on Windows-1252 bytes: a character it holds is one byte; a
    // character it cannot hold keeps its UTF-8 bytes; a byte that is no UTF-8 is taken
    // as it stands.
    for (std::size_t pos = 0; pos < step.size();) {
        const std::size_t start = pos;
        char32_t cp = 0;
        if (!DecodeUtf8(step, pos, cp)) {
            put(static_cast<unsigned char>(step[start]));
            pos = start + 1;
            continue;
        }
        const int b = Windows1252ByteOf(cp);
        if (b >= 0) {
            put(static_cast<unsigned char>(b));
        } else {
            for (std::size_t i = start; i < pos; ++i) put(static_cast<unsigned char>(step[i]));
        }
    }
    text = std::move(out);
}

std::string FormatInt(int value) {
    return std::to_string(value);
}

std::string FormatULong(unsigned long value) {
    return std::to_string(value);
}

std::string FormatNumberGrouped(std::uint32_t value) {
    return GroupThousands(std::to_string(value));
}

std::string FormatAmount(float amount) {
    const double value = amount;
    if (!std::isfinite(value)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.2f", value);
        return buf;
    }
    // The six-decimal form (as "%f" writes it, but never with the locale's
    // decimal sign), then rounded to two decimals half away from zero.
    char buf[512];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    std::string text(buf, res.ptr);
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.erase(0, 1);
    const auto point = text.find('.');
    std::string digits = text.substr(0, point) + text.substr(point + 1, 2);
    if (text[point + 3] >= '5') IncrementDigits(digits);
    const std::string whole = digits.substr(0, digits.size() - 2);
    const std::string cents = digits.substr(digits.size() - 2);
    std::string out = GroupThousands(whole) + "." + cents;
    if (negative && digits.find_first_not_of('0') != std::string::npos) out = "(" + out + ")";
    return out;
}

std::int32_t GetSecondsSince2000(std::int64_t t) {
    std::tm start{};
    start.tm_year = 100;
    start.tm_mon = 0;
    start.tm_mday = 1;
    return static_cast<std::int32_t>(t - FromLocalTime(start));
}

std::string FormatSecondsSince2000(std::int64_t t) {
    return std::to_string(GetSecondsSince2000(t));
}

std::string FormatDateTime(std::int64_t t) {
    const std::tm tm = LocalTime(t);
    char buf[64];
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
    return std::string(buf, n);
}

bool IsValidEmail(std::string_view text) {
    return !text.empty() && text.find('@') != std::string_view::npos &&
           text.find('.') != std::string_view::npos;
}

bool IsAllDigits(std::string_view text) {
    for (char c : text)
        if (!IsDigit(c)) return false;
    return true;
}

std::string TrimBlanks(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    std::size_t at = text.find(from);
    if (at == std::string::npos) return;
    // Built anew rather than replaced in place: GCC 12 at -O3 takes an in-place replace
    // for an overlapping copy (-Wrestrict).
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (; at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start).append(to);
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    text.swap(out);
}

std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace missivant
