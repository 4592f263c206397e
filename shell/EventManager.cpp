/*
 * Stores events in a vector and walks it with one cursor shared by the callers. GetFirst and GetAt
 * place the cursor and GetNext moves on from there, so a walk starts with one of those two, and
 * two walks at the same time would move each other's place.
 */
#include "shell/EventManager.h"

namespace missivant {

int CEventManager::Add(const CEventItem& item) {
    std::lock_guard lock(mutex_);
    items_.push_back(item);
    // The stored position stays 0; the getters write the real index into the copy they hand out.
    items_.back().position = 0;
    return static_cast<int>(items_.size()) - 1;
}

bool CEventManager::GetFirst(CEventItem& item) {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return false;
    cursor_ = 0;
    item = items_[0];
    item.position = 0;
    return true;
}

bool CEventManager::GetNext(CEventItem& item) {
    std::lock_guard lock(mutex_);
    const int count = static_cast<int>(items_.size());
    // Past the end the cursor stays put; every further call answers false as well.
    if (cursor_ < count) ++cursor_;
    if (cursor_ >= count) return false;
    item = items_[static_cast<std::size_t>(cursor_)];
    item.position = cursor_;
    return true;
}

bool CEventManager::GetAt(int index, CEventItem& item) {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int>(items_.size())) return false;
    // A following GetNext continues from here: after index 2 it answers with item 3.
    cursor_ = index;
    item = items_[static_cast<std::size_t>(index)];
    item.position = index;
    return true;
}

int CEventManager::GetCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(items_.size());
}

bool CEventManager::RemoveAll() {
    std::lock_guard lock(mutex_);
    while (!items_.empty()) items_.pop_back();
    return true;
}

void CEventManager::SetStatusDialogOpen(int open) {
    std::lock_guard lock(mutex_);
    statusDialogOpen_ = open;
}

int CEventManager::IsStatusDialogOpen() const {
    std::lock_guard lock(mutex_);
    return statusDialogOpen_;
}

}  // namespace missivant
