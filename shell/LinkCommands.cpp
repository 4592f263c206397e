/*
 * Carries out the commands on linked contact sources and the linked Outlook folders in the folder
 * tree. Each tree command asks the host for the selected item, looks it up in the linked sources
 * and reports the outcome back through the host, which updates tree and views. Refreshing replaces
 * a source with a copy of itself; removing deletes the link file first and changes the list only
 * once the file is gone.
 */
#include "shell/LinkCommands.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "platform/UiServices.h"
#include "shell/ViewIds.h"
#include "sources/LinkedContactSources.h"
#include "storage/SystemUtils.h"

namespace missivant {

namespace {

namespace fs = std::filesystem;

// Only the first %s is replaced; a text without one comes back unchanged.
std::string WithPath(const char* text, const std::string& path) {
    std::string out(text);
    const std::size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, path);
    return out;
}

// A bare file name: no folder part, not "." or "..".
bool IsBareName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != "..";
}

}  // namespace

// Deletes a link file only after checking its name, its type and its real location. The path is
// filled in before the first check, so the caller can name the file in a message whatever the
// result.
LinkFileRemoval RemoveLinkFile(const std::string& dataFolder, const std::string& fileName,
                               std::string& path) {
    const fs::path folder(dataFolder);
    path = (folder / fileName).string();
    // For example, "a.qxdb" goes on, while "..\a.qxdb" fails as a bare name and "a.txt" fails on
    // its extension.
    if (!IsBareName(fileName) || fs::path(fileName).extension() != ".qxdb")
        return LinkFileRemoval::NotALinkFile;
    std::error_code ec;
    const fs::path file = folder / fileName;
    // symlink_status does not follow a symbolic link, so a link counts as not regular even when
    // its target is a plain file.
    if (!fs::is_regular_file(fs::symlink_status(file, ec))) {
        return fs::exists(fs::symlink_status(file, ec)) ? LinkFileRemoval::NotALinkFile
                                                        : LinkFileRemoval::Missing;
    }
    // The file must lie in the data folder itself.
    const fs::path canonicalFolder = fs::weakly_canonical(folder, ec);
    // Both sides are resolved the same way, so a data folder that is itself reached through a link
    // still matches.
    if (ec || fs::weakly_canonical(file, ec).parent_path() != canonicalFolder || ec)
        return LinkFileRemoval::NotALinkFile;
    // remove gives false without an error when the file has vanished since the check; that also
    // counts as Failed.
    return fs::remove(file, ec) && !ec ? LinkFileRemoval::Removed : LinkFileRemoval::Failed;
}

// The ODBC test is stored as a function and runs at each check, not once at construction.
CLinkCommands::CLinkCommands(CLinkedContactSources& linked, ILinkCommandsHost& host)
    : linked_(linked), host_(host), odbcInstalled_([] { return IsOdbcInstalled(); }) {}

// Tells the user when ODBC is absent, so callers just return on false. An empty test function
// counts as not installed.
bool CLinkCommands::CheckOdbc() {
    if (odbcInstalled_ && odbcInstalled_()) return true;
    MessageBoxes().Show(link_texts::kNoOdbc, BoxIcon::Information);
    return false;
}

void CLinkCommands::Refresh() {
    int kind = 0;
    std::int32_t data = 0;
    std::string text;
    // A failed query may have left something in kind, so it is set back to 0 before the choice.
    if (!host_.GetSelectedItem(kind, data, text)) kind = 0;
    switch (kind) {
        case folder_kind::kExternalRoot:
            RefreshAllSources();
            return;
        case folder_kind::kExternalSource:
            RefreshSelectedSource();
            return;
        case folder_kind::kOutlookRoot:
            linked_.Link().Relink();
            host_.ExpandOutlookBranch();
            return;
        case folder_kind::kOutlookFolder:
            linked_.Link().ReloadSelectedFolder();
            host_.ExpandOutlookBranch();
            return;
        default:
            MessageBoxes().Show(link_texts::kFolderTypeNotFound, BoxIcon::Warning);
            return;
    }
}

void CLinkCommands::RefreshAllSources() {
    if (!CheckOdbc()) return;
    if (MessageBoxes().AskYesNo(link_texts::kRefreshAll) != BoxAnswer::Yes) return;
    CXDBDataSources& sources = linked_.Manager().Sources();
    const std::string folder = host_.GetDataFolder();
    const int count = sources.Count();
    // The list is counted again on each pass, because replacing a source or a host call could
    // shorten it; count stays the total for the progress display.
    for (int i = 0; i < count && i < sources.Count(); ++i) {
        // Copied by value, since ReplaceSource works on the list that holds the original.
        const CXDBDataSource copy = sources.sources[static_cast<std::size_t>(i)];
        host_.ShowProgress(std::string(link_texts::kRefreshing).append(copy.uniqueName), count);
        // A source without a file name is skipped, and one that cannot be replaced keeps its view
        // as it is; the loop goes on to the next in both cases.
        if (!copy.fileName.empty() && sources.ReplaceSource(copy, copy, folder))
            host_.ReloadSourceView(copy.uniqueName, false);
        host_.StepProgress(i);
    }
    // Sources divided into sub-groups may have changed their groups.
    host_.SourcesChanged();
    host_.ShowResourcePage("XDBROOT.HTM", folder_kind::kExternalRoot);
    host_.CloseProgress();
}

