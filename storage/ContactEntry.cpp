/*
 * Converts contacts between their in-memory texts and flags and the fixed record layout, and
 * derives the display name, formatted number and id from the stored fields. Packing writes derived
 * values as they stand, so a caller that changes the mobile number has to refresh the id and the
 * formatted number before ToRecord. Several getters store what they compute in the entry, which
 * makes their results depend on earlier calls. The wide entry takes its texts from a narrow one
 * and builds its own display name when that is empty.
 */
#include "storage/ContactEntry.h"

#include "platform/Bytes.h"
#include "platform/TextCodec.h"
#include "storage/ContactCapacity.h"
#include "storage/ContactNumberFields.h"
#include "storage/ISAMFile.h"
#include "storage/RecordFields.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {
namespace {

// Field offsets and widths of the 836-byte record.
constexpr std::size_t kIdOffset = 0;
constexpr std::size_t kReservedNumberOffset = 4;
constexpr std::size_t kTitleOffset = 8, kTitleWidth = 11;
constexpr std::size_t kFirstNameOffset = 19, kFirstNameWidth = 21;
constexpr std::size_t kSurnameOffset = 40, kSurnameWidth = 21;
constexpr std::size_t kDisplayNameOffset = 61, kDisplayNameWidth = 51;
constexpr std::size_t kMobileOffset = 112, kMobileWidth = 21;
constexpr std::size_t kFormattedOffset = 133, kFormattedWidth = 21;
constexpr std::size_t kDiallingCodeOffset = 154, kDiallingCodeWidth = 11;
constexpr std::size_t kShortCodeOffset = 165, kShortCodeWidth = 3;
// Five fields of 21 bytes follow one another from here: the last starts at 168 + 4 * 21 = 252 and
// ends before 273.
constexpr std::size_t kCustomOffset = 168, kCustomWidth = 21;
constexpr std::size_t kAddressBookOffset = 816;
constexpr std::size_t kOutlookOffset = 820;
constexpr std::size_t kReservedFlagOffset = 824;
constexpr std::size_t kInternationalOffset = 828;

// GetCustomField returns a reference, so its out-of-range answer needs a string that outlives the
// call.
const std::string kEmpty;

}  // namespace

// These settings values are only defaults: FromRecord replaces both, even with empty text.
CContactEntry::CContactEntry()
    : countryCode_(GetSettingsFile().GetCountryCode()),
      countryShortCode_(GetSettingsFile().GetCountryShortCode()) {}

// The returned reference is to the entry's own image, which the next call overwrites.
const CContactEntry::Record& CContactEntry::ToRecord() {
    firstName_ = TrimBlanks(firstName_);
    surname_ = TrimBlanks(surname_);
    displayName_ = TrimBlanks(displayName_);

    // Clears what an earlier packing left behind and gives the unused bytes 273 to 811, which
    // nothing below writes, their zeros.
    record_.fill(0);
    std::uint8_t* r = record_.data();
    PutU32(r + kIdOffset, contactId_);
    PutI32(r + kReservedNumberOffset, reservedNumber_);
    record::PutText(r, kTitleOffset, kTitleWidth, title_);
    record::PutText(r, kFirstNameOffset, kFirstNameWidth, firstName_);
    record::PutText(r, kSurnameOffset, kSurnameWidth, surname_);
    record::PutText(r, kDisplayNameOffset, kDisplayNameWidth, displayName_);
    record::PutText(r, kMobileOffset, kMobileWidth, mobileNumber_);
    record::PutText(r, kFormattedOffset, kFormattedWidth, formattedNumber_);
    record::PutText(r, kDiallingCodeOffset, kDiallingCodeWidth, countryCode_);
    record::PutText(r, kShortCodeOffset, kShortCodeWidth, countryShortCode_);
    for (int i = 0; i < kCustomFieldCount; ++i)
        record::PutText(r, kCustomOffset + i * kCustomWidth, kCustomWidth, custom_[i]);
    PutI32(r + kDeletedOffset, deleted_);
    PutI32(r + kAddressBookOffset, addressBookMarker_);
    PutI32(r + kOutlookOffset, outlookMarker_);
    PutI32(r + kReservedFlagOffset, reservedFlag_);
    PutI32(r + kInternationalOffset, international_);
    PutRecordMarker(r, kMarkerOffset);
    return record_;
}

