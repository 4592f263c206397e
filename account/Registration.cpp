/*
 * Carries out the online registration of a new account. BuildRegistrationForm makes the request
 * body, CRegistrationRun sends it on a worker without blocking the caller, and
 * ReadRegistrationReply turns status and reply into an outcome that StoreRegistration can save.
 * The run is a state machine driven by Poll: it tests for a working port unless one is stored, may
 * stop for the user's answer about plain connections, then makes the call. Port and SSL choices go
 * into the settings file before the call, whose connection settings are fetched only afterwards.
 */
#include "account/Registration.h"

#include "gateway/ConnectivityTest.h"
#include "gateway/ServerStatus.h"
#include "gateway/ServiceApi.h"
#include "gateway/UrlEncoding.h"
#include "res/StringTable.h"
#include "storage/CountryList.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {

// Belongs to the AskPlain step; the user's Yes or No goes to AnswerPlain as `usePlain`.
const char* const kPlainPortQuestion =
    "Missivant has identified more optimal settings for your computer.\nHowever, applying these settings "
    "will "
    "disable Corporate Secure Access mode (SSL).\n\nWould you like to apply these new settings?\n\nClick "
    "'Yes' "
    "to disable SSL and use these new settings\nClick 'No' to keep Missivant is SSL mode.";

namespace {

constexpr int kSecurePort = 443;
// The registration call's own wait for each network step.
constexpr int kRegisterTimeoutMs = 30'000;

// The GSM encoding of a typed value; empty stays empty.
std::string Encoded(std::string_view text) {
    std::string out;
    UrlEncodeGsm(text, out, false);
    return out;
}
// The same, the raw text when it cannot be encoded.
std::string EncodedOrRaw(std::string_view text) {
    std::string out;
    return UrlEncodeGsm(text, out, false) ? out : std::string(text);
}
std::string TextValue(std::string_view text) {
    return text.empty() ? std::string("not_applicable") : Encoded(text);
}
std::string NumberValue(std::string_view text) {
    return text.empty() ? std::string("11111111") : Encoded(text);
}
std::string InBrackets(const std::string& comboText) {
    return comboText.empty() ? std::string() : GetTextInBrackets(comboText);
}
// An empty number is handed on empty, so that NumberValue can still see that nothing was typed and
// put in its filler.
std::string International(const std::string& diallingCode, const std::string& number) {
    return number.empty() ? number : NormalizeMobileNumber(diallingCode, number);
}

}  // namespace

// sourceIdParameter opens the body and must be a complete parameter without a leading '&', because
// each later part brings its own. Both branches send the same set of parameter names, so the
// service gets all fields whether or not the user gave details.
std::string BuildRegistrationForm(const CRegistrationDetails& d) {
    std::string body = d.sourceIdParameter;
    body += "&username=" + EncodedOrRaw(d.userName);
    body += "&password=" + EncodedOrRaw(d.password);
    body += "&msisdn=" + Encoded(TrimBlanks(d.formattedMobile));
    body += "&email=" + Encoded(d.email);
    body += "&country=" + Encoded(InBrackets(d.countryText));
    body += "&postal_country=" + Encoded(InBrackets(d.postalCountryText));
    body += "&time_zone=" + Encoded(d.timeZone);
    body += "&givenname=" + TextValue(d.firstName) + "&surname=" + TextValue(d.surname);
    // Details the user chose not to give are replaced by fixed fillers, even if the fields still
    // hold typed text.
    if (!d.provideDetails) {
        body +=
            "&telephone=11111111&fax=11111111&company=na&street1=na&street2=na&city=na&hear_from_us=na"
            "&postal_address1=na&postal_address2=na&postal_address3=na&postal_city=na&postal_code=11111111";
        return body;
    }
    body += "&telephone=" + NumberValue(International(d.diallingCode, d.telephone));
    body += "&fax=" + NumberValue(International(d.diallingCode, d.fax));
    body += "&company=" + TextValue(d.company);
    body += "&street1=" + TextValue(d.street1) + "&street2=" + TextValue(d.street2) +
            "&city=" + TextValue(d.city) + "&hear_from_us=hfu-todo";
    body += "&postal_address1=" + TextValue(d.postal1) + "&postal_address2=" + TextValue(d.postal2) +
            "&postal_address3=" + TextValue(d.postal3);
    body += "&postal_city=" + TextValue(d.postalCity) + "&postal_code=" + NumberValue(d.postalCode);
    return body;
}

