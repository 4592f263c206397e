// CProfileSession: the open profile of the application and everything bound to
// it: the Outbox, Sent Items and Inbox managers, the templates, the sender ids,
// the connection settings and the transfer environment of the worker threads.
// The application object owns one and drives it (start-up, Log In, Log Out,
// Compact Folders, Exit); it reaches the windows only through IProfileWindows,
// so the orders of opening, closing and compacting are tested headless.
//
// Opening gives every store its folder, converts an older file set, compacts
// when asked, opens the files (Sent Items before the Outbox's unfiled messages
// are queued again), installs the transfer environment, makes the profile
// current and, unless it is the placeholder profile, starts the frame's timer.
// A failed opening closes what it opened, closes the progress display, names the
// file and shows the signed-out layout. Closing stops the timer, asks the
// transfer threads to stop, joins every manager, closes the files, removes the
// environment and allows transfers again. UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "account/ProfileFolders.h"
#include "gateway/HttpClient.h"
#include "gateway/InboxManager.h"
#include "gateway/OutboxManager.h"
#include "gateway/RichMessageClient.h"
#include "gateway/SenderIDManager.h"
#include "gateway/SentboxManager.h"
#include "shell/ProfileContacts.h"
#include "storage/TemplateManager.h"

namespace missivant {

class CProfileManager;
class IBoxViews;
class IEventSink;
class IReceiveSchedule;
class IUpdateServices;
class ITransferNotices;

// What the session asks of the windows (the main frame, the view manager, the
// navigation pane and the status bar). Every call runs on the UI thread; the
// defaults do nothing, so a window that does not exist yet needs nothing.
class IProfileWindows {
public:
    virtual ~IProfileWindows() = default;
    // The frame's 500 ms timer. StartTimer also starts the receive schedule again
    // (Reset, then SkipSteps(2)).
    virtual void StopTimer() {}
    virtual void StartTimer() {}
    // The navigation pane (tree and pane) as a whole.
    virtual void SetNavigationEnabled(bool /*enabled*/) {}
    // Send/Receive and the other commands that start transfers (off while a profile
    // changes or folders are compacted).
    virtual void SetTransfersEnabled(bool /*enabled*/) {}
    // Creates every list view once (Outbox, Contacts, Groups, Inbox, Sent Items,
    // Drafts, Templates, Deleted Items, Lumi-cards).
    virtual void CreateViews() {}
    virtual void ClearMessageView() {}
    virtual void ShowHomePage() {}
    // After compaction: the lists of every loaded folder view filled again, group
    // contact views unloaded, Deleted Items emptied, the home page shown.
    virtual void RefreshAfterCompaction() {}
    virtual void ShowUserName(const std::string& /*name*/) {}
    // Message, user and credits panes of the status bar emptied; the loaded lists
    // of the closed profile emptied (Contacts, Groups, Templates, Lumi-cards).
    virtual void ClearProfileDisplay() {}
    virtual void ShowMainWindow() {}
    // Writes what the windows keep in the profile (the main window's place and size)
    // into its settings, just before they are saved as the profile closes.
    virtual void StoreWindowPlacement() {}
    virtual void ShowLoggedInLayout() {}
    // The signed-out layout; also empties the event list.
    virtual void ShowLoggedOutLayout() {}
    // Ends the program (after the user chose to, on a failed automatic compaction).
    virtual void ExitApplication() {}
    // What the managers and the transfer threads talk to (null: nothing).
    virtual IBoxViews* GetBoxViews() { return nullptr; }
    virtual IEventSink* GetEventSink() { return nullptr; }
    virtual IReceiveSchedule* GetReceiveSchedule() { return nullptr; }
    virtual ITransferNotices* GetTransferNotices() { return nullptr; }
};

// Texts of the session.
inline constexpr const char* kBusyText =
    "Missivant is currently busy with background processing.\n\nPlease wait a minute or two, then try again.";
inline constexpr const char* kLogOutQuestion = "Log Out of this account?";
inline constexpr const char* kSignOutQuestion = "Sign out user?";
inline constexpr const char* kCompactQuestion =
    "Compacting folders from time to time will compress Missivant's files and reduce the amount of disk space "
    "used.\nPlease do not interrupt this operation.\n\nWould you like to Compact folders now?";
inline constexpr const char* kCompactDoneText = "All Missivant folders have been successfully compacted.";
inline constexpr const char* kSettingsSaveWarning =
    "Warning. An error was encountered while saving the settings file. Some settings may not have been "
    "saved.";

class CProfileSession {
public:
    enum class CompactResult { Done, Refused, Failed };

