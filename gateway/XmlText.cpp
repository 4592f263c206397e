/*
 * Pulls single values out of XML reply text by plain substring search and turns them into strings,
 * integers, flags and times. The typed readers all go through XmlFindTagText, which moves the
 * caller's position on after a hit, so that repeated calls walk through successive tags; the
 * overloads without a position start from 0. Tag times end in ParseLocalDateTime, and
 * CLocalDateTimeParser puts a cache of one hour in front of that same function.
 */
#include "gateway/XmlText.h"

#include <cctype>
#include <cstring>

#include "gateway/ReplyFields.h"
#include "platform/Clock.h"

namespace missivant {
namespace {

// Two or four digits at `pos`; -1 when a character is not a digit.
int ReadDigits(std::string_view text, std::size_t pos, std::size_t count) {
    // The characters are read without a bounds check: the caller makes sure that pos + count stays
    // within the text.
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::string XmlFindTagText(std::string_view text, std::string_view tag, int& pos) {
    if (pos < 0 || static_cast<std::size_t>(pos) >= text.size()) return {};
    // Appended piece by piece: GCC 12 at -O3 takes "literal + string" for an overlapping copy (-Wrestrict).
    std::string open("<");
    open.append(tag).append(">");
    std::string close("</");
    close.append(tag).append(">");
    const std::size_t from = static_cast<std::size_t>(pos);
    // Both searches begin at the same place, so a closing tag left over before the next opening
    // tag makes the result empty instead of pairing up wrongly.
    const std::size_t openAt = text.find(open, from);
    const std::size_t closeAt = text.find(close, from);
    if (openAt == std::string_view::npos || closeAt == std::string_view::npos || openAt >= closeAt) return {};
    const std::size_t start = openAt + open.size();
    // For "<a>5</a>" from 0 the text starts at 3, the closing tag at 4, and pos becomes 5: far
    // enough that the same closing tag is not found again.
    pos = static_cast<int>(closeAt + 1);
    return std::string(text.substr(start, closeAt - start));
}

std::string XmlGetTagText(std::string_view text, std::string_view tag, int& pos) {
    return XmlFindTagText(text, tag, pos);
}

int XmlGetTagInt(std::string_view text, std::string_view tag, int& pos) {
    return ReadDecimalInt(XmlFindTagText(text, tag, pos));
}

bool XmlGetTagBool(std::string_view text, std::string_view tag, int& pos) {
    std::string value = XmlFindTagText(text, tag, pos);
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return value == "true" || ReadDecimalInt(value) > 0;
}

std::int64_t XmlGetTagTime(std::string_view text, std::string_view tag, int& pos) {
    return ParseLocalDateTime(XmlFindTagText(text, tag, pos));
}

std::string XmlGetTagText(std::string_view text, std::string_view tag) {
    int pos = 0;
    return XmlGetTagText(text, tag, pos);
}

int XmlGetTagInt(std::string_view text, std::string_view tag) {
    int pos = 0;
    return XmlGetTagInt(text, tag, pos);
}

bool XmlGetTagBool(std::string_view text, std::string_view tag) {
    int pos = 0;
    return XmlGetTagBool(text, tag, pos);
}

std::int64_t XmlGetTagTime(std::string_view text, std::string_view tag) {
    int pos = 0;
    return XmlGetTagTime(text, tag, pos);
}

std::int64_t ParseLocalDateTime(std::string_view text) {
    // Fixing the length first keeps the digit offsets below inside the text.
    if (text.size() != 10 && text.size() != 19) return 0;
    std::tm tm{};
    const int year = ReadDigits(text, 0, 4);
    const int month = ReadDigits(text, 5, 2);
    const int day = ReadDigits(text, 8, 2);
    int hour = 0, minute = 0, second = 0;
    if (text.size() == 19) {
        hour = ReadDigits(text, 11, 2);
        minute = ReadDigits(text, 14, 2);
        second = ReadDigits(text, 17, 2);
    }
    // A -1 from ReadDigits lies under every lower bound here, so a non-digit is refused by the
    // same test as a value out of range.
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return 0;
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // -1 leaves it to the conversion to find out whether summer time applies on that date.
    tm.tm_isdst = -1;
    const std::int64_t t = FromLocalTime(tm);
    // A time before 1970 comes out negative and gets the same 0 as unreadable text.
    return t < 0 ? 0 : t;
}

}  // namespace missivant

namespace missivant {

std::int64_t CLocalDateTimeParser::Parse(std::string_view text) {
    if (text.size() != 19) return ParseLocalDateTime(text);
    const std::string_view hour = text.substr(0, 13);
    // hour_ starts empty and so differs from any 13-character key: the first full-length text
    // fills the cache.
    if (hour != hour_) {
        hour_.assign(hour);
        char probe[19];
        std::memcpy(probe, hour.data(), 13);
        std::memcpy(probe + 13, ":00:00", 6);
        hourStart_ = ParseLocalDateTime(std::string_view(probe, sizeof probe));
        std::memcpy(probe + 13, ":59:59", 6);
        const std::int64_t hourEnd = ParseLocalDateTime(std::string_view(probe, sizeof probe));
        // The first and last second of a plain hour are 59 * 60 + 59 = 3599 apart. An hour that
        // cannot be read starts at 0 and is not uniform either.
        uniform_ = hourStart_ != 0 && hourEnd - hourStart_ == 3599;
    }
    const int minute = ReadDigits(text, 14, 2);
    const int second = ReadDigits(text, 17, 2);
    // Whatever the short way does not cover takes the full conversion, which also decides what is
    // refused.
    if (!uniform_ || text[13] != ':' || text[16] != ':' || minute < 0 || minute > 59 || second < 0 ||
        second > 59)
        return ParseLocalDateTime(text);
    // With "14:05:07" this adds 5 * 60 + 7 = 307 seconds to the start of hour 14.
    return hourStart_ + minute * 60 + second;
}

}  // namespace missivant
