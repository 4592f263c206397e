// CAppUpdates: the program's update checker and what it needs around it: the
// version calls' values (connection, user, API host, brand, the configured
// token), the windows of a check (CWxCheckUi and the update dialog), the
// installer's folder and publisher rule, and the launcher. The application owns
// one for the whole run; the profile session hands it to the receive thread (its
// daily check and first-run report) and counts it in its busy test. Check for
// Updates (2003) and the tray menu's entry run OnCheckForUpdates.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "account/UpdateCheck.h"
#include "account/UpdateSettings.h"
#include "account/ui/DlgUpdateInfo.h"

class wxWindow;

namespace missivant {

class CProfileSession;

class CAppUpdates {
public:
    // `updatesFolder` receives downloads (private, made when needed).
    CAppUpdates(CProfileSession& session, std::string updatesFolder, CUpdateSettings settings);
    // Leaves the session and joins the checker's workers.
    ~CAppUpdates();
    CAppUpdates(const CAppUpdates&) = delete;
    CAppUpdates& operator=(const CAppUpdates&) = delete;

    // The main window that owns the boxes and the dialog (null: none; a check then
    // warns and does nothing). Read from any thread.
    void SetOwner(wxWindow* owner) { owner_.store(owner); }

    // 2003: when on line (asked with prompting), a visible check.
    void OnCheckForUpdates();

    CUpdateCheck& GetChecker() { return *checker_; }

    // The values of one version call (any thread).
    CVersionServiceConfig ServiceConfig() const;

private:
    CProfileSession& session_;
    std::string updatesFolder_;
    CUpdateSettings settings_;
    std::atomic<wxWindow*> owner_{nullptr};
    CFolderLauncher launcher_;
    std::unique_ptr<CWxCheckUi> ui_;
    std::unique_ptr<CUpdateCheck> checker_;  // last: its workers end before the rest goes
};

}  // namespace missivant
