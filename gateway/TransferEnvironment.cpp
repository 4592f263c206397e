#include "gateway/TransferEnvironment.h"

#include <atomic>
#include <mutex>

namespace missivant {
namespace {

std::mutex& EnvironmentMutex() {
    static std::mutex mutex;
    return mutex;
}

CTransferEnvironment& Environment() {
    static CTransferEnvironment environment;
    return environment;
}

std::atomic<bool> g_stopRequested{false};

}  // namespace

CInternetSettings CTransferEnvironment::ConnectionSettings() const {
    return connectionSettings ? connectionSettings() : CInternetSettings();
}

void SetTransferEnvironment(const CTransferEnvironment& environment) {
    std::lock_guard lock(EnvironmentMutex());
    Environment() = environment;
}

CTransferEnvironment GetTransferEnvironment() {
    std::lock_guard lock(EnvironmentMutex());
    return Environment();
}

void RequestTransferStop(bool stop) {
    g_stopRequested.store(stop);
}

bool IsTransferStopRequested() {
    return g_stopRequested.load();
}

ScopedTransferEnvironment::ScopedTransferEnvironment(const CTransferEnvironment& environment)
    : previous_(GetTransferEnvironment()) {
    SetTransferEnvironment(environment);
}

ScopedTransferEnvironment::~ScopedTransferEnvironment() {
    SetTransferEnvironment(previous_);
}

}  // namespace missivant
