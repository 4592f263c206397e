// CLumicardStore: the published Lumi-cards of the open profile. It maps each page's
// rich-message ID to its name (the page file's name), renames and deletes pages
// with their preview files and the images no other page needs, converts once the
// pages of old versions whose images lived in the per-user folder, and hands out
// the sequence ID that names one editor's prepared images.
//
// The application owns one store for the whole run and uses it on the UI thread
// only. `Open` binds it to a profile; `Close` (profile close) empties the map and
// clears the loaded flag, so the next profile enumerates its own pages.
//
// Files are only ever deleted when their canonical path lies inside the profile's
// RichMessages folder: shared sample images and the user's own files elsewhere stay.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace missivant {

class CSettingsFile;

// The rich-message list view's rows, kept in step with the store. Null by default.
class ILumicardListRows {
public:
    virtual ~ILumicardListRows() = default;
    virtual void AddRow(std::uint32_t richMessageID, const std::string& name, std::uint32_t replacedID) = 0;
    virtual void RenameRow(std::uint32_t richMessageID, const std::string& newName) = 0;
    virtual void DeleteRow(std::uint32_t richMessageID) = 0;
};

inline constexpr char kLumicardConversionFailedText[] =
    "One or more Lumi-Card messages could not be converted to the latest format.\n\nThis is a minor fault "
    "and "
    "can be ignored.\n\nYou may need to re-create some of your template messages that could not be "
    "converted.";
inline constexpr char kLumicardConvertingText[] = "Converting Lumi-cards...";

class CLumicardStore {
public:
    CLumicardStore() = default;
    ~CLumicardStore() = default;
    CLumicardStore(const CLumicardStore&) = delete;
    CLumicardStore& operator=(const CLumicardStore&) = delete;

    // Binds the store to a profile: its settings, its RichMessages folder and the
    // read-only common data folder of the samples. Forgets what the last profile held,
    // and removes the temporaries of page and template files that a stop in the middle
    // of a save left in the folder.
    void Open(CSettingsFile* settings, std::string richMessagesFolder, std::string commonDataFolder);
    // Profile close: empties the map, clears the loaded flag and unbinds the profile.
    void Close();

    // The list view that mirrors the map, or nullptr.
    void SetListRows(ILumicardListRows* rows) { rows_ = rows; }

    // The next sequence ID, stored in "sequenceID" and the settings saved at once.
    std::int32_t NextSequenceID();
    std::int32_t LastSequenceID() const { return lastSequenceID_; }
    // The ID that follows `current` at `secondsOfDay` (0..86399 local time of day).
    static std::int32_t CalcNextSequenceID(std::int32_t current, std::int32_t secondsOfDay);

    // Enumerates the page files once per profile; TRUE (also when already loaded).
    bool Load();
    bool IsLoaded() const { return loaded_; }

    // The name of a page, empty for an unknown ID.
    std::string GetName(std::uint32_t richMessageID) const;
    // The ID of a page name (compared with case); 0 when none.
    std::uint32_t GetIDByName(const std::string& name) const;
    // Maps the ID to the name (dropping `replacedID` first when not 0) and tells the list view.
    bool SetName(std::uint32_t richMessageID, const std::string& name, std::uint32_t replacedID);
    // Moves the page file (and its preview) to the new name, never over an existing
    // file. FALSE when the names are equal or the page cannot be moved.
    bool Rename(const std::string& oldName, const std::string& newName, std::uint32_t richMessageID);
    // Deletes the page, its preview and its unshared images; FALSE when the page cannot be deleted.
    bool Delete(std::uint32_t richMessageID, const std::string& name);
    // The entries in the map's order (rich-message ID, name); loads first when needed.
    std::vector<std::pair<std::uint32_t, std::string>> ListEntries();

    // Deletes a page file and those of its images that lie inside the RichMessages
    // folder and no other page or template uses. FALSE when the page file is missing
    // or cannot be deleted. A page that does not load is deleted without touching images.
    bool DeletePageFiles(const std::string& pagePath);
    // Whether any other page or template (not the file of `pagePath`) uses `imagePath`
    // (canonical paths compared). An unreadable page or template answers TRUE.
    bool IsImageShared(const std::string& pagePath, const std::string& imagePath) const;
    // Moves the images of a page of an old version from the per-user folder to the
    // common data folder. FALSE when the page cannot be loaded or saved.
    bool ConvertPageFile(const std::string& pagePath) const;
    // Whether `path` (an existing file) lies inside the RichMessages folder.
    bool IsInsideRichMessages(const std::string& path) const;

    const std::string& RichMessagesFolder() const { return richMessagesFolder_; }
    const std::string& CommonDataFolder() const { return commonDataFolder_; }

private:
    CSettingsFile* settings_ = nullptr;
    std::string richMessagesFolder_;
    std::string commonDataFolder_;
    ILumicardListRows* rows_ = nullptr;
    std::int32_t lastSequenceID_ = 0;
    std::map<std::uint32_t, std::string> names_;
    bool loaded_ = false;
};

}  // namespace missivant
