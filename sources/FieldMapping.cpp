/*
 * Turns the columns of a text file or worksheet into contact property numbers. A preview loader
 * reads the first rows and their headings, BestGuess proposes a number for each heading it
 * recognises, and CollectMapping checks the chosen numbers and writes them to the column map;
 * HeadersOfMap goes the other way. The steps share a plain vector indexed by column position,
 * where 0 means no property, 2 the mobile number, 5 to 7 the names and 8 to 12 the custom fields.
 * Nothing is kept between calls, so the caller carries headings and numbers from one step to the
 * next.
 */
#include "sources/FieldMapping.h"

#include <algorithm>
#include <fstream>
#include <set>

#include "platform/TextCodec.h"
#include "sources/ImportSources.h"
#include "sources/TextRecords.h"

namespace missivant {

namespace {

// Changes only A to Z, independent of the locale, so the bytes of multi-byte UTF-8 characters pass
// through unchanged.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

// A heading as Best Guess compares it: lower case, blanks and hyphens as underscores
// ("Mobile No" and "mobile-no" read as "mobile_no").
std::string HeadingKey(const std::string& text) {
    std::string key = Lower(text);
    std::replace_if(
        key.begin(), key.end(), [](char c) { return c == ' ' || c == '-'; }, '_');
    return key;
}

// An empty part counts as not contained, although find would report it at position 0. BestGuess
// relies on this: a missing custom name would otherwise match every heading.
bool Contains(const std::string& text, const std::string& part) {
    return !part.empty() && text.find(part) != std::string::npos;
}

// A value as the preview shows it: bytes that are no UTF-8 each become U+FFFD, so
// the rest of the value still shows.
void MakeShowable(std::string& text) {
    if (IsValidUtf8(text)) return;
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t at = pos;
        char32_t cp = 0;
        if (DecodeUtf8(text, pos, cp)) {
            out.append(text, at, pos - at);
        } else {
            out += "\xEF\xBF\xBD";
            // Resumes one byte after the failed start, wherever the decoder left the position, so
            // a valid character right behind a bad byte is kept.
            pos = at + 1;
        }
    }
    text = std::move(out);
}

void MakeShowable(std::vector<std::string>& values) {
    for (std::string& value : values) MakeShowable(value);
}

}  // namespace

std::string PropertyName(int property, const std::vector<std::string>& customNames) {
    switch (property) {
        case 1:
            return "Formatted Mobile No";
        case 2:
            return "Mobile No";
        case 3:
            return "Country Code";
        case 4:
            return "Title";
        case 5:
            return "First Name";
        case 6:
            return "Surname";
        case 7:
            return "Display Name";
        default:
            // Custom names start at property 8, so 8 reads customNames[0] and 12 reads
            // customNames[4]; a number without a name gives an empty text.
            if (property >= 8 && property <= 12 &&
                static_cast<std::size_t>(property - 8) < customNames.size())
                return customNames[static_cast<std::size_t>(property - 8)];
            return {};
    }
}

