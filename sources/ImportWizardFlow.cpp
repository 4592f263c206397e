/*
 * Makes the wizard's decisions as functions of their arguments, without a window: which page
 * follows which, what the buttons say, where a dropped file leads and which texts are shown. A
 * step is a position in the page list of an import type, while a page is a fixed number, so the
 * same step can mean different pages for different types. Routing a dropped file and describing a
 * chosen one also read the disk, since both judge a file by its contents.
 */
#include "sources/ImportWizardFlow.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>

#include "sources/ImportSources.h"
#include "sources/TextRecords.h"
#include "storage/CountryList.h"
#include "storage/FileUtils.h"
#include "storage/SystemUtils.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

constexpr int kMaxShownPath = 75;

// Negative counts become 0 before the cast; -1 would otherwise turn into 4294967295.
std::string Grouped(int value) {
    return FormatNumberGrouped(static_cast<std::uint32_t>(std::max(value, 0)));
}

}  // namespace

// The position in the list is the step, the value is the page. While no type is chosen, the text
// list applies. The default address book drops page 3, so page 5 moves from step 4 to step 3. Type
// 5 has no list, which PageOfStep turns into the intro.
std::vector<int> CImportWizardFlow::PageSequence(int type, bool defaultAddressBook) {
    switch (type) {
        case IMPORT_TYPE_NONE:
        case IMPORT_TYPE_TEXT:
        case IMPORT_TYPE_WORKBOOK:
            return {7, 0, 3, 4, 5, 6, 8};
        case IMPORT_TYPE_ADDRESS_BOOK:
            return defaultAddressBook ? std::vector<int>{7, 0, 2, 5, 6, 8}
                                      : std::vector<int>{7, 0, 2, 3, 5, 6, 8};
        case IMPORT_TYPE_CONTACT_FOLDERS:
            return {7, 0, 1, 5, 6, 8};
        case IMPORT_TYPE_EXTERNAL_SOURCE:
        case IMPORT_TYPE_COLLECTION:
            return {5, 6, 8};
        default:
            return {};
    }
}

// A step outside the list, negative ones included, gives the intro page. For a text import, step 2
// is page 3 and step 7 is already outside.
int CImportWizardFlow::PageOfStep(int type, bool defaultAddressBook, int step) {
    const std::vector<int> pages = PageSequence(type, defaultAddressBook);
    if (step < 0 || step >= static_cast<int>(pages.size())) return IMPORT_PAGE_INTRO;
    return pages[static_cast<std::size_t>(step)];
}

