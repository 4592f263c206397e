// CTemplateManager: the template store of the open profile, a member of the
// application object. It owns the open templates file for the life of a profile and
// hands out template ids: the highest id seen, deleted templates included, is only
// ever raised during a run, so an id is never handed out twice.
#pragma once

#include <cstdint>
#include <string>

#include "storage/TemplateFile.h"

namespace missivant {

class CTemplateManager {
public:
    CTemplateManager() = default;
    explicit CTemplateManager(std::string dataFolder) : dataFolder_(std::move(dataFolder)) {}

    void SetDataFolder(std::string folder) { dataFolder_ = std::move(folder); }
    const std::string& GetDataFolder() const { return dataFolder_; }

    // Closes the file when open, opens `fileName` in the data folder (created when
    // missing) and reads every record: counts the live ones and raises the highest id
    // seen to any larger id, deleted templates included. False when the open fails.
    bool Open(const std::string& fileName = CTemplateFile::kFileName);
    bool Close();
    bool IsOpen() const { return file_.IsOpen(); }

    // False when the entry already has an id; else gives it the highest id + 1 and
    // stores it. On failure the entry is handed back without an id (the id stays used).
    bool AddTemplate(CTemplateEntry& entry);
    // False when the entry's id is 0; else rewrites the stored template.
    bool UpdateTemplate(CTemplateEntry& entry);

    bool ReadFirstTemplate(CTemplateEntry& entry) { return file_.ReadFirstTemplate(entry); }
    bool ReadNextTemplate(CTemplateEntry& entry) { return file_.ReadNextTemplate(entry); }
    bool ReloadTemplate(CTemplateEntry& entry) { return file_.ReloadTemplate(entry); }
    bool Compact(std::int32_t* totalCount, std::int32_t* keptCount, bool closeProgress) {
        return file_.Compact(totalCount, keptCount, closeProgress);
    }

    std::int32_t GetMaxTemplateId() const { return maxTemplateId_; }
    // Live templates counted at the last open (adding a template does not change it).
    std::int32_t GetLiveCount() const { return liveCount_; }
    CTemplateFile& GetFile() { return file_; }

private:
    std::string dataFolder_;
    std::int32_t liveCount_ = 0;
    std::int32_t maxTemplateId_ = 0;
    CTemplateFile file_;
};

}  // namespace missivant
