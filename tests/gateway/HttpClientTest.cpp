// The two request functions against the service simulator on 127.0.0.1, over
// HTTP and over HTTPS (trusting the test authority): every outcome of a POST
// and of a GET, the request as the service receives it, the certificate
// checks, time-outs, the body cap and the NUL cut.
#include <gtest/gtest.h>

#include "gateway/HttpClient.h"
#include "gateway/InternetErrors.h"
#include "gateway/ServiceContext.h"
#include "gateway/SimFixture.h"

namespace missivant {
namespace {

using sim::ServiceSimulator;
using sim::SimFault;
using test::Pki;
using test::SettingsFor;
using test::SimOptionsWith;

// Drives HttpPostForm and HttpGetBasicAuth against a simulator started anew for each test, often
// after adding a fault or changing the settings, then compares the return value, status, error
// code and body, and in many tests the requests the simulator recorded. The two functions report
// differently: a POST returns true only for a status 200 whose body was read, while a GET returns
// true in every case tested here except an overlong URL, and a completed GET repeats its HTTP
// status as the error code. The fixtures choose the scheme: HttpClientTest covers both, the other
// two fix one.
constexpr const char* kCredits = "/eapi/user/get_credits/1/1.1";
// Has no leading slash, unlike kCredits; the simulator sees the path with one, so faults and path
// comparisons put "/" in front.
constexpr const char* kCountries = "integration-gateway/api/v1/country/countries";

// One simulator per test, listening for HTTP and HTTPS.
class SimulatorTest : public ::testing::Test {
protected:
    explicit SimulatorTest(bool secure = false) : secure_(secure) {}

    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with a null
        // or unstarted sim_.
        ASSERT_TRUE(Pki().ok) << "the test certificates could not be made with openssl";
        auto options = SimOptionsWith(Pki().good);
        // Opens the extra port behind RawPort(), which the tests use for replies that are not
        // valid HTTP.
        options.rawListener = true;
        // The figure that the successful POST test expects back in "0|42.5\n".
        options.credits = 42.5;
        sim_ = std::make_unique<ServiceSimulator>(options);
        std::string error;
        ASSERT_TRUE(sim_->Start(&error)) << error;
    }

    bool Secure() const { return secure_; }
    // Built anew on each call, so a test can change its own copy without touching later ones.
    CInternetSettings Settings() const { return SettingsFor(*sim_, Secure()); }
    std::string CreditsBody() const {
        return "username=" + sim_->Options().user + "&password=" + sim_->Options().password;
    }
    CHttpFormRequest CreditsRequest() const { return {CreditsBody(), kCredits}; }

