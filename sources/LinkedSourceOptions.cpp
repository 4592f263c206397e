/*
 * Carries the folder options between a folder record and the form a dialog edits, and stores the
 * start-up flags. The calls build on each other: LoadFolderOptionsForm fills in the folder's link
 * file path and options, ApplyFolderOptionsForm writes the edited form back to the record, and
 * SaveAndReloadFolder saves to that path and reads the folder again.
 */
#include "sources/LinkedSourceOptions.h"

#include "platform/UiServices.h"
#include "sources/ContactFolders.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"

namespace missivant {

FolderOptionsForm LoadFolderOptionsForm(COutlookFolder& folder, const std::string& userDiallingCode,
                                        const std::string& userCountryCode, const std::string& dataFolder) {
    // The path has to be set before LoadOptions, which reads from it, and SaveAndReloadFolder
    // later saves to the same path.
    if (folder.linkFilePath.empty() && !dataFolder.empty())
        folder.linkFilePath = OutlookLinkFilePath(dataFolder, folder.entryID);
    if (!folder.optionsRead) folder.LoadOptions(folder.linkFilePath);
    FolderOptionsForm form;
    for (const auto& [name, ticked] : folder.categories.map) form.categories.emplace_back(name, ticked != 0);
    form.diallingCode = userDiallingCode;
    form.countryCode = userCountryCode;
    if (folder.options.autoFormat) {
        form.autoFormat = true;
        // Both codes change together or not at all. With the user at 27/ZA, a folder that formats
        // with 44/GB shows 44/GB, while one with an empty dialling code keeps 27/ZA.
        if (!folder.options.diallingCode.empty()) {
            form.diallingCode = folder.options.diallingCode;
            form.countryCode = folder.options.countryCode;
        }
        form.splitInternational = folder.options.splitInternational;
    }
    form.filterByCategory = folder.filterByCategory;
    return form;
}

FolderOptionsForm ApplyFolderOptionsForm(FolderOptionsForm form, const std::string& chosenCountryCode,
                                         COutlookFolder& folder) {
    bool anyTicked = false;
    for (const auto& [name, ticked] : form.categories) {
        folder.categories.map[name] = ticked ? 1 : 0;
        anyTicked = anyTicked || ticked;
    }
    // A filter with nothing ticked falls back to showing all, which also empties the category map
    // below, including the entries just written by the loop.
    if (!anyTicked) form.filterByCategory = false;
    folder.options.autoFormat = form.autoFormat;
    folder.options.splitInternational = form.splitInternational;
    folder.options.diallingCode = form.diallingCode;
    if (!chosenCountryCode.empty()) folder.options.countryCode = chosenCountryCode;
    if (form.filterByCategory) {
        folder.filterByCategory = true;
    } else {
        folder.filterByCategory = false;
        folder.categories.map.clear();
    }
    return form;
}

void SaveAndReloadFolder(COutlookLink& link, int folderIndex) {
    const std::string caption = ProductTitle();
    COutlookFolder& folder = link.GetFolder(folderIndex);
    // A failed save only warns; the reload still runs.
    if (!folder.SaveOptions(folder.linkFilePath))
        MessageBoxes().Show(folder_options_texts::kSaveFailed, BoxIcon::Information, caption);
    // ReloadFolder tells its own failure with the same warning.
    link.ReloadFolder(folderIndex);
}

bool LoadStartupFlag(std::string_view key) {
    return GetSettingsFile().GetInt(key) != 0;
}

void SaveStartupFlag(std::string_view key, bool on) {
    GetSettingsFile().SetBool(key, on ? 1 : 0);
}

}  // namespace missivant
