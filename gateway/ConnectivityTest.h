// The connectivity test: which way to the service works from this computer,
// the secure port 443, plain HTTP on port 80, or the service's own ports 7512
// and 5567. Each probe is a real request that logs in with the probe account (an
// account the service must not know) and passes only when the service answers
// that authentication failed (code 23). The answer is stored as the preferred
// port (`IdealPortNo`).
//
// It runs silently at the start of the send, receive and status threads while no
// port is chosen (EnsureServicePort), and in the connection diagnostics dialog
// (ConnectivityTestThreadProc). The silent run never turns SSL off: when only a
// plain port answers while secure access is on, it keeps port 443, raises an
// event and leaves the choice to the user in the diagnostics dialog, which asks.
// Free functions on worker threads; the ports of a local service simulator come
// through the connection settings' port map.
#pragma once

#include <string>
#include <string_view>

#include "gateway/HttpClient.h"

namespace missivant {

class IListBoxLines;
class CTransferReporter;

// The settings that name the probe account, and their defaults.
namespace settings_keys {
inline constexpr std::string_view kProbeUserName = "ProbeUserName";
inline constexpr std::string_view kProbePassword = "ProbePassword";
}  // namespace settings_keys
inline constexpr char kDefaultProbeUserName[] = "iwgokulblh_joxkumwi";
inline constexpr char kDefaultProbePassword[] = "probe_account_token";

// The probe account of the settings (the defaults when a value is empty).
std::string GetProbeUserName();
std::string GetProbePassword();

// Result port of a test that passed only on the service's own ports: each
// operation then uses its own default port.
inline constexpr int kOperationDefaultPorts = -1;

// One probe: on a copy of `settings` with `port` and `secure`, POSTs the probe
// account's credentials to `objectPath`; true when the reply has code 23.
bool ProbeServicePort(CInternetSettings settings, int port, const char* objectPath, bool secure);

// The probe sequence (443 secure, 80, then 7512 and 5567), each progress line
// added to `listBox` when one is given. True when a step passed; `port` is then
// 443, 80 or -1. A test whose settings' `abortRequested` answers true ends at its
// next step, failed.
bool TestServiceConnection(const CInternetSettings& settings, int& port, IListBoxLines* listBox);

// The service address the program was given in place of the configured one (a local
// simulator) as the user reads it, "http://host:port"; empty when there is none.
// The connectivity test then checks that address alone.
std::string ServiceUrlOverrideText();

// Runs the test when no preferred port is stored (`IdealPortNo` 0) and stores what
// it found. A pass on 443, or on a plain port while secure access is off, stores that
// port and tells the main frame the secure-access state. A pass on a plain port
// only, while secure access is on, keeps SSL (port 443 stored) and raises an event
// that points the user to the diagnostics. A failed test stores nothing.
void EnsureServicePort(const CInternetSettings& settings, const CTransferReporter& reporter);

// What the connection diagnostics dialog hands its test thread. The dialog owns it
// and joins the thread before it goes.
class IConnectivityTestDialog {
public:
    virtual ~IConnectivityTestDialog() = default;
    // The results list; lines go to it on the UI thread.
    virtual IListBoxLines* GetResultsList() = 0;
    // Empties the results list (called on the UI thread).
    virtual void ClearResults() = 0;
    // The dialog's own copy of the connection settings.
    virtual CInternetSettings GetSettings() = 0;
    virtual void SetPassed(bool passed) = 0;
    // Asked by the test thread between its steps and while a probe waits: once true
    // the test ends at its next step, stores nothing and asks nothing.
    virtual bool IsStopRequested() { return false; }
};

// Worker-thread entry of the diagnostics dialog: asks to go on line, runs the test
// into the dialog's list, words the outcome, asks before switching SSL off (the
// user's explicit choice), stores the port and tells the main frame. Returns 0.
int ConnectivityTestThreadProc(IConnectivityTestDialog* dialog);

}  // namespace missivant
