// The workers of the rich-message service: publishing a page, validating a page
// before a message with it is sent, and fetching a sent message's read report.
//
// Each worker gets a request/result block held by shared_ptr, never a window. It
// runs on a WorkerThread owned by a CRichWorker; when it ends, the completion
// runs on the UI thread (PostToUi) unless the work was cancelled. Cancelling (the
// user's Cancel, the waiting side's time limit, the window closing) sets the
// block's flag, which also aborts the HTTP request under way; a cancelled block
// reads as not done (kRichWorkCancelled) and its completion never runs, so a
// worker never writes to a window afterwards.
//
// Questions for the user (unusable images) are asked on the UI thread before a
// worker starts (CountUnusableImages); a worker never shows anything.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gateway/HttpClient.h"
#include "gateway/RichMessageClient.h"
#include "platform/WorkerThread.h"
#include "richpages/Lumicard.h"
#include "richpages/PlovendaApi.h"

namespace missivant {

inline constexpr int kRichWorkCancelled = -1;

// Publish results.
enum PublishResult : int {
    kPublishNoParameter = 0,
    kPublished = 1,
    kPublishTooLarge = 2,
    kPublishInvalidContent = 3,
    kPublishAuthenticationError = 4,
    kPublishNoRichMessageID = 5,
    kPublishServiceUnavailable = 6,
    kPublishUploadFailed = 7,
    kPublishPreparationFailed = 8,
    kPublishDocumentRefused = 65535,
};

// Validation results.
enum ValidateResult : int {
    kValidateFailed = 0,   // any other response code, or the service refused
    kValidateValid = 2,    // response code 1
    kValidateExpired = 3,  // response codes 2 to 5
    kValidateNetwork = 5,  // no reply from the service
};

// What every block carries: the account, the connection and the cancel flag.
struct RichWorkBlock {
    virtual ~RichWorkBlock() = default;
    RichMessageAccount account;
    CInternetSettings connection;
    std::atomic<bool> cancelled{false};
    int result = 0;

    bool IsCancelled() const { return cancelled.load(); }
    // The connection with the cancel flag as its abort question.
    CInternetSettings AbortableConnection();
};

struct PublishBlock : RichWorkBlock {
    std::string publishSource;  // the page style followed by the body HTML
    std::string sentByText;
    std::vector<CHtmlImageProperties> images;
    std::int32_t openingSequenceId = 0;
    int mode = 1;
    std::int32_t handedInID = 0;     // the page's ID when the editor opened
    std::int32_t richMessageID = 0;  // in: the current ID; out: the ID published under
    std::string richMessagesFolder;
    std::string sampleFolder;  // the read-only common data folder
    // Out.
    std::int64_t publishSize = 0;  // set when the page is too large
};

struct ValidateBlock : RichWorkBlock {
    std::int32_t richMessageID = 0;
    int responseCode = 0;
    std::string responseText;
    int maxGroupSize = 0;
    int maxSizeKB = 0;
};

struct ReportBlock : RichWorkBlock {
    CRichMessageBatch batch;
    bool hasBatch = false;
    std::map<std::uint32_t, CRMEventItem> events;
    std::string errorText;
};

// The work itself (run on the worker thread; callable directly in tests).
int PublishLumicard(PublishBlock& block);
int ValidateLumicard(ValidateBlock& block);
int FetchLumicardReport(ReportBlock& block);

// How many image and frame tags of the page cannot be used (the UI asks
// kUnusableImagesText before publishing when this is above 0).
int CountUnusableImages(const std::string& publishSource, const std::string& richMessagesFolder);

// Owns one worker thread; joins it when destroyed (cancelling first).
class CRichWorker {
public:
    CRichWorker() = default;
    ~CRichWorker();
    CRichWorker(const CRichWorker&) = delete;
    CRichWorker& operator=(const CRichWorker&) = delete;

    // Runs `work(block)` on the worker; its result goes into block->result and then
    // `done` runs on the UI thread unless the block was cancelled meanwhile.
    template <class Block>
    void Start(std::shared_ptr<Block> block, int (*work)(Block&), std::function<void(Block&)> done) {
        Begin(
            block, [block, work] { return work(*block); },
            done ? std::function<void()>([block, done] { done(*block); }) : std::function<void()>());
    }
    // Sets the running block's cancel flag (the HTTP request under way ends).
    void Cancel();
    bool IsRunning() const { return thread_.IsRunning(); }
    void Join() { thread_.Join(); }

private:
    void Begin(std::shared_ptr<RichWorkBlock> block, std::function<int()> work, std::function<void()> done);

    WorkerThread thread_;
    std::shared_ptr<RichWorkBlock> block_;
};

// The phone preview page of a Lumi-card (charset utf-8). `baseUrl` (non-empty): the
// address the page's relative addresses start from (a shipped sample's folder);
// otherwise they lie beside the preview file.
std::string BuildLumicardPreviewPage(const std::string& style, const std::string& body,
                                     const std::string& footer, const std::string& commonDataFolder,
                                     const std::string& baseUrl = {});
// Writes the preview page to "<rich-messages folder>/preview.qvrx.rv5510"; the path,
// or empty when it could not be written in full. The window that shows it is the browser host's.
std::string ShowLumicardPreview(const std::string& style, const std::string& body, const std::string& footer,
                                const std::string& richMessagesFolder, const std::string& commonDataFolder,
                                const std::string& baseUrl = {});

}  // namespace missivant