// Both the ignore and the hide entry carry 0, so the number alone cannot tell them apart; the
// caption must. At most five custom names are added, and the list is sorted by byte value, upper
// case before lower case.
std::vector<std::pair<std::string, int>> FieldChoices(const std::vector<std::string>& customNames) {
    std::vector<std::pair<std::string, int>> choices = {
        {mapping_texts::kIgnore, 0},
        {mapping_texts::kHide, 0},
        {"Title", 4},
        {"First Name", 5},
        {"Surname", 6},
        {"Display Name", 7},
        {"Mobile Number", 2},
    };
    for (std::size_t k = 0; k < 5 && k < customNames.size(); ++k)
        choices.emplace_back(customNames[k], static_cast<int>(8 + k));
    std::stable_sort(choices.begin(), choices.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return choices;
}

std::string UnmappedCaption(int number) {
    return std::string(" (").append(std::to_string(number)).append(") Click to map");
}

std::vector<std::string> SeparatorItems(std::uint8_t separator) {
    std::vector<std::string> items = {"Auto Detect", "{TAB}", "{COMMA}"};
    // The fourth item exists only for a separator that SeparatorItemIndex places at 3, so that
    // index is valid in this list. For ';' the list gains ";" at position 3; for a comma it stays
    // at three items.
    if (SeparatorItemIndex(separator) == 3) items.emplace_back(1, static_cast<char>(separator));
    return items;
}

int SeparatorItemIndex(std::uint8_t separator) {
    if (separator == 0 || separator > 127) return 0;
    if (separator == '\t') return 1;
    if (separator == ',') return 2;
    return 3;
}

// Reverses SeparatorItems. The fixed captions are compared first, since "{TAB}" would otherwise
// yield its first character '{'. Other text counts by its first byte alone, and a byte above 127
// falls back to 0, auto detect.
std::uint8_t SeparatorOfText(const std::string& text) {
    if (text == "Auto Detect") return 0;
    if (text == "{TAB}") return '\t';
    if (text == "{COMMA}") return ',';
    if (text.empty()) return 0;
    const auto c = static_cast<std::uint8_t>(text[0]);
    return c > 127 ? 0 : c;
}

PreviewTable LoadTextPreview(std::istream& in, std::uint8_t separator, bool ignoreFirstRow) {
    PreviewTable table;
    CTextRecordReader reader(in, separator);
    std::vector<std::string> fields;
    // The heading record counts towards kPreviewRows, so ignoring the first row leaves one row
    // fewer to show. Testing n first avoids reading a record beyond the limit.
    for (int n = 0; n < kPreviewRows && reader.Next(fields); ++n) {
        if (static_cast<int>(fields.size()) > kMaxColumns) {
            table.error = mapping_texts::kTooManyColumns;
            return table;
        }
        MakeShowable(fields);
        if (n == 0) {
            table.columnNames = fields;
            table.columnCount = static_cast<int>(fields.size());
            if (ignoreFirstRow) continue;
        }
        // The first record fixes the width: with three headings, a record of two fields gains an
        // empty one and a record of five loses its last two. Every row thus has columnCount cells.
        fields.resize(static_cast<std::size_t>(table.columnCount));
        table.rows.push_back(std::move(fields));
    }
    // A read error does not discard the rows gathered before it; the caller gets both.
    table.error = reader.Error();
    return table;
}

PreviewTable LoadTextPreview(const std::string& path, std::uint8_t separator, bool ignoreFirstRow) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        PreviewTable table;
        table.error = mapping_texts::kCannotOpen;
        return table;
    }
    return LoadTextPreview(in, separator, ignoreFirstRow);
}

PreviewTable LoadWorkbookPreview(IWorkbook& workbook, int worksheetIndex, bool ignoreFirstRow) {
    PreviewTable table;
    if (!workbook.SelectWorksheet(worksheetIndex < 1 ? 1 : worksheetIndex)) return table;
    workbook.ReadUsedRange();
    table.error = workbook.GetReadError();
    const int rows = workbook.GetRowCount();
    table.columnCount = workbook.GetColumnCount();
    // A sheet with fewer than two rows yields no headings or rows, though the column count and any
    // read error are already set.
    if (rows < 2) return table;
    for (int r = 0; r < std::min(rows, kPreviewRows); ++r) {
        std::vector<std::string> cells;
        cells.reserve(static_cast<std::size_t>(table.columnCount));
        for (int j = 0; j < table.columnCount; ++j) cells.push_back(workbook.GetCellText(j, r));
        MakeShowable(cells);
        if (r == 0) {
            table.columnNames = cells;
            if (ignoreFirstRow) continue;
        }
        table.rows.push_back(std::move(cells));
    }
    return table;
}

