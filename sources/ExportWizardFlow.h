// The export wizard's rules without its windows: the pages of each export type, the
// frame's buttons, the checks of the pages, the field map, the file-type list, the
// question when a file's extension names another type, and which destinations are
// remembered. The windows (sources/ui/ExportWizardDlg) only follow these answers.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace missivant {

enum ExportPage : int {
    EXPORT_PAGE_SELECT_TYPE = 0,
    EXPORT_PAGE_SELECT_GROUPS = 1,
    EXPORT_PAGE_FIELDS = 2,
    EXPORT_PAGE_OUTPUT = 3,
    EXPORT_PAGE_DONE = 4,
    EXPORT_PAGE_COUNT = 5,
};

// What is exported.
enum ExportType : int {
    EXPORT_TYPE_CHOOSE = 0,    // contacts, the first page chooses one file or one per group
    EXPORT_TYPE_CONTACTS = 1,  // the handed-in contacts, one file
    EXPORT_TYPE_GROUPS = 2,    // one file per chosen group
    EXPORT_TYPE_MESSAGES = 3,  // the handed-in messages, one file
};

namespace export_texts {
inline constexpr char kChooseOption[] =
    "Please select one of the available export options.\n\nThe first option will export all contacts, but no "
    "group information will be included.\n\nThe second option will create an export file for each selected "
    "Group.";
inline constexpr char kNoGroups[] =
    "No groups have been selected for export.\n\nAdd the Groups you wish to export to the list on the Right, "
    "then click 'Next'.";
inline constexpr char kNoFields[] = "No fields selected. Nothing to export.";
inline constexpr char kNoFieldPage[] = "Unable to access fields selection. Export cannot complete.";
inline constexpr char kNoFolder[] =
    "No export folder has been specified.\n\nPlease click the [...] button to select an export folder, then "
    "click 'Next'";
inline constexpr char kNoFile[] =
    "No export file and folder has been specified.\n\nClick the [...] button to select an export file and "
    "folder, then click 'Next'";
inline constexpr char kNoFileFolder[] =
    "No export folder has been specified.\n\nClick the [...] button to select an export file and folder, "
    "then "
    "click 'Next'";
inline constexpr char kExtensionMismatch[] =
    "Warning. The export type and file name extension do not match. Continue anyway?";
inline constexpr char kOverwrite[] = "The selected file already exists. Overwrite?";
inline constexpr char kFolderMissing[] =
    "The specified path does not exist or you might not have the required permissions.\n\nWould you still "
    "like to try and export?";
inline constexpr char kWriteFailed[] =
    "%s\n\nMake sure the destination file or location is not write-protected or currently in-use.";
inline constexpr char kNoMessages[] =
    "No messages have been selected for export. Please select messages, then try again.";
inline constexpr char kDone[] = "The export was completed successfully.";
inline constexpr char kCannotOpenFolder[] = "Unable to explorer the path [%s]";
inline constexpr char kCsvItem[] = "CSV (comma separated values - MS Excel)";
inline constexpr char kTextItem[] = "Text (tab delimited values)";
inline constexpr char kXmlItem[] = "XML (Extensible Markup Language)";
}  // namespace export_texts

// Settings keys of the remembered destinations.
inline constexpr char kExportFolderKey[] = "XG";
inline constexpr char kExportFileKey[] = "XC";

class CExportWizardFlow {
public:
    static std::vector<int> PageSequence(int exportType);
    // The page of a step; -1 when the type or step has none.
    static int PageOfStep(int exportType, int step);

    struct Buttons {
        bool backShown = true;
        bool nextEnabled = true;
        std::string finishLabel;  // empty: unchanged
    };
    static Buttons ButtonsFor(int page, int step);

    // Single file (true) or one file per group.
    static bool IsPerGroup(int exportType, bool perGroup) {
        return (exportType == EXPORT_TYPE_CHOOSE || exportType == EXPORT_TYPE_GROUPS) && perGroup;
    }
    // A contact export to one file (the extension question and "XC" apply).
    static bool IsSingleFileContacts(int exportType, bool perGroup) {
        return exportType == EXPORT_TYPE_CONTACTS || (exportType == EXPORT_TYPE_CHOOSE && !perGroup);
    }
    // A destination is remembered when it is shorter than 47 characters.
    static bool ShouldRemember(const std::string& path);
};

// The twelve field boxes of the fields page in their order (title, first name,
// surname, display name, mobile number as entered, formatted number, country code,
// custom fields 1 to 5): their controls and properties.
struct ExportFieldBox {
    int control;
    int property;
};
const std::array<ExportFieldBox, 12>& ExportFieldBoxes();
// The field map of the ticks; the web-phonebook layout gives its three columns.
std::map<int, std::string> BuildExportFieldMap(const std::array<bool, 12>& ticks, bool webPhonebook,
                                               const std::vector<std::string>& customNames);

// The output page's texts by mode.
struct OutputModeTexts {
    std::string intro;
    std::string label;
    bool folderEdit = false;
};
OutputModeTexts OutputTexts(bool perGroup, int exportType);

// The file-type list and the item a path selects (0 CSV, 1 text, 2 XML).
std::vector<std::string> FileTypeItems(bool webPhonebook);
int FileTypeItemOfPath(const std::string& path);
// "csv", "txt" or "xml" of an item; its file-dialog filter.
std::string ExtensionOfItem(int item);
std::string FilterOfItem(int item);
// The path with its extension replaced (a path without one gets it appended).
std::string ReplaceExtension(const std::string& path, const std::string& extension);

// The file type (1 CSV, 2 text, 3 XML) to write: the list's choice, or text with the
// web-phonebook layout; for single-file contact exports, an extension that names
// another type asks first (`ask` gives true for Yes) and Yes takes the extension's
// type. 0 when the user said No.
int ResolveExportFileType(int exportType, bool perGroup, bool webPhonebook, int listItem,
                          const std::string& filePath, const std::function<bool(const std::string&)>& ask);

}  // namespace missivant