// Does not look at the marker, so the caller has to know the record is good. The reply-link part
// and link code have no place in the record and keep their old values, which matters when one
// entry is reused for many records.
void CContactEntry::FromRecord(const Record& rec) {
    const std::uint8_t* r = rec.data();
    contactId_ = GetU32(r + kIdOffset);
    reservedNumber_ = GetI32(r + kReservedNumberOffset);
    title_ = record::GetText(r, kTitleOffset, kTitleWidth);
    firstName_ = record::GetText(r, kFirstNameOffset, kFirstNameWidth);
    surname_ = record::GetText(r, kSurnameOffset, kSurnameWidth);
    displayName_ = record::GetText(r, kDisplayNameOffset, kDisplayNameWidth);
    mobileNumber_ = record::GetText(r, kMobileOffset, kMobileWidth);
    formattedNumber_ = record::GetText(r, kFormattedOffset, kFormattedWidth);
    countryCode_ = record::GetText(r, kDiallingCodeOffset, kDiallingCodeWidth);
    countryShortCode_ = record::GetText(r, kShortCodeOffset, kShortCodeWidth);
    for (int i = 0; i < kCustomFieldCount; ++i)
        custom_[i] = record::GetText(r, kCustomOffset + i * kCustomWidth, kCustomWidth);
    deleted_ = GetI32(r + kDeletedOffset);
    addressBookMarker_ = GetI32(r + kAddressBookOffset);
    outlookMarker_ = GetI32(r + kOutlookOffset);
    reservedFlag_ = GetI32(r + kReservedFlagOffset);
    international_ = GetI32(r + kInternationalOffset);
}

// Takes just the fields that GetFormattedNumber and the id need, sparing the other texts.
// Everything else in the entry, including a formatted number already stored, stays as it was;
// GetFormattedNumber recomputes that one from the values set here.
void UnpackContactNumber(const std::uint8_t* r, CContactEntry& entry) {
    entry.SetContactID(GetU32(r + kIdOffset));
    entry.SetMobileNumber(record::GetText(r, kMobileOffset, kMobileWidth));
    entry.SetCountryCode(record::GetText(r, kDiallingCodeOffset, kDiallingCodeWidth));
    entry.SetInternational(GetI32(r + kInternationalOffset) != 0);
}

// Expects the formatted form: a leading '+' or a space makes the number invalid, whatever its
// length.
bool IsValidMobileNumber(std::string_view formattedNumber) {
    const std::size_t digits = formattedNumber.size();
    return digits >= kMinMobileDigits && digits <= kMaxMobileDigits && IsAllDigits(formattedNumber);
}

std::uint32_t CContactEntry::CalcContactID(std::string_view number) {
    return ContactIdFromNumber(number);
}

// The setters for the mobile number leave the id alone, so this has to follow them whenever the id
// should match the new number.
std::uint32_t CContactEntry::UpdateContactID() {
    contactId_ = CalcContactID(mobileNumber_);
    return contactId_;
}

// The composed name is kept, so later changes to first name or surname do not show until the
// display name is cleared. With "Ann" and no surname the result is "Ann " with its blank, which
// ToRecord and GetDisplayText trim.
const std::string& CContactEntry::GetDisplayName() {
    if (displayName_.empty()) {
        displayName_ = firstName_;
        if (!firstName_.empty()) displayName_ += ' ';
        displayName_ += surname_;
    }
    return displayName_;
}

// Computes afresh on each call, unlike GetDisplayName, so a changed number, dialling code or
// international flag takes effect here.
const std::string& CContactEntry::GetFormattedNumber() {
    // The settings' code is stored in the entry, also for an international number that does not
    // use it, and is packed with it later.
    if (countryCode_.empty()) countryCode_ = GetSettingsFile().GetCountryCode();
    formattedNumber_ =
        international_ ? DigitsOnly(mobileNumber_) : NormalizeMobileNumber(countryCode_, mobileNumber_);
    return formattedNumber_;
}

std::string CContactEntry::GetDisplayText() {
    // Trimming comes first so that a name of blanks alone counts as empty below.
    displayName_ = TrimBlanks(displayName_);
    // A number already stored is shown as it is; after a change of mobile number,
    // GetFormattedNumber has to run first.
    if (formattedNumber_.empty()) GetFormattedNumber();
    if (displayName_.empty()) {
        displayName_ = firstName_ + " " + surname_;
        // Removes the joining space when a part is missing: "" and "Lee" give "Lee", and two empty
        // names give "", which leads to the number alone.
        displayName_ = TrimBlanks(displayName_);
    }
    if (displayName_.empty()) return formattedNumber_;
    return displayName_ + " (" + formattedNumber_ + ")";
}

// Being const, it composes nothing: an empty display name comes back empty even when first name
// and surname are set.
std::string CContactEntry::GetProperty(tagQVRX_CONTACT_PROPERTY property) const {
    switch (property) {
        case CONTACT_PROPERTY_FORMATTED_NO:
            return formattedNumber_;
        case CONTACT_PROPERTY_MOBILE_NO:
            return mobileNumber_;
        case CONTACT_PROPERTY_COUNTRY_CODE:
            return countryCode_;
        case CONTACT_PROPERTY_TITLE:
            return title_;
        case CONTACT_PROPERTY_FIRST_NAME:
            return firstName_;
        case CONTACT_PROPERTY_SURNAME:
            return surname_;
        case CONTACT_PROPERTY_DISPLAY_NAME:
            return displayName_;
        case CONTACT_PROPERTY_CUSTOM_1:
        case CONTACT_PROPERTY_CUSTOM_2:
        case CONTACT_PROPERTY_CUSTOM_3:
        case CONTACT_PROPERTY_CUSTOM_4:
        case CONTACT_PROPERTY_CUSTOM_5:
            // Relies on the five custom values being consecutive: property 12 gives index 12 - 8 =
            // 4.
            return GetCustomField(property - CONTACT_PROPERTY_CUSTOM_1);
        default:
            return {};
    }
}

