/*
 * Keeps the one process-wide transfer environment behind a mutex and the stop and abort flags in
 * atomics. Setting and getting copy the whole structure under the lock, so a thread works on its
 * own copy and later changes do not reach it. The flags live outside that copy, which lets a
 * request to stop reach threads that are already running.
 */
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
std::atomic<bool> g_abortRequested{false};

}  // namespace

CInternetSettings CTransferEnvironment::ConnectionSettings() const {
    CInternetSettings settings = connectionSettings ? connectionSettings() : CInternetSettings();
    // The earlier callback moves into the closure before the member is overwritten, so a caller's
    // own abort condition keeps counting beside the global flag.
    settings.abortRequested = [previous = std::move(settings.abortRequested)] {
        return IsTransferAbortRequested() || (previous && previous());
    };
    return settings;
}

void SetTransferEnvironment(const CTransferEnvironment& environment) {
    std::lock_guard lock(EnvironmentMutex());
    Environment() = environment;
}

CTransferEnvironment GetTransferEnvironment() {
    std::lock_guard lock(EnvironmentMutex());
    return Environment();
}

void RequestTransferStop(bool stop, bool abortRequests) {
    // A stop without the abort keeps an abort already asked for.
    if (!stop || abortRequests) g_abortRequested.store(stop);
    // Stored last, so a thread that sees the stop also sees an abort requested with it.
    g_stopRequested.store(stop);
}

bool IsTransferStopRequested() {
    return g_stopRequested.load();
}

bool IsTransferAbortRequested() {
    return g_abortRequested.load();
}

ScopedTransferEnvironment::ScopedTransferEnvironment(const CTransferEnvironment& environment)
    : previous_(GetTransferEnvironment()) {
    SetTransferEnvironment(environment);
}

ScopedTransferEnvironment::~ScopedTransferEnvironment() {
    SetTransferEnvironment(previous_);
}

}  // namespace missivant
