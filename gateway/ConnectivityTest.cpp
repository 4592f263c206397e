/*
 * Probes the service with real requests until one way in answers, then stores that way as a port
 * number for later transfers. TestServiceConnection runs the sequence through ProbeServicePort and
 * changes no settings; its two callers decide what a pass means. EnsureServicePort is the silent
 * caller and serialises its threads with a mutex, while ConnectivityTestThreadProc serves a dialog
 * and can put a question to the user. Both store through StorePort and afterwards notify the
 * windows whether the stored port is the secure one. List lines, questions and the on-line prompt
 * belong to the dialog's run.
 */
#include "gateway/ConnectivityTest.h"

#include <mutex>

#include "gateway/EventItem.h"
#include "gateway/ServerStatus.h"
#include "gateway/ServiceContext.h"
#include "gateway/ServiceForms.h"
#include "gateway/TransferNotices.h"
#include "gateway/TransferReporter.h"
#include "gateway/TransferTexts.h"
#include "platform/Dispatcher.h"
#include "platform/UiServices.h"
#include "res/StringTable.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/SystemUtils.h"
#include "storage/TextUtils.h"

namespace missivant {
namespace {

constexpr int kSecurePort = 443;
constexpr int kPlainPort = 80;
constexpr int kCodeAuthenticationFailed = 23;

const char kQuestionApplyPlain[] =
    "Missivant has identified more optimal settings for your computer.\nHowever, applying these settings "
    "will "
    "disable Corporate Secure Access mode (SSL).\n\nWould you like to apply these new settings?\n\nClick "
    "'Yes' "
    "to disable SSL and use these new settings\nClick 'No' to keep Missivant is SSL mode.";

const char kSecurePortBlocked[] =
    "The service could not be reached securely on port 443, but it answers without SSL. Secure access (SSL) "
    "stays on.";
const char kSecurePortBlockedAdvice[] =
    "Your account details are sent only over a secure connection while SSL is on. If a firewall or proxy "
    "blocks "
    "port 443, ask your administrator to open it, or run the connectivity test of the connection diagnostics "
    "and choose there whether to disable SSL.";

// An empty stored value counts as not set, so a user cannot choose an empty probe name or
// password; the fallback is used instead.
std::string ValueOr(std::string_view key, const char* fallback) {
    std::string value = GetSettingsFile().GetValue(key);
    return value.empty() ? std::string(fallback) : value;
}

// Cuts at the first CR or LF, so "23 x\r\nmore" gives "23 x"; text without a line break is
// returned whole.
std::string FirstLine(const std::string& text) {
    const auto end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

// Runs `fn` on the UI thread and waits (inline on the UI thread or without a
// dispatcher); false when the dispatcher is closing.
bool OnUiThread(const std::function<void()>& fn) {
    // Because the call does not return before `fn` has run, callers may capture their own locals
    // by reference and read the results afterwards. A false return means those locals still hold
    // their initial values.
    IUiDispatcher* dispatcher = GetUiDispatcher();
    if (dispatcher == nullptr || dispatcher->IsUiThread()) {
        fn();
        return true;
    }
    return dispatcher->Send(fn);
}

// The settings lock spans both the change and the optional save, so another thread that takes the
// lock cannot alter the settings between the two.
void StorePort(int port, bool save) {
    CSettingsFile& settings = GetSettingsFile();
    auto lock = settings.Lock();
    settings.SetIdealPortNo(port);
    if (save) settings.Save(false);
}

}  // namespace

std::string GetProbeUserName() {
    return ValueOr(settings_keys::kProbeUserName, kDefaultProbeUserName);
}

std::string GetProbePassword() {
    return ValueOr(settings_keys::kProbePassword, kDefaultProbePassword);
}

bool ProbeServicePort(CInternetSettings settings, int port, const char* objectPath, bool secure) {
    // `settings` is this call's own copy, so changing the port and scheme here leaves the caller's
    // settings ready for the next probe.
    settings.port = port;
    settings.secure = secure;
    CHttpResponse response;
    if (!HttpPostForm(
            std::move(settings),
            CHttpFormRequest{BuildCredentialsBody(GetProbeUserName(), GetProbePassword()), objectPath},
            response))
        return false;
    // A transport failure has already returned false. A reply with status 200 still fails unless
    // its first line carries the expected code, so a proxy's or portal's own page does not pass
    // for the service.
    return CServerStatus(FirstLine(response.body)).GetCode() == kCodeAuthenticationFailed;
}

std::string ServiceUrlOverrideText() {
    ServiceUrl url;
    if (!GetServiceContext().GetServiceUrlOverride(url)) return {};
    return (url.secure ? "https://" : "http://") + url.host + ":" + std::to_string(url.port);
}

bool TestServiceConnection(const CInternetSettings& settings, int& port, IListBoxLines* listBox) {
    // `abortRequested` may be empty, and calling an empty std::function throws, hence the test
    // before the call.
    const auto stopped = [&settings] { return settings.abortRequested && settings.abortRequested(); };
    if (!CheckOnline(false))
        ListBoxAddLine(listBox, "Computer doesn't seem to be online, checking anyway...");

    if (const std::string name = ServiceUrlOverrideText(); !name.empty()) {
        // The service has one address of its own: that address is what is tested.
        ListBoxAddLine(listBox, FormatText("Checking %s...", name.c_str()));
        // The secure port number is used even for a plain address: the settings' port map turns
        // 443 into the address's own port, and the last argument picks the scheme. With an
        // override of http on port 9000, the probe goes to port 9000 without TLS.
        if (!ProbeServicePort(settings, kSecurePort, kGetCreditsPath, !settings.plainHttpOnly)) {
            ListBoxAddLine(listBox, FormatText("%s is not accessible.", name.c_str()));
            return false;
        }
        ListBoxAddLine(listBox, FormatText("%s is accessible.", name.c_str()));
        // The logical port is reported, not the override's real one, because later requests pass
        // through the same port map.
        port = kSecurePort;
        return true;
    }
    ListBoxAddLine(listBox, "Checking port 443...");
    if (ProbeServicePort(settings, kSecurePort, kGetCreditsPath, true)) {
        ListBoxAddLine(listBox, "Port 443 is accessible.");
        port = kSecurePort;
        return true;
    }
    ListBoxAddLine(listBox, "Port 443 is not accessible.");
    // `port` is left as the caller set it on each failed return, so it may be read only after
    // true.
    if (stopped()) return false;

    ListBoxAddLine(listBox, "Checking port 80...");
    if (ProbeServicePort(settings, kPlainPort, kGetCreditsPath, false)) {
        ListBoxAddLine(listBox, "Port 80 is accessible.");
        port = kPlainPort;
        return true;
    }
    ListBoxAddLine(listBox, "Port 80 is not accessible. Continuing test...");
    if (stopped()) return false;

    ListBoxAddLine(listBox, "Checking ports 7512 and 5567...");
    // Both ports must answer, since different operations use them; when the first probe fails the
    // second is not sent.
    if (ProbeServicePort(settings, kRegistrationApiPort, kClaimCreditsPath, false) &&
        ProbeServicePort(settings, kMessageApiPort, kGetInboxPath, false)) {
        ListBoxAddLine(listBox, "Ports 7512 and 5567 are accessible.");
        port = kOperationDefaultPorts;
        return true;
    }
    ListBoxAddLine(listBox, "Port 7512 is not accessible. Continuing test...");
    return false;
}

void EnsureServicePort(const CInternetSettings& settings, const CTransferReporter& reporter) {
    // The send, receive and status threads may start together: one of them tests, the
    // others wait for its answer. The lock is not held while the windows are told.
    static std::mutex testing;
    bool secure = false;
    {
        std::lock_guard lock(testing);
        // Checked inside the lock, so a thread that waited sees the port the first one stored and
        // returns without probing. If that first test failed the value is still 0, and the waiting
        // thread runs its own test.
        if (GetSettingsFile().GetIdealPortNo() != 0) return;
        int port = 0;
        if (!TestServiceConnection(settings, port, nullptr)) return;
        // With port 80 found and SSL on, the event is raised and 443 is stored, so the windows are
        // told that access is secure. With SSL off, 80 is stored as found and they are told it is
        // not.
        if (port != kSecurePort && GetSettingsFile().GetUseSSL() != 0) {
            // Only a plain connection answered: SSL is switched off by the user only.
            reporter.Raise(kEventNetworkError, kSecurePort, transfer_texts::kTypeConnection,
                           kSecurePortBlocked, kSecurePortBlockedAdvice, false);
            port = kSecurePort;
        }
        StorePort(port, false);
        // Worked out under the lock and kept in a local, because the notice goes out after the
        // lock is released.
        secure = port == kSecurePort;
    }
    reporter.Notify([secure](ITransferNotices& notices) { notices.OnSecureAccessChanged(secure); });
}

int ConnectivityTestThreadProc(IConnectivityTestDialog* dialog) {
    if (dialog == nullptr) return 0;
    bool online = false;
    // `online` is captured by reference and starts false, so a dispatcher that is closing and a
    // user who declines both end the run here.
    if (!OnUiThread([&] { online = CheckOnline(true); }) || !online) return 0;

    IListBoxLines* list = dialog->GetResultsList();
    OnUiThread([dialog] { dialog->ClearResults(); });
    const CTransferReporter reporter;
    int port = 0;
    // A test the user ended stops at its next step: no outcome, no question, nothing stored.
    CInternetSettings settings = dialog->GetSettings();
    // The same callback is polled by the HTTP transfer while it waits, so a stop also breaks off a
    // probe in progress and not just the gaps between probes.
    settings.abortRequested = [dialog] { return dialog->IsStopRequested(); };
    const bool found = TestServiceConnection(settings, port, list);
    if (dialog->IsStopRequested()) return 0;
    if (!found) {
        ListBoxAddLine(list, "Missivant was unable to successfully complete the connectivity tests.");
        ListBoxAddLine(list, "Please ensure that you are connected to the Internet, then try again.");
        ListBoxAddLine(list, "If errors persist then contact support for assistance.");
        dialog->SetPassed(false);
    } else if (port == GetSettingsFile().GetIdealPortNo()) {
        // Compared with the stored port, including -1 for the service's own ports; nothing is
        // written in this case.
        ListBoxAddLine(list, "Missivant is already using the ideal settings for this computer.");
        ListBoxAddLine(list, "Connectivity test passed successfully");
        dialog->SetPassed(true);
    } else {
        bool keptSsl = false;
        if (port == kSecurePort) {
            ListBoxAddLine(list, "Your settings have been updated accordingly.");
        } else if (GetSettingsFile().GetUseSSL() != 0) {
            BoxAnswer answer = BoxAnswer::No;  // a closing dialog keeps SSL
            OnUiThread([&] {
                // Asked again on the UI thread, because the user may have closed the dialog while
                // this call was queued. The question is then not shown.
                if (dialog->IsStopRequested()) return;
                answer = MessageBoxes().AskYesNo(kQuestionApplyPlain, true, ProductTitle());
            });
            // A stop that came before or during the question overrides whatever answer was given,
            // so nothing is stored.
            if (dialog->IsStopRequested()) return 0;
            if (answer == BoxAnswer::Yes) {
                ListBoxAddLine(list, "Missivant has been updated with the most ideal configuration...");
                ListBoxAddLine(list, "and SSL has been disabled.");
            } else {
                // Keeping SSL means storing the secure port although its probe failed; storing the
                // plain port that answered would switch SSL off.
                port = kSecurePort;
                keptSsl = true;
                ListBoxAddLine(list, "No settings have been changed.");
            }
        } else {
            ListBoxAddLine(list, "Missivant has been updated with the most ideal configuration.");
            ListBoxAddLine(list, "Your settings have been updated accordingly.");
        }
        if (!keptSsl) ListBoxAddLine(list, "Connectivity test passed successfully.");
        dialog->SetPassed(true);
        StorePort(port, true);
    }
    // Read back from the settings and not taken from `port`, so that after a failed test the
    // windows are told about the port still in force.
    const bool secure = GetSettingsFile().GetIdealPortNo() == kSecurePort;
    reporter.Notify([secure](ITransferNotices& notices) { notices.OnSecureAccessChanged(secure); });
    return 0;
}

}  // namespace missivant
