// The HTTP client behind a proxy: a real proxy (tinyproxy) asking for Basic
// credentials between the client and the simulator, and the simulator itself
// playing a proxy that never accepts, to count the challenge rounds.
#include <gtest/gtest.h>

#include <atomic>

#include "gateway/HttpClient.h"
#include "gateway/InternetErrors.h"
#include "gateway/SimFixture.h"
#include "tools/service-sim/LocalProxy.h"

namespace missivant {
namespace {

using sim::LocalProxy;
using sim::ServiceSimulator;
using sim::SimFault;
using test::Pki;
using test::RandomToken;

// Runs the HTTP client's form post and Basic-auth GET through a proxy and checks who sees which
// credentials, how often a challenge is answered and what the caller gets back. Parameterised
// tests chain client, tinyproxy and simulator, once over plain HTTP and once over HTTPS. SetUp
// must have started the simulator and the proxy before the settings helper is used, since it reads
// both ports. A separate test points the client straight at a simulator that answers 407, so it
// needs no tinyproxy.
constexpr const char* kCredits = "/eapi/user/get_credits/1/1.1";
constexpr const char* kMessages = "v1/messages";

class ProxyTest : public ::testing::TestWithParam<bool> {
protected:
    // A skip or failed assertion here keeps the test body from running, so the bodies may
    // dereference sim_ without checking it. User and password are random for each test, so finding
    // either at the service can only mean a leak.
    void SetUp() override {
        if (LocalProxy::ProgramPath().empty()) GTEST_SKIP() << "tinyproxy is not installed";
        ASSERT_TRUE(Pki().ok);
        sim_ = std::make_unique<ServiceSimulator>(test::SimOptionsWith(Pki().good));
        ASSERT_TRUE(sim_->Start());
        proxyUser_ = RandomToken("proxyuser");
        proxyPassword_ = RandomToken("proxypw");
        std::string error;
        ASSERT_TRUE(proxy_.Start(dir_.path(), proxyUser_, proxyPassword_, &error)) << error;
    }

    bool Secure() const { return GetParam(); }

    // Returns a fresh copy on each call, so a test can alter the credentials or the prompt without
    // affecting later requests.
    CInternetSettings Settings() const {
        auto s = test::SettingsFor(*sim_, Secure());
        s.accessType = kAccessNamedProxy;
        s.proxyAddress = "127.0.0.1";
        s.proxyPort = proxy_.Port();
        s.proxyUserName = proxyUser_;
        s.proxyPassword = proxyPassword_;
        return s;
    }
    CHttpFormRequest CreditsRequest() const {
        return {"username=" + sim_->Options().user + "&password=" + sim_->Options().password, kCredits};
    }
    std::string ServiceCredentials() const {
        return test::Base64(sim_->Options().user + ":" + sim_->Options().password);
    }

    // Nothing the service received carries the proxy's credentials, in any form.
    void ExpectNoProxySecretAtTheService() const {
        // Basic authentication sends base64 of "user:password", in which the plain password is no
        // longer visible, so header values are searched for both forms. With no recorded requests
        // the loop checks nothing; callers first establish that a request succeeded.
        const std::string encoded = test::Base64(proxyUser_ + ":" + proxyPassword_);
        for (const auto& q : sim_->Requests()) {
            EXPECT_FALSE(q.HasHeader("Proxy-Authorization")) << q.path;
            for (const auto& [name, value] : q.headers) {
                EXPECT_EQ(value.find(proxyPassword_), std::string::npos) << name;
                EXPECT_EQ(value.find(encoded), std::string::npos) << name;
            }
            EXPECT_EQ(q.body.find(proxyPassword_), std::string::npos);
        }
    }

