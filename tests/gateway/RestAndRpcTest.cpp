// The REST log-in check and country list, and the XML-RPC sender-id call,
// against the simulator.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gateway/GatewayTestSupport.h"
#include "gateway/RestClient.h"
#include "gateway/SenderIdRpc.h"
#include "gateway/ServiceApi.h"
#include "gateway/ServiceContext.h"
#include "gateway/SimFixture.h"
#include "gateway/XmlRpcHooks.h"
#include "gateway/XmlRpcResponse.h"
#include "storage/SettingsFile.h"
#include "support/ServiceAddress.h"

namespace missivant {
namespace {

using test::ServiceAddress;

using sim::ServiceSimulator;
using sim::SimFault;

// These paths serve two purposes: they pick out the recorded requests of one call, and they limit
// an injected fault to that call.
constexpr char kRestPath[] = "/v1/messages";
constexpr char kCountriesPath[] = "/integration-gateway/api/v1/country/countries";
constexpr char kRpcPath[] = "/xmlrpc/1.0";
constexpr char kCreditsPath[] = "/eapi/user/get_credits/1/1.1";

// Points the service context (and with it the REST and web hosts) at an address.

class RestAndRpcTest : public ::testing::Test {
protected:
    // The simulator must be started before its port is read, since the address is built from that
    // port. The log-in is random, so tests take it from User() and Password() and never spell it
    // out.
    void SetUp() override {
        sim::SimOptions options;
        options.user = test::RandomToken("user");
        options.password = test::RandomToken("pw");
        sim_ = std::make_unique<ServiceSimulator>(options);
        std::string error;
        ASSERT_TRUE(sim_->Start(&error)) << error;
        address_.url = "http://127.0.0.1:" + std::to_string(sim_->HttpPort());
        GetServiceContext().SetSource(&address_);
    }
    // The context holds a pointer to a member of this fixture, so it is reset before the fixture
    // is destroyed. Otherwise a later test could follow a dangling pointer.
    void TearDown() override { GetServiceContext().SetSource(nullptr); }

    // The REST calls set their own host: the configured API host is not used.
    CInternetSettings Settings() const {
        CInternetSettings s = RpcSettings();
        // This is not the simulator's host, so a REST call that used it would miss the simulator
        // and fail its test.
        s.host = "configured.example";
        return s;
    }
    // The XML-RPC call goes to the API host of the settings.
    CInternetSettings RpcSettings() const {
        // False selects the plain HTTP side of the simulator; the certificate test passes true
        // together with an https address.
        CInternetSettings s = test::SettingsFor(*sim_, false);
        s.port = -1;
        return s;
    }
    const std::string& User() const { return sim_->Options().user; }
    const std::string& Password() const { return sim_->Options().password; }

    // Registered by pointer in SetUp, so a test redirects the REST calls just by changing the url.
    ServiceAddress address_;
    std::unique_ptr<ServiceSimulator> sim_;
};

TEST_F(RestAndRpcTest, CheckLoginOutcomes) {
    CServerStatus status = CheckLogin(Settings(), User(), Password());
    EXPECT_EQ(status.GetCode(), 200);
    EXPECT_EQ(status.GetText(), "Authenticated");
    // Counted before the further log-ins below add their own requests to the same path.
    const auto requests = sim_->RequestsTo(kRestPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].Header("Authorization"), "Basic " + test::Base64(User() + ":" + Password()));

    status = CheckLogin(Settings(), User(), "wrong");
    EXPECT_EQ(status.GetCode(), 401);
    EXPECT_EQ(status.GetText(), "Invalid username/password.");

    // This 401 has a body without any message, so the text falls back to "Login Failed". The 401
    // before it carried the simulator's own message, which was passed on.
    sim_->AddFault(SimFault::StatusCode(401, "{}", kRestPath));
    status = CheckLogin(Settings(), User(), Password());
    EXPECT_EQ(status.GetCode(), 401);
    EXPECT_EQ(status.GetText(), "Login Failed");

