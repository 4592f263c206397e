// CUpdateCheck: asks the version service whether a newer version may be
// installed, one check at a time, on a worker thread it owns and joins; reports
// version events (register_version) on workers it owns and joins; and, on the
// user-interface thread, decides what the user sees when a check ends. It is the
// receive thread's IUpdateServices (the daily silent check and the first-run
// report).
//
// The windows are reached through ICheckUi only; the application's
// implementation shows the boxes and the update dialog, and routes the
// completion to the user-interface thread (PostToUi).
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "account/UpdateInfo.h"
#include "account/VersionService.h"
#include "gateway/UpdateServices.h"

namespace missivant {

class CUpdateCheck;

// What a check shows, and where it returns to the user-interface thread. Every
// call but PostCheckComplete is made on the user-interface thread.
class ICheckUi {
public:
    virtual ~ICheckUi() = default;
    // The main frame exists (the parent of every box).
    virtual bool HasOwner() = 0;
    // The warning "Error. Cannot check for updates because the Owner window has not been set..."
    virtual void ShowNoOwnerWarning() = 0;
    // An information box captioned with the product title.
    virtual void ShowInformation(const std::string& text) = 0;
    // Shows the update dialog modally for this answer.
    virtual void ShowUpdateDialog(CUpdateCheck& checker, const CUpdateInfo& answer) = 0;
    // Runs `task` later on the user-interface thread (from the check's worker).
    virtual void PostCheckComplete(std::function<void()> task) = 0;
};

// What a finished check leads to (the pure part of OnCheckComplete).
enum class CheckOutcome {
    Nothing,            // a declined version on a silent check, a visible dialog, or a silent check
    NoOwner,            // the owner warning
    ShowDialog,         // the update dialog
    UnableToDetermine,  // the "unable to determine" box
    LatestInstalled,    // the "latest version" box
};

CheckOutcome DecideCheckOutcome(bool silent, const CUpdateInfo& answer, int declinedHash, bool hasOwner,
                                bool dialogVisible);

std::string UnableToDetermineText(const std::string& webSite);
inline constexpr char kLatestInstalledText[] =
    "You currently have the latest version of Missivant installed.";
inline constexpr char kCheckBusyText[] =
    "Missivant is currently busy checking if an update is available. You will be notified as soon as the "
    "results are back.";
inline constexpr char kNoOwnerText[] =
    "Error. Cannot check for updates because the Owner window has not been set. Please report this error to "
    "support.";

struct CUpdateCheckHooks {
    // The values of the version calls, read when a call starts (on its worker).
    std::function<CVersionServiceConfig()> serviceConfig;
    // The setting "NoUpdateVerHash" as a number.
    std::function<int()> declinedHash;
    // The brand's web site address for the "unable to determine" text.
    std::string webSite;
};

class CUpdateCheck final : public IUpdateServices {
public:
    CUpdateCheck(CUpdateCheckHooks hooks, ICheckUi* ui);
    ~CUpdateCheck() override;  // aborts the requests under way and joins every worker
    CUpdateCheck(const CUpdateCheck&) = delete;
    CUpdateCheck& operator=(const CUpdateCheck&) = delete;

    void SetUi(ICheckUi* ui);

    // IUpdateServices (any thread).
    bool IsUpdateCheckBusy() override { return IsBusy(); }
    void CheckForUpdates(bool silent) override;
    void ReportVersionStatus(int statusCode) override;

    bool IsBusy();
    // Set by the update dialog while it downloads, and while it is open.
    void SetBusy(bool busy);
    void SetDialogOpen(bool open);

    // On the user-interface thread when the check's completion arrives.
    void OnCheckComplete();

    // Waits for the running check and the reports (tests, profile close).
    void JoinWorkers();

    CUpdateInfo Answer();

private:
    void CheckThread();
    void ReapReports(bool all);
    CVersionServiceConfig Config();

    CUpdateCheckHooks hooks_;
    std::mutex mutex_;
    ICheckUi* ui_ = nullptr;
    std::thread checkThread_;
    bool checkRunning_ = false;
    bool busy_ = false;
    bool dialogOpen_ = false;
    bool silent_ = false;
    CUpdateInfo answer_;
    std::atomic<bool> stopping_{false};
    struct Report {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Report> reports_;
};

}  // namespace missivant
