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
#include <string>
#include <string_view>

namespace missivant {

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

}  // namespace missivant