    // Removed first so that the next answer comes from the 500 fault and not from the 401 still in
    // place.
    sim_->ClearFaults();
    sim_->AddFault(SimFault::StatusCode(500, "boom", kRestPath));
    status = CheckLogin(Settings(), User(), Password());
    // A status other than 200 and 401 is not a log-in verdict: the code becomes -1, and the HTTP
    // status moves into the text with the body.
    EXPECT_EQ(status.GetCode(), -1);
    EXPECT_EQ(status.GetText(), "(500,500) boom");
}

TEST_F(RestAndRpcTest, CheckLoginSendsTheCredentialBytesAsTheFormCallsDo) {
    // A colon, a Latin letter and the euro sign: Windows-1252 bytes, unencoded before Base64.
    const std::string password = Password() + ":caf\xC3\xA9\xE2\x82\xAC";
    // The simulator is given the UTF-8 form. The header must carry the accented letter as one byte
    // instead of two (E9) and the euro sign as one instead of three (80). The extra colon does no
    // harm, since Basic credentials are split at the first one.
    sim_->Account().SetCredentials(User(), password);
    const CServerStatus status = CheckLogin(Settings(), User(), password);
    EXPECT_EQ(status.GetCode(), 200);
    EXPECT_EQ(sim_->RequestsTo(kRestPath).back().Header("Authorization"),
              "Basic " + test::Base64(User() + ":" + Password() + ":caf\xE9\x80"));
    // The form calls carry the same password as the same bytes, and the simulator accepts both.
    float credits = 0;
    // Uses RpcSettings() because this call goes to the host named in the settings, which in
    // Settings() is not the simulator.
    EXPECT_EQ(ApiGetCredits(RpcSettings(), User(), password, credits).GetCode(), 0);
    const auto forms = sim_->RequestsTo(kCreditsPath);
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_NE(forms[0].body.find("&password=" + Password() + "%3acaf%e9%BB%65"), std::string::npos)
        << forms[0].body;
}

TEST_F(RestAndRpcTest, CheckLoginRefusesCredentialsWindows1252CannotCarry) {
    struct Case {
        std::string user;
        std::string password;
    };
    const Case cases[] = {
        {User(), Password() + "\xCE\x94"},          // a Greek capital
        {User(), "\xE4\xBD\xA0\xE5\xA5\xBD"},       // Chinese
        {User() + "\xF0\x9F\x98\x80", Password()},  // an emoji in the user name
        {User(), Password() + "\xC5\x81"},          // Polish L with stroke
    };
    for (const auto& c : cases) {
        // The simulator is told to accept exactly these credentials, so the failure can only come
        // from the client refusing to send them.
        sim_->Account().SetCredentials(c.user, c.password);
        const CServerStatus status = CheckLogin(Settings(), c.user, c.password);
        EXPECT_EQ(status.GetCode(), -1);
        EXPECT_EQ(status.GetText(), kCredentialsNotSendable);
    }
    // Checked once after the loop, so it covers the four cases together.
    EXPECT_TRUE(sim_->RequestsTo(kRestPath).empty());  // nothing was sent
}

// The input is read as UTF-8 and turned into Windows-1252 where each character has a place there.
// The curly quotes become 93 and 94, while a Greek omega has no place and makes the call return
// false.
TEST(EncodeBasicCredentials, WindowsBytesOrRefusal) {
    struct Case {
        std::string user;
        std::string password;
        bool ok;
        std::string bytes;  // before Base64
    };
    const Case cases[] = {
        {"alice", "pw", true, "alice:pw"},
        {"", "", true, ":"},
        {"a:b", "c\xC3\xA9", true, "a:b:c\xE9"},
        {"\xE2\x80\x9Cq\xE2\x80\x9D", "\xC5\x93\xE2\x84\xA2", true, "\x93q\x94:\x9C\x99"},
        {"old", "caf\xE9", true, "old:caf\xE9"},  // not UTF-8: already a Windows-1252 byte
        {"a", "\xCE\xA9", false, ""},
        {"\xD0\x96", "pw", false, ""},
    };
    for (const auto& c : cases) {
        std::string out = "stale";
        EXPECT_EQ(EncodeBasicCredentials(c.user, c.password, out), c.ok) << c.user << ":" << c.password;
        // The output is compared only on success; what it holds after a refusal is left open.
        if (c.ok) {
            EXPECT_EQ(out, test::Base64(c.bytes)) << c.user << ":" << c.password;
        }
    }
}

// A service that could not be reached is said in words (libcurl's error and the
// server), never as system error numbers such as "(0,12045)".
TEST_F(RestAndRpcTest, AnUntrustedCertificateIsSaidInWords) {
    // Without the generated certificates the HTTPS simulator cannot be set up, so the test stops
    // here with a clear cause.
    ASSERT_TRUE(test::Pki().ok);
    sim::ServiceSimulator secure(test::SimOptionsWith(test::Pki().untrusted));
    std::string error;
    ASSERT_TRUE(secure.Start(&error)) << error;
    // The REST call takes its address from the service context, so the url has to move to the
    // second simulator; passing its settings alone would not do it.
    address_.url = "https://127.0.0.1:" + std::to_string(secure.HttpsPort());
    CInternetSettings settings = test::SettingsFor(secure, true);
    const CServerStatus status = CheckLogin(settings, User(), Password());
    EXPECT_EQ(status.GetCode(), -1);
    const std::string& text = status.GetText();
    EXPECT_EQ(text.find("12045"), std::string::npos) << text;
    // A search backwards from position 0 can match only at the start, so this checks a prefix.
    EXPECT_EQ(text.rfind("The service could not be reached: ", 0), 0u) << text;
    EXPECT_NE(text.find("certificate"), std::string::npos) << text;
    EXPECT_NE(text.find("127.0.0.1:" + std::to_string(secure.HttpsPort())), std::string::npos) << text;
    // The certificate is judged during the TLS handshake, before any HTTP data, so the credentials
    // never left the client.
    EXPECT_TRUE(secure.Requests().empty());  // refused before any request
}

TEST_F(RestAndRpcTest, UnresolvableHostsGiveTheConnectionAdvice) {
    // The .invalid domain is reserved and never resolves, so the test gives the same result with
    // or without a network.
    address_.url = "http://no-such-host.invalid";
    CServerStatus status = CheckLogin(Settings(), User(), Password());
    EXPECT_EQ(status.GetCode(), -1);
    // The general advice comes first and the precise reason last, so the user sees both. The
    // country list below follows the same pattern with its own first sentence.
    EXPECT_EQ(
        status.GetText(),
        "Unable to Log In. Are you connected to the Internet?\r\n\r\nPlease try again when ready.\r\n\r\n"
        "Contact support@missivant.example if errors persist.\r\n\r\nThe service could not be reached: "
        "Could not resolve host: no-such-host.invalid.");
    std::vector<CCountry> countries;
    status = FetchCountries(Settings(), countries);
    EXPECT_EQ(status.GetCode(), -1);
    EXPECT_EQ(status.GetText(),
              "Unable to retrieve list of countries. Are you connected to the Internet?\r\n\r\nPlease try "
              "again when "
              "ready.\r\n\r\nContact support@missivant.example if errors persist.\r\n\r\nThe service could "
              "not be reached: Could not resolve host: no-such-host.invalid.");
    EXPECT_TRUE(countries.empty());
}

TEST_F(RestAndRpcTest, FetchCountries) {
    std::vector<CCountry> countries;
    CServerStatus status = FetchCountries(Settings(), countries);
    EXPECT_EQ(status.GetCode(), 200);
    EXPECT_EQ(status.GetText(), "");
    ASSERT_EQ(countries.size(), 5u);
    EXPECT_EQ(countries[0].name, "South Africa");
    EXPECT_EQ(countries[0].diallingCode, "27");
    EXPECT_EQ(countries[0].isoCode, "ZA");
    EXPECT_EQ(countries[1].name, "United Kingdom");
    const auto requests = sim_->RequestsTo(kCountriesPath);
    ASSERT_EQ(requests.size(), 1u);
    // The country list is asked for without a log-in, so no credentials may go out with it.
    EXPECT_FALSE(requests[0].HasHeader("Authorization"));

    // A numeric status code reads as something other than "200": nothing is read, still 200.
    countries.clear();
    sim_->AddFault(SimFault::RawReply(
        R"({"status_code": 200, "result": [{"iso_code": "GB", "dial_code": "44", "name": "United Kingdom"}]})",
        kCountriesPath));
    status = FetchCountries(Settings(), countries);
    EXPECT_EQ(status.GetCode(), 200);
    EXPECT_TRUE(countries.empty());

    sim_->ClearFaults();
    sim_->AddFault(SimFault::StatusCode(500, "boom", kCountriesPath));
    status = FetchCountries(Settings(), countries);
    EXPECT_EQ(status.GetCode(), -1);
    // The service did answer here, so the text gives the status and body and leaves out the advice
    // about the Internet connection.
    EXPECT_EQ(status.GetText(), "Unable to retrieve list of countries. Error (500,500) boom");
}

TEST_F(RestAndRpcTest, CountryListIsSavedOnlyWhenCountriesWereRead) {
    test::TempDir root;
    CSettingsFile& settings = GetSettingsFile();
    // The settings object is shared by the whole process, so its root is remembered here and put
    // back at the end; later tests would otherwise use a deleted folder.
    const std::string before = settings.GetProfilesRoot();
    settings.SetProfilesRoot(root.path().string());
    const auto file = root.path() / "countries_updated.dat";

    // Each country becomes one line of ISO code, dialling code and name, parted by tabs and ended
    // by CR LF, in the order of the reply.
    EXPECT_TRUE(UpdateCountryList(Settings()));
    EXPECT_EQ(test::ReadFile(file),
              "ZA\t27\tSouth Africa\r\nGB\t44\tUnited Kingdom\r\nUS\t1\tUnited States\r\nDE\t49\tGermany\r\n"
              "ES\t34\tSpain\r\n");
    const std::string good = test::ReadFile(file);

    sim_->AddFault(SimFault::RawReply("<html>maintenance</html>", kCountriesPath));
    EXPECT_FALSE(UpdateCountryList(Settings()));
    EXPECT_EQ(test::ReadFile(file), good);  // an unreadable reply leaves the good list

    sim_->ClearFaults();
    // The reply is valid, but its one country has no name and so does not count. With no usable
    // country the file must stay as it was.
    sim_->AddFault(SimFault::RawReply(
        R"({"status_code":"200","result":[{"iso_code":"XX","dial_code":"1","name":""}]})", kCountriesPath));
    EXPECT_FALSE(UpdateCountryList(Settings()));
    EXPECT_EQ(test::ReadFile(file), good);

    sim_->ClearFaults();
    sim_->AddFault(SimFault::StatusCode(503, "busy", kCountriesPath));
    // The thread function returns 0 even though the fetch failed, so its result does not tell
    // whether the list was updated.
    EXPECT_EQ(CountryListThreadProc(Settings()), 0);
    EXPECT_EQ(test::ReadFile(file), good);

    settings.SetProfilesRoot(before);
}

TEST_F(RestAndRpcTest, ListSenderIds) {
    sim_->Account().SetSenderIds({"ACME", "", "B&Q<1>"});
    // The entry already there must survive: the call appends to the list and does not replace it.
    std::vector<std::string> ids = {"kept"};
    // Starts with values that a successful call must overwrite, so an untouched status is noticed.
    CServerStatus status(-5, "stale");
    ASSERT_TRUE(ApiListSenderIds(RpcSettings(), User(), Password(), ids, &status));
    EXPECT_EQ(ids, (std::vector<std::string>{"kept", "ACME", "B&Q<1>"}));  // empty ids are left out
    EXPECT_EQ(status.GetCode(), 0);
    EXPECT_EQ(status.GetText(), "OK");
    const auto requests = sim_->RequestsTo(kRpcPath);
    ASSERT_EQ(requests.size(), 1u);
    // The body is XML, but it goes out with the content type of a form post. The test fixes this
    // header and the exact body as they are sent.
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].body,
              "<?xml version='1.0'?><methodCall><methodName>userApi.listSenderIds</methodName><params>"
              "<param><value><string>" +
                  User() + "</string></value></param><param><value><string>" + Password() +
                  "</string></value></param></params></methodCall>");

    // An account without sender ids is a success with an empty list, so callers must look at the
    // return value and not at the list to detect a failure.
    sim_->Account().SetSenderIds({});
    ids.clear();
    ASSERT_TRUE(ApiListSenderIds(RpcSettings(), User(), Password(), ids, &status));
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(status.GetCode(), 0);

    // The rejected log-in comes back as an error with the service's own code and text, and leaves
    // the list untouched.
    EXPECT_FALSE(ApiListSenderIds(RpcSettings(), User(), "wrong", ids, &status));
    EXPECT_EQ(status.GetCode(), 23);
    EXPECT_EQ(status.GetText(), "Authentication failure");
    EXPECT_TRUE(ids.empty());
    // The status argument may be left out; the failure is then known from the return value alone.
    EXPECT_FALSE(ApiListSenderIds(RpcSettings(), User(), "wrong", ids));  // no status holder
}

