// Link codes: the short text after the click-link host in an SMS that carries a
// Lumi-card. A code names the page (its rich-message ID), the recipient (the mobile
// number, as digits) and the send of that page (the send sequence number 1..65):
//
//   lead symbol  (digits in the ID - 1)
//   body         prefix + ID, with a few characters exchanged, frequent digit
//                groups replaced by one symbol each, and the remaining digits coded
//                one or two at a time
//   tail symbol  (send sequence number - 1)
//
// The constants are chosen so that every code decodes to exactly one input: the
// two-digit groups include "00" to "09", so no "0" followed by a digit is left for
// the pairing step, and a pair symbol (10..26) can never be mistaken for a single
// digit. DecodeLinkCode is the one decoder; the service simulator uses it too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace missivant {

// 65 symbols, all unreserved in a URL path. Positions 0..26 hold the ten digits
// among other symbols; positions 27..64 hold no digit.
inline constexpr std::string_view kLinkCodeAlphabet =
    "0123456789bcdfghjkmnpqrstvwaeilouxyzABCDEFGHIJKLM-_~NOPQRSTUVWXYZ";
// 38 groups, 23 of four digits then 15 of two; group k stands for the symbol at
// position 64 - k.
inline constexpr std::string_view kLinkCodeGroups =
    "2782,2783,2784,2772,2773,2774,2776,2779,4477,4478,4479,1555,4915,4917,3460,3461,3462,"
    "1111,2222,3333,5555,7777,8888,00,01,02,03,04,05,06,07,08,09,27,44,49,34,99";
// The number put in front of sample links (the compose preview and Sent Items).
inline constexpr std::string_view kLinkCodeSampleNumber = "270800000000";

inline constexpr int kLinkCodeMaxPosition = 65;

// The code of page `number` for recipient `prefix` (digits only) in send `position`
// (1..65). Throws std::length_error("Encoder: Max limits exceeded") for a number
// text over 15 characters, and std::invalid_argument for a negative number, a
// prefix that is not all digits or a position outside 1..65.
std::string EncodeLinkCode(std::int32_t number, std::string_view prefix, int position);

struct LinkCodeParts {
    std::string prefix;  // the recipient's digits
    std::int32_t number = 0;
    int position = 0;
    bool operator==(const LinkCodeParts&) const = default;
};

// The inputs of a code; nullopt for a text that no input encodes to.
std::optional<LinkCodeParts> DecodeLinkCode(std::string_view code);

}  // namespace missivant
