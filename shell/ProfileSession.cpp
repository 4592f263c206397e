/*
 * Takes a profile from its settings file to open stores, running transfers and a logged-in window,
 * and back again. OpenProfile loads the settings, opens the boxes, contacts and templates in turn,
 * then installs the transfer environment and makes the profile current; a store that fails to open
 * leads to AbortOpen, which undoes the steps so far. Closing asks the transfers to stop, joins
 * their threads and only then closes the stores those threads use. Compaction works on the same
 * stores, whether open or closed, and refuses to start while a box is busy.
 */
#include "shell/ProfileSession.h"

#include <filesystem>

#include "account/ProfileManager.h"
#include "gateway/EventSink.h"
#include "gateway/TransferEnvironment.h"
#include "platform/UiServices.h"
#include "richpages/PlovendaApi.h"
#include "storage/ContactsFile.h"
#include "storage/FirstFileSet.h"
#include "storage/GroupsFile.h"
#include "storage/SettingsFile.h"
#include "storage/SystemUtils.h"

namespace missivant {

namespace {

namespace keys = settings_keys;

// Stands in when no windows are set, so that callers can use Windows() without a null check.
IProfileWindows& NullWindows() {
    static IProfileWindows windows;
    return windows;
}

// For this country code OpenProfile neither loads nor retrieves sender ids.
constexpr int kNoSenderIdCountry = 27;

}  // namespace

CProfileSession::CProfileSession(CProfileManager& profiles, IProfileWindows* windows)
    : profiles_(profiles), windows_(windows), richMessages_(std::make_unique<CPlovendaApi>()) {}

CProfileSession::~CProfileSession() {
    // The windows are gone by now: only the engine is closed (the settings saved).
    windows_ = nullptr;
    if (IsOpen()) {
        GetSettingsFile().Save(false);
        // The stop request comes before the joins, which would otherwise wait for the transfers to
        // run to their end.
        RequestTransferStop(true);
        outbox_.JoinThread();
        sent_.JoinThread();
        inbox_.JoinThread();
        senderIds_.JoinThread();
        CloseStores(nullptr);
        profiles_.CloseProfile();
    }
    // The environment holds pointers to members and a callback on this object, so it must be gone
    // before they are destroyed.
    if (environmentInstalled_) SetTransferEnvironment({});
    RequestTransferStop(false);
}

void CProfileSession::SetWindows(IProfileWindows* windows) {
    windows_ = windows;
    // Transfers of an open profile reach the new windows (or none) from now on.
    if (environmentInstalled_) InstallTransferEnvironment();
}

IProfileWindows& CProfileSession::Windows() {
    return windows_ ? *windows_ : NullWindows();
}

bool CProfileSession::IsOpen() const {
    return profiles_.IsProfileOpen();
}

bool CProfileSession::OpenProfile(int index, bool minimised) {
    // With a profile open the index is not looked at: the call succeeds and the open profile
    // stays. To change profiles, close first.
    if (IsOpen()) return true;
    CProfileEntry entry;
    if (!profiles_.GetProfile(index, entry)) return false;
    CSettingsFile& settings = GetSettingsFile();
    // Settings already loaded for this folder under a user name are kept as they are. The entry's
    // path is normalised before the comparison, so "/data/./p1" and "/data/p1" count as the same
    // folder.
    if (settings.GetDataFolder() != std::filesystem::path(entry.path).lexically_normal().string() ||
        settings.GetUsername().empty()) {
        settings.Clear(true);
        settings.SetDataFolder(entry.path);
        if (!settings.Load()) {
            MessageBoxes().Show("Unable to open the settings file. Program ending", BoxIcon::Error);
            settings.Clear(true);
            return false;
        }
    }
    // Passwords remembered before a Secret Service was there move into it now.
    settings.MoveSecretsToStore();
    // Both conditions must hold. A placeholder profile opens its stores but gets no linked
    // sources, sender ids, timer or transfers.
    placeholder_ = entry.unregistered != 0 && entry.name == kUnregisteredProfile;
    IProfileWindows& windows = Windows();
    windows.SetTransfersEnabled(false);
    windows.SetNavigationEnabled(false);
    outbox_.SetFolder(entry.path);
    sent_.SetFolder(entry.path);
    inbox_.SetFolder(entry.path);
    templates_.SetDataFolder(entry.path);
    senderIds_.SetDataFolder(entry.path);
    IBoxViews* views = windows.GetBoxViews();
    outbox_.SetViews(views);
    sent_.SetViews(views);
    inbox_.SetViews(views);
    windows.CreateViews();

    const std::string fileset = settings.GetValue(keys::kCurrentFileset);
    // An empty value is a profile not yet marked as converted, so the conversion runs before any
    // box is opened. An unknown value only warns, and opening goes on.
    if (fileset.empty()) {
        SetDefaultFileset();
    } else if (fileset != "fs2") {
        MessageBoxes().Show("Warning. Missivant is using an unkown fileset:" + fileset +
                                "\n\nThis might be related to installing an earlier version of the software "
                                "over a later version.\n\nYou should contact support if you experience any "
                                "additional problems.",
                            BoxIcon::Warning);
    }

    // Compaction runs before the boxes open here, so CompactStores opens the files itself. Only a
    // failure brings up the question; after "No", or when the compaction was refused, opening goes
    // on.
    if (settings.GetInt(keys::kAutoCompact) != 0) {
        std::string failure;
        if (CompactFolders(false, &failure) == CompactResult::Failed) {
            const BoxAnswer answer =
                MessageBoxes().AskYesNo(failure +
                                        "\n\nCompaction has been stopped and Missivant should ideally exit "
                                        "to preserve data integrity."
                                        "\n\nWould you like to shut down Missivant now?");
            if (answer == BoxAnswer::Yes) {
                AbortOpen({});
                windows.ExitApplication();
                return false;
            }
        }
        // CompactFolders turns transfers and navigation on again as it ends, so both are turned
        // off once more for the rest of the opening.
        windows.SetTransfersEnabled(false);
        windows.SetNavigationEnabled(false);
    }

    // The send thread files accepted messages in Sent Items: known before any file opens.
    outbox_.SetSentboxManager(&sent_);
    inbox_.SetEventSink(windows.GetEventSink());

    Progress().Show("Opening Outbox...", 5);
    if (!outbox_.Open(COutboxFile::kFileName)) return AbortOpen("Unable to open the Outbox file. Closing.");
    Progress().Update(1, "Opening Sent Items...");
    if (!sent_.Open(CSentboxFile::kFileName)) return AbortOpen("Unable to open the Sentbox file. Closing.");
    // Accepted messages that never reached Sent Items go back into the send queue.
    outbox_.QueueUnfiledMessages();
    Progress().Update(2, "Opening Inbox...");
    if (!inbox_.Open(CInboxFile::kFileName)) return AbortOpen("Unable to open the Inbox file. Closing.");
    Progress().Update(3, "Opening Contacts...");
    Progress().Update(4, "Opening Groups...");
    // The contacts and groups stay open (and held) while the profile is.
    if (std::string failed; !contacts_.Open(entry.path, &failed))
        return AbortOpen("Unable to open the " + failed + " file. Closing.");
    // Set only once the contacts are open; CloseStores takes the pointer back before it closes
    // them.
    inbox_.SetContactGroupStore(&contacts_.GroupStore());
    Progress().Update(5, "Opening Templates...");
    if (!templates_.Open(CTemplateFile::kFileName))
        return AbortOpen("Unable to open the Templates file. Closing.");
    Progress().Close();
    windows.ClearMessageView();
    windows.SetNavigationEnabled(true);

    // The connection settings must be in place before the environment is installed, because its
    // callback hands out the copy stored here.
    LoadInternetSettings();
    InstallTransferEnvironment();
    windows.ShowHomePage();
    if (!placeholder_) contacts_.AutoloadLinkedSources();

    if (!placeholder_) {
        // An empty or non-numeric code gives 0, which is not the excluded country, so sender ids
        // are loaded then too.
        const int country = std::atoi(settings.GetCountryCode().c_str());
        if (country != kNoSenderIdCountry) {
            senderIds_.LoadFromFile(CSenderIDManager::kFileName);
            if (CheckOnline(false)) senderIds_.StartRetrieval(false);
        }
    }

    // The profile becomes current only after every store has opened; the failure paths above
    // return before this.
    profiles_.SelectProfile(index);
    windows.ShowUserName(settings.GetUsername());
    if (!minimised) windows.ShowMainWindow();
    windows.ShowLoggedInLayout();
    if (!placeholder_) {
        windows.SetTransfersEnabled(true);
        windows.StartTimer();
    }
    return true;
}

// Undoes a partly finished opening and returns false so that a caller can return its result
// directly. The threads are joined before the stores close, as in CloseProfile. An empty text
// shows no message, for a caller that has already told the user.
bool CProfileSession::AbortOpen(const std::string& text) {
    Progress().Close();
    RequestTransferStop(true);
    outbox_.JoinThread();
    sent_.JoinThread();
    inbox_.JoinThread();
    senderIds_.JoinThread();
    CloseStores(nullptr);
    if (environmentInstalled_) {
        SetTransferEnvironment({});
        environmentInstalled_ = false;
    }
    RequestTransferStop(false);
    if (!text.empty()) MessageBoxes().Show(text, BoxIcon::Warning);
    profiles_.CloseProfile();
    placeholder_ = false;
    IProfileWindows& windows = Windows();
    windows.SetNavigationEnabled(true);
    windows.ClearProfileDisplay();
    windows.ShowLoggedOutLayout();
    windows.SetTransfersEnabled(true);
    return false;
}

// Every store is closed even when an earlier one fails, and each failure adds one line to
// `errors`. A null `errors` drops the texts.
void CProfileSession::CloseStores(std::string* errors) {
    const auto note = [errors](bool ok, const char* line) {
        if (!ok && errors) *errors += line;
    };
    note(outbox_.Clear(), "Error closing the Outbox\n");
    note(sent_.Clear(), "Error closing the Sentbox\n");
    note(inbox_.Clear(), "Error closing the Inbox\n");
    note(templates_.Close(), "Error closing the Templates\n");
    // The inbox lets go of the group store before the contacts close, or it would keep a pointer
    // to a closed store. The linked sources also close ahead of the stores that refer to them.
    inbox_.SetContactGroupStore(nullptr);
    inbox_.SetEventSink(nullptr);
    contacts_.CloseLinkedSources();
    note(contacts_.Close(), "Error closing the Contacts\n");
}

// Builds the whole environment anew and replaces the one before, so it is called again whenever
// the windows or the update services change. It captures this object, and must be removed before
// the session ends.
void CProfileSession::InstallTransferEnvironment() {
    IProfileWindows& windows = Windows();
    CTransferEnvironment environment;
    environment.events = windows.GetEventSink();
    environment.schedule = windows.GetReceiveSchedule();
    environment.notices = windows.GetTransferNotices();
    environment.senderIds = &senderIds_;
    // A callback rather than a copy, so settings loaded later by LoadInternetSettings are seen at
    // the next call.
    environment.connectionSettings = [this] { return GetInternetSettings(); };
    environment.updates = updates_;
    environment.richMessages = richMessages_.get();
    SetTransferEnvironment(environment);
    environmentInstalled_ = true;
}

void CProfileSession::SetUpdateServices(IUpdateServices* updates) {
    updates_ = updates;
    if (environmentInstalled_) InstallTransferEnvironment();
}

// Closes the open profile without asking; LogOut and CloseBeforeSignOn do the checks and questions
// first. A false result means that settling a store failed, not that the profile is still open.
bool CProfileSession::CloseProfile(bool abortTransfers) {
    IProfileWindows& windows = Windows();
    windows.StopTimer();
    windows.SetTransfersEnabled(false);
    windows.StoreWindowPlacement();
    // Running transfers end after their current request (or at once when aborted),
    // before the settings box below can keep a request waiting; then every thread is joined.
    RequestTransferStop(true, abortTransfers);
    // Failing to save the settings only warns: the closing goes on and the result does not count
    // it.
    if (!GetSettingsFile().Save(false)) MessageBoxes().Show(kSettingsSaveWarning, BoxIcon::Warning);
    outbox_.JoinThread();
    sent_.JoinThread();
    inbox_.JoinThread();
    senderIds_.JoinThread();
    windows.ClearMessageView();
    std::string errors;
    CloseStores(&errors);
    // Removed only after the joins, so no running transfer loses its environment halfway.
    SetTransferEnvironment({});
    environmentInstalled_ = false;
    RequestTransferStop(false);
    profiles_.CloseProfile();
    placeholder_ = false;
    windows.ClearProfileDisplay();
    if (!errors.empty()) MessageBoxes().Show(errors, BoxIcon::None);
    windows.ShowLoggedOutLayout();
    windows.SetTransfersEnabled(true);
    return errors.empty();
}

// Undoes a StopTimer when an action is refused or finished. Transfers are enabled in any case, but
// the timer starts only for an open profile that is not the placeholder.
void CProfileSession::RestartTimer() {
    Windows().SetTransfersEnabled(true);
    if (IsOpen() && !placeholder_) Windows().StartTimer();
}

bool CProfileSession::LogOut() {
    // The timer rests during the check and the question; each refusal starts it again, while
    // CloseProfile leaves it stopped.
    Windows().StopTimer();
    if (CheckBusy(true)) {
        RestartTimer();
        return false;
    }
    if (MessageBoxes().AskYesNo(kLogOutQuestion) != BoxAnswer::Yes) {
        RestartTimer();
        return false;
    }
    return CloseProfile();
}

bool CProfileSession::PrepareLogIn() { return CloseBeforeSignOn(true); }

bool CProfileSession::PrepareRegister() {
    // Signed in under the unregistered name, the user is not asked before the profile closes.
    return CloseBeforeSignOn(GetSettingsFile().GetUsername() != kUnregisteredProfile);
}

// With no profile open there is nothing to close and the sign-on may proceed. A busy box refuses
// it whether or not `ask` is set.
bool CProfileSession::CloseBeforeSignOn(bool ask) {
    if (!IsOpen()) return true;
    Windows().StopTimer();
    if (CheckBusy(true) || (ask && MessageBoxes().AskYesNo(kSignOutQuestion) != BoxAnswer::Yes)) {
        RestartTimer();
        return false;
    }
    return CloseProfile() && !IsOpen();
}

bool CProfileSession::CheckBusy(bool tell) {
    // A sender id retrieval does not count as busy; closing a profile just joins its thread. The
    // extra check is optional and runs only when the three boxes are idle.
    const bool busy =
        outbox_.IsRunning() || sent_.IsRunning() || inbox_.IsRunning() || (extraBusy_ && extraBusy_());
    if (busy && tell) MessageBoxes().Show(kBusyText, BoxIcon::Information);
    return busy;
}

bool CProfileSession::SetDefaultFileset() {
    CSettingsFile& settings = GetSettingsFile();
    CFileSetConverter converter(settings.GetDataFolder());
    if (!converter.Run()) return false;
    // The mark is set only after a successful conversion. After a failure the value stays empty,
    // so the next opening tries again.
    settings.SetValue(keys::kCurrentFileset, "fs2");
    // The profile is not current yet while it opens: the save is forced.
    return settings.Save(true);
}

bool CProfileSession::PrepareProfileFolders(const std::string& dataFolder, CProfileFolders& folders) {
    // The namespace is needed: the bare name would find this method and call itself without end.
    return missivant::PrepareProfileFolders(dataFolder, folders);
}

void CProfileSession::LoadInternetSettings() {
    // The settings are gathered before the lock is taken, so a reader waits only for the move.
    CInternetSettings settings = MakeInternetSettings();
    std::lock_guard lock(connectionMutex_);
    connection_ = std::move(settings);
}

CInternetSettings CProfileSession::GetInternetSettings() const {
    // The copy is made under the lock, so the caller can use it while LoadInternetSettings
    // replaces the original.
    std::lock_guard lock(connectionMutex_);
    return connection_;
}

// Wraps CompactStores with the checks and the window state. Refused means that nothing was
// touched, Failed that the work stopped part-way with the reason in `failure`. Each way out passes
// RestartTimer, so the timer and transfers do not stay off.
CProfileSession::CompactResult CProfileSession::CompactFolders(bool interactive, std::string* failure) {
    IProfileWindows& windows = Windows();
    windows.StopTimer();
    if (CheckBusy(true)) {
        RestartTimer();
        return CompactResult::Refused;
    }
    if (interactive) {
        // Busy is checked a second time because a transfer may have started while the question was
        // on screen.
        if (MessageBoxes().AskYesNo(kCompactQuestion) != BoxAnswer::Yes || CheckBusy(true)) {
            RestartTimer();
            return CompactResult::Refused;
        }
    }
    windows.SetTransfersEnabled(false);
    windows.SetNavigationEnabled(false);
    std::string text;
    const bool ok = CompactStores(text);
    Progress().Close();
    if (ok) windows.RefreshAfterCompaction();
    windows.SetNavigationEnabled(true);
    RestartTimer();
    if (!ok) {
        if (failure) *failure = text;
        return CompactResult::Failed;
    }
    if (interactive) MessageBoxes().Show(kCompactDoneText, BoxIcon::Information);
    return CompactResult::Done;
}

// Compacts Inbox, Outbox, Sent Items, Groups, Contacts and Templates in that order and stops at
// the first failure; what was compacted before it stays so. Callers must have made sure that no
// box is busy.
bool CProfileSession::CompactStores(std::string& failure) {
    const std::string folder = GetSettingsFile().GetDataFolder();
    std::int32_t total = 0, kept = 0;
    const auto fail = [&failure](const char* text) {
        failure = text;
        return false;
    };
    // The Inbox and Sent Items compact their file under its lock; an open box reads
    // it again afterwards.
    const auto compactBox = [&](auto& box, const char* fileName, const char* openFailed,
                                const char* compactFailed, const char* reopenFailed) {
        const bool wasOpen = box.IsOpen();
        {
            // The lock lives in its own block so that it is released before the box is opened
            // again below.
            auto lock = box.LockFile();
            if (!wasOpen && !box.GetFile().Open(folder, fileName)) return fail(openFailed);
            if (!box.GetFile().Compact(&total, &kept, false)) {
                // Only a file opened here is closed on failure; an open box keeps its own.
                if (!wasOpen) box.GetFile().Close();
                return fail(compactFailed);
            }
        }
        if (wasOpen && !box.Open(fileName)) return fail(reopenFailed);
        return true;
    };
    if (!compactBox(inbox_, CInboxFile::kFileName, "Unable to open the Inbox.",
                    "An error occurred compacting the Inbox folder.",
                    "An error occurred opening the Inbox folder."))
        return false;
    {  // Outbox: accepted messages that Sent Items lacks are kept.
        const bool wasOpen = outbox_.IsOpen();
        {
            auto lock = outbox_.Lock();
            if (!wasOpen && !outbox_.GetFile().Open(folder, COutboxFile::kFileName))
                return fail("Unable to open the Outbox.");
        }
        // Runs the manager's Compact, not the file's as for the other two boxes, since the choice
        // of messages to keep depends on Sent Items.
        if (!outbox_.Compact(&total, &kept, false)) {
            if (!wasOpen) outbox_.Close();
            return fail("An error occurred compacting the Outbox folder.");
        }
        if (wasOpen && !outbox_.Open(COutboxFile::kFileName)) return fail("Unable to open the Outbox.");
    }
    if (!compactBox(sent_, CSentboxFile::kFileName, "Unable to open the Sentbox.",
                    "An error occurred compacting the Sent Items folder.", "Unable to open the Sentbox."))
        return false;
    {  // Groups and Contacts: their stores let go of the files meanwhile.
        const bool wasOpen = contacts_.IsOpen();
        if (wasOpen) {
            // The inbox must not hold the group store while it is closed; reopen gives it back.
            inbox_.SetContactGroupStore(nullptr);
            contacts_.Close();
        }
        const auto reopen = [&] {
            // Stores that were closed at the start stay closed, and this counts as success.
            if (!wasOpen) return true;
            if (!contacts_.Open(folder)) return false;
            inbox_.SetContactGroupStore(&contacts_.GroupStore());
            return true;
        };
        // The chain below ends at the first error: if Groups fails to compact, the Contacts file
        // is not opened at all.
        const char* error = nullptr;
        {
            CGroupsFile groups;
            CContactsFile contacts;
            if (!groups.Open(folder, CGroupsFile::kFileName))
                error = "Unable to open the Groups file";
            else if (!groups.Compact(&total, &kept, false))
                error = "An error occurred compacting the Groups folder.";
            else if (!contacts.Open(folder, CContactsFile::kFileName))
                error = "Unable to open the Contacts file";
            else if (!contacts.Compact(&total, &kept, false))
                error = "An error occurred compacting the Contacts folder.";
        }  // both files closed before the stores take them again
        // The stores come back even after a failure, so the profile keeps its contacts.
        const bool reopened = reopen();
        // The compaction error comes first when the reopening failed too, as it is the earlier
        // cause.
        if (error != nullptr) return fail(error);
        if (!reopened) return fail("Unable to open the Contacts file");
    }
    {  // Templates
        // Read before the Open below, which would make the templates look open in any case; it
        // decides whether they are opened again or closed at the end.
        const bool wasOpen = templates_.IsOpen();
        if (!templates_.Open(CTemplateFile::kFileName)) return fail("Unable to open the Templates file");
        if (!templates_.Compact(&total, &kept, false))
            return fail("An error occurred compacting the Templates folder.");
        if (wasOpen && !templates_.Open(CTemplateFile::kFileName))
            return fail("Unable to open the Templates file");
        if (!wasOpen) templates_.Close();
    }
    return true;
}

}  // namespace missivant
