// What "Update Now" does, without windows: the safe local name of the
// installer, the download into a private folder, the outcome table of the
// download, the signature and publisher tests, the rename of the verified file
// and its hand-over to the installer launcher. The update dialog shows the
// boxes; every status goes to the version service through the reporter.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "account/FileDownloader.h"
#include "account/SignerInfo.h"
#include "account/UpdateInfo.h"

namespace missivant {

// Starts (or shows) a verified installer. The service's installer is a program
// for another platform, so the application's launcher opens the folder holding
// the verified file and says so.
class IInstallerLauncher {
public:
    virtual ~IInstallerLauncher() = default;
    // True when it was handed over; `error` is a system error code otherwise.
    virtual bool Launch(const std::string& verifiedPath, int& error) = 0;
};

// The server's file name as a safe base name: the part after the last '/' or
// '\\', without its extension; only [A-Za-z0-9._-], not empty, not starting with a dot.
// Empty when the name is not acceptable (the update is refused).
std::string SafeInstallerStem(const std::string& serverFileName);

// What the dialog does after a step of Update Now.
struct UpdateOutcome {
    int status = -1;                  // the version-status code to report; -1: none
    std::string reason;               // shown in the reason box when not empty
    bool certificateInvalid = false;  // the "certificate is invalid" box instead, and close
    bool close = false;               // the dialog ends; otherwise it shows again
    std::string installedPath;        // the verified file handed to the launcher
};

// The download result table (results other than complete).
UpdateOutcome DownloadResultOutcome(int result);

std::string ReasonBoxText(const std::string& reason);
std::string InvalidCertificateText(const std::string& webSite);
inline constexpr char kBadFileNameReason[] = "The name of the update file is not acceptable.";

struct CUpdateInstallSettings {
    std::string updatesFolder;     // private (0700) folder of the profile, created when missing
    CInternetSettings connection;  // host and scheme of the product web host
    CVerifyOptions verify;
    CPublisherRule publisher;
    IInstallerLauncher* launcher = nullptr;
};

class CUpdateInstaller {
public:
    explicit CUpdateInstaller(CUpdateInstallSettings settings) : settings_(std::move(settings)) {}

    // Prepares the job of the answer's installer; false (with the outcome) when
    // its name is refused or the folder cannot be made.
    bool PrepareJob(const CUpdateInfo& answer, CDownloadJob& job, UpdateOutcome& refused);

    // After the download: the outcome table, and for a complete download the
    // verification, the rename and the hand-over. A file that fails is deleted.
    UpdateOutcome Finish(int downloadResult, const CDownloadJob& job);

    // The tests and the install of a downloaded file (result 7).
    UpdateOutcome Install(const std::string& downloadedPath);

    // The whole of Update Now after the on-line test: prepare, download through
    // `download` (the download dialog, or DownloadFile), finish; the outcome's
    // status (if any) is reported exactly once through `report`.
    UpdateOutcome Run(const CUpdateInfo& answer, const std::function<int(CDownloadJob&)>& download,
                      const std::function<void(int status)>& report);

private:
    CUpdateInstallSettings settings_;
};

}  // namespace missivant