    const bool secure_;
    std::unique_ptr<ServiceSimulator> sim_;
};

// The tests that hold for both schemes run once over HTTP and once over HTTPS.
class HttpClientTest : public SimulatorTest, public ::testing::WithParamInterface<bool> {
protected:
    // gtest sets the parameter before it constructs the fixture, so GetParam can already be used
    // here to fix the scheme.
    HttpClientTest() : SimulatorTest(GetParam()) {}
};

// Plain HTTP only: faults below HTTP come from the raw listener, which speaks no TLS.
class PlainHttpClientTest : public SimulatorTest {
protected:
    PlainHttpClientTest() : SimulatorTest(false) {}
};

// Certificates concern HTTPS only.
class HttpsClientTest : public SimulatorTest {
protected:
    HttpsClientTest() : SimulatorTest(true) {}
};

// The lambda names the two runs, so a failure shows Http or Https at the end of the test name
// instead of 0 or 1.
INSTANTIATE_TEST_SUITE_P(Schemes, HttpClientTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Https" : "Http"; });

// --- POST outcomes -----------------------------------------------------------------

TEST_P(HttpClientTest, PostStatus200WithBodyReadSucceeds) {
    CHttpResponse r;
    EXPECT_TRUE(HttpPostForm(Settings(), CreditsRequest(), r));
    EXPECT_EQ(r.httpStatus, 200);
    EXPECT_EQ(r.errorCode, 0);
    EXPECT_EQ(r.body, "0|42.5\n");
    const auto requests = sim_->RequestsTo(kCredits);
    ASSERT_EQ(requests.size(), 1u);
    // Shows that the request really used the scheme under test and didn't fall back to the other
    // one.
    EXPECT_EQ(requests[0].secure, Secure());
}

TEST_P(HttpClientTest, PostStatus200WithFailedReadEmptiesTheBody) {
    sim_->AddFault(SimFault::TruncatedReply(kCredits));
    CHttpResponse r;
    // Filled beforehand to prove that a failed read clears the body instead of leaving old text in
    // it. The status stays 200, since it arrived before the reply was cut.
    r.body = "left over";
    EXPECT_FALSE(HttpPostForm(Settings(), CreditsRequest(), r));
    EXPECT_EQ(r.httpStatus, 200);
    EXPECT_EQ(r.errorCode, kErrorInternetConnectionAborted);
    EXPECT_EQ(r.body, "");
}

TEST_P(HttpClientTest, PostBodyOverTheCapIsAFailedRead) {
    sim_->AddFault(SimFault::OversizeReply(200000, kCredits));
    auto s = Settings();
    // 65536 bytes allowed against a reply of 200000. None of the part within the cap is handed
    // over: the body comes back empty.
    s.maxBodyBytes = 64 * 1024;
    CHttpResponse r;
    EXPECT_FALSE(HttpPostForm(s, CreditsRequest(), r));
    EXPECT_EQ(r.httpStatus, 200);
    EXPECT_EQ(r.errorCode, kErrorNotEnoughMemory);
    EXPECT_EQ(r.body, "");
}

TEST_P(HttpClientTest, PostBodyAtTheCapIsRead) {
    // Exactly the cap of 65536 bytes, which shows that the limit is inclusive.
    sim_->AddFault(SimFault::OversizeReply(64 * 1024, kCredits));
    auto s = Settings();
    s.maxBodyBytes = 64 * 1024;
    CHttpResponse r;
    EXPECT_TRUE(HttpPostForm(s, CreditsRequest(), r));
    EXPECT_EQ(r.body.size(), 64u * 1024u);
}

TEST_P(HttpClientTest, PostOtherStatusKeepsItWith1610) {
    // The real status is kept in httpStatus while errorCode is the same for all five, so a caller
    // has to read httpStatus to tell them apart. A 302 is reported like the others.
    for (int status : {500, 404, 401, 302, 407}) {
        sim_->AddFault(SimFault::StatusCode(status, "not for the caller", kCredits));
        CHttpResponse r;
        EXPECT_FALSE(HttpPostForm(Settings(), CreditsRequest(), r)) << status;
        EXPECT_EQ(r.httpStatus, status);
        EXPECT_EQ(r.errorCode, kErrorNoBetterCode);
        EXPECT_EQ(r.body, "") << "only a status 200 reply body is read";
        // Leaves no fault behind, so the next round meets only its own status.
        sim_->ClearFaults();
    }
}

TEST_P(HttpClientTest, PostThatCannotBeOpenedGives1610) {
    // One host for each way of being unusable: empty, with a space, with a user part, with a
    // malformed bracketed address, and with a port above 65535.
    for (const char* host : {"", "bad host", "user@host", "[zz]", "host:99999"}) {
        auto s = Settings();
        s.host = host;
        CHttpResponse r;
        EXPECT_FALSE(HttpPostForm(s, CreditsRequest(), r)) << host;
        EXPECT_EQ(r.httpStatus, 0);
        EXPECT_EQ(r.errorCode, kErrorNoBetterCode);
    }
    // All five were turned down before anything was sent.
    EXPECT_TRUE(sim_->Requests().empty());
}

TEST_F(PlainHttpClientTest, PostWhoseStatusCannotBeReadGives1610) {
    auto s = Settings();
    // portMap leads a service port to a local one; here connections meant for 5567 reach the raw
    // listener instead of the simulator's HTTP port.
    s.portMap[5567] = sim_->RawPort();
    // The first reply has no HTTP status line at all; the second has one, but its code is not a
    // number.
    for (const char* reply : {"NOT HTTP AT ALL\r\n\r\n", "HTTP/1.1 abc OK\r\n\r\n"}) {
        sim_->SetRawReply(reply);
        CHttpResponse r;
        EXPECT_FALSE(HttpPostForm(s, CreditsRequest(), r)) << reply;
        EXPECT_EQ(r.httpStatus, 0);
        EXPECT_EQ(r.errorCode, kErrorNoBetterCode);
    }
}

TEST_F(PlainHttpClientTest, PostWithNoReplyAtAllIsASendFailure) {
    auto s = Settings();
    s.portMap[5567] = sim_->RawPort();
    sim_->SetRawReply("");
    CHttpResponse r;
    EXPECT_FALSE(HttpPostForm(s, CreditsRequest(), r));
    EXPECT_EQ(r.httpStatus, 0);
    // Differs from the garbled replies above, which give kErrorNoBetterCode: here the connection
    // ended before any reply came.
    EXPECT_EQ(r.errorCode, kErrorHttpInvalidServerResponse);
}

TEST_P(HttpClientTest, PostToARefusedPortGives12029) {
    // The port to close depends on the scheme of this run; the same choice has to be made when it
    // is opened again.
    ASSERT_TRUE(sim_->SetRefusing(Secure() ? 443 : 80, true));
    CHttpResponse r;
    EXPECT_FALSE(HttpPostForm(Settings(), CreditsRequest(), r));
    EXPECT_EQ(r.httpStatus, 0);
    EXPECT_EQ(r.errorCode, kErrorInternetCannotConnect);
    // And the service answers again once it listens again.
    ASSERT_TRUE(sim_->SetRefusing(Secure() ? 443 : 80, false));
    // Uses the same response object, so the refusal stored in it must not hinder a later success.
    EXPECT_TRUE(HttpPostForm(Settings(), CreditsRequest(), r));
}

TEST_P(HttpClientTest, PostToAnUnresolvableHostGives12007) {
    auto s = Settings();
    // The top-level name "invalid" is reserved and never resolves, so the test doesn't depend on
    // the network it runs in.
    s.host = "no-such-host.invalid";
    CHttpResponse r;
    EXPECT_FALSE(HttpPostForm(s, CreditsRequest(), r));
    EXPECT_EQ(r.httpStatus, 0);
    EXPECT_EQ(r.errorCode, kErrorInternetNameNotResolved);
}

TEST_P(HttpClientTest, PostThatTimesOutGives12002) {
    sim_->AddFault(SimFault::SlowReply(60000, kCredits));
    auto s = Settings();
    // Far shorter than the delay of the reply, so no status line arrives in time and httpStatus
    // stays 0.
    s.timeoutMs = 200;
    CHttpResponse r;
    EXPECT_FALSE(HttpPostForm(s, CreditsRequest(), r));
    EXPECT_EQ(r.httpStatus, 0);
    EXPECT_EQ(r.errorCode, kErrorInternetTimeout);
}

TEST_P(HttpClientTest, ProxyFieldsTooLongMakeNoRequest) {
    struct Case {
        std::size_t address, user, password;
    };
    // Each case puts one field a single character over its limit (240 for the address, 260 for
    // user name and password) and keeps the other two within theirs, so each check is proved by
    // itself.
    for (const Case c : {Case{241, 0, 0}, Case{10, 261, 0}, Case{10, 0, 261}}) {
        auto s = Settings();
        s.accessType = kAccessNamedProxy;
        s.proxyAddress = std::string(c.address, 'p');
        s.proxyUserName = std::string(c.user, 'u');
        s.proxyPassword = std::string(c.password, 'w');
        s.proxyPort = 3128;
        CHttpResponse r;
        EXPECT_FALSE(HttpPostForm(s, CreditsRequest(), r));
        EXPECT_EQ(r.httpStatus, 0);
        EXPECT_EQ(r.errorCode, kErrorInsufficientBuffer);
        CHttpResponse g;
        // The GET meets the same limit but still returns true; only the error code tells that
        // nothing was sent.
        EXPECT_TRUE(HttpGetBasicAuth(s, {"", kCountries}, g));
        EXPECT_EQ(g.httpStatus, 0);
        EXPECT_EQ(g.errorCode, kErrorInsufficientBuffer);
    }
    EXPECT_TRUE(sim_->Requests().empty());
}

TEST_P(HttpClientTest, ProxyFieldsAtTheirLimitsAreUsed) {
    auto s = Settings();
    s.accessType = kAccessNamedProxy;
    // The longest values allowed. The request still fails, because a single DNS label holds at
    // most 63 characters and no such proxy can be found; what matters is that the length check let
    // it pass.
    s.proxyAddress = std::string(240, 'p');
    s.proxyUserName = std::string(260, 'u');
    s.proxyPassword = std::string(260, 'w');
    CHttpResponse r;
    EXPECT_FALSE(HttpPostForm(s, CreditsRequest(), r));
    EXPECT_NE(r.errorCode, kErrorInsufficientBuffer) << "the request was attempted through the proxy";
}

TEST_P(HttpClientTest, DirectAccessIgnoresTheProxyFields) {
    auto s = Settings();
    s.accessType = kAccessDirect;
    s.proxyAddress = "127.0.0.1";
    s.proxyPort = sim_->RawPort();  // a proxy that would answer nonsense
    s.proxyUserName = "proxy-user";
    s.proxyPassword = "proxy-password";
    CHttpResponse r;
    EXPECT_TRUE(HttpPostForm(s, CreditsRequest(), r));
    CHttpResponse g;
    EXPECT_TRUE(HttpGetBasicAuth(s, {"", kCountries}, g));
    EXPECT_EQ(g.httpStatus, 200);
    // The proxy's credentials are meant for a proxy alone and must not reach the service on a
    // direct connection.
    for (const auto& request : sim_->Requests()) EXPECT_FALSE(request.HasHeader("Proxy-Authorization"));
}

// --- What the service receives --------------------------------------------------------

TEST_P(HttpClientTest, PostSendsTheFormAsTheServiceExpects) {
    // Already percent-encoded, with hex digits in both cases. Comparing it unchanged at the
    // simulator shows that the client sends the body byte for byte and doesn't encode it again,
    // which would turn %BB into %25BB.
    const std::string body = CreditsBody() + "&message=a%BB%3Cb%20%e9";
    CHttpResponse r;
    ASSERT_TRUE(HttpPostForm(Settings(), {body, kCredits}, r));
    const auto requests = sim_->RequestsTo(kCredits);
    ASSERT_EQ(requests.size(), 1u);
    const auto& q = requests[0];
    EXPECT_EQ(q.method, "POST");
    EXPECT_EQ(q.body, body);
    EXPECT_EQ(q.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(q.Header("User-Agent"), GetServiceContext().GetSourceIdParameter());
    EXPECT_EQ(q.Header("Connection"), "close");
    EXPECT_FALSE(q.HasHeader("Authorization"));
    // With an Expect header the client could wait for an interim reply before sending the body.
    EXPECT_FALSE(q.HasHeader("Expect"));
}

TEST_P(HttpClientTest, KeepAliveLeavesOutConnectionClose) {
    auto s = Settings();
    s.keepAlive = true;
    CHttpResponse r;
    ASSERT_TRUE(HttpPostForm(s, CreditsRequest(), r));
    // Rules out just the value "close"; the test doesn't ask for any particular header in its
    // place.
    EXPECT_NE(sim_->RequestsTo(kCredits).at(0).Header("Connection"), "close");
}

TEST_P(HttpClientTest, SecureRequestGoesTo443WhateverThePort) {
    // Includes 0 and -1, which are no usable ports. Over HTTPS the simulator has to see 443 for
    // each; over HTTP the test asks only that the request succeeds and stays plain.
    for (int port : {5567, 7512, 80, 0, -1}) {
        auto s = Settings();
        s.port = port;
        CHttpResponse r;
        ASSERT_TRUE(HttpPostForm(s, CreditsRequest(), r)) << port;
        // The simulator keeps the requests of earlier rounds, so the last one belongs to this
        // port.
        const auto q = sim_->Requests().back();
        if (Secure()) {
            EXPECT_EQ(q.servicePort, 443) << port;
            EXPECT_TRUE(q.secure);
        } else {
            EXPECT_FALSE(q.secure);
        }
    }
}

TEST_P(HttpClientTest, ReplyWithNulBytesIsCutPerBlock) {
    // POST reads blocks of 2048 bytes, GET blocks of 1024; each block's text ends at its first NUL.
    for (const std::size_t block : {std::size_t{2048}, std::size_t{1024}}) {
        // Fills the first block exactly: for 2048 that is 10 + 1 + 2037 bytes, for 1024 it is 10 +
        // 1 + 1013. The next line therefore starts a new block.
        std::string reply = std::string(10, 'a') + '\0' + std::string(block - 11, 'b');  // one block
        reply += std::string(5, 'c') + '\0' + "dd";                                      // the next
        const bool post = block == 2048;
        // The block size also selects the function and path: 2048 goes with POST, 1024 with GET.
        sim_->AddFault(SimFault::RawReply(reply, post ? kCredits : "/" + std::string(kCountries)));
        CHttpResponse r;
        if (post)
            ASSERT_TRUE(HttpPostForm(Settings(), CreditsRequest(), r));
        else
            ASSERT_TRUE(HttpGetBasicAuth(Settings(), {"", kCountries}, r));
        // Text after a NUL is lost only up to the end of its block. One cut for the whole reply
        // would leave just the ten a's, and dropping only the NULs would keep the b's and d's.
        EXPECT_EQ(r.body, std::string(10, 'a') + std::string(5, 'c')) << block;
        sim_->ClearFaults();
    }
}

// --- Certificates ---------------------------------------------------------------------

TEST_F(HttpsClientTest, AnUntrustedAuthorityIsRefused) {
    auto s = Settings();
    s.extraCaFile.clear();  // the system's authorities only
    CHttpResponse r;
    EXPECT_FALSE(HttpPostForm(s, CreditsRequest(), r));
    EXPECT_EQ(r.httpStatus, 0);
    EXPECT_EQ(r.errorCode, kErrorInternetInvalidCa);
    CHttpResponse g;
    // The same refusal as the POST above, but a GET returns true and reports it through the error
    // code alone.
    EXPECT_TRUE(HttpGetBasicAuth(s, {"", kCountries}, g));
    EXPECT_EQ(g.httpStatus, 0);
    EXPECT_EQ(g.errorCode, kErrorInternetInvalidCa);
    EXPECT_TRUE(sim_->Requests().empty()) << "nothing may reach a server that was not verified";
}

TEST_F(HttpsClientTest, AServerOfAnotherAuthorityIsRefused) {
    // A second simulator whose certificate comes from an authority that the client's settings
    // don't include, unlike the one in sim_.
    ServiceSimulator other(SimOptionsWith(Pki().untrusted));
    ASSERT_TRUE(other.Start());
    CHttpResponse r;
    EXPECT_FALSE(HttpPostForm(SettingsFor(other, true), CreditsRequest(), r));
    EXPECT_EQ(r.errorCode, kErrorInternetInvalidCa);
    EXPECT_TRUE(other.Requests().empty());
}

TEST_F(HttpsClientTest, ACertificateForAnotherHostIsRefused) {
    ServiceSimulator other(SimOptionsWith(Pki().wrongHost));
    ASSERT_TRUE(other.Start());
    // An address and a name are matched against different kinds of entry in a certificate, so both
    // are tried.
    for (const char* host : {"127.0.0.1", "localhost"}) {
        auto s = SettingsFor(other, true);
        s.host = host;
        CHttpResponse r;
        EXPECT_FALSE(HttpPostForm(s, CreditsRequest(), r)) << host;
        EXPECT_EQ(r.httpStatus, 0);
        // Not kErrorInternetInvalidCa: the authority is accepted here and only the host doesn't
        // match, so the two checks are told apart.
        EXPECT_EQ(r.errorCode, kErrorInternetSecCertCnInvalid) << host;
        CHttpResponse g;
        EXPECT_TRUE(HttpGetBasicAuth(s, {"", kCountries}, g));
        EXPECT_EQ(g.errorCode, kErrorInternetSecCertCnInvalid) << host;
    }
    EXPECT_TRUE(other.Requests().empty());
}

TEST_F(HttpsClientTest, TheHostNameOfTheCertificateIsAccepted) {
    auto s = Settings();
    // Reaches the same simulator by name, so success shows that its certificate covers this name
    // as well.
    s.host = "localhost";
    CHttpResponse r;
    EXPECT_TRUE(HttpPostForm(s, CreditsRequest(), r)) << r.errorCode;
}

TEST_F(HttpsClientTest, AnUnreadableExtraAuthorityFileFailsTheRequest) {
    auto s = Settings();
    s.extraCaFile = "/nonexistent/ca.pem";
    CHttpResponse r;
    EXPECT_FALSE(HttpPostForm(s, CreditsRequest(), r));
    EXPECT_EQ(r.httpStatus, 0);
    // The exact code is left open. What counts is that the request fails and doesn't go on with
    // the system's authorities alone.
    EXPECT_NE(r.errorCode, 0);
    EXPECT_TRUE(sim_->Requests().empty());
}

// --- GET outcomes -----------------------------------------------------------------------

TEST_P(HttpClientTest, GetCompletedGivesStatusAsErrorCode) {
    CHttpResponse r;
    // The first member is the form body, which a GET doesn't send; the empty q.body below confirms
    // it.
    EXPECT_TRUE(HttpGetBasicAuth(Settings(), {"ignored=1", kCountries}, r));
    EXPECT_EQ(r.httpStatus, 200);
    // Repeats the HTTP status, where a successful POST leaves 0. A caller can't test a GET for
    // success by comparing errorCode with 0.
    EXPECT_EQ(r.errorCode, 200);
    // A starts-with test: rfind from 0 can match at index 0 only, so the list of countries itself
    // is not pinned.
    EXPECT_EQ(r.body.rfind(R"({"status_code":"200","result":[)", 0), 0u) << r.body;
    const auto q = sim_->Requests().at(0);
    EXPECT_EQ(q.method, "GET");
    EXPECT_EQ(q.path, "/" + std::string(kCountries));
    EXPECT_EQ(q.body, "");
    EXPECT_FALSE(q.HasHeader("Authorization"));
    EXPECT_EQ(q.Header("User-Agent"), GetServiceContext().GetSourceIdParameter());
}

TEST_P(HttpClientTest, GetSendsBasicCredentialsToTheService) {
    // "user:password" in Base64, as the log-in check encodes it.
    const std::string user = sim_->Options().user;
    const std::string password = sim_->Options().password;
    const std::string b64 = test::Base64(user + ":" + password);
    CHttpResponse r;
    EXPECT_TRUE(HttpGetBasicAuth(Settings(), {"", "v1/messages"}, r, b64));
    // The path requires a log-in, as the 401 below shows, so a 200 means that the credentials were
    // accepted.
    EXPECT_EQ(r.httpStatus, 200);
    EXPECT_EQ(sim_->Requests().at(0).Header("Authorization"), "Basic " + b64);

    CHttpResponse refused;
    // Not the simulator's credentials. The refusal still counts as a completed GET, with 401 in
    // both status and error code.
    EXPECT_TRUE(HttpGetBasicAuth(Settings(), {"", "v1/messages"}, refused, "d3Jvbmc6d3Jvbmc="));
    EXPECT_EQ(refused.httpStatus, 401);
    EXPECT_EQ(refused.errorCode, 401);
    EXPECT_EQ(refused.body, R"({"detail":"Invalid username/password."})")
        << "a GET reads the body of any status";
}

TEST_P(HttpClientTest, GetOtherStatusIsCompleted) {
    sim_->AddFault(SimFault::StatusCode(503, "busy", "/" + std::string(kCountries)));
    CHttpResponse r;
    // True although the service reported an error, and the body is kept; a POST would return false
    // with an empty body.
    EXPECT_TRUE(HttpGetBasicAuth(Settings(), {"", kCountries}, r));
    EXPECT_EQ(r.httpStatus, 503);
    EXPECT_EQ(r.errorCode, 503);
    EXPECT_EQ(r.body, "busy");
}

TEST_P(HttpClientTest, GetWithFailedReadEmptiesTheBodyAndLeavesStatus0) {
    sim_->AddFault(SimFault::TruncatedReply("/" + std::string(kCountries)));
    CHttpResponse r;
    r.body = "left over";
    EXPECT_TRUE(HttpGetBasicAuth(Settings(), {"", kCountries}, r));
    // A POST whose body is cut keeps its 200; a GET reports 0, so here only the error code tells
    // what happened.
    EXPECT_EQ(r.httpStatus, 0);
    EXPECT_EQ(r.errorCode, kErrorInternetConnectionAborted);
    EXPECT_EQ(r.body, "");
}

TEST_P(HttpClientTest, GetBodyOverTheCapIsAFailedRead) {
    sim_->AddFault(SimFault::OversizeReply(100000, "/" + std::string(kCountries)));
    auto s = Settings();
    // The reply of 100000 bytes is ten times the cap. As with a cut reply, the 200 that arrived is
    // not reported.
    s.maxBodyBytes = 10000;
    CHttpResponse r;
    EXPECT_TRUE(HttpGetBasicAuth(s, {"", kCountries}, r));
    EXPECT_EQ(r.httpStatus, 0);
    EXPECT_EQ(r.errorCode, kErrorNotEnoughMemory);
    EXPECT_EQ(r.body, "");
}

TEST_P(HttpClientTest, GetSendFailuresAreReportedWithTheSystemError) {
    struct Case {
        const char* what;
        // Run just before the request; it may change the simulator as well as the settings.
        std::function<void(CInternetSettings&)> arrange;
        int error;
    };
    // The order matters: the last case stops the simulator for good, so a case that needs it
    // running has to stand before it.
    const Case cases[] = {
        {"unresolvable host", [](CInternetSettings& s) { s.host = "no-such-host.invalid"; },
         kErrorInternetNameNotResolved},
        {"refused port",
         [this](CInternetSettings& s) {
             // Both service ports lead to the one raw port, so the case holds for either scheme.
             // The port is read before Stop closes its listener.
             s.portMap[443] = s.portMap[80] = sim_->RawPort();
             sim_->Stop();  // the raw listener is closed too
         },
         kErrorInternetCannotConnect},
    };
    for (const auto& c : cases) {
        auto s = Settings();
        c.arrange(s);
        CHttpResponse r;
        r.body = "left over";
        EXPECT_TRUE(HttpGetBasicAuth(s, {"", kCountries}, r)) << c.what;
        EXPECT_EQ(r.httpStatus, 0) << c.what;
        EXPECT_EQ(r.errorCode, c.error) << c.what;
        EXPECT_EQ(r.body, "") << c.what;
    }
}

TEST_P(HttpClientTest, GetThatTimesOutGives12002) {
    sim_->AddFault(SimFault::SlowReply(60000));
    auto s = Settings();
    s.timeoutMs = 200;
    CHttpResponse r;
    // A time-out, too, returns true from a GET, where the POST above returns false.
    EXPECT_TRUE(HttpGetBasicAuth(s, {"", kCountries}, r));
    EXPECT_EQ(r.httpStatus, 0);
    EXPECT_EQ(r.errorCode, kErrorInternetTimeout);
}

TEST_F(PlainHttpClientTest, GetWhoseStatusCannotBeReadReportsAnError) {
    auto s = Settings();
    // The POST tests redirect 5567 for this; the GET goes to service port 80.
    s.portMap[80] = sim_->RawPort();
    CHttpResponse r;
    EXPECT_TRUE(HttpGetBasicAuth(s, {"", kCountries}, r));
    EXPECT_EQ(r.httpStatus, 0);
    EXPECT_EQ(r.errorCode, kErrorNoBetterCode);
}

TEST_P(HttpClientTest, GetWithAnInvalidHostReportsAnInvalidUrl) {
    auto s = Settings();
    s.host = "bad host";
    CHttpResponse r;
    EXPECT_TRUE(HttpGetBasicAuth(s, {"", kCountries}, r));
    EXPECT_EQ(r.httpStatus, 0);
    // A POST to the same host gives kErrorNoBetterCode, so the two functions must not be made to
    // share this code.
    EXPECT_EQ(r.errorCode, kErrorInternetInvalidUrl);
}

TEST_P(HttpClientTest, GetWhoseUrlIsTooLongMakesNoRequestAndLeavesTheResponse) {
    // Counted in the length limit, so the room left for the path depends on it: 1023 - 7 - 9 - 1 =
    // 1006 characters over HTTP and 1005 over HTTPS, where the last 1 is the slash after the host.
    const std::string scheme = Secure() ? "https://" : "http://";
    const std::string host = "127.0.0.1";
    // "scheme://host/path" with its NUL must fit 1024 characters.
    const std::size_t room = 1023 - scheme.size() - host.size() - 1;
    CHttpResponse r;
    r.body = "untouched";
    // Distinct values in all three fields, to show that a refused URL leaves the response alone,
    // whereas other failures reset it.
    r.httpStatus = 7;
    r.errorCode = 9;
    EXPECT_FALSE(HttpGetBasicAuth(Settings(), {"", std::string(room + 1, 'p')}, r));
    EXPECT_EQ(r.body, "untouched");
    EXPECT_EQ(r.httpStatus, 7);
    EXPECT_EQ(r.errorCode, 9);
    // An unsafe character counts three times once percent-encoded.
    EXPECT_FALSE(HttpGetBasicAuth(Settings(), {"", std::string(room - 1, 'p') + " "}, r));
    // The path just tried has exactly room characters as given, but its space becomes %20 and
    // makes it room + 2. Neither refused call reached the simulator.
    EXPECT_TRUE(sim_->Requests().empty());
    // At the limit the request is made (the simulator answers 404 for the unknown path).
    EXPECT_TRUE(HttpGetBasicAuth(Settings(), {"", std::string(room, 'p')}, r));
    EXPECT_EQ(r.httpStatus, 404);
}

TEST_P(HttpClientTest, GetPercentEncodesUnsafeCharacters) {
    CHttpResponse r;
    // A space, a two-byte UTF-8 character and a bar. The decoded path matches only if each byte
    // was encoded once and the slash between them was kept.
    EXPECT_TRUE(HttpGetBasicAuth(Settings(), {"", "odd path/\xC3\xA9|x"}, r));
    const auto q = sim_->Requests().at(0);
    EXPECT_EQ(q.path, "/odd path/\xC3\xA9|x") << "the simulator sees the decoded path";
}

// --- A service address given as one URL --------------------------------------------------------

TEST_P(HttpClientTest, ServiceUrlSendsEveryRequestToIt) {
    ServiceUrl url;
    // Plain http with an explicit port, also in the run where the settings ask for HTTPS.
    ASSERT_TRUE(ParseServiceUrl("http://127.0.0.1:" + std::to_string(sim_->HttpPort()), url));
    // Starts from bare settings without a port map, so the simulator can be reached only through
    // what ApplyServiceUrl puts in.
    CInternetSettings s;
    s.accessType = kAccessDirect;
    s.secure = Secure();
    s.host = "api.example.com";
    // Has to follow the assignments above, since it overrides the host and scheme they set.
    ApplyServiceUrl(url, s);
    for (int port : {5567, 7512, 80, 0}) {
        // Set after the URL was applied, and still without effect on where the request goes.
        s.port = port;
        CHttpResponse r;
        EXPECT_TRUE(HttpPostForm(s, CreditsRequest(), r)) << port << " " << r.errorCode;
    }
    CHttpResponse g;
    EXPECT_TRUE(HttpGetBasicAuth(s, {"", kCountries}, g));
    EXPECT_EQ(g.httpStatus, 200);
    // In the Https run s.secure was true, yet each request came in plain: the scheme of the URL
    // wins.
    for (const auto& q : sim_->Requests()) EXPECT_FALSE(q.secure);
}

}  // namespace
}  // namespace missivant