TEST_F(RestAndRpcTest, ListSenderIdsEscapesThePassword) {
    // In element text only & and < have to be escaped here, so the double quote is expected
    // unchanged in the request.
    const std::string password = Password() + "&<\"x";
    sim_->Account().SetCredentials(User(), password);
    sim_->Account().SetSenderIds({"S1"});
    std::vector<std::string> ids;
    ASSERT_TRUE(ApiListSenderIds(RpcSettings(), User(), password, ids));
    EXPECT_EQ(ids, std::vector<std::string>{"S1"});
    EXPECT_NE(sim_->RequestsTo(kRpcPath).back().body.find("<string>" + Password() + "&amp;&lt;\"x</string>"),
              std::string::npos);
}

TEST_F(RestAndRpcTest, ListSenderIdsSendsAnyPasswordInAWellFormedCall) {
    // The simulator answers a call that is not well-formed XML with a fault, as XML-RPC servers do.
    const std::string password = Password() + "]]>x<y>&";
    sim_->Account().SetCredentials(User(), password);
    sim_->Account().SetSenderIds({"S1"});
    std::vector<std::string> ids;
    CServerStatus status;
    ASSERT_TRUE(ApiListSenderIds(RpcSettings(), User(), password, ids, &status)) << status.GetText();
    EXPECT_EQ(ids, std::vector<std::string>{"S1"});
    EXPECT_NE(sim_->RequestsTo(kRpcPath).back().body.find("<string>" + Password() +
                                                          "]]&gt;x&lt;y&gt;&amp;</string>"),
              std::string::npos);
}

