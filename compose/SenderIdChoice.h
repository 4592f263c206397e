// The sender list of a compose window: the account's sender ids from the
// application's CSenderIDManager, "<reply-able number>" first. Opening a window
// fills the list (registering the window for the manager's notice, starting a
// fetch when none was made in this run and the machine is on line, or reading the
// stored list), selects the message's sender, and fills the list again when a
// fetch finishes or when the user comes back from the settings dialog's
// "Sender ID's" page (From...). With the dialling code 27 there are no sender
// ids: the list keeps its first entry and nothing is fetched.
//
// The settings dialog belongs to a higher layer: compose reaches it through
// ISenderIdSettingsPage, which the main window's session installs when the frame is
// made; the null default shows nothing. UI thread only.
#pragma once

#include <functional>
#include <string>

#include "gateway/SenderIDManager.h"

namespace missivant {

// The settings dialog run modally on its "Sender ID's" page (caption "Manage
// Sender ID's").
class ISenderIdSettingsPage {
public:
    virtual ~ISenderIdSettingsPage() = default;
    // False when the page could not be shown.
    virtual bool ShowSenderIdPage() = 0;
};
void SetSenderIdSettingsPage(ISenderIdSettingsPage* page);
ISenderIdSettingsPage& SenderIdSettingsPage();

class CSenderIdChoice final : private ISenderIdWindow {
public:
    // The notice the manager sends the registered windows after a fetch.
    static constexpr int kNoticeMessageId = 0x400 + 14;

    // `manager` may be null (no profile open): the list then holds the first entry
    // and the message's own sender.
    CSenderIdChoice(CSenderIDManager* manager, ISenderCombo& combo);
    ~CSenderIdChoice() override;
    CSenderIdChoice(const CSenderIdChoice&) = delete;
    CSenderIdChoice& operator=(const CSenderIdChoice&) = delete;

    // When the window opens: the first entry selected, the window registered for the
    // manager's notice, and a fetch started (or the stored list read) as needed.
    void Fill();
    // Fills the list from the manager and selects `senderId` (empty: the reply-able
    // number); a null `senderId` keeps the current choice, else the setting
    // "default_senderid". When the wanted id is not in the list the first entry is
    // selected. True (also with the dialling code 27, which changes nothing).
    bool Select(const std::string* senderId);
    // From...: the settings dialog on its sender-id page, then the list again with
    // the current choice kept when it is still there.
    void ManageSenderIds();
    // The window goes: no more notices.
    void Release();

    // Called after the list was filled again (the window lays itself out).
    void SetOnRefilled(std::function<void()> onRefilled) { onRefilled_ = std::move(onRefilled); }

    // True when the user's dialling code (setting "CountryCode") is 27.
    static bool NoSenderIds();

private:
    void OnSenderIdNotice(int messageId) override;
    void Refill();

    CSenderIDManager* manager_;
    ISenderCombo& combo_;
    bool registered_ = false;
    std::function<void()> onRefilled_;
};

}  // namespace missivant
