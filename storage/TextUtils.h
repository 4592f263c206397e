// Small text helpers that every part of the program calls: the international
// form of a mobile number and the contact id made from it, case-insensitive
// search, key/value reading, RTF and export escaping, numbers and amounts with
// thousands separators, date texts and a few tests on texts.
//
// Narrow texts are UTF-8. Number, amount and date texts never depend on the
// user's locale: the separators are always "," for thousands and "." for
// decimals. None of the functions keeps state; all may run on any thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace missivant {

// The decimal digits of `text` in order, stopping at the first ".".
std::string DigitsOnly(std::string_view text);

// The international form (digits only, no "+") of a mobile number as the user
// typed it, for the country dialling code `diallingCode` (such as "44"):
//  - the part from the first "." on is dropped, and a trunk zero written in
//    brackets, "(0", disappears;
//  - a number typed with an international prefix ("+" or "00") already carries
//    its country code: the prefix goes and no code is added;
//  - a national number with a trunk "0" loses the zero and always gets the code;
//  - digits that are no valid number of the code's country but a valid number
//    once read as international ("+" in front) keep their own country code;
//  - any other number gets the code unless it already begins with it.
// A number without digits (or only a trunk zero) gives an empty text.
std::string NormalizeMobileNumber(std::string_view diallingCode, std::string_view number);

// The contact id of a number: "1" followed by the last nine digits of the
// number's digits (up to its first "."), read as a decimal number. Numbers that
// end in the same nine digits share an id; a number without digits gives 1.
std::uint32_t ContactIdFromNumber(std::string_view number);

// `text` with ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic capitals
// lower-cased. Every byte offset stays where it was (each letter keeps the
// length of its UTF-8 sequence), so an offset found in the result is an offset
// in `text`.
std::string LowerCaseUtf8(std::string_view text);

// Case-insensitive search of `sub` in `text` from byte offset `start` (the
// framework string's FindNoCase): the offset of the first match, or -1 when
// there is none or `start` is negative or beyond the text.
int FindNoCase(std::string_view text, std::string_view sub, int start = 0);

// Removes one trailing path separator; false for an empty path.
bool StripTrailingBackslash(std::string& path);

// The text of a string id in the program's string table, or "unable to load
// string" when the table has none.
std::string LoadStringOrDefault(int id);

// `text` trimmed; when not empty, lower-cased with every blank turned into "_"
// (column names of exports).
std::string MakeIdentifier(std::string_view text);

// The value of `key` in a text of key=value pairs, such as a connection string
// ("DSN=x;UID=y") or the attributes of an HTML anchor. The key matches, without
// regard to case, only where it stands as a whole name: at the start of the
// text or after a character that cannot belong to a name (the separator, a
// blank, a quote, "?", "<" ...), followed by "=" (blanks before the "=" are
// skipped); so key "id" never matches inside "driverid=". The value is the text
// after the "=" up to the next separator; when none follows, up to the next
// double quote; when neither follows, to the end of the text. It keeps the case
// of the text. Empty when the key is not found. An empty separator means ";".
std::string GetKeyValue(std::string_view text, std::string_view key, std::string_view separator = ";");

// Every character is an ASCII letter, a digit or a space (true for an empty
// text); anything else, non-ASCII letters included, gives false.
bool IsAlnumOrSpace(std::string_view text);

// The text between the first `open` and the next `close` after it; empty when
// either is missing.
std::string ExtractBetween(std::string_view text, char open, char close);

// The text between the last ">" before the first "</" and that "</" (from the
// start of the text when no ">" precedes it); empty when there is no "</" or
// it stands first.
std::string ExtractElementText(std::string_view text);

// Replaces every occurrence of `from` (left to right, never inside what was put in)
// with `to`. An empty `from` changes nothing.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to);

// The text with "&", "<", ">", '"' and "'" written as HTML character references,
// for HTML text and attribute values (and the kit's markup, which reads the same).
std::string EscapeHtml(std::string_view text);

// Every UTF-16 code unit written as the RTF escape "\u<value>?" (value 0..65535).
std::string EscapeRtfUnicode(std::u16string_view text);

// Escapes a text for the export files: CR, LF and tab become "\r", "\n" and
// "\t"; "&", "<" and ">" become "&amp;", "&lt;" and "&gt;"; then, on the text's
// Windows-1252 bytes, every byte below 32 or above 122 is written as "%" and two
// lower-case hex digits (so "{", "|", "}", "~" and "é" as "%e9" are encoded, while
// "%" itself is not). A character Windows-1252 cannot hold has each of its UTF-8
// bytes encoded; a byte that is not UTF-8 is encoded as it stands.
void EscapeForExport(std::string& text);

std::string FormatInt(int value);
std::string FormatULong(unsigned long value);

// The number with "," between groups of three digits: 1234567 -> "1,234,567".
std::string FormatNumberGrouped(std::uint32_t value);

// The amount with two decimals and "," between groups of three digits, rounded
// half away from zero from its six-decimal form: 0.5 -> "0.50",
// 1234.5 -> "1,234.50"; a negative amount is written in brackets: "(2.50)".
std::string FormatAmount(float amount);

// Seconds from 2000-01-01 00:00 local time to the time stamp `t` (seconds since
// 1970 UTC).
std::int32_t GetSecondsSince2000(std::int64_t t);
// "%d" of GetSecondsSince2000.
std::string FormatSecondsSince2000(std::int64_t t);

// The local time of `t` as "%Y/%m/%d %H:%M:%S".
std::string FormatDateTime(std::int64_t t);

// Non-empty and holding both an "@" and a "." anywhere.
bool IsValidEmail(std::string_view text);

// Every character is a decimal digit (true for an empty text).
bool IsAllDigits(std::string_view text);

// `text` without blanks (space, tab, CR, LF, vertical tab, form feed) at either end.
std::string TrimBlanks(std::string_view text);

// printf-style formatting into a string of the exact length.
template <typename... Args>
std::string FormatText(const char* pattern, Args... args) {
    const int length = std::snprintf(nullptr, 0, pattern, args...);
    if (length <= 0) return std::string();
    std::string out(static_cast<std::size_t>(length), '\0');
    std::snprintf(out.data(), out.size() + 1, pattern, args...);
    return out;
}

}  // namespace missivant
