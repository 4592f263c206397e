/*
 * Runs version checks on a worker thread and turns the answer into a dialog, a message or nothing.
 * CheckForUpdates starts the thread, which fetches the answer, stores it under mutex_ and posts
 * OnCheckComplete through the ui; that callback lets DecideCheckOutcome choose and then shows the
 * result. Status reports run apart from this, on a thread each. Boxes and dialogs are shown
 * without mutex_ held, and the destructor signals the threads to stop before joining them.
 */
#include "account/UpdateCheck.h"

namespace missivant {

// The order of the tests matters. A silent check with versionHash 7 and declinedHash 7 ends at the
// first one, before a missing owner could cause a warning; the same hashes in a check the user
// asked for reach ShowDialog. A hash of 0 never counts as declined.
CheckOutcome DecideCheckOutcome(bool silent, const CUpdateInfo& answer, int declinedHash, bool hasOwner,
                                bool dialogVisible) {
    if (silent && answer.updateAllowed && answer.versionHash > 0 && declinedHash == answer.versionHash)
        return CheckOutcome::Nothing;
    if (!hasOwner) return CheckOutcome::NoOwner;
    if (dialogVisible) return CheckOutcome::Nothing;
    if (answer.updateAllowed) return CheckOutcome::ShowDialog;
    if (silent) return CheckOutcome::Nothing;
    return answer.error ? CheckOutcome::UnableToDetermine : CheckOutcome::LatestInstalled;
}

std::string UnableToDetermineText(const std::string& webSite) {
    return "Missivant was unable to determine if an updated version is available.\n\nPlease visit " +
           webSite +
           " and download the latest version (if available) from the 'Solutions / Desktop SMS Software' page "
           "  ";
}

CUpdateCheck::CUpdateCheck(CUpdateCheckHooks hooks, ICheckUi* ui) : hooks_(std::move(hooks)), ui_(ui) {}

CUpdateCheck::~CUpdateCheck() {
    // Set before the joins, so that the abort callback built in Config() already answers true
    // while they wait.
    stopping_ = true;
    JoinWorkers();
}

void CUpdateCheck::SetUi(ICheckUi* ui) {
    std::lock_guard lock(mutex_);
    ui_ = ui;
}

CVersionServiceConfig CUpdateCheck::Config() {
    CVersionServiceConfig config = hooks_.serviceConfig ? hooks_.serviceConfig() : CVersionServiceConfig{};
    // The configured callback is copied first because the next statement replaces it; the new one
    // still consults it. Config() runs on the check and report threads, so the serviceConfig hook
    // must bear being called there.
    auto previous = config.connection.abortRequested;
    config.connection.abortRequested = [this, previous] {
        return stopping_.load() || (previous && previous());
    };
    return config;
}

bool CUpdateCheck::IsBusy() {
    std::lock_guard lock(mutex_);
    return checkRunning_ || dialogOpen_ || busy_;
}

void CUpdateCheck::SetBusy(bool busy) {
    std::lock_guard lock(mutex_);
    busy_ = busy;
}

void CUpdateCheck::SetDialogOpen(bool open) {
    std::lock_guard lock(mutex_);
    dialogOpen_ = open;
}

CUpdateInfo CUpdateCheck::Answer() {
    std::lock_guard lock(mutex_);
    return answer_;
}

void CUpdateCheck::CheckForUpdates(bool silent) {
    ICheckUi* ui = nullptr;
    enum { kStart, kBusyBox, kQuiet } action = kQuiet;
    {
        std::lock_guard lock(mutex_);
        ui = ui_;
        if (ui == nullptr || stopping_) return;
    }
    // Without a main window there is nothing to check for (and the receive thread,
    // which calls this too, must never show a box). No lock is held meanwhile.
    if (!ui->HasOwner()) return;
    {
        std::lock_guard lock(mutex_);
        // Testing the flags and setting checkRunning_ share one lock, so two callers cannot both
        // start a check.
        if (checkRunning_ || dialogOpen_ || busy_) {
            action = silent ? kQuiet : kBusyBox;
        } else {
            // Assigning to a std::thread that is still joinable would terminate the program.
            if (checkThread_.joinable()) checkThread_.join();  // finished: it only posted its completion
            silent_ = silent;
            checkRunning_ = true;
            checkThread_ = std::thread([this] { CheckThread(); });
            action = kStart;
        }
    }
    if (action == kBusyBox) ui->ShowInformation(kCheckBusyText);
}

void CUpdateCheck::CheckThread() {
    CVersionService service(Config());
    CUpdateInfo answer;
    // The result only gates the document fetch. The answer is passed on either way, and the
    // outcome is judged from its updateAllowed and error fields.
    bool ok = service.GetVersion(answer);
    if (ok && answer.updateAllowed) {
        // descriptionHtml first holds the document's name, which a successful fetch replaces with
        // its text. Path "a/b" and name "n.html" ask for "a/b/n.html".
        const std::string document =
            answer.path.empty() ? answer.descriptionHtml : answer.path + "/" + answer.descriptionHtml;
        std::string text;
        if (service.GetDocument(document, text)) answer.descriptionHtml = text;
    }
    ICheckUi* ui = nullptr;
    {
        std::lock_guard lock(mutex_);
        answer_ = answer;
        checkRunning_ = false;
        ui = stopping_ ? nullptr : ui_;
    }
    // The ui must queue this callback, not run it inline: it locks mutex_, which CheckForUpdates
    // may hold while joining this thread.
    if (ui != nullptr) ui->PostCheckComplete([this] { OnCheckComplete(); });
}

void CUpdateCheck::OnCheckComplete() {
    ICheckUi* ui = nullptr;
    CUpdateInfo answer;
    bool silent = false;
    bool dialogOpen = false;
    {
        std::lock_guard lock(mutex_);
        ui = ui_;
        answer = answer_;
        silent = silent_;
        dialogOpen = dialogOpen_;
    }
    if (ui == nullptr) return;
    const int declined = hooks_.declinedHash ? hooks_.declinedHash() : 0;
    const CheckOutcome outcome = DecideCheckOutcome(silent, answer, declined, ui->HasOwner(), dialogOpen);
    switch (outcome) {
        case CheckOutcome::Nothing:
            break;
        case CheckOutcome::NoOwner:
            ui->ShowNoOwnerWarning();
            break;
        case CheckOutcome::ShowDialog:
            // The flag makes further checks count as busy until ShowUpdateDialog returns. The
            // dialog receives this object and may call its locking methods, since mutex_ is free
            // here.
            SetDialogOpen(true);
            ui->ShowUpdateDialog(*this, answer);
            SetDialogOpen(false);
            break;
        case CheckOutcome::UnableToDetermine:
            ui->ShowInformation(UnableToDetermineText(hooks_.webSite));
            break;
        case CheckOutcome::LatestInstalled:
            ui->ShowInformation(kLatestInstalledText);
            break;
    }
    std::lock_guard lock(mutex_);
    silent_ = false;
}

void CUpdateCheck::ReportVersionStatus(int statusCode) {
    if (stopping_) return;
    ReapReports(false);
    // Shared because the thread starts before its Report exists, and both need the flag.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, statusCode, done] {
        CVersionService service(Config());
        service.RegisterVersion(statusCode);  // a failed report is dropped
        *done = true;
    });
    std::lock_guard lock(mutex_);
    reports_.push_back(Report{std::move(thread), done});
}

void CUpdateCheck::ReapReports(bool all) {
    std::list<Report> finished;
    {
        std::lock_guard lock(mutex_);
        for (auto it = reports_.begin(); it != reports_.end();) {
            // Taken before the splice, after which the iterator walks the other list.
            auto next = std::next(it);
            if (all || it->done->load()) finished.splice(finished.end(), reports_, it);
            it = next;
        }
    }
    for (auto& r : finished) r.thread.join();
}

void CUpdateCheck::JoinWorkers() {
    std::thread check;
    {
        std::lock_guard lock(mutex_);
        // Moved out so the join happens unlocked: CheckThread needs mutex_ to store its answer,
        // and joining under the lock would deadlock.
        check = std::move(checkThread_);
    }
    if (check.joinable()) check.join();
    ReapReports(true);
}

}  // namespace missivant