// A new mobile number or country code leaves the stored formatted number untouched until
// GetFormattedNumber is called.
void CContactEntry::SetProperty(tagQVRX_CONTACT_PROPERTY property, std::string value) {
    switch (property) {
        case CONTACT_PROPERTY_MOBILE_NO:
            mobileNumber_ = std::move(value);
            break;
        case CONTACT_PROPERTY_COUNTRY_CODE:
            countryCode_ = std::move(value);
            break;
        case CONTACT_PROPERTY_TITLE:
            title_ = std::move(value);
            break;
        case CONTACT_PROPERTY_FIRST_NAME:
            firstName_ = std::move(value);
            break;
        case CONTACT_PROPERTY_SURNAME:
            surname_ = std::move(value);
            break;
        case CONTACT_PROPERTY_DISPLAY_NAME:
            displayName_ = std::move(value);
            break;
        case CONTACT_PROPERTY_CUSTOM_1:
        case CONTACT_PROPERTY_CUSTOM_2:
        case CONTACT_PROPERTY_CUSTOM_3:
        case CONTACT_PROPERTY_CUSTOM_4:
        case CONTACT_PROPERTY_CUSTOM_5:
            SetCustomField(property - CONTACT_PROPERTY_CUSTOM_1, std::move(value));
            break;
        default:
            break;  // the formatted number is computed, never set
    }
}

// Each capacity is the field's width less one byte for the terminating zero, for example 51 - 1 =
// 50 for the display name. Using the same width constants as ToRecord keeps the two in step when a
// field is resized.
std::size_t ContactPropertyCapacity(tagQVRX_CONTACT_PROPERTY property) {
    switch (property) {
        case CONTACT_PROPERTY_FORMATTED_NO:
            return kFormattedWidth - 1;
        case CONTACT_PROPERTY_MOBILE_NO:
            return kMobileWidth - 1;
        case CONTACT_PROPERTY_COUNTRY_CODE:
            return kDiallingCodeWidth - 1;
        case CONTACT_PROPERTY_TITLE:
            return kTitleWidth - 1;
        case CONTACT_PROPERTY_FIRST_NAME:
            return kFirstNameWidth - 1;
        case CONTACT_PROPERTY_SURNAME:
            return kSurnameWidth - 1;
        case CONTACT_PROPERTY_DISPLAY_NAME:
            return kDisplayNameWidth - 1;
        case CONTACT_PROPERTY_CUSTOM_1:
        case CONTACT_PROPERTY_CUSTOM_2:
        case CONTACT_PROPERTY_CUSTOM_3:
        case CONTACT_PROPERTY_CUSTOM_4:
        case CONTACT_PROPERTY_CUSTOM_5:
            return kCustomWidth - 1;
        default:
            return 0;
    }
}

// The formatted number is copied as stored, so it should be computed on the contact beforehand.
// Mobile number and country code are not converted.
void CContactEntryW::SetFromContact(const CContactEntry& contact) {
    // Into the fields' own buffers: an entry filled for contact after contact
    // allocates only for a text longer than any before.
    AssignUtf16FromUtf8(displayNameW, contact.DisplayName());
    AssignUtf16FromUtf8(titleW, contact.GetTitle());
    AssignUtf16FromUtf8(firstNameW, contact.GetFirstName());
    AssignUtf16FromUtf8(surnameW, contact.GetSurname());
    for (int i = 0; i < kCustomFieldCount; ++i)
        AssignUtf16FromUtf8(customW[static_cast<std::size_t>(i)], contact.GetCustomField(i));
    AssignUtf16FromUtf8(formattedNumberW, contact.GetFormattedNumberText());
    AssignUtf16FromUtf8(linkCodeW, contact.GetLinkCode());
}

// A name built here stays until SetFromContact replaces it, so changing firstNameW or surnameW
// afterwards has no effect on it.
const std::u16string& CContactEntryW::GetDisplayNameW() {
    if (displayNameW.empty()) {
        displayNameW = firstNameW;
        if (!firstNameW.empty()) displayNameW += u' ';
        displayNameW += surnameW;
    }
    return displayNameW;
}

// The reference follows later changes to that field and must not outlive the entry.
const std::string& CContactEntry::GetCustomField(int index) const {
    if (index < 0 || index >= kCustomFieldCount) return kEmpty;
    return custom_[static_cast<std::size_t>(index)];
}

void CContactEntry::SetCustomField(int index, std::string v) {
    // An index outside 0 to 4 is dropped silently; the check comes before the cast, which would
    // turn a negative index into a huge one.
    if (index < 0 || index >= kCustomFieldCount) return;
    custom_[static_cast<std::size_t>(index)] = std::move(v);
}

}  // namespace missivant