// Entries already in headers stay unless a rule matches their column. For each property the first
// matching column normally wins, because taken blocks later ones; it starts empty and records only
// what this call assigns. Rules run in order, so a later match on the same column replaces the
// earlier number.
std::vector<int> BestGuess(const std::vector<std::string>& columnNames, std::vector<int> headers,
                           const std::vector<std::string>& customNames) {
    if (headers.size() < columnNames.size()) headers.resize(columnNames.size(), 0);
    std::set<int> taken;
    auto map = [&](std::size_t column, int property) {
        if (taken.count(property)) return;
        taken.insert(property);
        headers[column] = property;
    };
    for (std::size_t i = 0; i < columnNames.size(); ++i) {
        const std::string name = HeadingKey(columnNames[i]);
        if (Contains(name, "title")) map(i, 4);
        if (name == "name") {
            // A column named "name" takes First Name even when an earlier rule took it.
            taken.erase(5);
            map(i, 5);
        } else if (Contains(name, "first_name")) {
            map(i, 5);
        }
        if (Contains(name, "surname")) map(i, 6);
        if (Contains(name, "display_name")) map(i, 7);
        if (Contains(name, "mobile_no")) {
            // The number as the user stored it wins over the formatted one of an export.
            for (std::size_t k = 0; k < i; ++k)
                if (headers[k] == 2 && Contains(HeadingKey(columnNames[k]), "formatted_no")) {
                    // Both the column and the taken mark must be released, or the map call below
                    // would refuse property 2. Headings "Formatted No" and "Mobile No" first give
                    // 2, 0 and end as 0, 2.
                    headers[k] = 0;
                    taken.erase(2);
                }
            map(i, 2);
        } else if (Contains(name, "mobile") || Contains(name, "formatted_no")) {
            map(i, 2);
        }
        if (Contains(name, "country_code")) map(i, 3);
        for (int k = 1; k <= 5; ++k) {
            const std::string custom = static_cast<std::size_t>(k - 1) < customNames.size()
                                           ? HeadingKey(customNames[k - 1])
                                           : std::string();
            // A column matches custom field k by the generic "custom_k" or by the user's own name
            // for it; k = 1 gives property 8.
            if (Contains(name, "custom_" + std::to_string(k)) || Contains(name, custom)) map(i, 7 + k);
        }
    }
    return headers;
}

std::string GuessReport(const std::vector<int>& headers) {
    const auto has = [&](int p) { return std::find(headers.begin(), headers.end(), p) != headers.end(); };
    const bool mobile = has(2);
    const bool name = has(5) || has(6) || has(7);
    if (mobile && name) return mapping_texts::kGuessDone;
    if (mobile) return mapping_texts::kGuessNoName;
    if (name) return mapping_texts::kGuessNoMobile;
    return mapping_texts::kGuessNothing;
}

// The map is cleared and filled for all columns, zeros included, even when the result is not Ok,
// so the result must be checked before the map is used. Duplicates are reported ahead of missing
// fields: 2, 5, 5 gives Duplicate, while 2, 0 gives Ok only if names are generated.
MappingCheck CollectMapping(const std::vector<int>& headers, int columnCount, bool generateNames,
                            CContactPropertyMap& columnMap) {
    columnMap.clear();
    std::set<int> seen;
    bool duplicate = false;
    for (int i = 0; i < columnCount; ++i) {
        const int property =
            static_cast<std::size_t>(i) < headers.size() ? headers[static_cast<std::size_t>(i)] : 0;
        columnMap[i] = static_cast<tagQVRX_CONTACT_PROPERTY>(property);
        // Zero is left out of seen, so any number of columns may stay unmapped without counting as
        // duplicates.
        if (property != 0 && !seen.insert(property).second) duplicate = true;
    }
    if (duplicate) return MappingCheck::Duplicate;
    const bool mobile = seen.count(2) != 0;
    const bool name = seen.count(5) || seen.count(6) || seen.count(7);
    if (!mobile || (!generateNames && !name)) return MappingCheck::Insufficient;
    return MappingCheck::Ok;
}

std::vector<int> HeadersOfMap(const CContactPropertyMap& columnMap, int columnCount) {
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // size.
    std::vector<int> headers(static_cast<std::size_t>(std::max(columnCount, 0)), 0);
    for (const auto& [column, property] : columnMap)
        if (column >= 0 && column < columnCount && property >= 1 && property <= 12)
            headers[static_cast<std::size_t>(column)] = property;
    return headers;
}

}  // namespace missivant
