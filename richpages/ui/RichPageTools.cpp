/*
 * Connects the compose windows to page editing, picking, name lookup and validation. Methods that
 * touch page files first fill an environment from the open profile, then check the page name and
 * build the path in the profile's folder; failure gives an empty or negative answer, sometimes
 * with a box. Validation hands a shared block to a worker thread while the UI thread pumps events.
 * The wait box pointer doubles as the guard against a second validation, and workers given up on
 * move to a list that is joined later.
 */
#include "richpages/ui/RichPageTools.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <filesystem>
#include <thread>

#include "gateway/ServiceContext.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "richpages/Lumicard.h"
#include "richpages/RichPageEditor.h"
#include "kit/ui/UIProgressDlg.h"

namespace fs = std::filesystem;

namespace missivant {

namespace {

// A page name from a message, a template or the page list must name a file of the
// rich-messages folder and nothing else.
bool IsSafePageName(const std::string& name) {
    // Separators and any double dot are refused, so a name cannot step out of the folder once it
    // is joined to it; a name such as a..b is refused too.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

// The window the boxes open over: the active top-level window, never one that is
// hidden or already going (its children would go with it).
wxWindow* OwnerWindow() {
    wxWindow* parent = wxGetActiveWindow();
    if (parent == nullptr && wxTheApp != nullptr) parent = wxTheApp->GetTopWindow();
    if (parent != nullptr) parent = wxGetTopLevelParent(parent);
    if (parent == nullptr || !parent->IsShown() || parent->IsBeingDeleted() ||
        (wxTheApp != nullptr && wxTheApp->IsScheduledForDestruction(parent)))
        return nullptr;
    return parent;
}

// Runs every pending event, user input included: the other windows are disabled,
// so only the please-wait box takes clicks.
void PumpAll() {
    if (wxTheApp == nullptr) return;
    // Yielding needs an active event loop; the guarantor supplies a temporary one when none is
    // running.
    wxEventLoopGuarantor loop;
    if (wxEventLoopBase* active = wxEventLoopBase::GetActive()) active->YieldFor(wxEVT_CATEGORY_ALL);
}

constexpr char kNotEditable[] =
    "This Rich Media message is not editable because the source content has been deleted or is otherwise "
    "unavailable.";

CRichPageTools::PagePicker& SharedPicker() {
    // Built on first use, so setting a picker does not depend on the order in which static objects
    // are constructed.
    static CRichPageTools::PagePicker picker;
    return picker;
}

CRichPageTools::NameLookup& SharedLookup() {
    static CRichPageTools::NameLookup lookup;
    return lookup;
}

}  // namespace

void SetPublishedPagePicker(CRichPageTools::PagePicker picker) {
    SharedPicker() = std::move(picker);
}

bool HasPublishedPagePicker() {
    return static_cast<bool>(SharedPicker());
}

void SetPublishedPageNameLookup(CRichPageTools::NameLookup lookup) {
    SharedLookup() = std::move(lookup);
}

CRichPageTools::~CRichPageTools() {
    // Cancelling the whole list before joining lets the threads wind down side by side; cancelling
    // and joining one at a time would add up the waits.
    for (auto& worker : abandoned_) worker->Cancel();
    abandoned_.clear();  // each joins its thread
}

bool CRichPageTools::Environment(RichEditorEnvironment& env) const {
    return source_ && source_(env) && !env.richMessagesFolder.empty();
}

bool CRichPageTools::Available() const {
    // The source is tested for presence but not called, so this can be true while no profile is
    // open; the later steps then refuse.
    return static_cast<bool>(source_) && RichPageEditor().IsAvailable();
}

std::string CRichPageTools::TextToHtml(const std::u16string& text) {
    std::string html;
    // Works on UTF-8 bytes. The bytes of multi-byte characters are all above the ASCII range, so
    // none can match a case and they pass through unchanged. Dropping the carriage return makes a
    // Windows line end give one break: a<b, CR, LF becomes a&lt;b<br>.
    for (const char c : Utf8FromUtf16(text)) {
        switch (c) {
            case '&':
                html += "&amp;";
                break;
            case '<':
                html += "&lt;";
                break;
            case '>':
                html += "&gt;";
                break;
            case '"':
                html += "&quot;";
                break;
            case '\r':
                break;
            case '\n':
                html += "<br>";
                break;
            default:
                html += c;
        }
    }
    return html;
}

std::optional<RichAttachment> CRichPageTools::RunEditor(const RichAttachment& attachment,
                                                        const std::u16string& convertText, bool republish) {
    RichPageEditRequest request;
    if (attachment.richMessageId != 0 || republish) {
        RichEditorEnvironment env;
        std::error_code ec;
        // The order matters: Environment fills in the folder the path is built from. The error
        // code overload makes a missing or unreadable file count as not known instead of throwing.
        const bool known =
            Environment(env) && IsSafePageName(attachment.name) &&
            fs::is_regular_file(MakeLumicardPagePath(env.richMessagesFolder, attachment.name), ec);
        if (!known) {
            MessageBoxes().Show(kNotEditable, BoxIcon::Information,
                                "Unable to open Rich Media message for edit");
            return std::nullopt;
        }
        request.mode = republish ? 5 : 2;
        request.richMessageId = attachment.richMessageId;
        request.pagePath = MakeLumicardPagePath(env.richMessagesFolder, attachment.name);
    }
    if (!convertText.empty()) {
        request.fromText = true;
        request.useInitialHtml = true;
        request.initialHtml = TextToHtml(convertText);
    }
    const RichPageEditResult result = RichPageEditor().Edit(request);
    if (!result.ok || result.richMessageId == 0 || result.name.empty()) return std::nullopt;
    return RichAttachment{true, result.richMessageId, result.name};
}

std::optional<RichAttachment> CRichPageTools::ChoosePage() {
    const PagePicker& picker = picker_ ? picker_ : SharedPicker();
    if (!picker) return std::nullopt;
    RichEditorEnvironment env;
    // Tested before the list opens, so the user is not asked to choose a page whose folder is
    // unknown.
    if (!Environment(env)) return std::nullopt;
    const std::string name = picker(OwnerWindow());
    if (name.empty()) return std::nullopt;
    CLumicard page;
    if (!IsSafePageName(name) || !page.LoadFromFile(MakeLumicardPagePath(env.richMessagesFolder, name))) {
        MessageBoxes().Show(kNotEditable, BoxIcon::Information, "Unable to open Rich Media message for edit");
        return std::nullopt;
    }
    return RichAttachment{true, page.richMessageID, name};
}

bool CRichPageTools::IsSinglePdfPage(const RichAttachment& attachment) {
    RichEditorEnvironment env;
    CLumicard page;
    if (!IsSafePageName(attachment.name) || !Environment(env) ||
        !page.LoadFromFile(MakeLumicardPagePath(env.richMessagesFolder, attachment.name)))
        return false;
    return page.images.size() == 1 && page.images.front().outputType == "pdf";
}

void CRichPageTools::JoinEnded() {
    // Removes just the workers that have ended, so joining them here does not hold up the UI
    // thread on a request still under way.
    std::erase_if(abandoned_,
                  [](const std::unique_ptr<CRichWorker>& worker) { return !worker->IsRunning(); });
}

LumicardValidity CRichPageTools::Validate(std::int32_t richMessageId) {
    JoinEnded();
    RichEditorEnvironment env;
    // The wait below dispatches events, so a handler can call Validate again while one is running;
    // the box pointer turns that nested call away.
    if (richMessageId == 0 || waitBox_ != nullptr || !Environment(env)) return LumicardValidity::NotValidated;
    // Shared ownership, because a cancelled worker may still be using the block after this method
    // has returned.
    auto block = std::make_shared<ValidateBlock>();
    block->account = env.account;
    block->connection = env.connection;
    block->richMessageID = richMessageId;

    auto* wait = new CUIProgressDlg(OwnerWindow());
    waitBox_ = wait;
    wait->SetMessage("Please wait, validating Lumi-card...", false);
    wait->StartMarquee();
    wait->Show();

    auto worker = std::make_unique<CRichWorker>();
    worker->Start<ValidateBlock>(block, work_, {});
    bool gaveUp = false;
    {
        wxWindowDisabler others(wait);
        const auto deadline = std::chrono::steady_clock::now() + limit_;
        while (worker->IsRunning()) {
            PumpAll();
            // Tested after the events are pumped, so a click on Cancel counts in the same pass.
            // Giving up wins even if the worker finished during that pass, and its result is then
            // not read.
            if (wait->IsCancelRequested() || std::chrono::steady_clock::now() >= deadline) {
                gaveUp = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    waitBox_ = nullptr;
    wait->Destroy();
    if (gaveUp) {
        // The request under way is aborted; the thread is joined once it has ended.
        worker->Cancel();
        abandoned_.push_back(std::move(worker));
        return LumicardValidity::NotValidated;
    }
    // The join comes before the block is read, so the worker's writes are complete and visible
    // here.
    worker->Join();
    if (block->result == kRichWorkCancelled) return LumicardValidity::NotValidated;
    if (block->richMessageID == richMessageId) {
        // The limits are taken over whatever the validity code says, but each only within its
        // range: a group size of 15000 is stored, while 0 or 15001 leaves the earlier value in
        // place.
        if (block->maxGroupSize >= 1 && block->maxGroupSize <= 15000)
            GetServiceContext().SetMaxRichGroupSize(block->maxGroupSize);
        if (block->maxSizeKB >= 1 && block->maxSizeKB <= 5000)
            GetServiceContext().SetMaxRichMessageSizeKB(block->maxSizeKB);
    }
    return ValidityFromCode(block->result);
}

bool CRichPageTools::PageFileExists(const std::string& name) {
    RichEditorEnvironment env;
    std::error_code ec;
    return IsSafePageName(name) && Environment(env) &&
           fs::is_regular_file(MakeLumicardPagePath(env.richMessagesFolder, name), ec);
}

std::string CRichPageTools::PageName(std::int32_t richMessageId) {
    if (richMessageId == 0) return {};
    // An installed lookup has the last word: an empty answer from it is returned as it is and does
    // not lead on to the shared lookup or the file search.
    if (lookup_) return lookup_(richMessageId);
    if (const NameLookup& shared = SharedLookup()) return shared(richMessageId);
    // No page store: the page files themselves say which id they were published under.
    RichEditorEnvironment env;
    if (!Environment(env)) return {};
    std::error_code ec;
    for (fs::directory_iterator it(env.richMessagesFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string path = it->path().string();
        const std::string name = GetLumicardNameFromPath(path);
        // Rebuilding the path from the name and comparing filters out files that do not follow the
        // page naming, before the cost of loading them. The first page with the id wins, in
        // whatever order the directory lists them.
        if (name.empty() || MakeLumicardPagePath(env.richMessagesFolder, name) != path) continue;
        CLumicard page;
        if (page.LoadFromFile(path) && page.richMessageID == richMessageId) return name;
    }
    return {};
}

}  // namespace missivant
