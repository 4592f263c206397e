/*
 * Carries out the slow work on a page away from the UI thread and builds the local preview page.
 * Publishing composes the HTML, prepares the image files, checks the total size, obtains an ID,
 * then uploads the document and after it the images; a failed stage returns its own code.
 * Validation and the batch report are single service calls that leave their answers in the work
 * block. CRichWorker runs such a function on its thread and posts the completion to the UI. The
 * block is shared by both threads, and its cancelled flag is what stops the work.
 */
#include "richpages/LumicardWorkers.h"

#include <filesystem>
#include <system_error>

#include "gateway/ServiceContext.h"
#include "platform/AtomicFile.h"
#include "platform/Dispatcher.h"
#include "richpages/HtmlComposer.h"
#include "richpages/PageEditor.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace fs = std::filesystem;

namespace {

// A path or folder that cannot be resolved counts as outside, so its file is not uploaded. Links
// are resolved first, so a link inside the folder that points elsewhere is outside too.
bool IsWithin(const std::string& path, const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(path, ec);
    if (ec) return false;
    const fs::path f = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
        if (fi->empty()) continue;
        if (pi == p.end() || *pi != *fi) return false;
    }
    return pi != p.end();
}

// Gives 0 for a file that cannot be measured, the same as for an empty one.
std::int64_t FileSize(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<std::int64_t>(size);
}

// Prepared image files are removed whatever way the publish ends.
struct PreparedFiles {
    std::vector<std::string> paths;
    // Runs on each return from PublishLumicard, after any uploads have read the files. The
    // error_code form keeps a failed removal from throwing out of the destructor.
    ~PreparedFiles() {
        for (const std::string& p : paths) {
            std::error_code ec;
            fs::remove(p, ec);
        }
    }
};

constexpr char kFooter[] = "<rmmfooter>_default_footer_</rmmfooter>";

}  // namespace

CInternetSettings RichWorkBlock::AbortableConnection() {
    CInternetSettings s = connection;
    std::function<bool()> previous = s.abortRequested;
    // The earlier callback is copied first because this assignment overwrites it. The lambda holds
    // a plain pointer to the block, so the block must outlive any use of the returned settings.
    s.abortRequested = [this, previous] { return cancelled.load() || (previous && previous()); };
    return s;
}

int CountUnusableImages(const std::string& publishSource, const std::string& richMessagesFolder) {
    CHtmlComposer composer(richMessagesFolder);
    composer.SetSource(publishSource);
    return composer.Compose();
}