void CLinkCommands::RefreshSelectedSource() {
    int kind = 0;
    std::int32_t data = 0;
    std::string name;
    if (!host_.GetSelectedItem(kind, data, name)) return;
    CXDBDataSources& sources = linked_.Manager().Sources();
    const int index = sources.FindIndexByName(name);
    // With no matching source, or one without a file, the command becomes a refresh of all
    // sources, with its own ODBC check and question.
    if (index < 0 || sources.sources[static_cast<std::size_t>(index)].fileName.empty()) {
        RefreshAllSources();
        return;
    }
    const CXDBDataSource copy = sources.sources[static_cast<std::size_t>(index)];
    if (!sources.ReplaceSource(copy, copy, host_.GetDataFolder())) return;
    // Checks the state before and after the refresh: if hugeList goes from 1 to 0 or from 0 to 1,
    // the groups in the tree change as well, so reloading the one view would not be enough.
    if (sources.sources[static_cast<std::size_t>(index)].hugeList != 0 || copy.hugeList != 0)
        host_.SourcesChanged();
    else
        host_.ReloadSourceView(name, true);
}

void CLinkCommands::RemoveLink() {
    int kind = 0;
    std::int32_t data = 0;
    std::string name;
    if (!host_.GetSelectedItem(kind, data, name) || name.empty()) return;
    CXDBDataSources& sources = linked_.Manager().Sources();
    const int index = sources.FindIndexByName(name);
    // The match is confirmed with IsNamed before going on, because the next steps delete a file.
    if (index < 0 || !sources.sources[static_cast<std::size_t>(index)].IsNamed(name)) return;
    if (MessageBoxes().AskYesNo(std::string(link_texts::kRemoveLink).append(name)) != BoxAnswer::Yes) return;
    std::string path;
    // Any result but Removed returns with the list and the tree untouched, so the source stays
    // available.
    switch (RemoveLinkFile(host_.GetDataFolder(), sources.sources[static_cast<std::size_t>(index)].fileName,
                           path)) {
        case LinkFileRemoval::NotALinkFile:
            MessageBoxes().Show(WithPath(link_texts::kNotALinkFile, path), BoxIcon::Information);
            return;
        case LinkFileRemoval::Missing:
            MessageBoxes().Show(WithPath(link_texts::kLinkFileMissing, path), BoxIcon::Information);
            return;
        case LinkFileRemoval::Failed:
            MessageBoxes().Show(WithPath(link_texts::kLinkFileLocked, path), BoxIcon::Information);
            return;
        case LinkFileRemoval::Removed:
            break;
    }
    // The item and the view go, the source leaves the list; then the Contacts view shows.
    host_.SourceRemoved(name);
    // Looked up again by name, since the host call above may have changed the list and made the
    // earlier index stale.
    const int at = sources.FindIndexByName(name);
    if (at >= 0) {
        // Must come before the erase, because it needs the entry that is about to go.
        sources.RemoveSubGroupReferences(sources.sources[static_cast<std::size_t>(at)]);
        sources.sources.erase(sources.sources.begin() + at);
        host_.SourcesChanged();
    }
    host_.ShowContactsView();
}

// Loads the linked folders with a waiting message shown and navigation switched off. Standard
// exceptions are caught so that both are undone on failure too.
bool CLinkCommands::LoadContactFolders() {
    host_.ShowStaticMessage(link_texts::kLoadingFolders);
    host_.SetNavigationEnabled(false);
    bool loaded = false;
    try {
        loaded = linked_.Link().Load();
        if (loaded) {
            host_.ShowResourcePage("OUTLOOKROOT.HTM", folder_kind::kOutlookRoot);
            host_.ExpandOutlookBranch();
        }
    } catch (const std::exception&) {
        // Loading may have succeeded before the page or the tree threw, so the result is set back
        // to false.
        loaded = false;
    }
    host_.SetNavigationEnabled(true);
    host_.CloseStaticMessage();
    return loaded;
}

bool CLinkCommands::Relink() {
    return linked_.Link().Relink();
}

bool CLinkCommands::ViewSubgroupContacts() {
    int kind = 0;
    std::int32_t data = 0;
    std::string text;
    if (!host_.GetSelectedItem(kind, data, text) || kind != folder_kind::kExternalSubgroup) return false;
    CXDBSubGroupReference reference;
    // The reference found must carry exactly the selected text; a different group is refused.
    if (!linked_.FindSubGroupReference(text, reference) || reference.groupName != text) return false;
    // The indexes are checked against the current counts before use, the source first because the
    // sub-group count depends on it.
    if (reference.sourceIndex < 0 || reference.sourceIndex >= linked_.GetSourceCount() ||
        reference.subGroupIndex < 0 ||
        reference.subGroupIndex >= linked_.GetSubGroupCount(reference.sourceIndex))
        return false;
    // A sub-group is loaded when first viewed; one already loaded is shown without reading it
    // again.
    if (!linked_.IsSubGroupLoaded(reference.sourceIndex, reference.subGroupIndex) &&
        !linked_.LoadSubGroup(reference.sourceIndex, reference.subGroupIndex))
        return false;
    host_.ShowSubgroupContacts(reference.sourceIndex, reference.subGroupIndex, text);
    return true;
}

}  // namespace missivant
