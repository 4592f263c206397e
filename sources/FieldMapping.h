// The rules of the field mapping dialog without its windows: the preview of a text
// file or a worksheet (the first 25 rows only), the separator list, the property
// choices of a column header, Best Guess and the collection of the headers into the
// settings' column map with its checks.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "sources/ImportSettings.h"

namespace missivant {

class IWorkbook;

namespace mapping_texts {
inline constexpr char kGuidance[] =
    "Map the fields from the import file to those of Missivant. Click column headings to map fields, or "
    "click "
    "the 'Best Guess' button. You must map at least the mobile number field, and preferably also the Name "
    "Surname fields. The remainder of the fields are optional.";
inline constexpr char kPreviewNote[] =
    "Note: this preview table only displays the first 25 rows. All rows will however be imported.";
inline constexpr char kIgnore[] = "<Ignore this field>";
inline constexpr char kHide[] = "<Hide this field>";
inline constexpr char kDuplicate[] =
    "You may only map to a single Contact Property field.\n\nSome fields have been mapped more than once.";
inline constexpr char kInsufficient[] =
    "Insufficient mapped fields.\n\nYou must map at least one identifying field (Name, Surname or Display "
    "Name), as well as the Mobile Number.\n\nTo map fields, click the column headers of the preview table "
    "and "
    "select a Missivant field from the drop-down list.";
inline constexpr char kGuessDone[] =
    "Required fields have been mapped.\n\nContinue mapping any other fields if you need to, then click OK "
    "when "
    "done.";
inline constexpr char kGuessNoName[] =
    "The mobile number field has been mapped, but no name fields (name , surname or display name) have been "
    "mapped as required.\n\n Either map the required fields or select the option to automatically generate "
    "sequential names at import time.";
inline constexpr char kGuessNoMobile[] =
    "A name field has been mapped, but the mobile number field has not.\n\nClick the heading of the column "
    "that holds the mobile numbers and select 'Mobile Number' from the drop down list.";
inline constexpr char kGuessNothing[] =
    "Unable to automatically determine field mappings.\n\nClick the Heading column of each field you want to "
    "map and select the appropriate mapping from the drop down list.";
inline constexpr char kCannotOpen[] =
    "Unable to open the file. Please ensure the file exists and that it is not currently open by another "
    "application.";
inline constexpr char kTooManyColumns[] =
    "The selected import file may be corrupt or is exceptionally large. Missivant has a limit of 500 columns "
    "per import file.";
inline constexpr char kNoWorksheets[] =
    "Unable to retrieve the Worksheets in this Excel Workbook.\n\nPlease ensure that the file exists and "
    "that "
    "it is not in use by another application.";
}  // namespace mapping_texts

inline constexpr int kPreviewRows = 25;
inline constexpr int kMaxColumns = 500;

// The name a mapped header shows for a property (1 to 12; custom fields by the
// settings' names); empty for any other.
std::string PropertyName(int property, const std::vector<std::string>& customNames);
// The field choices of a header, (text, property), sorted by text.
std::vector<std::pair<std::string, int>> FieldChoices(const std::vector<std::string>& customNames);
// The caption of an unmapped column (`number` counts from 1 in text and workbook previews alike).
std::string UnmappedCaption(int number);

// The separator list: "Auto Detect", "{TAB}", "{COMMA}" and, for any other
// separator, that character as a fourth item.
std::vector<std::string> SeparatorItems(std::uint8_t separator);
// The item that shows `separator`.
int SeparatorItemIndex(std::uint8_t separator);
// The separator of an item's text (or text typed into the box).
std::uint8_t SeparatorOfText(const std::string& text);

// A preview table: the first row's fields name the columns.
struct PreviewTable {
    std::vector<std::string> columnNames;
    std::vector<std::vector<std::string>> rows;
    int columnCount = 0;
    std::string error;  // the message shown when the preview failed
};
// The first 25 lines of a text file, cleaned and split as the import does; reads no
// further.
PreviewTable LoadTextPreview(std::istream& in, std::uint8_t separator, bool ignoreFirstRow);
PreviewTable LoadTextPreview(const std::string& path, std::uint8_t separator, bool ignoreFirstRow);
// The first 25 rows of the selected worksheet of an open workbook (`error`: why the
// sheet could not be read).
PreviewTable LoadWorkbookPreview(IWorkbook& workbook, int worksheetIndex, bool ignoreFirstRow);

// Best Guess over the column names: the headers' properties (0 unmapped) after the
// guess, starting from `headers`.
std::vector<int> BestGuess(const std::vector<std::string>& columnNames, std::vector<int> headers,
                           const std::vector<std::string>& customNames);
// The report of a guess by the headers it left.
std::string GuessReport(const std::vector<int>& headers);

enum class MappingCheck { Ok, Duplicate, Insufficient };
// Fills the column map (every column below `columnCount`, 0 included) from the
// headers; Duplicate when a property is mapped twice, Insufficient when the mobile
// number or (without generated names) every name is missing.
MappingCheck CollectMapping(const std::vector<int>& headers, int columnCount, bool generateNames,
                            CContactPropertyMap& columnMap);
// The headers that show a column map (properties 1 to 12 only).
std::vector<int> HeadersOfMap(const CContactPropertyMap& columnMap, int columnCount);

}  // namespace missivant