int PublishLumicard(PublishBlock& block) {
    if (block.publishSource.empty()) return kPublishInvalidContent;
    // Works on a copy, so a retry starts from the same source text.
    std::string source = block.publishSource;
    // Addresses the editor's view prefixes to in-page links and images.
    ReplaceAll(source, "=\"about:blank#", "=\"#");
    // Must follow the longer pattern: run first, it would turn "about:blank#top" into "blank#top"
    // instead of "#top".
    ReplaceAll(source, "=\"about:", "=\"");

    CHtmlComposer composer(block.richMessagesFolder);
    composer.footer = kFooter;
    composer.sentByBlock =
        "<rmmsentby>This message was sent by " + EscapeHtml(block.sentByText) + "</rmmsentby>";
    composer.SetSource(source);
    composer.Compose();

    // 9 means no preparation has failed so far. A failure does not end the loop, but afterwards it
    // takes precedence over unmatched images.
    int result = 9;
    int unmatched = 0;
    PreparedFiles prepared;
    std::vector<CHtmlImageToken> uploads;
    for (const CHtmlImageToken& token : composer.Tokens()) {
        if (block.IsCancelled()) return kRichWorkCancelled;
        // Invalid and remote images are passed over without counting as unmatched, so they do not
        // make the content invalid here.
        if (!token.IsValid() || token.remote) continue;
        // Only the page's own files and the shipped samples are ever uploaded.
        if (!IsWithin(token.path, block.richMessagesFolder) && !IsWithin(token.path, block.sampleFolder)) {
            ++unmatched;
            continue;
        }
        bool matched = false;
        for (CHtmlImageProperties& props : block.images) {
            if (!SameFilePath(props.imagePath, token.path)) continue;
            matched = true;
            CHtmlImageToken upload = token;
            // GIF and PDF files are uploaded as they are; other types get a prepared file, which
            // is uploaded in place of the original.
            if (props.outputType != "gif" && props.outputType != "pdf") {
                props.sequenceID = block.openingSequenceId;
                if (!upload.PrepareImageFile(props, block.richMessagesFolder)) {
                    result = kPublishPreparationFailed;
                    continue;
                }
                prepared.paths.push_back(upload.path);
                // The old size has to be saved before the next line replaces it with that of the
                // prepared file.
                upload.fileSize = upload.uploadSize;
                upload.uploadSize = static_cast<std::int32_t>(FileSize(upload.path));
            } else if (upload.uploadSize == 0) {
                upload.uploadSize = static_cast<std::int32_t>(FileSize(upload.path));
            }
            upload.type = props.outputType;
            uploads.push_back(upload);
        }
        if (!matched) ++unmatched;
    }
    if (result != 9) return result;
    if (unmatched > 0) return kPublishInvalidContent;

    // Summed in 64 bits because several 32-bit sizes together could overflow.
    std::int64_t total = 0;
    for (const CHtmlImageToken& t : uploads) total += t.uploadSize;
    const bool singlePdf = uploads.size() == 1 && uploads[0].type == "pdf";

    CPlovendaApi api(block.account, block.AbortableConnection());
    CServiceContext& context = GetServiceContext();
    // The limits are asked for once and then kept in the service context. A failed answer, or a
    // size of 0, stores nothing, so the next publish asks again.
    if (context.GetMaxRichMessageSizeKB() <= 0) {
        int code = 0, group = 0, kb = 0;
        std::string text;
        const bool ok = api.GetRichMessageProperties(0, code, text, group, kb);
        if (block.IsCancelled()) return kRichWorkCancelled;
        if (!ok || kb <= 0) return code == 100 ? kPublishAuthenticationError : kPublishServiceUnavailable;
        context.SetMaxRichGroupSize(group);
        context.SetMaxRichMessageSizeKB(kb);
    }
    const std::int64_t limit =
        singlePdf ? 2048000 : static_cast<std::int64_t>(context.GetMaxRichMessageSizeKB()) * 1024;
    // A total equal to the limit passes: at 500 KB that is 512000 bytes. A lone PDF has the fixed
    // limit instead.
    if (total > limit) {
        block.publishSize = total;
        return kPublishTooLarge;
    }

    std::int32_t id = block.richMessageID;
    // Mode 5 asks for one new ID: a retry after it was obtained reuses it.
    if (id == 0 || (block.mode == 5 && id == block.handedInID)) {
        if (!api.GetNextRichMessageID(id))
            return block.IsCancelled() ? kRichWorkCancelled : kPublishNoRichMessageID;
    }
    // Stored before the uploads so that a retry can reuse it. In mode 5 with handed-in ID 40 and
    // new ID 57, the retry compares 57 with 40 and asks for no other.
    block.richMessageID = id;

    if (!api.UploadHtml(id, composer.GetDocument())) {
        return block.IsCancelled() ? kRichWorkCancelled : kPublishDocumentRefused;
    }
    int failures = 0;
    for (const CHtmlImageToken& t : uploads) {
        if (block.IsCancelled()) return kRichWorkCancelled;
        const std::string name = std::to_string(t.number);
        const bool ok = t.type == "pdf" ? api.UploadObjectFile(id, name, t.path, "pdf", composer.sentByBlock)
                                        : api.UploadImageFile(id, name, t.path);
        // One failed image does not stop the others; the count decides the result at the end.
        if (!ok) ++failures;
    }
    // Checked before the failure count, because an upload broken off by cancelling also counts as
    // failed.
    if (block.IsCancelled()) return kRichWorkCancelled;
    return failures > 0 ? kPublishUploadFailed : kPublished;
}

int ValidateLumicard(ValidateBlock& block) {
    CPlovendaApi api(block.account, block.AbortableConnection());
    int code = 0, group = 0, kb = 0;
    std::string text;
    if (!api.GetRichMessageProperties(block.richMessageID, code, text, group, kb)) {
        // No answer arrived, so the response fields of the block keep their former values.
        return api.TransportFailed() ? kValidateNetwork : kValidateFailed;
    }
    block.responseCode = code;
    block.responseText = text;
    block.maxGroupSize = group;
    block.maxSizeKB = kb;
    if (code == 1) return kValidateValid;
    // Codes 2 to 5 mean expired; any other code except 1, such as 0 or 6, ends as failed.
    if (code >= 2 && code <= 5) return kValidateExpired;
    return kValidateFailed;
}

