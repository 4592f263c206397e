/*
 * Keeps a compose window's sender combo in step with a shared sender-id manager. Fill prepares the
 * combo and registers for notices; a notice or a visit to the settings page leads to Refill, which
 * selects through Select and then calls the window back. Release ends the registration, and the
 * destructor calls it as well.
 */
#include "compose/SenderIdChoice.h"

#include "platform/OnlineCheck.h"
#include "storage/SettingsFile.h"

namespace missivant {

namespace {

class NullSenderIdSettingsPage final : public ISenderIdSettingsPage {
public:
    bool ShowSenderIdPage() override { return false; }
};

NullSenderIdSettingsPage g_nullPage;
ISenderIdSettingsPage* g_page = &g_nullPage;

}  // namespace

void SetSenderIdSettingsPage(ISenderIdSettingsPage* page) {
    // Null restores the do-nothing page, so g_page can be dereferenced without a check.
    g_page = page != nullptr ? page : &g_nullPage;
}

ISenderIdSettingsPage& SenderIdSettingsPage() {
    return *g_page;
}

CSenderIdChoice::CSenderIdChoice(CSenderIDManager* manager, ISenderCombo& combo)
    : manager_(manager), combo_(combo) {}

CSenderIdChoice::~CSenderIdChoice() {
    Release();
}

bool CSenderIdChoice::NoSenderIds() {
    return GetSettingsFile().GetInt(settings_keys::kCountryCode) == 27;
}

void CSenderIdChoice::Fill() {
    // An existing first entry is kept, so calling this again adds no duplicate.
    if (combo_.GetCount() == 0) combo_.AddString(kReplyableNumberEntry);
    combo_.SetCurSel(0);
    if (NoSenderIds() || manager_ == nullptr) return;
    // Registration comes before the fetch is started, so the window is already known when the
    // notice is sent.
    manager_->RegisterWindow(this, kNoticeMessageId);
    registered_ = true;
    if (manager_->IsRetrieved()) {
        if (manager_->GetResultCode() == 0) return;
    } else if (!manager_->IsRunning() && OnlineCheck().IsOnline()) {
        manager_->StartRetrieval(true);
    }
    // Reached after a failed fetch, while one is running and when off line: the stored list serves
    // until a fetch delivers.
    if (!manager_->IsLoaded()) manager_->LoadFromFile(CSenderIDManager::kFileName);
}

bool CSenderIdChoice::Select(const std::string* senderId) {
    if (NoSenderIds()) return true;
    if (manager_ != nullptr) {
        manager_->FillSenderCombo(combo_, senderId);
    } else {
        // No manager: the message keeps its own sender.
        combo_.ResetContent();
        combo_.AddString(kReplyableNumberEntry);
        int chosen = 0;
        if (senderId != nullptr && !senderId->empty() && *senderId != kReplyableNumberEntry)
            chosen = combo_.AddString(*senderId);
        combo_.SetCurSel(chosen);
        return true;
    }
    // A sender the account no longer has is not sent unseen: the list shows what goes.
    // (Every entry has a text, so an empty text is no selection.)
    if (combo_.GetText().empty()) combo_.SetCurSel(0);
    return true;
}

void CSenderIdChoice::Refill() {
    if (NoSenderIds() || manager_ == nullptr) return;
    // The current choice stays when the list still holds it.
    const std::string current = combo_.GetText();
    // With just the first entry present there has been no real choice yet, so null is passed and
    // the manager's default applies.
    const std::string* wanted = combo_.GetCount() > 1 && !current.empty() ? &current : nullptr;
    Select(wanted);
    if (onRefilled_) onRefilled_();
}

void CSenderIdChoice::ManageSenderIds() {
    SenderIdSettingsPage().ShowSenderIdPage();
    Refill();
}

void CSenderIdChoice::OnSenderIdNotice(int) {
    Refill();
}

void CSenderIdChoice::Release() {
    // The flag makes a second call harmless. While it is set, the manager must still exist,
    // because the destructor comes through here.
    if (!registered_ || manager_ == nullptr) return;
    manager_->UnregisterWindow(this);
    registered_ = false;
}

}  // namespace missivant
