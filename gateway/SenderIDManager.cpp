/*
 * Fetches the sender ids on a worker thread, keeps them in memory and in a scrambled file, and
 * offers them to sender combos. A fetch passes from StartRetrieval through the thread entry into
 * RunRetrieval and ends in Finish, which marks it done, saves the list and queues a notice for
 * each registered window. The network call fills a local vector that replaces the shared list in
 * one step, so readers see the old ids or the new ones, not a mixture. Each lock is released
 * before the next is taken, and callers of SaveToFile must not hold the list lock.
 */
#include "gateway/SenderIDManager.h"

#include <filesystem>
#include <system_error>

#include "gateway/EventItem.h"
#include "gateway/SenderIdRpc.h"
#include "gateway/StatusTexts.h"
#include "gateway/TransferReporter.h"
#include "gateway/TransferTexts.h"
#include "platform/Clock.h"
#include "platform/Dispatcher.h"
#include "storage/SettingsFile.h"

namespace missivant {
namespace {

constexpr int kCodeNoConnection = 2;
constexpr int kCodeProcessException = 1064;

// The template must contain both "%d" and "%s", since replacing at a failed find throws
// std::out_of_range. The service text goes in last, so a "%d" or "%s" inside it is not taken for a
// placeholder. Code 0 leaves the text part empty.
std::string Describe(int code, const std::string& text) {
    std::string out = transfer_texts::kSenderIdsFailed;
    out.replace(out.find("%d"), 2, std::to_string(code));
    out.replace(out.find("%s"), 2, code != 0 ? text : std::string());
    return out;
}

}  // namespace

// The join has to happen here: members are destroyed before the base class destructor runs, and a
// running fetch still uses the list and the mutexes.
CSenderIDManager::~CSenderIDManager() {
    JoinThread();
}

std::string CSenderIDManager::FolderOrSettings() const {
    const std::string& folder = GetFolder();
    return folder.empty() ? GetSettingsFile().GetDataFolder() : folder;
}

bool CSenderIDManager::LoadFromFile(const char* name) {
    std::lock_guard lock(listMutex_);
    if (name != nullptr) fileName_ = name;
    if (fileName_.empty()) return false;
    CSenderIDs loaded;
    const bool ok = loaded.LoadFromFile(FolderOrSettings() + "/" + fileName_);
    // A failed read empties the list instead of keeping the previous ids.
    list_.ids = ok ? std::move(loaded.ids) : std::vector<std::string>();
    // Assigning the ids does not touch the form flag. It must say "stored" here, or Unscramble
    // would return at once and leave the scrambled bytes in the list.
    list_.SetStoredForm(true);
    list_.Unscramble();
    cursor_ = 0;
    loaded_.store(true);
    return ok;
}

bool CSenderIDManager::SaveToFile(const char* name) {
    std::lock_guard lock(listMutex_);
    if (name != nullptr) fileName_ = name;
    if (fileName_.empty()) return false;
    // Scrambles a copy, whose flag starts as not stored, so the list in memory stays readable.
    CSenderIDs stored;
    stored.ids = list_.ids;
    stored.Scramble();
    return stored.SaveToFile(FolderOrSettings() + "/" + fileName_);
}

bool CSenderIDManager::StartRetrieval(bool reportFailures) {
    return StartThreadIfIdle([this, reportFailures] {
        {
            // Set inside the routine handed to StartThreadIfIdle, so a refused start cannot change
            // the reporting choice of the fetch already running.
            std::lock_guard lock(stateMutex_);
            reportFailures_ = reportFailures;
        }
        SenderIDRetrievalThreadProc(this);
    });
}

bool CSenderIDManager::IsRetrieved() const {
    std::lock_guard lock(stateMutex_);
    return retrieved_;
}

int CSenderIDManager::GetResultCode() const {
    std::lock_guard lock(stateMutex_);
    return resultCode_;
}

std::string CSenderIDManager::GetResultText() const {
    std::lock_guard lock(stateMutex_);
    return resultText_;
}

std::int64_t CSenderIDManager::GetLastRetrievalTime() const {
    std::lock_guard lock(stateMutex_);
    return lastRetrieval_;
}

bool CSenderIDManager::GetFirstSenderId(std::string& id) {
    std::lock_guard lock(listMutex_);
    cursor_ = 0;
    if (cursor_ >= static_cast<int>(list_.ids.size())) return false;
    id = list_.ids[static_cast<std::size_t>(cursor_)];
    return true;
}

bool CSenderIDManager::GetNextSenderId(std::string& id) {
    std::lock_guard lock(listMutex_);
    // All callers share one cursor, and a load, a finished fetch or a reset puts it back to 0. A
    // walk that must not be disturbed should use the copy from GetSenderIds.
    ++cursor_;
    if (cursor_ >= static_cast<int>(list_.ids.size())) return false;
    id = list_.ids[static_cast<std::size_t>(cursor_)];
    return true;
}

std::vector<std::string> CSenderIDManager::GetSenderIds() const {
    std::lock_guard lock(listMutex_);
    return list_.ids;
}

void CSenderIDManager::RegisterWindow(ISenderIdWindow* window, int messageId) {
    if (window == nullptr) return;
    std::lock_guard lock(windowMutex_);
    windows_[window] = messageId;
}

void CSenderIDManager::UnregisterWindow(ISenderIdWindow* window) {
    std::lock_guard lock(windowMutex_);
    windows_.erase(window);
}

bool CSenderIDManager::FillSenderCombo(ISenderCombo& combo, const std::string* wanted) {
    // The wanted text is settled before ResetContent discards the combo's current one. An empty
    // `wanted` becomes the reply-able entry, so it does not fall through to the default setting.
    std::string select;
    if (wanted != nullptr)
        select = wanted->empty() ? std::string(kReplyableNumberEntry) : *wanted;
    else if (combo.GetCount() > 1)
        select = combo.GetText();
    if (select.empty()) select = GetSettingsFile().GetValue(settings_keys::kDefaultSenderId);

    combo.ResetContent();
    combo.AddString(kReplyableNumberEntry);
    const bool replyable = select.empty() || select == kReplyableNumberEntry;
    int chosen = -1;
    for (const auto& id : GetSenderIds()) {
        if (id.empty()) continue;
        const int index = combo.AddString(id);
        // The position comes from the combo because skipped empty ids shift it: with ids "A", "",
        // "B", appending puts "B" at 2, not 3. The first match wins when an id occurs twice.
        if (!replyable && chosen < 0 && id == select) chosen = index;
    }
    if (replyable)
        combo.SetCurSel(0);
    else if (chosen >= 0)
        combo.SetCurSel(chosen);
    return true;
}

void CSenderIDManager::Reset(bool deleteFile) {
    {
        std::lock_guard lock(stateMutex_);
        retrieved_ = false;
        loaded_.store(false);
        lastRetrieval_ = CSettingsFile::LocalTime2000() + 1;
    }
    {
        std::lock_guard lock(listMutex_);
        list_.ids.clear();
        cursor_ = 0;
    }
    if (deleteFile) {
        std::error_code ec;
        // The error_code overload keeps a missing or locked file from throwing; the result is
        // ignored.
        std::filesystem::remove(FolderOrSettings() + "/" + kFileName, ec);
    }
}

void CSenderIDManager::RunRetrieval() {
    const CTransferReporter reporter;
    try {
        bool report = false;
        {
            std::lock_guard lock(stateMutex_);
            report = reportFailures_;
        }
        CSettingsFile& settings = GetSettingsFile();
        std::vector<std::string> ids;
        CServerStatus status;
        // No lock is held during the call. When it fails, the ids already in the list stay, and
        // Finish saves those again.
        if (ApiListSenderIds(reporter.Environment().ConnectionSettings(), settings.GetUsername(),
                             settings.GetPassword(), ids, &status)) {
            std::lock_guard lock(listMutex_);
            list_.ids = std::move(ids);
            list_.SetStoredForm(false);
            cursor_ = 0;
        } else if (report) {
            const int code = status.GetCode();
            // Code 2 gets a fixed text and the advice to go online; other codes put their number
            // and the service's text into the description.
            if (code == kCodeNoConnection)
                reporter.Raise(kEventNetworkError, code, transfer_texts::kTypeSenderId,
                               transfer_texts::kSenderIdsUnreachable, transfer_texts::kAdviceConnectOnline,
                               false);
            else
                reporter.Raise(kEventNetworkError, code, transfer_texts::kTypeSenderId,
                               Describe(code, status.GetText()), GetErrorAdvice(code), false);
        }
        // This lock ends with the try block. Finish locks the same non-recursive mutex, so it must
        // stay outside that scope.
        std::lock_guard lock(stateMutex_);
        resultCode_ = status.GetCode();
        resultText_ = status.GetText();
    } catch (const std::exception&) {
        std::string description = transfer_texts::kSenderIdsException;
        description.replace(description.find("%s"), 2, "Process Exception");
        reporter.Raise(kEventInternalError, kCodeProcessException, transfer_texts::kTypeSenderId, description,
                       GetErrorAdvice(kCodeProcessException), false);
    }
    // Whatever happened above, waiting windows hear that the fetch is over.
    Finish();
}

void CSenderIDManager::Finish() {
    {
        std::lock_guard lock(stateMutex_);
        // Means that a fetch has ended, not that it succeeded; the result code tells the two
        // apart.
        retrieved_ = true;
        lastRetrieval_ = GetClock().Now();
    }
    bool named = false;
    {
        // Only the name check is done under the lock, because SaveToFile takes the list lock
        // itself.
        std::lock_guard lock(listMutex_);
        named = !fileName_.empty();
    }
    if (named) SaveToFile(nullptr);

    std::map<ISenderIdWindow*, int> windows;
    {
        std::lock_guard lock(windowMutex_);
        // Works on a copy so that the window lock is free while notices are sent; each notice
        // takes it again.
        windows = windows_;
    }
    for (const auto& [window, messageId] : windows) {
        SendToUi([this, window = window, messageId = messageId] {
            // Runs on the UI thread, where windows unregister: one gone meanwhile is skipped.
            {
                std::lock_guard lock(windowMutex_);
                if (windows_.count(window) == 0) return;
            }
            // The window lock is already released, so the handler may register or unregister
            // windows without deadlock.
            window->OnSenderIdNotice(messageId);
        });
    }
}

int SenderIDRetrievalThreadProc(CSenderIDManager* manager) {
    if (manager == nullptr) return CSenderIDManager::kInvalidParameter;
    manager->RunRetrieval();
    return 0;
}

}  // namespace missivant