int FetchLumicardReport(ReportBlock& block) {
    // Returns 0 without a service call and without setting an error text.
    if (!block.hasBatch) return 0;
    CPlovendaApi api(block.account, block.AbortableConnection());
    if (api.GetBatchSummary(block.batch.richMessageID, block.batch.sequenceNo, block.events)) return 1;
    block.errorText = api.LastError();
    return 0;
}

// --- CRichWorker -------------------------------------------------------------------

CRichWorker::~CRichWorker() {
    // Cancel has to precede Join, or the destructor would wait for the work to run its full
    // course.
    Cancel();
    Join();
}

void CRichWorker::Cancel() {
    // There is no block before the first Begin. The flag is atomic because the worker thread reads
    // it while this one writes.
    if (block_) block_->cancelled.store(true);
}

void CRichWorker::Begin(std::shared_ptr<RichWorkBlock> block, std::function<int()> work,
                        std::function<void()> done) {
    // Waits for earlier work without cancelling it, so a caller that wants a quick restart calls
    // Cancel first.
    thread_.Join();
    block_ = block;
    // The lambda shares ownership of the block, which therefore lives until the posted call has
    // run, even if the worker is destroyed earlier.
    thread_.Start([block, work = std::move(work), done = std::move(done)] {
        const int result = work();
        block->result = block->IsCancelled() ? kRichWorkCancelled : result;
        if (block->IsCancelled() || !done) return;
        PostToUi([block, done] {
            // Checked again on the UI thread, since Cancel may come between posting and running.
            if (!block->IsCancelled()) done();
        });
    });
}

// --- Preview page ------------------------------------------------------------------

std::string BuildLumicardPreviewPage(const std::string& style, const std::string& body,
                                     const std::string& footer, const std::string& commonDataFolder,
                                     const std::string& baseUrl) {
    // Escaped because it stands inside an attribute. Style, body and footer are inserted as ready
    // markup.
    const std::string base = baseUrl.empty() ? std::string() : "<BASE href=\"" + EscapeHtml(baseUrl) + "\">\n";
    std::string page =
        "<HTML><HEAD>\n"
        "<META content=\"text/html; charset=utf-8\" http-equiv=\"Content-Type\">\n" + base +
        "<META name=\"viewport\" content=\"width=480, maximum-scale=1.5, user-scalable=yes\">\n"
        " <style><!--.wrapper {min-height: 100%;height: auto !important;height: 100%;margin: 0 auto "
        "0;}.footer, "
        ".push {height: 1em;  clear: both;}form {height: 90%;}.footerstyle{background: "
        "white;border-radius:9px;"
        "-moz-border-radius:9px;-webkit-border-radius:9px;height: 90%;border:none;}tr.celltop "
        "td{border-bottom:1pt "
        "dashed gray;}.cellbl{padding-left:15px;}.cellbr{padding-right:3px;}--></style>\n" +
        style + "</HEAD>\n<BODY><div class=\"wrapper\">" + body + "<div class=\"push\"></div></div>" +
        footer + "</BODY></HTML>\n";
    // Runs on the assembled page, so the placeholder is replaced in the body and the footer alike.
    ReplaceAll(
        page, "_powered_by_v01.01_",
        "<IMG src=\"file://" + commonDataFolder + "/powered-by-v01.01.png\" alt=\"Powered by Missivant\">");
    return page;
}

std::string ShowLumicardPreview(const std::string& style, const std::string& body, const std::string& footer,
                                const std::string& richMessagesFolder, const std::string& commonDataFolder,
                                const std::string& baseUrl) {
    // The file name is fixed, so each preview replaces the last one. An empty result tells the
    // caller that writing failed.
    const std::string path = richMessagesFolder + "/preview." + std::string(kLumicardPreviewExt);
    if (!WriteFileAtomic(path, BuildLumicardPreviewPage(style, body, footer, commonDataFolder, baseUrl)))
        return {};
    return path;
}

}  // namespace missivant
