// The import wizard's rules without its windows: which page each step of an import
// type shows, where a run starts, what the frame's buttons look like on each page,
// where a dropped file goes, and the texts of the select-file, rule-preview and Done
// pages. The windows (sources/ui/ImportWizardDlg) only follow these answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sources/ImportSettings.h"

namespace missivant {

// The pages of the wizard.
enum ImportPage : int {
    IMPORT_PAGE_INTRO = 0,
    IMPORT_PAGE_CONTACT_FOLDERS = 1,
    IMPORT_PAGE_ADDRESS_BOOK = 2,
    IMPORT_PAGE_SELECT_FILE = 3,
    IMPORT_PAGE_MAP_FIELDS = 4,
    IMPORT_PAGE_TAG_GROUPS = 5,
    IMPORT_PAGE_FINAL_OPTIONS = 6,
    IMPORT_PAGE_RULE_PREVIEW = 7,
    IMPORT_PAGE_DONE = 8,
    IMPORT_PAGE_COUNT = 9,
};

namespace import_texts {
inline constexpr char kNoDroppedFile[] =
    "Not a valid import file. Supported file types include;\n\n- *.XLS (Microsoft Spread Sheets)\n- *.CSV, "
    "*.TXT (Text Files)\n- *.WAB (Windows Address Book Files)";
inline constexpr char kMultipleFiles[] =
    "Multiple files have been selected for import, but Missivant can only import single files.\n\nPlease try "
    "again, but only import one file at a time.";
inline constexpr char kManualImport[] =
    "%s cannot be imported because the file type cannot accurately be determined. You should rather do a "
    "manual import and explicitly select the file-type when requested.\n\nWould you like to do a manual "
    "import now?.";
inline constexpr char kSelectType[] =
    "Select the type of import you would like to perform, then click 'Next'";
inline constexpr char kFolderNeeded[] = "You must specify a folder.";
inline constexpr char kGroupsNotLoaded[] =
    "Warning. There was an error loading the Contact Groups. You may import, but you will not be able to "
    "select Contact Groups.";
inline constexpr char kReadyToImport[] =
    "The selected file is ready to be imported. Click 'Next' to continue.";
inline constexpr char kNotAWorkbook[] =
    "This file cannot be read as a workbook. Choose an Excel (*.xls, *.xlsx) or OpenDocument (*.ods) "
    "spread sheet.";
inline constexpr char kNoDefaultAddressBook[] =
    "No default address book was found. Choose 'Select a specific address book file' and pick your vCard "
    "(*.vcf) file.";
inline constexpr char kSaveAsRule[] = "Save as a Rule";
inline constexpr char kOpenSavedRule[] = "Open Saved Rule...";
inline constexpr char kRuleNote[] =
    "All the options that were selected with this import can be saved to a Rule file. Next time you wish to "
    "import from this source, you can simply open the rule file to automatically complete the import based "
    "on the saved settings.";
}  // namespace import_texts

// The step logic of one run; `type` is the settings' import type.
class CImportWizardFlow {
public:
    // The pages by step of an import type (empty for a type that has none).
    static std::vector<int> PageSequence(int type, bool defaultAddressBook);
    // The page of `step`; the intro page for a type or step outside the table.
    static int PageOfStep(int type, bool defaultAddressBook, int step);
    // The step of `page` in the text/workbook sequence or the address-book-file
    // sequence; -1 for every other type and for a page not in the sequence.
    static int IndexOfPage(int type, bool defaultAddressBook, int page);
    // The step of the Done page (0 for types without one in the table).
    static int GetDoneStep(int type, bool defaultAddressBook);
    // The first step of a run: a dropped text or workbook file starts at the mapping
    // page, a dropped address book at the groups page, an opened rule (type 5 that
    // loaded) at its preview, the given-collection types at step 0, the rest at the
    // intro page.
    static int InitialStep(int type, bool defaultAddressBook, bool ruleLoaded);
    // Back: after a rule was opened the intro page (step 1); otherwise one back.
    static int BackStep(int step, bool ruleOpened);

