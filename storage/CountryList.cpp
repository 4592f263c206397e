/*
 * Turns country and time-zone list files into drop-down items with a selection, and writes a
 * country table in the format it reads. For countries, CountryListPath picks the file,
 * ReadListLines splits it, and each usable line becomes an item. SelectCountryItem then finds the
 * short code again through GetTextInBrackets, so the item text built in MakeCountryComboContent
 * and that parser must change together.
 */
#include "storage/CountryList.h"

#include <cerrno>
#include <climits>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "storage/TextUtils.h"

namespace missivant {
namespace {

constexpr char kSelectCountry[] = "<select your country>";
constexpr char kSelectTimeZone[] = "<select your time zone>";

// The lines of a list file as UTF-8 texts without CR and LF. A line that is not
// valid UTF-8 (a list written on Windows) is read as Windows-1252.
bool ReadListLines(const fs::path& path, std::vector<std::string>& lines) {
    std::string data;
    if (!ReadWholeFile(path, data)) {
        MessageBoxes().Show("Warning. Unable to load file " + path.string(), BoxIcon::Warning);
        return false;
    }
    std::size_t start = 0;
    while (start < data.size()) {
        // A last line without a line feed still counts: its end is the data size, and start then
        // passes it and ends the loop. Blank lines are stored too, and the callers drop them.
        auto end = data.find('\n', start);
        if (end == std::string::npos) end = data.size();
        std::string line = data.substr(start, end - start);
        std::erase(line, '\r');
        // The test is made line by line, so one Windows-1252 line does not change how the UTF-8
        // lines around it are read.
        if (!IsValidUtf8(line)) line = Utf8FromWindows1252(line);
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

// The leading decimal digits of `text` as a number (0 when there are none).
long LeadingNumber(std::string_view text) {
    // The text "44 20" gives 44, but "+44" gives 0, as its first character is no digit.
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // Stops while value * 10 + 9 still fits in a long, so an overlong run of digits gives its
        // leading part instead of overflowing.
        if (value > (LONG_MAX - 9) / 10) break;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A field written into the list: no tab or line break may split the line.
std::string ListField(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return out;
}

}  // namespace

fs::path CountryListPath(const std::string& fileName, const ListFolders& folders) {
    if (!folders.profilesRoot.empty()) {
        const fs::path updated = folders.profilesRoot / kUpdatedCountriesFile;
        std::error_code ec;
        // The error code form does not throw: a missing download sets ec, and the list in the
        // program's folder is used.
        const auto size = fs::file_size(updated, ec);
        if (!ec && size > kMinUpdatedCountriesBytes) return updated;
    }
    return folders.appFolder / fileName;
}

ComboContent MakeCountryComboContent(const std::string& fileName, const ListFolders& folders,
                                     const std::string& diallingCode, const std::string& shortCode) {
    ComboContent content;
    if (fileName.empty()) return content;
    content.items.push_back({kSelectCountry, 0});
    std::vector<std::string> lines;
    if (ReadListLines(CountryListPath(fileName, folders), lines)) {
        for (const std::string& raw : lines) {
            // The cut comes before the tabs are looked for. An overlong line usually loses the end
            // of its name, but if its second tab lies past the limit it is skipped.
            const std::string line = TrimBlanks(CutUtf8(raw, kMaxCountryLineBytes));
            const auto tab1 = line.find('\t');
            // Without a first tab, tab2 becomes npos as well, so the one test below covers both
            // cases.
            const auto tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
            if (tab2 == std::string::npos) continue;  // blank or broken line
            const std::string code = TrimBlanks(std::string_view(line).substr(0, tab1));
            const std::string dialling = TrimBlanks(std::string_view(line).substr(tab1 + 1, tab2 - tab1 - 1));
            const std::string name = TrimBlanks(std::string_view(line).substr(tab2 + 1));
            // A line with the fields GB, 44 and United Kingdom becomes the text "United Kingdom
            // (GB)" with item data 44.
            content.items.push_back({name + " (" + code + ")", LeadingNumber(dialling)});
        }
    }
    content.selection = SelectCountryItem(content.items, diallingCode, shortCode);
    return content;
}

int SelectCountryItem(const std::vector<ComboItem>& items, const std::string& diallingCode,
                      const std::string& shortCode) {
    const long dialling = LeadingNumber(TrimBlanks(diallingCode));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ComboItem& item = items[i];
        // The rule is chosen per item. With a short code given, the dialling code counts only for
        // items without text, so an unknown short code gives -1 for the lists built here even if
        // the number would match. Without one, the first item with the number wins, and a dialling
        // code without digits reads as 0 and selects the prompt, whose data is 0.
        const bool match = !shortCode.empty() && !item.text.empty()
                               ? GetTextInBrackets(item.text) == shortCode
                               : item.data == dialling;
        if (match) return static_cast<int>(i);
    }
    return -1;
}

bool SaveCountries(const fs::path& profilesRoot, const std::string& fileName,
                   const std::vector<CountryEntry>& table) {
    const fs::path path = profilesRoot / fileName;
    std::string data;
    for (const CountryEntry& entry : table) {
        if (entry.name.empty()) continue;
        data += ListField(entry.shortCode) + "\t" + ListField(entry.diallingCode) + "\t" +
                ListField(entry.name) + "\r\n";
    }
    std::error_code ec;
    // With an empty root the path would be relative to the current folder, so nothing is written
    // and the failure is reported as a missing path.
    if (profilesRoot.empty() || fileName.empty())
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
    else if (WriteFileAtomic(path, data, nullptr, &ec))
        return true;
    // A failed write that set no error code is shown as EIO, so the message never says error 0.
    const long code = ec ? ec.value() : EIO;
    MessageBoxes().Show(
        "Warning. Unable to write file " + path.string() + " (Error " + std::to_string(code) + ")",
        BoxIcon::Warning);
    return false;
}

ComboContent MakeTimeZoneComboContent(const std::string& fileName, const ListFolders& folders,
                                      const std::string& select) {
    ComboContent content;
    if (fileName.empty()) return content;
    content.items.push_back({kSelectTimeZone, 0});
    std::vector<std::string> lines;
    if (ReadListLines(folders.appFolder / fileName, lines)) {
        for (const std::string& raw : lines) {
            std::string line = TrimBlanks(raw);
            if (!line.empty()) content.items.push_back({std::move(line), 0});
        }
    }
    // A zone that is not in the list falls back to the prompt, whereas an unmatched country gives
    // -1.
    content.selection = 0;
    if (!select.empty()) {
        for (std::size_t i = 0; i < content.items.size(); ++i) {
            if (content.items[i].text == select) {
                content.selection = static_cast<int>(i);
                break;
            }
        }
    }
    return content;
}

std::string GetTextInBrackets(std::string_view text) {
    // Searching from the end lets a name have brackets of its own: "Congo (Brazzaville) (CG)"
    // gives "CG".
    const auto close = text.rfind(')');
    if (close == std::string_view::npos) return {};
    const auto open = text.rfind('(');
    if (open == std::string_view::npos) return std::string(text.substr(0, close));
    if (open > close) return {};
    return std::string(text.substr(open + 1, close - open - 1));
}

}  // namespace missivant
