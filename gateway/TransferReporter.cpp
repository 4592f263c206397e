/*
 * Carries window notices and events from a worker thread to the user, using the environment copy
 * held by the reporter. Notices hop to the UI thread, where the installed environment is compared
 * again just before the call; events go straight to the list on the calling thread.
 */
#include "gateway/TransferReporter.h"

#include "gateway/EventSink.h"
#include "gateway/ReceiveSchedule.h"
#include "gateway/TransferNotices.h"
#include "platform/Dispatcher.h"

namespace missivant {

CTransferReporter::CTransferReporter() : environment_(GetTransferEnvironment()), followsInstalled_(true) {}

// The flag stays false here: a caller's own environment need not be the installed one, so its
// notices run without that comparison.
CTransferReporter::CTransferReporter(CTransferEnvironment environment)
    : environment_(std::move(environment)) {}

void CTransferReporter::Notify(const std::function<void(ITransferNotices&)>& notice) const {
    ITransferNotices* notices = environment_.notices;
    // The null notices would do nothing, so the hop to the UI thread is saved.
    if (notices == nullptr || notices == &CNullTransferNotices::Instance()) return;
    SendToUi([&] {
        // Windows are closed on the UI thread, after they were uninstalled: checked here,
        // the ones still installed cannot go while the notice runs.
        if (followsInstalled_ && GetTransferEnvironment().notices != notices) return;
        notice(*notices);
    });
}

void CTransferReporter::Post(std::function<void(ITransferNotices&)> notice) const {
    ITransferNotices* notices = environment_.notices;
    if (notices == nullptr || notices == &CNullTransferNotices::Instance()) return;
    // Everything is captured by value, because the queued call may run after this reporter is
    // gone.
    PostToUi([notices, follows = followsInstalled_, notice = std::move(notice)] {
        if (follows && GetTransferEnvironment().notices != notices) return;
        notice(*notices);
    });
}

void CTransferReporter::Raise(const CEventItem& item, bool stopSchedule) const {
    if (stopSchedule && environment_.schedule != nullptr) environment_.schedule->Stop();
    if (environment_.events != nullptr) environment_.events->Add(item);
}

void CTransferReporter::Raise(int kind, int code, const std::string& type, const std::string& description,
                              const std::string& advice, bool stopSchedule) const {
    CEventItem item;
    item.kind = kind;
    item.code = code;
    item.type = type;
    item.description = description;
    item.advice = advice;
    Raise(item, stopSchedule);
}

}  // namespace missivant
