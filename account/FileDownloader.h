// The download of an update's installer: a libcurl GET (through HttpGetToSink:
// the user's proxy, verified TLS) streamed into a new file of a private folder,
// with progress steps, a cancel request and the result codes the update dialog
// turns into messages and status reports.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "gateway/HttpClient.h"

namespace missivant {

// Result codes of DownloadFile (also the download dialog's result).
enum DownloadResult : int {
    kDownloadFailed = 0,        // no connection, or a status other than 200 and 404
    kDownloadGaveUp = 1,        // not produced: the dialog always waits for its worker
    kDownloadHttpFailure = 2,   // the body could not be read to its end
    kDownloadSizeError = 3,     // the bytes differ from an announced size
    kDownloadCannotCreate = 4,  // the target file cannot be created
    kDownloadNotFound = 5,      // the host answered 404
    kDownloadCancelled = 6,
    kDownloadComplete = 7,
};

// Progress steps (the download dialog's texts).
enum DownloadStep : int {
    kStepPreparing = 1,
    kStepConnecting = 2,
    kStepRequesting = 3,
    kStepSizing = 4,
    kStepLengthKnown = 5,   // value = the length
    kStepBytesOfKnown = 6,  // value = bytes so far
    kStepNoLength = 7,      // value = the expected bytes
    kStepBytesOfUnknown = 8,
    kStepDone = 9,
};

struct CDownloadJob {
    CInternetSettings connection;    // host and scheme set by the caller
    std::string sourcePath;          // "/" + the installer's file name
    std::string targetPath;          // a new file; an existing one is never overwritten
    std::int64_t expectedBytes = 0;  // announced by the version service; 0: none
    std::string userAgent = "QuorvexMissivant.FT";
    // Called on the worker for each step; never touches a window itself.
    std::function<void(int step, std::int64_t value)> progress;
    std::atomic<bool> cancel{false};
    int httpStatus = 0;  // the status of the answer, for the "Download failure" text
};

// Downloads the job's source into its target. The target is created new
// (0600, never following a link); on any result but complete it is removed.
int DownloadFile(CDownloadJob& job);

// "Download failure: %d", shown by the user-interface thread for result 0 with a status.
std::string DownloadFailureText(int httpStatus);

}  // namespace missivant
