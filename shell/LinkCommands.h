// CLinkCommands: the folder tree's commands over the linked contact folders and the
// external sources: Refresh (3300) by the selected item's kind, Remove Link (3301),
// Load Contact Folders (33054, and 27050), Relink (27051) and the contacts of an
// external sub-group (33009). What it needs of the main window (the tree's
// selected item, the home page, the views) comes through ILinkCommandsHost. UI
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace missivant {

class CLinkedContactSources;

namespace link_texts {
inline constexpr char kFolderTypeNotFound[] = "Internal application error. Folder type not found.";
inline constexpr char kRemoveLink[] = "Remove this link: ";
inline constexpr char kNotALinkFile[] = "Not a valid Missivant database link file.\n\nCannot delete %s";
inline constexpr char kLinkFileMissing[] = "Missivant database link file does not exist.\n\nCannot delete %s";
inline constexpr char kLinkFileLocked[] =
    "Unable to delete the Missivant database link file %s. The file might be locked or marked read only.";
inline constexpr char kRefreshAll[] =
    "This action will re-load all external contacts.\n\nThis might take a few moments depending on the size "
    "and location of the datasources.\n\nContinue?";
inline constexpr char kRefreshing[] = "Refreshing external data source ";
inline constexpr char kNoOdbc[] =
    "This feature is not available because the Windows ODBC 32 subsystem has not been installed on this "
    "computer. First install ODBC32, then try again.";
inline constexpr char kLoadingFolders[] = "Loading Contact Folders...";
}  // namespace link_texts

// How a link file's removal ended.
enum class LinkFileRemoval { Removed, NotALinkFile, Missing, Failed };

// Deletes the link file `fileName` of the profile's data folder. Only a bare
// "*.qxdb" name of a file inside that folder is ever deleted: a name with a folder
// part, "..", or another extension is not a link file. `path` gets the path shown
// in the messages.
LinkFileRemoval RemoveLinkFile(const std::string& dataFolder, const std::string& fileName, std::string& path);

class ILinkCommandsHost {
public:
    virtual ~ILinkCommandsHost() = default;
    // The tree's selected item: its folder kind, item data and text; false when none.
    virtual bool GetSelectedItem(int& kind, std::int32_t& data, std::string& text) = 0;
    // The profile's data folder (where the link files are).
    virtual std::string GetDataFolder() = 0;
    // The frame's wait message and the folder pane's state while folders load.
    virtual void ShowStaticMessage(const std::string& /*text*/) {}
    virtual void CloseStaticMessage() {}
    virtual void SetNavigationEnabled(bool /*enabled*/) {}
    // The progress window of a refresh of every source (steps, then the step done).
    virtual void ShowProgress(const std::string& /*text*/, int /*steps*/) {}
    virtual void StepProgress(int /*step*/) {}
    virtual void CloseProgress() {}
    // View 15 with one of the program's pages; the status message emptied.
    virtual void ShowResourcePage(const std::string& /*page*/, int /*kind*/) {}
    // View 6 (Contacts).
    virtual void ShowContactsView() {}
    // The external sources changed: the tree's branch is rebuilt and the source
    // views follow (a source gone takes its view, the others are filled again).
    virtual void SourcesChanged() {}
    // The view of one source is filled again (shown now when `show`).
    virtual void ReloadSourceView(const std::string& /*name*/, bool /*show*/) {}
    // The link of `name` is gone: its tree item and its view go.
    virtual void SourceRemoved(const std::string& /*name*/) {}
    virtual void ExpandOutlookBranch() {}
    // View 13 with the contacts of one sub-group of a source.
    virtual void ShowSubgroupContacts(int /*source*/, int /*subGroup*/, const std::string& /*name*/) {}
};

class CLinkCommands {
public:
    CLinkCommands(CLinkedContactSources& linked, ILinkCommandsHost& host);

    // 3300: by kind, 11 every source, 12 the selected source, 16 relink the folders,
    // 17 reload the selected folder; any other kind: "Folder type not found.".
    void Refresh();
    void RefreshAllSources();
    void RefreshSelectedSource();
    // 3301: after the question, the source's link file is deleted, then its item,
    // view and sub-group references go and the source leaves the list.
    void RemoveLink();
    // 33054: the contact folders are linked and loaded (the folder pane disabled
    // meanwhile); true when they were.
    bool LoadContactFolders();
    // 27051.
    bool Relink();
    // 33009: the selected sub-group item's contacts (loaded when not yet) in view 13.
    bool ViewSubgroupContacts();

    // Whether the driver manager is there (tests replace it).
    void SetOdbcCheck(std::function<bool()> check) { odbcInstalled_ = std::move(check); }

private:
    bool CheckOdbc();

    CLinkedContactSources& linked_;
    ILinkCommandsHost& host_;
    std::function<bool()> odbcInstalled_;
};

}  // namespace missivant