RegistrationOutcome ReadRegistrationReply(int httpStatus, const std::string& reply,
                                          const std::string& userName) {
    RegistrationOutcome outcome;
    // Covers a call that got no HTTP answer as well: the run then reports status 0, and the reply
    // holds the error text shown here.
    if (httpStatus != 200) {
        outcome.kind = RegistrationOutcome::Kind::Failed;
        outcome.message =
            "Unable to register online. A new account was not created.\n\n" + reply +
            "\n\nIf you are a corporate user and you connect to the Internet via a firewall and/or proxy "
            "server, "
            "then you may need to configure Missivant for your Network. To do this, click the 'Network "
            "Settings...' button once you have closed this screen. If you require assistance, then contact "
            "us "
            "at " +
            GetResourceLibrary().LoadString(res::IDS_SUPPORT_EMAIL) + ".";
        return outcome;
    }
    // Only the first line carries the status. Without a line break `end` is npos, and substr then
    // takes the whole reply.
    const std::size_t end = reply.find_first_of("\r\n");
    const CServerStatus status(std::string_view(reply).substr(0, end));
    // Code 1 has its own outcome, so the caller can ask for another user name; other non-zero
    // codes show the service's own text.
    if (status.GetCode() == 1) {
        outcome.kind = RegistrationOutcome::Kind::NameTaken;
        outcome.message =
            "Setup was unable to Register a new account, because the Username [" + userName +
            "] is already in use.\n\nPlease select another Username, then try to Register again.";
    } else if (status.GetCode() != 0) {
        outcome.kind = RegistrationOutcome::Kind::Refused;
        outcome.message = "Setup was unable to Register a new account. See below for more information.\n\n(" +
                          std::to_string(status.GetCode()) + "), " + status.GetCleanText();
    } else {
        outcome.kind = RegistrationOutcome::Kind::Registered;
        // Free credits may be claimed unless the status text contains the mark that rules them
        // out.
        outcome.claimAllowed = status.GetText().find(kNoFreeCreditsMark) == std::string::npos;
        outcome.account = status.GetText();
    }
    return outcome;
}

// Meant for a Registered outcome, the only kind for which ReadRegistrationReply fills in the
// account text.
void StoreRegistration(const RegistrationOutcome& outcome) {
    GetSettingsFile().SetValue(settings_keys::kQuorvexAccount, outcome.account);
}

// Empty functions are replaced by the real network calls; passing others lets the run work without
// a network.
CRegistrationRun::CRegistrationRun(PortTest portTest, RegisterCall call)
    : portTest_(std::move(portTest)), call_(std::move(call)) {
    if (!portTest_) {
        portTest_ = [](const CInternetSettings& settings, int& port) {
            return TestServiceConnection(settings, port, nullptr);
        };
    }
    if (!call_) {
        call_ = [](CInternetSettings settings, const std::string& body, std::string& reply) {
            return ApiRegister(std::move(settings), body, reply);
        };
    }
}

void CRegistrationRun::Start(std::string body, Connection connection,
                             std::chrono::steady_clock::time_point now) {
    // Stops a run still in progress before its body and connection are replaced. The Cancelled
    // step this may set is overwritten below.
    Cancel();
    body_ = std::move(body);
    connection_ = std::move(connection);
    status_ = 0;
    reply_.clear();
    // A stored port means an earlier test or answer has settled the matter, so the test is
    // skipped.
    if (GetSettingsFile().GetIdealPortNo() != 0) {
        StartRegistration(now);
        return;
    }
    CInternetSettings settings = connection_();
    PortTest test = portTest_;
    step_ = RegisterStep::TestingPort;
    // The worker gets copies of the settings and the test function, so it never reads this
    // object's members while the caller changes them.
    if (!portCall_.Start(
            [settings, test](const CAsyncCall<PortResult>::CancelTest& cancelled) {
                // Captured values are const inside the lambda, so a copy is needed to set the
                // abort test, through which a Cancel can reach the network code.
                CInternetSettings copy = settings;
                copy.abortRequested = cancelled;
                PortResult result;
                result.found = test(copy, result.port);
                return result;
            },
            kStepLimit, now)) {
        // Done with status 0 and a text takes the same path as a failed call, so the caller needs
        // no special case for a worker that did not start.
        step_ = RegisterStep::Done;
        reply_ = "Unable to start the connection test.";
    }
}

