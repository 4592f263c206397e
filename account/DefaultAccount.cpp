/*
 * Sends callers to the installed store through an atomic pointer, or to a process-wide in-memory
 * one whose name a mutex guards.
 */
#include "account/DefaultAccount.h"

#include <atomic>

namespace missivant {

std::string CMemoryDefaultAccountStore::GetDefaultAccount() const {
    std::lock_guard lock(mutex_);
    return name_;
}

bool CMemoryDefaultAccountStore::SetDefaultAccount(const std::string& name) {
    std::lock_guard lock(mutex_);
    name_ = name;
    return true;
}

namespace {
std::atomic<IDefaultAccountStore*> g_store{nullptr};

CMemoryDefaultAccountStore& FallbackStore() {
    static CMemoryDefaultAccountStore store;
    return store;
}
}  // namespace

IDefaultAccountStore& DefaultAccountStore() {
    IDefaultAccountStore* store = g_store.load();
    return store ? *store : FallbackStore();
}

// A name held by the in-memory store is not carried over to the new one.
void SetDefaultAccountStore(IDefaultAccountStore* store) {
    g_store.store(store);
}

}  // namespace missivant
