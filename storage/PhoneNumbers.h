// What the numbering plans of the world say about a mobile number written as digits
// only (no "+", no international prefix, no trunk zero): whether it is a valid
// number of the country of a dialling code, and the country it belongs to when read
// as an international number. The country rule of NormalizeMobileNumber asks these
// before it puts a dialling code in front of digits that already carry their own.
//
// Backed by libphonenumber's metadata; no state of our own, any thread.
#pragma once

#include <string>
#include <string_view>

namespace missivant {

// Whether `digits` is a valid number of the country whose dialling code is
// `diallingCode` ("44"), written without that code and without a trunk zero
// ("7911123456"). False for an empty or unknown code or digits that are no number.
bool IsValidNationalNumber(std::string_view diallingCode, std::string_view digits);

// The country of `digits` read as an international number ("+" put in front) when
// that is a valid number: its dialling code ("33") and, when `isoCountry` is given,
// its two-letter country code ("FR"). Empty (and `isoCountry` untouched) when the
// digits are no valid international number.
std::string InternationalDiallingCode(std::string_view digits, std::string* isoCountry = nullptr);

// The two-letter country code of the main country of a dialling code ("44" gives
// "GB"); empty for a code that no country has.
std::string MainCountryOfDiallingCode(std::string_view diallingCode);

// Whether digits that the country rule would give the dialling code `diallingCode`
// are already an international number: not a valid number of that country, but a
// valid number once read with a "+" in front ("33612345678" for "44").
bool CarriesOwnCountryCode(std::string_view diallingCode, std::string_view digits);

}  // namespace missivant