TEST_F(RestAndRpcTest, ListSenderIdsFaultsAndFailures) {
    std::vector<std::string> ids;
    CServerStatus status;
    sim_->AddFault(SimFault::RawReply(
        "<?xml version=\"1.0\"?>\n<methodResponse><fault><value><struct>"
        "<member><name>faultCode</name><value><int>4</int></value></member>"
        "<member><name>faultString</name><value><string>Too many parameters</string></value></member>"
        "</struct></value></fault></methodResponse>\n",
        kRpcPath));
    {
        // Each capture lives in its own block, so errors from one call cannot be counted for the
        // next. A well-formed fault is an ordinary answer and must report none.
        test::XmlRpcErrorCapture capture;
        EXPECT_FALSE(ApiListSenderIds(RpcSettings(), User(), Password(), ids, &status));
        EXPECT_TRUE(capture.errors.empty());
    }
    // The fault's faultCode and faultString become the status code and text unchanged.
    EXPECT_EQ(status.GetCode(), 4);
    EXPECT_EQ(status.GetText(), "Too many parameters");

    sim_->ClearFaults();
    sim_->AddFault(SimFault::RawReply("<html>busy</html>", kRpcPath));
    {
        test::XmlRpcErrorCapture capture;
        EXPECT_FALSE(ApiListSenderIds(RpcSettings(), User(), Password(), ids, &status));
        // An unreadable reply is told twice: the XML-RPC library's error goes to the hook with the
        // whole reply, and the status gets a short reason with line and column.
        ASSERT_EQ(capture.errors.size(), 1u);
        EXPECT_EQ(capture.errors[0],
                  "Error in XmlRpcClient::parseResponse: Invalid response - no methodResponse. "
                  "Response:\n<html>busy</html>");
    }
    EXPECT_EQ(status.GetCode(), kUnreadableResponseCode);
    EXPECT_EQ(status.GetText(), std::string(kUnreadableResponseText) +
                                    "the reply is <html>, not <methodResponse> (line 1, column 1)");

    // A reply nested 45,000 deep (2 MB) fails cleanly, as does a valid reply cut short.
    std::string deep;
    // One level is 20 opening and 23 closing characters, so 45,000 levels make 1,935,000
    // characters. A parser that calls itself for each level without a limit could run out of stack
    // on this.
    for (int i = 0; i < 45000; ++i) deep += "<value><array><data>";
    for (int i = 0; i < 45000; ++i) deep += "</data></array></value>";
    // The second reply is cut off after status 0, "OK" and the first id "A" have arrived. None of
    // that may be used: the call must fail and the list stay empty.
    const std::string cases[] = {
        "<?xml version='1.0'?><methodResponse><params><param>" + deep + "</param></params></methodResponse>",
        "<?xml version='1.0'?><methodResponse><params><param><value><struct><member><name>statusCode</name>"
        "<value><int>0</int></value></member><member><name>statusMsg</name><value><string>OK</string></value>"
        "</member><member><name>result</name><value><array><data><value><string>A</string></value>",
    };
    for (const auto& reply : cases) {
        sim_->ClearFaults();
        sim_->AddFault(SimFault::RawReply(reply, kRpcPath));
        // Made anew in each pass, it takes up the library's errors for that reply; the test checks
        // only the status and the list.
        test::XmlRpcErrorCapture capture;
        ids.clear();
        EXPECT_FALSE(ApiListSenderIds(RpcSettings(), User(), Password(), ids, &status));
        EXPECT_TRUE(ids.empty());
        EXPECT_EQ(status.GetCode(), kUnreadableResponseCode);
        EXPECT_EQ(status.GetText().rfind(kUnreadableResponseText, 0), 0u) << status.GetText();
    }

    sim_->ClearFaults();
    sim_->AddFault(SimFault::StatusCode(500, "server error", kRpcPath));
    // Here the HTTP status itself becomes the code, unlike CheckLogin, which gives -1 for a 500.
    EXPECT_FALSE(ApiListSenderIds(RpcSettings(), User(), Password(), ids, &status));
    EXPECT_EQ(status.GetCode(), 500);
    EXPECT_EQ(status.GetText(), "");  // a POST reads the body of a status 200 only

    sim_->ClearFaults();
    // The faults are cleared first, so the failure comes from the refused connection alone. No
    // HTTP status exists in that case, and the code is 12029 instead.
    ASSERT_TRUE(sim_->SetRefusing(80, true));
    EXPECT_FALSE(ApiListSenderIds(RpcSettings(), User(), Password(), ids, &status));
    EXPECT_EQ(status.GetCode(), 12029);
    EXPECT_TRUE(ids.empty());
}

}  // namespace
}  // namespace missivant