    // The frame's buttons on a page.
    struct Buttons {
        bool ruleShown = false;
        std::string ruleLabel;  // empty: unchanged
        bool backShown = true;
        bool nextShown = true;
        bool nextEnabled = true;
        std::string cancelLabel;  // empty: unchanged
    };
    static Buttons ButtonsFor(int page, int type, bool fileChosen, bool fieldsMapped, bool ruleOpened);

    // Whether the rule button opens a rule (true) or saves one (false).
    static bool RuleButtonOpens(int page, bool ruleOpened) { return page == IMPORT_PAGE_INTRO || ruleOpened; }
    // A rule file name without any '.' gets ".irf".
    static std::string RuleFileName(const std::string& chosen);
};

// Where a file given to the wizard goes.
struct DroppedFileRoute {
    int importType = IMPORT_TYPE_NONE;  // 1, 2, 3 or 5; 0: ask about a manual import
    int startPage = IMPORT_PAGE_INTRO;
};
// By extension first (".xlsx" and ".xls" are workbooks), then by content: text is a
// text import, an office compound file a workbook, an address book the address-book
// import, a file that begins with the rule file's type tag a rule; anything else
// asks whether to import by hand.
DroppedFileRoute RouteDroppedFile(const std::string& path);
// True when the file's bytes begin as a rule file does.
bool LooksLikeRuleFile(const std::string& path);
// The manual-import question for a path.
std::string ManualImportQuestion(const std::string& path);

// The intro page's radio buttons, in their order on the page, and their types.
struct ImportTypeChoice {
    int control;
    const char* text;
    int importType;
};
const std::vector<ImportTypeChoice>& ImportTypeChoices();

// The select-file page.
// A path longer than 75 characters: its first 15, "...", a separator and its name.
std::string ShortenPath(const std::string& path);
// The type text and the warning (empty when none) of a kind of DetectFileType.
struct FileKindTexts {
    std::string typeText;
    std::string warning;
};
FileKindTexts FileKindTextsFor(int kind);
struct FileDetails {
    std::string name;
    std::string size;      // empty when the size is unknown
    std::string modified;  // empty when the time is unknown
    std::string type;
    std::string warning;  // empty: the file is ready
    bool refused = false;  // the warning says why nothing can be imported from the file
};
// With the import type text, an empty or binary file is refused; with the workbook
// type, a file that does not open as a workbook.
FileDetails DescribeFile(const std::string& path, int importType = IMPORT_TYPE_NONE);
// The open-file filter of an import type.
std::string SelectFileFilter(int importType);

// The rule preview page's three texts (source, groups, formatting).
struct RuleSummary {
    std::string source;
    std::string groups;
    std::string formatting;
};
RuleSummary SummariseRule(const CIWizInfo& info);

// The Done page.
struct DoneTexts {
    bool success = false;
    std::string headline;
    std::string total;
    std::string inserted;
    std::string updated;
    std::string skipped;
    std::string failed;
    std::string failure;  // why the groups failed; empty when they did not
    std::string cut;      // the rows stored with a shortened value; empty when none
    bool showRuleNote = false;
};
DoneTexts MakeDoneTexts(bool result, int inserted, int updated, int skipped, int failed,
                        const std::string& failureText, bool ruleOpened, int cut = 0);

// The mapping page's summary: one row per property in the page's order with the
// column that maps to it: its heading in `headings` (the file's first row, when it
// holds the headings), else "Column %d"; empty when none does.
struct MappingRow {
    int property;
    std::string name;
    std::string column;
};
std::vector<MappingRow> MappingSummary(const CIWizInfo& info, const std::vector<std::string>& customNames,
                                       const std::vector<std::string>& headings = {});

// The final options page: the text between the brackets of a country item.
std::string IsoCodeOfCountryItem(const std::string& itemText);

}  // namespace missivant
