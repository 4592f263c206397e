// CIWizInfo: every choice of one run of the import wizard (what to import from, how
// its columns map to contact properties, which groups receive the contacts, how
// numbers and existing contacts are treated), and the import rule file (.irf) that
// keeps those choices for a later run.
//
// Rule file layout (archive form, little-endian; a BOOL is a 32-bit 0 or 1):
//   type tag "quorvex_irf_file", ISO country code, dialling code (strings);
//   column map: count, then {int32 column, int32 property} pairs;
//   tag-group map: count, then {uint32 group id, string name} pairs;
//   file path (string); import type, worksheet index, column count, tag-group count
//   (int32); default address book, manual mapping (BOOL); profile name, profile
//   password (strings; the password is always written empty); fields mapped,
//   auto-format, update existing, first row holds column names, generate names
//   (BOOL); separator (1 byte). Maps are written in ascending key order.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "storage/Archive.h"
#include "storage/ContactEntry.h"

namespace missivant {

// What an import reads from.
enum ImportType : int {
    IMPORT_TYPE_NONE = 0,
    IMPORT_TYPE_TEXT = 1,
    IMPORT_TYPE_WORKBOOK = 2,
    IMPORT_TYPE_ADDRESS_BOOK = 3,
    IMPORT_TYPE_CONTACT_FOLDERS = 4,
    IMPORT_TYPE_RULE_FILE = 5,
    IMPORT_TYPE_EXTERNAL_SOURCE = 6,
    IMPORT_TYPE_COLLECTION = 7,
};

class CIWizInfo {
public:
    static constexpr const char* kTypeTag = "quorvex_irf_file";
    static constexpr const char* kRuleExtension = ".irf";

    CIWizInfo() = default;

    // Clears every choice but the type tag, the import type, the ISO country code
    // and the modify-rule flag.
    void Reset();

    // Writes (storing archive) or reads (loading archive) the rule layout. Loading
    // throws CArchiveException on data that ends early or is malformed, and on a type
    // tag other than ours; the object may then be half-filled (use LoadRule).
    void Serialize(CArchive& ar);

    // The rule file's bytes.
    std::string ToBytes() const;
    // Saves the rule crash-safely (0600); false with `error` set on failure.
    bool SaveRule(const std::string& path, std::string& error) const;
    // Loads a rule: on any failure (unreadable, truncated, garbage, another type tag)
    // the settings stay exactly as they were and `error` tells why.
    bool LoadRule(const std::string& path, std::string& error);
    bool LoadRuleBytes(const std::string& bytes, std::string& error);

    CContactPropertyMap columnMap;                   // column (from 0) -> property
    std::map<std::uint32_t, std::string> tagGroups;  // group id -> group name
    std::string typeTag = kTypeTag;
    std::string filePath;
    std::int32_t importType = IMPORT_TYPE_NONE;
    std::int32_t worksheetIndex = 0;  // 1-based; below 1 = not chosen
    std::int32_t columnCount = 0;
    std::int32_t tagGroupCount = 0;
    bool defaultAddressBook = false;
    bool manualMapping = false;
    std::string profileName;
    std::string profilePassword;  // memory only, never written
    bool fieldsMapped = false;
    bool autoFormat = false;
    std::string diallingCode;
    bool updateExisting = false;
    bool firstRowHoldsNames = false;
    bool generateNames = false;
    std::uint8_t separator = 0;  // 0 automatic, 9 TAB, ',' or any character typed
    std::string isoCountryCode;
    bool modifyRule = false;  // not saved
};

}  // namespace missivant