void CRegistrationRun::StartRegistration(std::chrono::steady_clock::time_point now) {
    // Fetched again rather than kept from the port test, so that a port and SSL choice stored in
    // between can take effect.
    CInternetSettings settings = connection_();
    // Only ever shortens the wait: 60000 ms becomes 30000, while 10000 stays.
    if (settings.timeoutMs > kRegisterTimeoutMs) settings.timeoutMs = kRegisterTimeoutMs;
    RegisterCall call = call_;
    const std::string body = body_;
    step_ = RegisterStep::Registering;
    if (!registerCall_.Start(
            [settings, call, body](const CAsyncCall<CallResult>::CancelTest& cancelled) {
                CInternetSettings copy = settings;
                copy.abortRequested = cancelled;
                CallResult result;
                result.status = call(copy, body, result.reply);
                return result;
            },
            kStepLimit, now)) {
        step_ = RegisterStep::Done;
        status_ = 0;
        reply_ = "Unable to start the registration.";
    }
}

// Call it repeatedly with the current time until a final step is returned. It does not wait for
// the worker, and one call advances the run by one transition at most.
RegisterStep CRegistrationRun::Poll(std::chrono::steady_clock::time_point now) {
    if (step_ == RegisterStep::TestingPort) {
        switch (portCall_.Poll(now)) {
            case AsyncCallState::Waiting:
                return step_;
            case AsyncCallState::Done: {
                const PortResult result = portCall_.GetResult();
                CSettingsFile& settings = GetSettingsFile();
                if (!result.found) {
                    // If the worker cannot start, StartRegistration has already set the step to
                    // Done; that is why step_ is returned afterwards and not a fixed value.
                    StartRegistration(now);  // nothing stored: the call goes its usual way
                } else if (result.port == kSecurePort) {
                    settings.SetIdealPortNo(kSecurePort);
                    settings.SetUseSSL(1);
                    StartRegistration(now);
                } else if (settings.GetUseSSL() != 0) {
                    foundPort_ = result.port;
                    step_ = RegisterStep::AskPlain;  // the user decides whether SSL goes
                } else {
                    settings.SetIdealPortNo(result.port);
                    StartRegistration(now);
                }
                return step_;
            }
            case AsyncCallState::TimedOut:
                step_ = RegisterStep::TimedOut;
                return step_;
            default:
                step_ = RegisterStep::Cancelled;
                return step_;
        }
    }
    if (step_ == RegisterStep::Registering) {
        switch (registerCall_.Poll(now)) {
            case AsyncCallState::Waiting:
                return step_;
            case AsyncCallState::Done:
                status_ = registerCall_.GetResult().status;
                reply_ = registerCall_.GetResult().reply;
                step_ = RegisterStep::Done;
                return step_;
            case AsyncCallState::TimedOut:
                step_ = RegisterStep::TimedOut;
                return step_;
            default:
                step_ = RegisterStep::Cancelled;
                return step_;
        }
    }
    // AskPlain and the final steps come back unchanged, so polling on after the end does no harm.
    return step_;
}

void CRegistrationRun::AnswerPlain(bool usePlain, std::chrono::steady_clock::time_point now) {
    // A late or repeated answer, such as one after Cancel, is ignored and cannot start a second
    // registration.
    if (step_ != RegisterStep::AskPlain) return;
    CSettingsFile& settings = GetSettingsFile();
    if (usePlain) {
        settings.SetIdealPortNo(foundPort_);
        settings.SetUseSSL(0);
    } else {
        // With No the secure port is stored although the test found another one, so a later Start
        // does not test and ask again.
        settings.SetIdealPortNo(kSecurePort);
        settings.SetUseSSL(1);
    }
    StartRegistration(now);
}

void CRegistrationRun::Cancel() {
    portCall_.Cancel();
    registerCall_.Cancel();
    // A run that has already ended keeps its result; only a busy one turns into Cancelled.
    if (IsBusy()) step_ = RegisterStep::Cancelled;
}

// Requests no stop by itself; call Cancel first when the results are no longer wanted.
void CRegistrationRun::Join() {
    portCall_.Join();
    registerCall_.Join();
}

}  // namespace missivant
