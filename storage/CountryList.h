// The country and time-zone lists of the drop-down lists in the settings pages
// and the set-up and import wizards. This is the list logic: it reads the list
// files and works out the items and the selection, so that it runs headless;
// the wx adapters (kit/ui/ComboFill) put the result into a combo box.
//
// Countries come from "countries.dat" beside the program, unless the list
// downloaded at start-up, "countries_updated.dat" in the profiles root, holds
// more than 4096 bytes (a shorter file is taken for a cut-short download).
// File format: one country per line, short code, dialling code and name
// separated by tabs, lines ending in CR LF. Time zones come from
// "timezones.dat" beside the program, one line per zone, the line being both
// the text shown and the value stored in the TimeZone setting.
//
// Free functions without state; any thread. Failures to read or write a list
// show a warning through the installed message boxes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace missivant {

namespace fs = std::filesystem;

inline constexpr char kCountriesFile[] = "countries.dat";
inline constexpr char kUpdatedCountriesFile[] = "countries_updated.dat";
inline constexpr char kTimeZonesFile[] = "timezones.dat";
// A downloaded country list of this size or smaller is ignored.
inline constexpr std::uintmax_t kMinUpdatedCountriesBytes = 4096;
// At most this many bytes of a country line are read (cut on a character boundary).
inline constexpr std::size_t kMaxCountryLineBytes = 99;
// A time-zone list is complete when the combo holds more items than this.
inline constexpr std::size_t kCompleteTimeZoneItems = 288;

// Where the list files are: the profiles root (CSettingsFile::GetProfilesRoot)
// and the program's own folder (CMissivantApp::GetAppFolder).
struct ListFolders {
    fs::path profilesRoot;
    fs::path appFolder;
};

// One item of a drop-down list: its text and its item data.
struct ComboItem {
    std::string text;
    long data = 0;
    bool operator==(const ComboItem&) const = default;
};

// The items of a list in order, and the index of the item to select (-1: none).
struct ComboContent {
    std::vector<ComboItem> items;
    int selection = -1;
};

// One country of the list downloaded from the service.
struct CountryEntry {
    std::string name;
    std::string diallingCode;
    std::string shortCode;
};

// The country list file that is read: the downloaded list in the profiles root
// when it holds more than 4096 bytes, else `fileName` in the program's folder.
fs::path CountryListPath(const std::string& fileName, const ListFolders& folders);

// The country list: "<select your country>" (item data 0), then "name (short
// code)" per line with the dialling code as item data, and the item selected by
// SelectCountryItem. Empty (no prompt, nothing selected) when `fileName` is
// empty. A file that cannot be read shows "Warning. Unable to load file %s" and
// leaves only the prompt item.
ComboContent MakeCountryComboContent(const std::string& fileName, const ListFolders& folders,
                                     const std::string& diallingCode, const std::string& shortCode);

// The first item that matches: when `shortCode` is given and the item's text is
// not empty, the item whose GetTextInBrackets equals `shortCode`; otherwise the
// item whose data equals `diallingCode` read as a number. -1 when none matches.
int SelectCountryItem(const std::vector<ComboItem>& items, const std::string& diallingCode,
                      const std::string& shortCode);

// Writes the downloaded country table to `fileName` in the profiles root, one
// line per entry with a name ("short code\tdialling code\tname" and CR LF),
// through a temporary file and a rename, so that an interrupted write never
// leaves a cut-short list. On failure shows "Warning. Unable to write file %s
// (Error %ld)" and returns false; the list in use stays as it was.
bool SaveCountries(const fs::path& profilesRoot, const std::string& fileName,
                   const std::vector<CountryEntry>& table);

// The time-zone list: "<select your time zone>" (item data 0), then each
// non-blank line of `fileName` in the program's folder (item data 0). The item
// whose text equals `select` exactly is selected; otherwise (or when `select`
// is empty) the prompt. Empty when `fileName` is empty. A file that cannot be
// read shows "Warning. Unable to load file %s" and leaves only the prompt item.
ComboContent MakeTimeZoneComboContent(const std::string& fileName, const ListFolders& folders,
                                      const std::string& select);

// The text between the last "(" and the last ")"; without a "(", the text
// before the last ")"; without a ")", empty. Takes the short code back out of a
// country item.
std::string GetTextInBrackets(std::string_view text);

}  // namespace missivant
