/*
 * Answers questions about digit strings by checking their form first and then asking
 * libphonenumber. Dialling codes pass through CodeValue, whose 0 means unusable, and numbers
 * through AllDigits, so the library sees plain digits only. CarriesOwnCountryCode combines the
 * national and the international check.
 */
#include "storage/PhoneNumbers.h"

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <charconv>
#include <cstdint>

namespace missivant {

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

// The longest number the numbering plans allow (E.164: 15 digits).
constexpr std::size_t kLongestNumber = 17;

// Empty text fails here, which is what lets callers look at digits[0] straight afterwards. The
// length limit also keeps the value within 64 bits.
bool AllDigits(std::string_view text) {
    if (text.empty() || text.size() > kLongestNumber) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The dialling code as a number; 0 when it is no code.
int CodeValue(std::string_view diallingCode) {
    // "44" gives 44, while "1234" and "+44" give 0.
    if (diallingCode.empty() || diallingCode.size() > 3 || !AllDigits(diallingCode)) return 0;
    int value = 0;
    std::from_chars(diallingCode.data(), diallingCode.data() + diallingCode.size(), value);
    return value;
}

}  // namespace

bool IsValidNationalNumber(std::string_view diallingCode, std::string_view digits) {
    const int code = CodeValue(diallingCode);
    // The leading zero must be refused before the conversion, which would lose it: "07911123456"
    // would become 7911123456 and pass as a valid number for 44.
    if (code == 0 || !AllDigits(digits) || digits[0] == '0') return false;
    std::uint64_t national = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), national);
    PhoneNumber number;
    number.set_country_code(code);
    number.set_national_number(national);
    return PhoneNumberUtil::GetInstance()->IsValidNumber(number);
}

std::string InternationalDiallingCode(std::string_view digits, std::string* isoCountry) {
    if (!AllDigits(digits) || digits[0] == '0') return {};
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    PhoneNumber number;
    // "ZZ" is the library's unknown region, so no default country is assumed and the "+" makes the
    // leading digits the country code.
    if (util.Parse("+" + std::string(digits), "ZZ", &number) != PhoneNumberUtil::NO_PARSING_ERROR ||
        !util.IsValidNumber(number))
        return {};
    if (isoCountry) util.GetRegionCodeForNumber(number, isoCountry);
    return std::to_string(number.country_code());
}

std::string MainCountryOfDiallingCode(std::string_view diallingCode) {
    const int code = CodeValue(diallingCode);
    if (code == 0) return {};
    std::string region;
    PhoneNumberUtil::GetInstance()->GetRegionCodeForCountryCode(code, &region);
    // The library reports "ZZ" for a code it does not know; callers get an empty string instead.
    return region == "ZZ" ? std::string() : region;
}

// The national reading wins: "7911123456" with "44" is valid there, so the result is false without
// trying the international reading.
bool CarriesOwnCountryCode(std::string_view diallingCode, std::string_view digits) {
    return !IsValidNationalNumber(diallingCode, digits) && !InternationalDiallingCode(digits).empty();
}

}  // namespace missivant