// Answers only for text, workbook, no type yet, and an address book that is not the default one;
// for the others the list stays empty and the result is -1. Page 4 of a workbook import gives 3.
int CImportWizardFlow::IndexOfPage(int type, bool defaultAddressBook, int page) {
    std::vector<int> pages;
    if (type == IMPORT_TYPE_NONE || type == IMPORT_TYPE_TEXT || type == IMPORT_TYPE_WORKBOOK)
        pages = PageSequence(IMPORT_TYPE_TEXT, false);
    else if (type == IMPORT_TYPE_ADDRESS_BOOK && !defaultAddressBook)
        pages = PageSequence(IMPORT_TYPE_ADDRESS_BOOK, false);
    const auto it = std::find(pages.begin(), pages.end(), page);
    return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

// For the types with a case of their own this is the last index of PageSequence, so both must
// change together: seven text pages end at step 6.
int CImportWizardFlow::GetDoneStep(int type, bool defaultAddressBook) {
    switch (type) {
        case IMPORT_TYPE_NONE:
        case IMPORT_TYPE_TEXT:
        case IMPORT_TYPE_WORKBOOK:
            return 6;
        case IMPORT_TYPE_ADDRESS_BOOK:
            return defaultAddressBook ? 5 : 6;
        case IMPORT_TYPE_CONTACT_FOLDERS:
            return 5;
        default:
            return 0;
    }
}

int CImportWizardFlow::InitialStep(int type, bool defaultAddressBook, bool ruleLoaded) {
    switch (type) {
        case IMPORT_TYPE_TEXT:
        case IMPORT_TYPE_WORKBOOK:
            return IndexOfPage(type, defaultAddressBook, IMPORT_PAGE_MAP_FIELDS);
        case IMPORT_TYPE_ADDRESS_BOOK:
            // False is needed here whatever the caller's flag says: with true, IndexOfPage has no
            // list and returns -1.
            return IndexOfPage(type, false, IMPORT_PAGE_TAG_GROUPS);
        case IMPORT_TYPE_RULE_FILE:
            // A rule that did not load leaves step 0, which type 5 shows as the intro.
            (void)ruleLoaded;
            return 0;
        case IMPORT_TYPE_EXTERNAL_SOURCE:
        case IMPORT_TYPE_COLLECTION:
            return 0;
        default:
            return 1;
    }
}

// With an opened rule, Back leads to step 1 from any step; otherwise it stops at 0.
int CImportWizardFlow::BackStep(int step, bool ruleOpened) {
    if (ruleOpened) return 1;
    return step > 0 ? step - 1 : step;
}

// Each case changes only what its page needs; the rest keeps the defaults of Buttons. On the file
// and mapping pages, Next follows the matching flag.
CImportWizardFlow::Buttons CImportWizardFlow::ButtonsFor(int page, int type, bool fileChosen,
                                                         bool fieldsMapped, bool ruleOpened) {
    Buttons b;
    switch (page) {
        case IMPORT_PAGE_INTRO:
            b.ruleShown = true;
            b.ruleLabel = import_texts::kOpenSavedRule;
            b.backShown = false;
            break;
        case IMPORT_PAGE_SELECT_FILE:
            b.nextEnabled = fileChosen;
            if (fileChosen) b.cancelLabel = "&Cancel";
            break;
        case IMPORT_PAGE_MAP_FIELDS:
            b.nextEnabled = fieldsMapped;
            if (fieldsMapped) b.cancelLabel = "&Cancel";
            break;
        case IMPORT_PAGE_DONE:
            b.ruleShown = !ruleOpened;
            b.ruleLabel = import_texts::kSaveAsRule;
            b.backShown = false;
            b.nextShown = false;
            b.nextEnabled = false;
            b.cancelLabel = "&Finish";
            break;
        default:
            b.cancelLabel = "&Cancel";
            break;
    }
    // Comes after the switch so that it overrides the intro and Done pages, which set ruleShown
    // themselves.
    if (type == IMPORT_TYPE_EXTERNAL_SOURCE || type == IMPORT_TYPE_COLLECTION) b.ruleShown = false;
    return b;
}

// A dot marks the name as complete: "people" becomes "people.irf", "people.txt" stays as typed.
std::string CImportWizardFlow::RuleFileName(const std::string& chosen) {
    if (chosen.find('.') != std::string::npos) return chosen;
    return chosen + CIWizInfo::kRuleExtension;
}

// The expected head comes from serialising empty settings, so it follows the archive's own string
// format. Only 17 bytes are compared, 1 for the length and 16 for the tag; whether the rest loads
// is for LoadRule to find out.
bool LooksLikeRuleFile(const std::string& path) {
    CIWizInfo empty;
    const std::string bytes = empty.ToBytes();
    // The type tag with its length prefix.
    const std::size_t tagBytes = 1 + std::char_traits<char>::length(CIWizInfo::kTypeTag);
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string head(tagBytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(tagBytes));
    return in.gcount() == static_cast<std::streamsize>(tagBytes) && head == bytes.substr(0, tagBytes);
}

// Spreadsheet extensions decide at once, before any content detection; other names are judged by
// DetectFileType. A file called just "xls" has no dot and so takes the second way.
DroppedFileRoute RouteDroppedFile(const std::string& path) {
    const std::string extension = GetFileExtensionLower(GetFileNameFromPath(path));
    const bool hasDot = GetFileNameFromPath(path).find('.') != std::string::npos;
    if (hasDot && (extension == "xlsx" || extension == "xls" || extension == "ods"))
        return {IMPORT_TYPE_WORKBOOK, IMPORT_PAGE_MAP_FIELDS};
    switch (DetectFileType(path, false)) {
        case ImportFileType::CommaSeparated:
        case ImportFileType::TabDelimited:
        case ImportFileType::Text:
            return {IMPORT_TYPE_TEXT, IMPORT_PAGE_MAP_FIELDS};
        case ImportFileType::CompoundDocument:
        case ImportFileType::OpenDocumentSpreadsheet:
            return {IMPORT_TYPE_WORKBOOK, IMPORT_PAGE_MAP_FIELDS};
        case ImportFileType::AddressBook:
            return {IMPORT_TYPE_ADDRESS_BOOK, IMPORT_PAGE_TAG_GROUPS};
        // A rule is looked for only among files detected as binary, by its first bytes.
        case ImportFileType::Binary:
            if (LooksLikeRuleFile(path)) return {IMPORT_TYPE_RULE_FILE, IMPORT_PAGE_RULE_PREVIEW};
            return {};
        default:
            return {};
    }
}

// The template must contain "%s": without it, find gives npos and replace throws
// std::out_of_range.
std::string ManualImportQuestion(const std::string& path) {
    std::string text = import_texts::kManualImport;
    text.replace(text.find("%s"), 2, path);
    return text;
}

const std::vector<ImportTypeChoice>& ImportTypeChoices() {
    static const std::vector<ImportTypeChoice> choices = {
        {1403, "Spread Sheet (*.xls, *.xlsx, *.ods)", IMPORT_TYPE_WORKBOOK},
        {1402, "Contact Folders (vCard)", IMPORT_TYPE_CONTACT_FOLDERS},
        {1400, "Address Book (vCard files, *.vcf)", IMPORT_TYPE_ADDRESS_BOOK},
        {1401, "Text Files (*.csv, *.txt)", IMPORT_TYPE_TEXT},
    };
    return choices;
}

// Lengths are in bytes. A path of up to 75 is shown whole; a longer one keeps its first 15, then
// ".../" and the whole file name, so 90 bytes ending in "contacts.csv" become 15 + 4 + 12 = 31.
std::string ShortenPath(const std::string& path) {
    if (path.size() <= static_cast<std::size_t>(kMaxShownPath)) return path;
    return std::string(path.substr(0, 15)).append(".../").append(GetFileNameFromPath(path));
}

// The numbers are the values of ImportFileType, which DescribeFile casts to int, so both must
// change together. A kind without a case gives two empty texts.
FileKindTexts FileKindTextsFor(int kind) {
    switch (kind) {
        case 0:
            return {
                "File Type: Error. Unable to open the file for read access",
                "The selected file coudl not be opened for read access. This might be because the file is "
                "currently in use by another application."};
        case 1:
            return {"File Type: Unknown",
                    "This is an unkown file type. You may continue, but Missivant may not be able to import "
                    "Contacts from this file."};
        case 2:
            return {"File Type: Text (Comma separated values - CSV)", {}};
        case 3:
            return {"File Type: Text (Tab Delimited)", {}};
        case 4:
            return {"File Type: Text (General)", {}};
        case 5:
            return {"File Type: Microsoft MS Office (xls,doc,ppt,mdb)", {}};
        case 6:
            return {"File Type: Adobe PDF",
                    "This file seems to be an Adobe PDF document. You may continue, but Missivant may not be "
                    "able to import Contacts from this file."};
        case 7:
            return {
                "File Type: Executable File",
                "This file seems to be an Executable binary file (EXE). You may continue, but Missivant may "
                "not be able to import Contacts from this file."};
        case 8:
            return {"File Type: Windows Address Book", {}};
        case 13:
            return {"File Type: OpenDocument Spreadsheet (ods)", {}};
        default:
            return {};
    }
}

// Size and date stay empty when they cannot be read, which alone does not refuse the file. The
// warning starts as the detected kind's own; the text and workbook checks can replace it and set
// refused.
FileDetails DescribeFile(const std::string& path, int importType) {
    FileDetails d;
    d.name = ShortenPath(path);
    std::int64_t size = 0;
    // Capped before the cast to 32 bits: a file of 5000000000 bytes shows 4294967295, not a
    // wrapped value.
    if (GetFileSizeBytes(path, size))
        d.size = std::string("File Size: ")
                     .append(FormatNumberGrouped(
                         static_cast<std::uint32_t>(std::min<std::int64_t>(size, 0xFFFFFFFF))))
                     .append(" bytes");
    std::int64_t time = 0;
    if (GetFileModifiedTime(path, time))
        d.modified = std::string("Date / Time Last Modified: ").append(FormatDateTime(time));
    const FileKindTexts kind = FileKindTextsFor(static_cast<int>(DetectFileType(path, false)));
    d.type = kind.typeText;
    d.warning = kind.warning;
    if (importType == IMPORT_TYPE_TEXT) {
        if (std::string fault = CheckTextFile(path, kind.warning); !fault.empty()) {
            d.warning = std::move(fault);
            d.refused = true;
        }
    }
    if (importType == IMPORT_TYPE_WORKBOOK && !d.refused) {
        // Only a file that opens as a workbook is announced as ready.
        std::unique_ptr<IWorkbook> book = CreateWorkbookForFile(path);
        std::string error;
        // The order matters: a null reader is caught before Open, and sheets are counted only
        // after a successful Open.
        if (!book || !book->Open(path, error) || book->GetWorksheetCount() < 1) {
            d.warning = import_texts::kNotAWorkbook;
            d.refused = true;
        }
        if (book) book->Close();
    }
    return d;
}

std::string SelectFileFilter(int importType) {
    switch (importType) {
        case IMPORT_TYPE_ADDRESS_BOOK:
            return "Address Books (*.vcf, *.wab)|*.vcf;*.wab|All Files (*.*)|*.*";
        case IMPORT_TYPE_TEXT:
            return "Text and CSV Files (*.csv, *.txt)|*.csv;*.txt|Text Files (*.txt)|*.txt|CSV Files "
                   "(*.csv)|*.csv|All Files (*.*)|*.*";
        case IMPORT_TYPE_WORKBOOK:
            return "Spread Sheets (*.xls, *.xlsx, *.ods)|*.xls;*.xlsx;*.ods|All Files (*.*)|*.*";
        default:
            return "All Files (*.*)|*.*";
    }
}

RuleSummary SummariseRule(const CIWizInfo& info) {
    RuleSummary s;
    if (info.importType == IMPORT_TYPE_CONTACT_FOLDERS)
        s.source = "Source: Contact Folders";
    else if (info.importType == IMPORT_TYPE_ADDRESS_BOOK && info.filePath.empty())
        s.source = "Source: Windows Address Book";
    else
        s.source = std::string("Source: ").append(info.filePath);
    s.groups = "Groups: ";
    // Groups come in order of their id, not their name, and the last one also ends in a separator:
    // "Groups: Family; Work; ".
    for (const auto& [id, name] : info.tagGroups) {
        (void)id;
        s.groups.append(name).append("; ");
    }
    s.formatting =
        std::string("Formatting: ")
            .append(info.updateExisting ? "Update existing Contacts; " : "Skip existing Contacts; ");
    if (info.autoFormat)
        s.formatting.append("Auto Format for: ").append(info.diallingCode);
    else
        s.formatting.append("No country formatting");
    return s;
}

// The total is the sum of the four outcomes: 90 inserted, 5 updated, 3 skipped and 2 failed give
// 100. Shortened rows are not added, as they are already among those counts.
DoneTexts MakeDoneTexts(bool result, int inserted, int updated, int skipped, int failed,
                        const std::string& failureText, bool ruleOpened, int cut) {
    DoneTexts t;
    t.success = result;
    t.headline = result ? "The import has successfully completed. See the results below for more information."
                        : "The import was not successful. See the results below for more information.";
    t.total = Grouped(inserted + updated + skipped + failed).append(" contacts in import file");
    t.inserted = std::string("Inserted: ").append(Grouped(inserted));
    t.updated = std::string("Updated: ").append(Grouped(updated)).append(" ");
    t.skipped = std::string("Skipped: ").append(Grouped(skipped)).append(" ");
    t.failed = std::string("Failed (Invalid Mobile No): ").append(Grouped(failed)).append(" ");
    t.failure = failureText;
    if (cut > 0)
        t.cut = std::string("Shortened (values longer than their contact fields): ").append(Grouped(cut));
    t.showRuleNote = !ruleOpened;
    return t;
}

// Lays out the fixed rows first, then fills in the columns that feed them. A property without a
// column keeps an empty column text; if two columns share a property, the later one in the map
// shows.
std::vector<MappingRow> MappingSummary(const CIWizInfo& info, const std::vector<std::string>& customNames,
                                       const std::vector<std::string>& headings) {
    std::vector<MappingRow> rows = {{4, "Title", {}},         {5, "First Name", {}},
                                    {6, "Surname", {}},       {7, "Display Name", {}},
                                    {2, "Mobile Number", {}}, {3, "Country Code", {}}};
    for (int k = 0; k < 5; ++k)
        rows.push_back({8 + k,
                        k < static_cast<int>(customNames.size()) ? customNames[static_cast<std::size_t>(k)]
                                                                 : std::string(),
                        {}});
    for (const auto& [column, property] : info.columnMap) {
        // With a columnCount of 5, only columns 0 to 4 are shown; a count of 0 shows none.
        if (column < 0 || column >= info.columnCount) continue;
        for (MappingRow& row : rows)
            if (row.property == property) {
                const auto at = static_cast<std::size_t>(column);
                const std::string heading = at < headings.size() ? TrimBlanks(headings[at]) : std::string();
                // Columns count from 0 inside and from 1 for the user: index 2 without a heading
                // reads "Column 3".
                row.column =
                    heading.empty() ? std::string("Column ").append(std::to_string(column + 1)) : heading;
            }
    }
    return rows;
}

// The code is taken from the shown text, so the country items must carry it in brackets.
std::string IsoCodeOfCountryItem(const std::string& itemText) {
    return GetTextInBrackets(itemText);
}

}  // namespace missivant
