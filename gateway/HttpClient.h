// The two request functions through which every network request of the
// program goes: a form POST (`HttpPostForm`, the service's message interface,
// XML-RPC, the connectivity probe) and a GET with Basic authorisation
// (`HttpGetBasicAuth`, the REST calls). Both run on worker threads, block until
// the answer is read, and keep no state: each request opens and closes its own
// libcurl handle. The connection settings travel with every call as a copy.
//
// Certificates are always verified. Proxy credentials go to the proxy only,
// never to the service. The configured proxy is used for GET and POST and for
// both schemes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace missivant {

// How a request reaches the Internet (the values stored in the settings' `InternetAccessType`).
enum InternetAccessType : int {
    kAccessSystem = 0,            // the system's proxy settings (the proxy environment variables)
    kAccessDirect = 1,            // no proxy
    kAccessNamedProxy = 3,        // the proxy named in the settings
    kAccessSystemNoAutoProxy = 4  // as 0
};

// Asks the user for proxy credentials on a proxy challenge, when the settings
// say to prompt; true with both texts filled when the request should be sent
// again. The main window installs one that opens the credentials dialog on the
// user-interface thread.
using ProxyCredentialsPrompt = std::function<bool(std::string& userName, std::string& password)>;

// The connection settings of one request. The application keeps the master
// record; every call gets a copy, on which it may set host, port and the secure flag.
struct CInternetSettings {
    int accessType = kAccessSystem;
    std::string proxyAddress;   // host name of the named proxy
    std::string proxyUserName;  // sent to the proxy only, on its challenge
    std::string proxyPassword;
    int proxyPort = 0;
    bool secure = false;  // HTTPS; a secure request always goes to port 443
    std::string host;     // server host; may carry a path prefix after a '/' (GET only)
    int port = -1;        // -1: the operation's default (the caller replaces it), 0: the scheme's
    bool promptForProxyCredentials = false;
    ProxyCredentialsPrompt proxyCredentialsPrompt;  // asked when the flag above is set
    bool keepAlive = false;                         // when false every POST carries "Connection: close"

    // A certificate file (PEM) whose authorities are trusted in addition to the
    // system's (a private deployment, or the test authority of the tests).
    std::string extraCaFile;
    // Where each port of the service really is: a request that would go to the
    // key port goes to the mapped one (a local service simulator listens on
    // free ports in place of 443, 80, 7512 and 5567).
    std::map<int, int> portMap;
    // Plain HTTP even where the request asks for HTTPS. Set only from an
    // explicit "http://" service address (MISSIVANT_SERVICE_URL, the local simulator).
    bool plainHttpOnly = false;
    // Time-out of each step (connecting, sending, waiting for data), in milliseconds.
    int timeoutMs = 240000;
    // A reply body larger than this is a failure.
    std::size_t maxBodyBytes = 16u * 1024u * 1024u;
    // Asked while a request runs (on the worker's thread); a request ends as a
    // failure as soon as it answers true (the user ended the work that waits).
    std::function<bool()> abortRequested;
};

// One request: the form body (not used by GET) and the object path.
struct CHttpFormRequest {
    std::string formBody;
    std::string objectPath;
};

// The outcome of a request; the caller owns it.
struct CHttpResponse {
    std::string body;
    int httpStatus = 0;
    int errorCode = 0;
    // When the transfer failed: what failed, in words (libcurl's error and the
    // server, "Failed to connect to 127.0.0.1 port 8080 ..."); empty otherwise.
    std::string errorText;
};

// POSTs the form body to the object path of the settings' host. True only when
// the server answered status 200 and the whole body was read; the outcome is
// always in `response`, also on failure.
bool HttpPostForm(CInternetSettings settings, CHttpFormRequest request, CHttpResponse& response);

// GETs the object path from the settings' host, with "Authorization: Basic"
// when `credentials` (the Base64 text of "user:password", made by
// EncodeBasicCredentials in RestClient.h) is not empty. False
// only when no URL could be formed (the response is then untouched); the
// outcome of the request itself is in `response`: a completed GET has status
// and error code both set to the HTTP status.
bool HttpGetBasicAuth(CInternetSettings settings, CHttpFormRequest request, CHttpResponse& response,
                      std::string_view credentials = {});

// Receives the body of a streamed GET block by block, with the announced
// length (-1 when none); false ends the transfer.
using HttpBodySink = std::function<bool(std::string_view block, std::int64_t contentLength)>;

// The outcome of a streamed GET.
struct CHttpStreamResult {
    int httpStatus = 0;      // 0: no status could be read
    int errorCode = 0;       // 0, or the system error of a failed transfer
    bool sinkRefused = false;  // the sink ended the transfer
    bool aborted = false;      // `abortRequested` ended it
};

// GETs the object path like HttpGetBasicAuth (same proxy, TLS and extra
// authorities) but streams the body of a 200 answer to `sink`, without the body
// cap (downloads). "Accept: */*"; the user agent given, or the service's. True
// only when the answer was 200 and its whole body was read and taken.
bool HttpGetToSink(CInternetSettings settings, const std::string& objectPath, const HttpBodySink& sink,
                   CHttpStreamResult& result, std::string_view userAgent = {});

// Percent-encodes the characters of `url` that may not stand in a URL (control
// characters, space, non-ASCII bytes, '"', '<', '>', '\', '^', '`', '{', '|',
// '}' and '%'). False when the result would not fit a buffer of `bufferChars`
// characters with its terminating NUL.
bool CanonicalizeUrl(std::string_view url, std::string& out, std::size_t bufferChars = 1024);

// A service address given as one URL (MISSIVANT_SERVICE_URL): scheme, host and port.
struct ServiceUrl {
    bool secure = false;
    std::string host;
    int port = 0;
};

// Reads "http://host[:port][/]" or "https://host[:port][/]"; false for anything else.
bool ParseServiceUrl(std::string_view url, ServiceUrl& out);
// The address again, without a trailing '/' ("http://127.0.0.1:18080"; the port only
// when it is not the scheme's own).
std::string ServiceUrlText(const ServiceUrl& url);

// Points the settings at the service address: its host, every service port
// (443, 80, 7512, 5567) mapped to its port, and plain HTTP when the address
// says "http://".
void ApplyServiceUrl(const ServiceUrl& url, CInternetSettings& settings);

}  // namespace missivant
