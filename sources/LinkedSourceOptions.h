// The rules of the windows that steer the linked sources, without the windows:
// - the folder options of one linked contact folder (which categories it shows and
//   how its mobile numbers are formatted): what the dialog shows when it opens and
//   what OK does to the folder;
// - the two settings pages of the linked sources ("Contact Folders" and "External
//   Databases"), each one start-up flag stored as "1" or "0".
// UI thread only.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace missivant {

class COutlookFolder;
class COutlookLink;

namespace folder_options_texts {
inline constexpr const char* kCaption = "Contact Folder Options";
inline constexpr const char* kShowAll = "Show all Contacts";
inline constexpr const char* kOnlySelected = "Only Show contacts that belong to the selected Categories";
inline constexpr const char* kAutoFormat = "Automatically Format Mobile Numbers for this Country:";
inline constexpr const char* kOnlyWithoutCode = "Only format if no Country Code is specified";
inline constexpr const char* kFilterGroup = "Folder Filter Options";
inline constexpr const char* kFormatGroup = "Number Formatting Options";
inline constexpr const char* kSaveFailed = "Warning. The Contact Folder Properties could not be saved.";
inline constexpr const char* kReloadFailed = "Warning. Unable to re-load the Contact Folders.";
inline constexpr const char* kInternalError = "Intenal application error. Please contact support.";
}  // namespace folder_options_texts

struct FolderOptionsForm {
    bool filterByCategory = false;                         // radio "Only Show ..." (else "Show all")
    std::vector<std::pair<std::string, bool>> categories;  // the list, in the folder's order
    bool autoFormat = false;
    bool splitInternational = false;
    std::string diallingCode;  // the dialling-code edit
    std::string countryCode;   // the short code of the country to select
};

// What the dialog shows for the folder. A folder whose options were never read reads
// its link file first. The user's own country (`userDiallingCode`, `userCountryCode`)
// stands unless the folder formats numbers with a dialling code of its own. A folder
// without a link file path gets its path in `dataFolder` (when given).
FolderOptionsForm LoadFolderOptionsForm(COutlookFolder& folder, const std::string& userDiallingCode,
                                        const std::string& userCountryCode,
                                        const std::string& dataFolder = {});

// OK's changes to the folder record: the ticks, the formatting options (the country
// code only when a country is chosen, `chosenCountryCode` not empty) and the filter.
// With "Show all", or with no category ticked, the filter is off and the category map
// emptied. Gives the form as it ended (the radio may have fallen back to "Show all").
FolderOptionsForm ApplyFolderOptionsForm(FolderOptionsForm form, const std::string& chosenCountryCode,
                                         COutlookFolder& folder);

// OK of the dialog after the record is changed: saves the folder's link file and reads
// the folder again; each failure is told with its warning and OK goes on.
void SaveAndReloadFolder(COutlookLink& link, int folderIndex);

// The start-up flag of a settings page: true when the setting read as a number is not 0.
bool LoadStartupFlag(std::string_view key);
// Stores "1" or "0".
void SaveStartupFlag(std::string_view key, bool on);

namespace linked_pages {
inline constexpr int kOutlookPageId = 1113, kOutlookAutoloadId = 1944, kOutlookExtendedId = 1945;
inline constexpr int kXdbPageId = 1114, kXdbAutoloadId = 1946;
inline constexpr const char* kOutlookTitle = "Contact Folder Settings";
inline constexpr const char* kOutlookGroup = "Linked vCard Contact Folders";
inline constexpr const char* kOutlookAutoload = "Load Contact Folders at Startup";
inline constexpr const char* kOutlookExtended = "Load Extended Contacts";
inline constexpr const char* kOutlookRoot = "Folder that holds your Contact Folders (folders of vCard files):";
inline constexpr const char* kOutlookRootPrompt = "Choose the folder of your Contact Folders";
inline constexpr const char* kXdbTitle = "External Database Options";
inline constexpr const char* kXdbAutoload = "Load External Databases at Startup";
}  // namespace linked_pages

}  // namespace missivant