    CProfileSession(CProfileManager& profiles, IProfileWindows* windows = nullptr);
    // Closes an open profile without questions and without the windows (they may be
    // gone): stops and joins every thread, saves the settings, closes the files.
    ~CProfileSession();
    CProfileSession(const CProfileSession&) = delete;
    CProfileSession& operator=(const CProfileSession&) = delete;

    void SetWindows(IProfileWindows* windows);

    // Opens the listed profile `index` (its settings are loaded when the settings
    // file is not already pointed at it). True at once while a profile is open.
    bool OpenProfile(int index, bool minimised);
    // Closes the open profile; false when a store failed to close (one box lists
    // them). The signed-out layout is shown in every case. Transfers under way end
    // after their current request; with `abortTransfers` (Exit) that request is
    // ended too, so the close never waits for a reply (the message stays queued).
    bool CloseProfile(bool abortTransfers = false);
    bool IsOpen() const;
    // The open profile is the placeholder "unregistered" (no service call, no timer).
    bool IsPlaceholder() const { return placeholder_; }

    // Log Out (32875): stops the timer, refuses while busy (telling the user), asks
    // "Log Out of this account?" and closes. The timer runs again when nothing closed.
    bool LogOut();
    // What Log In (27053) and registration do before their dialog: when a profile is
    // open, the same guard with "Sign out user?". True when no profile is open afterwards.
    bool PrepareLogIn();
    // What Register (32844) does before the setup wizard: as PrepareLogIn, but an
    // account whose user name is "unregistered" is closed without the question.
    bool PrepareRegister();

    // Compacts every store. Refused while busy or (interactive) not confirmed; the
    // timer and the transfer commands are off meanwhile. Failed: `failure` holds the
    // text and nothing after the failing store ran.
    CompactResult CompactFolders(bool interactive, std::string* failure = nullptr);
    // Converts the first file set; on success "current_fileset" becomes "fs2" (saved).
    bool SetDefaultFileset();
    // Prepares the folders of a listed profile (PrepareProfileFolders).
    bool PrepareProfileFolders(const std::string& dataFolder, CProfileFolders& folders);
    // Fills the connection settings from the settings file (and MISSIVANT_SERVICE_URL).
    void LoadInternetSettings();
    // A copy of the connection settings (any thread).
    CInternetSettings GetInternetSettings() const;
    // Background work runs: a box manager's thread, or what `SetExtraBusyCheck`
    // adds (the update checker). With `tell` the user is told.
    bool CheckBusy(bool tell);
    // Background work that a stop of the transfers does not end (the update checker).
    bool IsBusyBeyondTransfers() const { return extraBusy_ && extraBusy_(); }
    void SetExtraBusyCheck(std::function<bool()> check) { extraBusy_ = std::move(check); }
    // The update checker the receive thread calls (daily check, first-run report);
    // null: none. Takes effect at once when a profile is open.
    void SetUpdateServices(IUpdateServices* updates);

    COutboxManager& GetOutbox() { return outbox_; }
    CSentboxManager& GetSentbox() { return sent_; }
    CInboxManager& GetInbox() { return inbox_; }
    CTemplateManager& GetTemplates() { return templates_; }
    CSenderIDManager& GetSenderIds() { return senderIds_; }
    CProfileManager& GetProfiles() { return profiles_; }
    // The open profile's contacts and groups (closed while no profile is open).
    CProfileContacts& GetContactStores() { return contacts_; }

private:
    // Closes the open profile before signing on again, asking first when `ask`.
    bool CloseBeforeSignOn(bool ask);
    IProfileWindows& Windows();
    // Undoes a failed opening: closes what is open, tells the user `text` and shows
    // the signed-out layout.
    bool AbortOpen(const std::string& text);
    void CloseStores(std::string* errors);
    void InstallTransferEnvironment();
    void RestartTimer();
    bool CompactStores(std::string& failure);

    CProfileManager& profiles_;
    IProfileWindows* windows_;
    mutable std::mutex connectionMutex_;
    CInternetSettings connection_;
    std::function<bool()> extraBusy_;
    IUpdateServices* updates_ = nullptr;
    // The rich-message service's client of the transfer threads (answers, sent batches).
    std::unique_ptr<IRichMessageClient> richMessages_;
    bool placeholder_ = false;
    bool environmentInstalled_ = false;
    CProfileContacts contacts_;
    // Declared last: destroyed (and joined) first.
    CTemplateManager templates_;
    CSenderIDManager senderIds_;
    CSentboxManager sent_;
    COutboxManager outbox_;
    CInboxManager inbox_;
};

}  // namespace missivant