    // Members are destroyed in reverse order, so the directory handed to the proxy at start
    // outlives the proxy.
    test::TempDir dir_;
    LocalProxy proxy_;
    std::unique_ptr<ServiceSimulator> sim_;
    std::string proxyUser_;
    std::string proxyPassword_;
};

INSTANTIATE_TEST_SUITE_P(Schemes, ProxyTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Https" : "Http"; });

TEST_P(ProxyTest, ChallengeIsAnsweredWithTheProxyCredentialsOnly) {
    CHttpResponse post;
    EXPECT_TRUE(HttpPostForm(Settings(), CreditsRequest(), post)) << post.httpStatus << " " << post.errorCode;
    EXPECT_EQ(post.body, "0|100\n");
    CHttpResponse get;
    EXPECT_TRUE(HttpGetBasicAuth(Settings(), {"", kMessages}, get, ServiceCredentials()));
    EXPECT_EQ(get.httpStatus, 200);
    EXPECT_EQ(get.errorCode, 200);

    const auto requests = sim_->Requests();
    // The unauthenticated first attempts end at the proxy, so the simulator records one request
    // per call: the post at index 0 and the GET at index 1.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Header("Authorization"), "Basic " + ServiceCredentials())
        << "the service's own credentials still reach it";
    if (!Secure()) {
        // Plain requests show the proxy's mark; secure ones pass through a tunnel unseen.
        for (const auto& q : requests) EXPECT_NE(q.Header("Via").find("tinyproxy"), std::string::npos);
    }
    ExpectNoProxySecretAtTheService();
}

TEST_P(ProxyTest, WithoutStoredCredentialsTheChallengeIsNotAnswered) {
    // Either half missing counts as no credentials: an empty user with a valid password and a
    // valid user with an empty password both leave the 407 standing.
    for (const auto& [user, password] : {std::pair<std::string, std::string>{"", proxyPassword_},
                                         std::pair<std::string, std::string>{proxyUser_, ""}}) {
        auto s = Settings();
        s.proxyUserName = user;
        s.proxyPassword = password;
        CHttpResponse post;
        EXPECT_FALSE(HttpPostForm(s, CreditsRequest(), post));
        EXPECT_EQ(post.httpStatus, 407);
        EXPECT_EQ(post.errorCode, kErrorNoBetterCode);
        CHttpResponse get;
        // The two calls report a refusal differently. The GET returns true with the status copied
        // into errorCode, while the post returns false with kErrorNoBetterCode.
        EXPECT_TRUE(HttpGetBasicAuth(s, {"", kMessages}, get, ServiceCredentials()));
        EXPECT_EQ(get.httpStatus, 407);
        EXPECT_EQ(get.errorCode, 407);
    }
    EXPECT_TRUE(sim_->Requests().empty());
}

TEST_P(ProxyTest, WrongCredentialsAreRefusedByTheProxy) {
    auto s = Settings();
    s.proxyPassword = RandomToken("wrong");
    CHttpResponse post;
    EXPECT_FALSE(HttpPostForm(s, CreditsRequest(), post));
    // tinyproxy refuses credentials it does not accept with 401 rather than another challenge.
    EXPECT_TRUE(post.httpStatus == 401 || post.httpStatus == 407) << post.httpStatus;
    EXPECT_EQ(post.errorCode, kErrorNoBetterCode);
    EXPECT_TRUE(sim_->Requests().empty());
}

TEST_P(ProxyTest, PromptedCredentialsAreUsedInsteadOfTheStoredOnes) {
    auto s = Settings();
    s.promptForProxyCredentials = true;
    s.proxyUserName = "stored-user";  // not asked for when prompting
    s.proxyPassword = RandomToken("stored");
    // Counts prompts across both posts below: one for the accepted answer, then one more for the
    // cancelled one, giving 2.
    std::atomic<int> asked{0};
    s.proxyCredentialsPrompt = [&](std::string& user, std::string& password) {
        ++asked;
        user = proxyUser_;
        password = proxyPassword_;
        return true;
    };
    CHttpResponse r;
    EXPECT_TRUE(HttpPostForm(s, CreditsRequest(), r)) << r.httpStatus;
    EXPECT_EQ(asked.load(), 1);
    ExpectNoProxySecretAtTheService();

    // The second post has to prompt again, so the credentials accepted a moment ago are not
    // reused. Returning false ends the exchange with the 407 and no further prompt.
    s.proxyCredentialsPrompt = [&](std::string&, std::string&) {
        ++asked;
        return false;  // the user cancelled
    };
    EXPECT_FALSE(HttpPostForm(s, CreditsRequest(), r));
    EXPECT_EQ(r.httpStatus, 407);
    EXPECT_EQ(asked.load(), 2);
}

// Settings() supplies valid stored credentials here, yet the result is still 407: with prompting
// on and no callback set, the client does not fall back to them.
TEST_P(ProxyTest, PromptWithoutAPrompterDoesNotRetry) {
    auto s = Settings();
    s.promptForProxyCredentials = true;
    CHttpResponse r;
    EXPECT_FALSE(HttpPostForm(s, CreditsRequest(), r));
    EXPECT_EQ(r.httpStatus, 407);
}

// The simulator as a proxy that challenges every request: the request is sent
// once and the challenge answered three times, four sends in all.
TEST(ProxyChallenge, AProxyThatNeverAcceptsSeesFourSends) {
    ServiceSimulator proxy;
    ASSERT_TRUE(proxy.Start());
    SimFault challenge = SimFault::StatusCode(407, "Proxy Authentication Required");
    challenge.headers = {{"Proxy-Authenticate", "Basic realm=\"test\""}};
    // The fault is added once and names no path, and it still answers all eight requests of the
    // two calls.
    proxy.AddFault(challenge);

    CInternetSettings s;
    s.accessType = kAccessNamedProxy;
    s.proxyAddress = "127.0.0.1";
    s.proxyPort = proxy.HttpPort();
    s.proxyUserName = RandomToken("u");
    s.proxyPassword = RandomToken("p");
    // This host is never contacted; it only shows up in the request line that the proxy receives.
    s.host = "service.example";
    s.port = 5567;
    CHttpResponse r;
    EXPECT_FALSE(HttpPostForm(s, {"a=b", kCredits}, r));
    EXPECT_EQ(r.httpStatus, 407);
    EXPECT_EQ(r.errorCode, kErrorNoBetterCode);
    auto sends = proxy.Requests();
    ASSERT_EQ(sends.size(), 4u);
    EXPECT_FALSE(sends[0].HasHeader("Proxy-Authorization")) << "credentials go only in answer to a challenge";
    for (std::size_t i = 1; i < sends.size(); ++i)
        EXPECT_EQ(sends[i].Header("Proxy-Authorization"),
                  "Basic " + test::Base64(s.proxyUserName + ":" + s.proxyPassword));
    for (const auto& q : sends) {
        // A plain HTTP request to a proxy carries the absolute URL, which is how the proxy learns
        // the target host and port.
        EXPECT_EQ(q.path, "http://service.example:5567/eapi/user/get_credits/1/1.1");
        EXPECT_FALSE(q.HasHeader("Authorization"));
    }

    // Without clearing, the count after the GET would be 8 instead of 4.
    proxy.ClearRequests();
    CHttpResponse g;
    EXPECT_TRUE(HttpGetBasicAuth(s, {"", kMessages}, g, "c2VydmljZTpzZWNyZXQ="));
    EXPECT_EQ(g.httpStatus, 407);
    EXPECT_EQ(g.errorCode, 407);
    EXPECT_EQ(proxy.Requests().size(), 4u);
}

}  // namespace
}  // namespace missivant
