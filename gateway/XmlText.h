// Small readers that pick values out of XML replies by tag name (the
// rich-message answers, the version service): no attributes, no nesting, exact
// case. Each reader exists in two forms: with a running position that the
// reader advances, and searching from the start of the text. Free functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace missivant {

// The text between the first "<tag>" and the first "</tag>" at or after `pos`.
// When `pos` lies outside the text, the opening tag is missing, or it does not
// come before the closing tag, the result is empty and `pos` is unchanged;
// otherwise `pos` becomes one past the start of the closing tag.
std::string XmlFindTagText(std::string_view text, std::string_view tag, int& pos);

std::string XmlGetTagText(std::string_view text, std::string_view tag, int& pos);
// The tag's text as a decimal number (0 when it is not one).
int XmlGetTagInt(std::string_view text, std::string_view tag, int& pos);
// True when the tag's text in lower case is "true", or reads as a number above 0.
bool XmlGetTagBool(std::string_view text, std::string_view tag, int& pos);
// The tag's text as local time: "YYYY-MM-DD" (midnight) or "YYYY-MM-DD HH:MM:SS";
// 0 for any other text, a value out of range, or a time that cannot be represented.
// Day overflow within 1..31 is normalised (the 30th of February is in March).
std::int64_t XmlGetTagTime(std::string_view text, std::string_view tag, int& pos);

// The same, searched from the start of the text.
std::string XmlGetTagText(std::string_view text, std::string_view tag);
int XmlGetTagInt(std::string_view text, std::string_view tag);
bool XmlGetTagBool(std::string_view text, std::string_view tag);
std::int64_t XmlGetTagTime(std::string_view text, std::string_view tag);

// A local date and time text "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" as seconds
// since 1970 UTC; 0 when it is not one (see XmlGetTagTime).
std::int64_t ParseLocalDateTime(std::string_view text);

// ParseLocalDateTime for many times in a row (the lines of an inbox page): the
// local time of each hour is asked of the C library once (two mktime calls) and
// the minutes and seconds are added to it, unless a change of the clock (summer
// time) falls within that hour, which is then converted time by time. Gives what
// ParseLocalDateTime gives. One object per thread.
class CLocalDateTimeParser {
public:
    std::int64_t Parse(std::string_view text);

private:
    std::string hour_;  // "YYYY-MM-DD HH" of the cached hour, empty when none
    std::int64_t hourStart_ = 0;
    bool uniform_ = false;  // no clock change within the hour
};

}  // namespace missivant
