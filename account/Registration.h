// Online registration of a new account (the wizard's registration page) without
// a window: the form body sent to the service, how its reply reads, and the run
// of "Register Now" (the port test when no port is chosen yet, then the
// registration call), each step on a worker while the page stays responsive.
//
// The run never leaves TLS on its own: when only a plain port answers the port
// test while secure access is on, it stops at AskPlain and the page asks the
// user; No keeps port 443 and SSL. Each step waits at most kStepLimit; a
// time-out is reported as such. "No port chosen yet" is a stored IdealPortNo of
// 0, as for the transfer threads' own test; -1 is the user's choice of the
// service's own ports and is kept.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "account/AsyncCall.h"
#include "gateway/HttpClient.h"

namespace missivant {

// Everything the earlier pages collected that the form carries.
struct CRegistrationDetails {
    std::string sourceIdParameter;  // "source_id=..." as the service context gives it
    std::string userName;
    std::string password;
    std::string formattedMobile;  // page 2's international number (may start with a blank)
    std::string email;
    std::string countryText;        // page 2's country combo text, "name (XX)"
    std::string postalCountryText;  // page 3's postal country combo text
    std::string timeZone;           // page 4's chosen zone ("" when none)
    std::string firstName;
    std::string surname;
    std::string diallingCode;  // page 2's dialling code
    bool provideDetails = false;
    std::string telephone, fax, company;
    std::string street1, street2, city;
    std::string postal1, postal2, postal3, postalCity, postalCode;
};

// The registration form body, in the service's field order; every typed value
// encoded with UrlEncodeGsm, the fillers "not_applicable", "11111111" and "na" as
// they stand.
std::string BuildRegistrationForm(const CRegistrationDetails& details);

inline constexpr const char* kNoFreeCreditsMark = "NO_FREE_CREDITS_AVAILABLE";
inline constexpr const char* kRegisterTimedOutText =
    "The service did not answer in time. A new account may not have been created.\n\nPlease check your "
    "connection and try again.";
inline constexpr const char* kRegisteringText = "Registering, please wait...";

// What a registration reply means.
struct RegistrationOutcome {
    enum class Kind {
        Failed,      // no answer or an HTTP status other than 200 (exclamation box)
        NameTaken,   // code 1 (information box)
        Refused,     // any other code but 0 (exclamation box)
        Registered,  // code 0
    };
    Kind kind = Kind::Failed;
    std::string message;        // what the box says (empty for Registered)
    bool claimAllowed = false;  // Registered: the free-credits page is shown
    std::string account;        // Registered: what "QuorvexAccount" stores (the reply's text)
};
RegistrationOutcome ReadRegistrationReply(int httpStatus, const std::string& reply,
                                          const std::string& userName);

// After a successful registration: "QuorvexAccount" := the account text.
void StoreRegistration(const RegistrationOutcome& outcome);

// The steps of one "Register Now".
enum class RegisterStep { Idle, TestingPort, AskPlain, Registering, Done, TimedOut, Cancelled };

class CRegistrationRun {
public:
    using PortTest = std::function<bool(const CInternetSettings& settings, int& port)>;
    using RegisterCall =
        std::function<int(CInternetSettings settings, const std::string& body, std::string& reply)>;
    using Connection = std::function<CInternetSettings()>;
    static constexpr std::chrono::milliseconds kStepLimit{60'000};

    // `portTest` and `call` answer the steps; none: TestServiceConnection and ApiRegister.
    explicit CRegistrationRun(PortTest portTest = {}, RegisterCall call = {});

    // Starts a run with `body`; `connection` gives the connection settings of each
    // step (after the port test they are read again).
    void Start(std::string body, Connection connection,
               std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
    // Moves the run on; AskPlain waits for AnswerPlain.
    RegisterStep Poll(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
    // The user's answer to kPlainPortQuestion: true switches SSL off and keeps the
    // plain port; false keeps port 443 and SSL. The registration then starts.
    void AnswerPlain(bool usePlain,
                     std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
    void Cancel();
    void Join();
    RegisterStep GetStep() const { return step_; }
    bool IsBusy() const {
        return step_ == RegisterStep::TestingPort || step_ == RegisterStep::AskPlain ||
               step_ == RegisterStep::Registering;
    }
    int GetStatus() const { return status_; }
    const std::string& GetReply() const { return reply_; }

private:
    struct PortResult {
        bool found = false;
        int port = 0;
    };
    struct CallResult {
        int status = 0;
        std::string reply;
    };
    void StartRegistration(std::chrono::steady_clock::time_point now);

    PortTest portTest_;
    RegisterCall call_;
    Connection connection_;
    std::string body_;
    int foundPort_ = 0;
    RegisterStep step_ = RegisterStep::Idle;
    int status_ = 0;
    std::string reply_;
    CAsyncCall<PortResult> portCall_;
    CAsyncCall<CallResult> registerCall_;
};

// The question asked when only a plain port answered the port test.
extern const char* const kPlainPortQuestion;

}  // namespace missivant
