/*
 * Streams an HTTP GET straight into a newly created file and reduces the outcome to one result
 * code. The sink writes blocks as they arrive and notes the announced length and write errors;
 * afterwards the causes are ranked, the file is flushed and closed, and an incomplete one is
 * deleted.
 */
#include "account/FileDownloader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace missivant {

namespace {

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // write may take fewer bytes than asked, so the loop goes on with the rest.
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::string DownloadFailureText(int httpStatus) {
    return "Download failure: " + std::to_string(httpStatus);
}

int DownloadFile(CDownloadJob& job) {
    const auto step = [&job](int s, std::int64_t value) {
        if (job.progress) job.progress(s, value);
    };
    job.httpStatus = 0;
    step(kStepPreparing, 0);
    // O_EXCL refuses an existing target, so the unlink below does not remove a file that was there
    // before.
    const int fd = ::open(job.targetPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        step(kStepDone, 0);
        return kDownloadCannotCreate;
    }
    step(kStepConnecting, 0);
    step(kStepRequesting, 0);
    step(kStepSizing, 0);

    std::int64_t received = 0;
    std::int64_t announced = -1;
    bool started = false;
    bool writeFailed = false;
    CInternetSettings settings = job.connection;
    auto previousAbort = settings.abortRequested;
    settings.abortRequested = [&job, previousAbort] {
        return job.cancel.load() || (previousAbort && previousAbort());
    };
    const HttpBodySink sink = [&](std::string_view block, std::int64_t length) {
        if (!started) {
            started = true;
            announced = length;
            if (length >= 0)
                step(kStepLengthKnown, length);
            else
                step(kStepNoLength, job.expectedBytes);
        }
        // Counts the bytes before this block: blocks of 400 and 600 report 0 and 400, and 1000
        // comes with kStepDone.
        step(announced >= 0 ? kStepBytesOfKnown : kStepBytesOfUnknown, received);
        if (!WriteAll(fd, block)) {
            writeFailed = true;
            return false;
        }
        received += static_cast<std::int64_t>(block.size());
        return !job.cancel.load();
    };
    CHttpStreamResult r;
    const bool ok = HttpGetToSink(settings, job.sourcePath, sink, r, job.userAgent);
    job.httpStatus = r.httpStatus;

    int result = kDownloadFailed;
    // Cancelling and write errors are tested first because the sink itself stops the transfer for
    // them, which must not pass for an HTTP failure.
    if (job.cancel.load()) {
        result = kDownloadCancelled;
    } else if (writeFailed) {
        result = kDownloadSizeError;  // a block was written only in part
    } else if (r.httpStatus == 404) {
        result = kDownloadNotFound;
    } else if (r.httpStatus != 200) {
        result = kDownloadFailed;
    } else if (!ok) {
        result = kDownloadHttpFailure;  // the body broke off or could not be read
    } else if ((announced >= 0 && received != announced) ||
               (job.expectedBytes != 0 && received != job.expectedBytes)) {
        // With 1000 bytes announced, 900 received ends here; an expectedBytes of 0 skips the
        // second comparison.
        result = kDownloadSizeError;
    } else {
        result = kDownloadComplete;
    }
    if (result == kDownloadComplete && ::fsync(fd) != 0) result = kDownloadSizeError;
    // close stands first in the condition so that the descriptor is released whatever the result.
    if (::close(fd) != 0 && result == kDownloadComplete) result = kDownloadSizeError;
    if (result != kDownloadComplete) ::unlink(job.targetPath.c_str());
    step(kStepDone, received);
    return result;
}

}  // namespace missivant
