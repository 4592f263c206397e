/*
 * Forwards the Lumi-card list's calls to whichever store is attached, and gives fixed answers when
 * there is none. The seam holds plain pointers to the store and the list rows and owns neither; it
 * connects the two whichever of them arrives first. The delete question and the selection's id are
 * worked out here too, without a window.
 */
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

void CLumicardStoreSeam::Attach(CLumicardStore* store) {
    // The old store must still exist here: it is told to let go of the list rows before the
    // pointer moves on. Attaching the same store again skips this.
    if (store_ != nullptr && store_ != store) store_->SetListRows(nullptr);
    store_ = store;
    if (store_ != nullptr) store_->SetListRows(rows_);
}
bool CLumicardStoreSeam::IsLoaded() {
    return store_ == nullptr || store_->IsLoaded();
}
bool CLumicardStoreSeam::Load() {
    return store_ == nullptr || store_->Load();
}
std::vector<std::pair<std::uint32_t, std::string>> CLumicardStoreSeam::Entries() {
    return store_ != nullptr ? store_->ListEntries() : std::vector<std::pair<std::uint32_t, std::string>>();
}
std::uint32_t CLumicardStoreSeam::GetIDByName(const std::string& name) {
    return store_ != nullptr ? store_->GetIDByName(name) : 0;
}
bool CLumicardStoreSeam::Rename(const std::string& oldName, const std::string& newName, std::uint32_t id) {
    return store_ != nullptr && store_->Rename(oldName, newName, id);
}
bool CLumicardStoreSeam::Delete(std::uint32_t id, const std::string& name) {
    return store_ != nullptr && store_->Delete(id, name);
}
std::string CLumicardStoreSeam::GetRichMessagesFolder() {
    return store_ != nullptr ? store_->RichMessagesFolder() : std::string();
}
std::string CLumicardStoreSeam::GetCommonDataFolder() {
    return store_ != nullptr ? store_->CommonDataFolder() : std::string();
}
void CLumicardStoreSeam::SetListRows(ILumicardListRows* rows) {
    // Kept even without a store, so that a later Attach can pass it on.
    rows_ = rows;
    if (store_ != nullptr) store_->SetListRows(rows);
}

std::uint32_t SelectedLumicardId(ILumicardStoreSeam& store, const std::string& selectedName) {
    const std::string name = TrimBlanks(selectedName);
    // A name of blanks only gives 0 without asking the store.
    return name.empty() ? 0 : store.GetIDByName(name);
}

}  // namespace missivant
