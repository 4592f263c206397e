#include "shell/RichMessagesModel.h"

#include <cstdio>

#include "richpages/LumicardStore.h"
#include "storage/TextUtils.h"

namespace missivant {

std::string LumicardDeleteQuestion(int count) {
    if (count <= 0) return {};
    if (count == 1) return kLumicardDeleteOneText;
    char text[96];
    std::snprintf(text, sizeof text, kLumicardDeleteManyText, count);
    return text;
}

ILumicardStoreSeam& ILumicardStoreSeam::Null() {
    static ILumicardStoreSeam seam;
    return seam;
}

bool CLumicardStoreSeam::IsLoaded() {
    return store_.IsLoaded();
}
bool CLumicardStoreSeam::Load() {
    return store_.Load();
}
std::vector<std::pair<std::uint32_t, std::string>> CLumicardStoreSeam::Entries() {
    return store_.ListEntries();
}
std::uint32_t CLumicardStoreSeam::GetIDByName(const std::string& name) {
    return store_.GetIDByName(name);
}
bool CLumicardStoreSeam::Rename(const std::string& oldName, const std::string& newName, std::uint32_t id) {
    return store_.Rename(oldName, newName, id);
}
bool CLumicardStoreSeam::Delete(std::uint32_t id, const std::string& name) {
    return store_.Delete(id, name);
}
std::string CLumicardStoreSeam::GetRichMessagesFolder() {
    return store_.RichMessagesFolder();
}
std::string CLumicardStoreSeam::GetCommonDataFolder() {
    return store_.CommonDataFolder();
}

std::uint32_t SelectedLumicardId(ILumicardStoreSeam& store, const std::string& selectedName) {
    const std::string name = TrimBlanks(selectedName);
    return name.empty() ? 0 : store.GetIDByName(name);
}

}  // namespace missivant
