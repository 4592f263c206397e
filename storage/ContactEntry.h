// CContactEntry: the in-memory form of one contact, whatever its source (the
// contacts file, an external source, the sender of an Inbox row), with the packer
// and unpacker of its 836-byte record in contacts_fs2.dat and the contact-id rule.
// Entries are plain values: copied, passed and held by value. The contact stores
// and dialogs (contacts/) build on it; the record files here pack and unpack it.
//
// Record of contacts_fs2.dat, 836 bytes, little-endian:
//   0   4  contact id (uint32; never 0 in the file)
//   4   4  reserved number (contact value A)
//   8  11  title             19  21 first name       40  21 surname
//  61  51  display name     112  21 mobile number   133  21 formatted number
// 154  11  dialling code    165   3 country code
// 168 105  custom fields 1-5, 21 bytes each (168, 189, 210, 231, 252)
// 273 539  unused, zero
// 812   4  deleted flag     816   4 address-book marker (contact value B)
// 820   4  Outlook marker (contact value C)    824 4 reserved flag (contact value D)
// 828   4  international flag                  832 4 marker 15769
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace missivant {

// The texts of a contact by number, as imports, exports, external sources and
// personalisation name them.
enum tagQVRX_CONTACT_PROPERTY : int {
    CONTACT_PROPERTY_NONE = 0,
    CONTACT_PROPERTY_FORMATTED_NO = 1,  // read only
    CONTACT_PROPERTY_MOBILE_NO = 2,
    CONTACT_PROPERTY_COUNTRY_CODE = 3,
    CONTACT_PROPERTY_TITLE = 4,
    CONTACT_PROPERTY_FIRST_NAME = 5,
    CONTACT_PROPERTY_SURNAME = 6,
    CONTACT_PROPERTY_DISPLAY_NAME = 7,
    CONTACT_PROPERTY_CUSTOM_1 = 8,
    CONTACT_PROPERTY_CUSTOM_2 = 9,
    CONTACT_PROPERTY_CUSTOM_3 = 10,
    CONTACT_PROPERTY_CUSTOM_4 = 11,
    CONTACT_PROPERTY_CUSTOM_5 = 12,
};

// Column index of an import file or external source -> the contact text it feeds.
using CContactPropertyMap = std::map<int, tagQVRX_CONTACT_PROPERTY>;

// The rule every way a contact's number comes in (typed in the contact dialog or a
// recipient line, imported) uses: a mobile number messages can go to has, in its
// formatted form (country code and subscriber digits), from 7 to 15 digits. An
// international number never has more (ITU-T E.164), and no country's mobile
// numbers have fewer together with their country code.
inline constexpr std::size_t kMinMobileDigits = 7;
inline constexpr std::size_t kMaxMobileDigits = 15;
// True when `formattedNumber` consists of digits only, from kMinMobileDigits to
// kMaxMobileDigits of them.
bool IsValidMobileNumber(std::string_view formattedNumber);

class CContactEntry {
public:
    static constexpr std::size_t kRecordSize = 836;
    static constexpr std::size_t kMarkerOffset = 832;
    static constexpr std::size_t kDeletedOffset = 812;
    static constexpr int kCustomFieldCount = 5;
    using Record = std::array<std::uint8_t, kRecordSize>;

    // A new entry: empty texts, numbers 0, position and source index -1, and the
    // dialling code and country code of the settings (CountryCode, CountryShortCode).
    CContactEntry();

    // Trims the first name, surname and display name (in the entry), then packs every
    // stored field into the entry's record image (zeroed first) with the marker.
    const Record& ToRecord();
    // Sets every stored field from a record; the record position, the source index
    // and the entry's record image are left as they are.
    void FromRecord(const Record& record);
    static int GetRecordSize() { return static_cast<int>(kRecordSize); }
    const Record& GetRecord() const { return record_; }

    // The contact id rule: the decimal digits of `number` up to its first '.', the
    // last nine of them (all when fewer), with "1" in front, read as a number.
    // A number without digits gives 1; ids below 2 never denote a real number.
    static std::uint32_t CalcContactID(std::string_view number);
    // Computes the id from the entry's mobile number, stores and returns it.
    std::uint32_t UpdateContactID();
    std::uint32_t GetContactID() const { return contactId_; }
    // Stores an id without computing it; gives the previous one.
    std::uint32_t SetContactID(std::uint32_t id) {
        const auto old = contactId_;
        contactId_ = id;
        return old;
    }

    // The display name; when empty it is first set to the first name, a space (only
    // when the first name is not empty) and the surname.
    const std::string& GetDisplayName();

    // The number the service is sent to, computed, stored and returned: the digits of
    // the mobile number when the international flag is set, otherwise its
    // international form for the dialling code (taken from the settings when the
    // entry has none).
    const std::string& GetFormattedNumber();
    // Computes the formatted number and tells whether it is a valid mobile number
    // (IsValidMobileNumber).
    bool HasValidMobileNumber() { return IsValidMobileNumber(GetFormattedNumber()); }
    // What lists and messages show: "name (number)", or the formatted number alone
    // when the contact has no name. Trims the display name, computes the formatted
    // number when none is stored and makes the display name from first name and
    // surname when empty (all in the entry).
    std::string GetDisplayText();

    // The text a property names, as stored (the formatted number is not computed);
    // empty for any other value.
    std::string GetProperty(tagQVRX_CONTACT_PROPERTY property) const;
    // Sets the text of properties 2 to 12; the formatted number and unknown values
    // are ignored. The contact id is not recomputed.
    void SetProperty(tagQVRX_CONTACT_PROPERTY property, std::string value);

    const std::string& DisplayName() const { return displayName_; }
    void SetDisplayName(std::string v) { displayName_ = std::move(v); }
    const std::string& GetMobileNumber() const { return mobileNumber_; }
    void SetMobileNumber(std::string v) { mobileNumber_ = std::move(v); }
    const std::string& GetFormattedNumberText() const { return formattedNumber_; }
    void SetFormattedNumber(std::string v) { formattedNumber_ = std::move(v); }
    const std::string& GetTitle() const { return title_; }
    void SetTitle(std::string v) { title_ = std::move(v); }
    const std::string& GetFirstName() const { return firstName_; }
    void SetFirstName(std::string v) { firstName_ = std::move(v); }
    const std::string& GetSurname() const { return surname_; }
    void SetSurname(std::string v) { surname_ = std::move(v); }
    // Custom fields 1 to 5 (index 0 to 4); an index out of range gives empty text.
    const std::string& GetCustomField(int index) const;
    void SetCustomField(int index, std::string v);
    const std::string& GetCountryCode() const { return countryCode_; }
    void SetCountryCode(std::string v) { countryCode_ = std::move(v); }
    const std::string& GetCountryShortCode() const { return countryShortCode_; }
    void SetCountryShortCode(std::string v) { countryShortCode_ = std::move(v); }
    const std::string& GetReplyLinkPart() const { return replyLinkPart_; }
    void SetReplyLinkPart(std::string v) { replyLinkPart_ = std::move(v); }
    const std::string& GetLinkCode() const { return linkCode_; }
    void SetLinkCode(std::string v) { linkCode_ = std::move(v); }

    std::int32_t GetReservedNumber() const { return reservedNumber_; }
    void SetReservedNumber(std::int32_t v) { reservedNumber_ = v; }
    bool IsDeleted() const { return deleted_ != 0; }
    void SetDeleted(bool v) { deleted_ = v ? 1 : 0; }
    std::int32_t GetAddressBookMarker() const { return addressBookMarker_; }
    void SetAddressBookMarker(std::int32_t v) { addressBookMarker_ = v; }
    std::int32_t GetOutlookMarker() const { return outlookMarker_; }
    void SetOutlookMarker(std::int32_t v) { outlookMarker_ = v; }
    std::int32_t GetReservedFlag() const { return reservedFlag_; }
    void SetReservedFlag(std::int32_t v) { reservedFlag_ = v; }
    bool IsInternational() const { return international_ != 0; }
    void SetInternational(bool v) { international_ = v ? 1 : 0; }

    // Byte offset of the record in the contacts file; -1 = not stored.
    std::int32_t GetFilePosition() const { return filePosition_; }
    void SetFilePosition(std::int32_t v) { filePosition_ = v; }
    // Index of the external source the entry was loaded from; -1 for every other entry.
    std::int32_t GetSourceIndex() const { return sourceIndex_; }
    void SetSourceIndex(std::int32_t v) { sourceIndex_ = v; }

private:
    std::string displayName_;
    std::string mobileNumber_;
    std::int32_t reservedNumber_ = 0;
    Record record_{};
    std::uint32_t contactId_ = 0;
    std::int32_t deleted_ = 0;
    std::int32_t filePosition_ = -1;
    std::int32_t addressBookMarker_ = 0;
    std::int32_t outlookMarker_ = 0;
    std::int32_t reservedFlag_ = 0;
    std::int32_t international_ = 0;
    std::string formattedNumber_;
    std::string title_;
    std::string firstName_;
    std::string surname_;
    std::array<std::string, kCustomFieldCount> custom_;
    std::string countryCode_;
    std::string countryShortCode_;
    std::int32_t sourceIndex_ = -1;
    std::string replyLinkPart_;
    std::string linkCode_;
};

// A contact with its texts in UTF-16, for putting contact fields into Unicode
// message texts. Copies copy everything (the entry and the wide texts).
class CContactEntryW : public CContactEntry {
public:
    CContactEntryW() = default;

    // The eleven texts of `contact`, converted to UTF-16 into the wide fields (the
    // entry part is left as it is).
    void SetFromContact(const CContactEntry& contact);
    // The wide display name; when empty it is first set to the wide first name, a
    // space when the first name is not empty, and the wide surname.
    const std::u16string& GetDisplayNameW();

    std::u16string displayNameW;
    std::u16string titleW;
    std::u16string firstNameW;
    std::u16string surnameW;
    std::array<std::u16string, kCustomFieldCount> customW;
    std::u16string formattedNumberW;
    std::u16string linkCodeW;
};

}  // namespace missivant
