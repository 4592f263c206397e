/*
 * Takes an offered update from the server's file name to an installer handed to the launcher. Run
 * drives the steps: PrepareJob fills the job, the caller's download function fetches the file, and
 * Finish either turns a failed result into an outcome or passes the file to Install. Install
 * checks the signature and publisher before it renames and launches. A file that fails before the
 * hand-over is unlinked, while one that the launcher does not take stays in the folder.
 */
#include "account/UpdateInstall.h"

#include <unistd.h>

#include <filesystem>

#include "platform/AtomicFile.h"

namespace missivant {

// Works by cutting, then testing what is left: "files/Missivant-8.0.exe" loses its folder, then
// its last extension, and gives "Missivant-8.0". A name that ends in a slash leaves nothing and is
// refused.
std::string SafeInstallerStem(const std::string& serverFileName) {
    std::string name = serverFileName;
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const auto dot = name.rfind('.');
    // A dot in first place is not taken for an extension, so ".exe" stays whole here and is then
    // refused for its leading dot.
    if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    if (name.empty() || name.front() == '.' || name.size() > 200) return {};
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_' || c == '-';
        if (!ok) return {};
    }
    return name;
}

UpdateOutcome DownloadResultOutcome(int result) {
    UpdateOutcome o;
    switch (result) {
        case kDownloadFailed:
            o.status = 8;
            o.reason = "General download failure.";
            break;
        case kDownloadHttpFailure:
            o.status = 9;
            o.reason = "HTTP failure (probably because the connection was lost).";
            break;
        case kDownloadSizeError:
            o.status = 10;
            o.reason = "The file size is invalid.";
            break;
        case kDownloadCannotCreate:
            o.status = 15;
            o.reason =
                "Unable to create the download file. Please ensure that you have Administrator privileges on "
                "this "
                "computer.";
            break;
        case kDownloadNotFound:
            o.status = 16;
            o.reason = "The source file does not exist.";
            break;
        // The user's own cancel carries a status but no reason, so no reason box follows it.
        case kDownloadCancelled:
            o.status = 7;
            break;
        default:
            o.status = 14;
            o.reason = "Unknown Result: The file was not successfully downloaded!";
            break;
    }
    return o;
}

std::string ReasonBoxText(const std::string& reason) {
    return "Missivant was unable to successfully download and install the new software. Please see the "
           "reason "
           "below. You may try again, but if errors persist then you should contact support for "
           "assistance.\n\n"
           "Reason: " +
           reason;
}

std::string InvalidCertificateText(const std::string& webSite) {
    return "The digital certificate is invalid, this update cannot be installed.\n\nPlease open your browser "
           "and "
           "navigate to " +
           webSite +
           " and download the latest version of the Desktop Missivant software from the Product section of "
           "the "
           "website.";
}

bool CUpdateInstaller::PrepareJob(const CUpdateInfo& answer, CDownloadJob& job, UpdateOutcome& refused) {
    const std::string stem = SafeInstallerStem(answer.fileName);
    if (stem.empty()) {
        refused = UpdateOutcome{};
        refused.status = 8;
        refused.reason = kBadFileNameReason;
        return false;
    }
    std::error_code ec;
    if (!CreatePrivateFolder(settings_.updatesFolder, &ec)) {
        // Borrows the row of the download table for a file that cannot be created, so the user
        // reads the same advice and status 15 is reported.
        refused = DownloadResultOutcome(kDownloadCannotCreate);
        return false;
    }
    job.connection = settings_.connection;
    job.sourcePath = "/" + answer.fileName;
    // The ending is appended rather than replaced, because a stem such as "Missivant-8.0" would
    // otherwise lose its ".0". Only this local path uses the checked stem; the request above keeps
    // the server's full name.
    job.targetPath = (std::filesystem::path(settings_.updatesFolder) / (stem + ".aud")).string();
    job.expectedBytes = answer.exactBytes;
    // A file left by an earlier attempt in our private folder makes room for the new one.
    ::unlink(job.targetPath.c_str());
    return true;
}

UpdateOutcome CUpdateInstaller::Run(const CUpdateInfo& answer,
                                    const std::function<int(CDownloadJob&)>& download,
                                    const std::function<void(int status)>& report) {
    CDownloadJob job;
    UpdateOutcome outcome;
    if (PrepareJob(answer, job, outcome)) outcome = Finish(download(job), job);
    // A refused job has its status reported here too, although nothing was downloaded. A
    // successful install leaves the status at -1 and reports nothing.
    if (outcome.status >= 0 && report) report(outcome.status);
    return outcome;
}

UpdateOutcome CUpdateInstaller::Finish(int downloadResult, const CDownloadJob& job) {
    if (downloadResult != kDownloadComplete) {
        ::unlink(job.targetPath.c_str());
        return DownloadResultOutcome(downloadResult);
    }
    return Install(job.targetPath);
}

UpdateOutcome CUpdateInstaller::Install(const std::string& downloadedPath) {
    UpdateOutcome o;
    CSignerInfo info;
    if (!info.ReadFromFile(downloadedPath)) {
        ::unlink(downloadedPath.c_str());
        o.status = 11;
        o.reason = "Unable to read the digital certificate.";
        return o;
    }
    // The publisher is compared only after the signature has verified, since a name in an
    // unverified certificate proves nothing. Either failure ends in the same outcome, which closes
    // the dialog.
    if (!VerifyAuthenticode(downloadedPath, settings_.verify, info) ||
        !PublisherMatches(info, settings_.publisher)) {
        ::unlink(downloadedPath.c_str());
        o.status = 12;
        o.certificateInvalid = true;
        o.close = true;
        return o;
    }
    std::filesystem::path target(downloadedPath);
    // The file gets its runnable ending only now, after both tests. "Missivant-8.0.aud" becomes
    // "Missivant-8.0.exe", and a leftover of that name is removed first to free it for the move.
    target.replace_extension(".exe");
    ::unlink(target.c_str());
    std::error_code ec;
    if (!MoveNoReplace(downloadedPath, target, &ec)) {
        ::unlink(downloadedPath.c_str());
        o.reason = "Unable to rename the temporary file. Error " + std::to_string(ec.value());
        return o;
    }
    int error = 0;
    // Without a launcher the error stays 0 and the outcome is the same as for a failed launch. The
    // verified file is kept, and the dialog shows again because close stays false.
    if (settings_.launcher == nullptr || !settings_.launcher->Launch(target.string(), error)) {
        o.status = 6;
        o.reason = "Error code " + std::to_string(error) +
                   "\n\nThe update was successfully downloaded, but Missivant was unable to start the Setup.";
        return o;
    }
    o.installedPath = target.string();
    o.close = true;
    return o;
}

}  // namespace missivant
