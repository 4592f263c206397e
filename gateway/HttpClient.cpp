/*
 * Sends the gateway's HTTP requests through libcurl and turns each outcome into a status, an error
 * code and, for the buffered calls, words. The three request functions check the proxy fields,
 * split the host text, build a URL and hand a Transfer to SendAnsweringProxy, which repeats the
 * send while proxy challenges can be answered. During a send, libcurl's callbacks fill one
 * SendResult through the Transfer, and the request function then maps that to its own response.
 * The remaining functions read, print and apply a service address, whose port map EndpointUrl
 * later consults.
 */
#include "gateway/HttpClient.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <mutex>

#include "gateway/InternetErrors.h"
#include "gateway/ServiceContext.h"

namespace missivant {

namespace {

// Read chunks of the two request functions: each chunk's text ends at its first NUL byte.
constexpr std::size_t kPostChunk = 2048;
// The block size decides where text is cut at NUL bytes, so changing it changes what callers
// receive from a reply that contains NULs.
constexpr std::size_t kGetChunk = 1024;
// Longest proxy address and proxy user name or password.
constexpr std::size_t kMaxProxyAddress = 240;
// These limits are checked before a request is opened; longer fields are refused, not shortened.
constexpr std::size_t kMaxProxyCredential = 260;
// A proxy challenge is answered at most this many times.
constexpr int kMaxProxyChallenges = 3;

// Global initialisation must run once before any handle exists, and transfers start on several
// threads; call_once makes later arrivals wait until it has finished.
void EnsureCurlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Taken from the steady clock, so changing the computer's date neither triggers nor delays a
// time-out. The value is good only for differences.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Percent itself is encoded, so text that is already escaped is escaped again: "a%20b" becomes
// "a%2520b". Callers must pass unescaped text. Separators such as '/', '?', '&' and '=' pass
// through and keep their meaning in a URL.
bool NeedsPercent(unsigned char c) {
    if (c <= 0x20 || c >= 0x7f) return true;
    switch (c) {
        case '"':
        case '<':
        case '>':
        case '\\':
        case '^':
        case '`':
        case '{':
        case '|':
        case '}':
        case '%':
            return true;
        default:
            return false;
    }
}

std::string PercentEncodeUnsafe(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // The loop variable must be unsigned: with a signed char, bytes from 0x80 up would be negative
    // and index outside the digit table. The byte 0xE9 gives "%E9".
    for (unsigned char c : text) {
        if (NeedsPercent(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The host text of the settings: a host name (or an address, IPv6 in brackets),
// an optional ":port" and an optional path prefix after a '/'.
struct HostParts {
    std::string name;
    int port = 0;  // 0: none given
    std::string prefix;
};

bool IsHostNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

// Splits and validates in one pass: "gw:8080/api/" gives name "gw", port 8080 and prefix "/api".
// An IPv6 address without brackets is refused, because its first colon is taken for the port
// separator. On false, `out` may be partly filled and must not be used.
bool SplitHost(std::string_view host, HostParts& out) {
    const auto slash = host.find('/');
    // When there is no slash the position is npos, and substr then takes the whole text.
    const std::string_view authority = host.substr(0, slash);
    out.prefix = slash == std::string_view::npos ? std::string() : std::string(host.substr(slash));
    while (!out.prefix.empty() && out.prefix.back() == '/') out.prefix.pop_back();
    bool hasPort = false;
    std::string_view portText;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return false;
        const auto inner = authority.substr(1, close - 1);
        if (inner.empty() || !std::all_of(inner.begin(), inner.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
            }))
            return false;
        // The brackets stay in the name because a URL needs them; the certificate check strips
        // them again.
        out.name = std::string(authority.substr(0, close + 1));
        const auto rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            hasPort = true;
            portText = rest.substr(1);
        }
    } else {
        const auto colon = authority.find(':');
        out.name = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            hasPort = true;
            portText = authority.substr(colon + 1);
        }
        if (out.name.empty() || !std::all_of(out.name.begin(), out.name.end(), IsHostNameChar)) return false;
    }
    out.port = 0;
    if (hasPort) {
        // At most five digits are accepted, which keeps the sum below 100000 and so clear of
        // integer overflow before the range test. A colon with nothing after it is an error, not a
        // default port.
        if (portText.empty() || portText.size() > 5) return false;
        int port = 0;
        for (char c : portText) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            port = port * 10 + (c - '0');
        }
        if (port < 1 || port > 65535) return false;
        out.port = port;
    }
    return true;
}

// `plainHttpOnly` overrides `secure`. A caller may therefore ask for a secure request and, under a
// plain service address, still get an http URL, with the port chosen as for a secure one and then
// mapped.
bool UsesTls(const CInternetSettings& s) {
    return s.secure && !s.plainHttpOnly;
}

// A port without an entry in the map is used unchanged, so an empty map means no redirection.
int MappedPort(const CInternetSettings& s, int port) {
    const auto it = s.portMap.find(port);
    return it != s.portMap.end() ? it->second : port;
}

// The URL libcurl is given: scheme, host, the port the request goes to, the path prefix and the path.
std::string EndpointUrl(const CInternetSettings& s, const HostParts& host, int port, std::string_view path) {
    std::string url = UsesTls(s) ? "https://" : "http://";
    url += host.name;
    url += ':';
    // A port written in the host text wins over both the requested port and the port map.
    url += std::to_string(host.port ? host.port : MappedPort(s, port));
    url += PercentEncodeUnsafe(host.prefix);
    // Guarantees a slash between the prefix and the path, also for an empty path: prefix "/api"
    // with "x" gives "/api/x".
    if (path.empty() || path.front() != '/') url += '/';
    url += PercentEncodeUnsafe(path);
    return url;
}

// The lengths matter just for a named proxy; with the other access types over-long fields do not
// stop a request.
bool ProxyFieldsTooLong(const CInternetSettings& s) {
    return s.accessType == kAccessNamedProxy &&
           (s.proxyAddress.size() > kMaxProxyAddress || s.proxyUserName.size() > kMaxProxyCredential ||
            s.proxyPassword.size() > kMaxProxyCredential);
}

// Takes each block of `block` bytes of the body up to its first NUL byte, so the
// cut does not depend on how the bytes arrived.
std::string CutAtNulPerBlock(const std::string& raw, std::size_t block) {
    std::string out;
    out.reserve(raw.size());
    const std::string_view all(raw);
    // With a block of 4, the bytes "ab", NUL, "cdefg" form the blocks "ab", NUL, "c" and "defg",
    // and the result is "abdefg": the rest of a cut block is lost, but the next block counts
    // again.
    for (std::size_t i = 0; i < all.size(); i += block) {
        const auto chunk = all.substr(i, block);
        out.append(chunk.substr(0, chunk.find('\0')));
    }
    return out;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // Cast to unsigned char first, because tolower is undefined for negative values other than
    // EOF.
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// libcurl keeps a pointer to this list and does not copy it, so the object must outlive each send
// that uses it.
struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void Add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

// What one send of the request learned.
struct SendResult {
    int curlCode = CURLE_OK;
    // OpenSSL's verification result, passed on with the curl code so that a certificate failure
    // can be told apart by its cause.
    long verifyResult = 0;
    int status = 0;  // 0: no status could be read
    bool timedOut = false;
    bool tooLarge = false;
    bool statusUnreadable = false;  // the server answered, but not with an HTTP status line
    bool tunnelRefused = false;     // the proxy answered the CONNECT with this status
    bool sinkRefused = false;       // the body sink of a streamed GET stopped the transfer
    std::string curlError;          // libcurl's words for a failed transfer
    // Collects body bytes up to `maxBodyBytes`, and starts afresh with each response header block.
    std::string raw;
    std::string proxyAuthenticate;
};

// One request handle with the settings applied; sent once or more (proxy challenges).
class Transfer {
public:
    // `hostName` is the server's name as the request names it (an IPv6 address in brackets).
    Transfer(const CInternetSettings& settings, std::string hostName)
        : settings_(settings), hostName_(std::move(hostName)) {
        // Must come before the handle is created. Creation can fail and leave a null handle, so
        // callers ask IsOpen before they send.
        EnsureCurlInitialised();
        handle_ = curl_easy_init();
    }
    ~Transfer() {
        if (handle_) curl_easy_cleanup(handle_);
    }
    // A copy would clean up the same handle a second time.
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    bool IsOpen() const { return handle_ != nullptr; }

    // A streamed GET: the body of a 200 answer goes to the sink instead of the
    // (capped) reply text, and the request names itself with this user agent.
    void SetBodySink(const HttpBodySink* sink, std::string userAgent) {
        // Just the pointer is kept, so the sink must live until the last send has returned.
        sink_ = sink;
        userAgent_ = std::move(userAgent);
    }

    // Proxy credentials for the next send; they go to the proxy only.
    void SetProxyCredentials(std::string user, std::string password, long authMethods) {
        // Held in the object and not set on the handle here, because each send resets the handle's
        // options; ApplyProxy puts them back.
        proxyUser_ = std::move(user);
        proxyPassword_ = std::move(password);
        proxyAuth_ = authMethods;
        haveProxyCredentials_ = true;
    }

    SendResult Send(const std::string& url, const std::string* postBody, const HeaderList& headers) {
        SendResult result;
        // The callbacks reach this local through `result_`, which is valid during the perform call
        // and is cleared before the function returns.
        result_ = &result;
        lastActivityMs_ = NowMs();
        lastBytes_ = 0;
        CURL* h = handle_;
        // Drops the options of the previous send but keeps open connections, so a resend after a
        // challenge can reuse the connection to the proxy.
        curl_easy_reset(h);
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        char errorBuffer[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        // Transfers run on worker threads, where libcurl's signal-based time-outs for name lookups
        // must not be used.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        // A redirect is not followed: its 3xx status comes back to the caller, and a posted form
        // is not sent on to another address.
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
        const std::string agent = userAgent_.empty() ? GetServiceContext().GetSourceIdParameter() : userAgent_;
        curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.list);
        // Our headers go to the server only, never into a proxy's CONNECT request.
        curl_easy_setopt(h, CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE));
        // Covers the connection phase alone. Once connected, OnProgress watches for silence, so a
        // long transfer that keeps moving is not cut off.
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.timeoutMs));
        // libcurl leaves progress calls off by default; without this line neither the silence
        // time-out nor a caller's stop would take effect.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
        // Certificates are always verified.
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        // The value 2 demands that the certificate matches the host name.
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &Transfer::OnSslContext);
        curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, this);
        ApplyProxy();
        if (postBody) {
            curl_easy_setopt(h, CURLOPT_POST, 1L);
            // The size is given explicitly, so the body is not measured as a C string and may
            // contain NUL bytes. libcurl does not copy the data, so `postBody` must stay unchanged
            // until the send is over.
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody->size()));
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, postBody->data());
        } else {
            curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        }

        const CURLcode code = curl_easy_perform(h);
        // The buffer is a local array while the handle lives on, so it is detached before it goes
        // out of scope.
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
        result.curlCode = code;
        if (code != CURLE_OK) result.curlError = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
        long verify = 0;
        curl_easy_getinfo(h, CURLINFO_SSL_VERIFYRESULT, &verify);
        result.verifyResult = verify;
        long status = 0;
        long connectStatus = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(h, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
        // When a proxy refuses the tunnel, its answer to CONNECT is the one that matters: a 407
        // placed here is what lets SendAnsweringProxy recognise the challenge for https requests
        // too.
        if (connectStatus >= 300) {
            result.status = static_cast<int>(connectStatus);  // the proxy refused the tunnel (407, 403, ...)
            result.tunnelRefused = true;
        } else {
            result.status = static_cast<int>(status);
        }
        // Separates a server that answered with something other than HTTP from one that could not
        // be reached; callers give the two different error codes.
        result.statusUnreadable =
            result.status == 0 && (code == CURLE_WEIRD_SERVER_REPLY || code == CURLE_UNSUPPORTED_PROTOCOL);
        result_ = nullptr;
        return result;
    }

private:
    void ApplyProxy() {
        CURL* h = handle_;
        switch (settings_.accessType) {
            case kAccessNamedProxy:
                if (settings_.proxyAddress.empty()) {
                    // An empty string switches proxies off altogether, including those named in
                    // the environment; leaving the option unset would still use them.
                    curl_easy_setopt(h, CURLOPT_PROXY, "");
                } else {
                    curl_easy_setopt(h, CURLOPT_PROXY, settings_.proxyAddress.c_str());
                    curl_easy_setopt(h, CURLOPT_PROXYPORT, static_cast<long>(settings_.proxyPort));
                    curl_easy_setopt(h, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
                }
                break;
            case kAccessDirect:
                curl_easy_setopt(h, CURLOPT_PROXY, "");
                break;
            default:
                break;  // the system's settings: libcurl reads the proxy environment variables
        }
        // False on the first send, so credentials go out just after a proxy has asked for them.
        if (haveProxyCredentials_) {
            curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, proxyUser_.c_str());
            curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, proxyPassword_.c_str());
            curl_easy_setopt(h, CURLOPT_PROXYAUTH, proxyAuth_);
        }
    }

    // Returning fewer bytes than were offered makes libcurl end the transfer with a write error.
    // The flag set beforehand records which of the two reasons it was.
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const std::size_t n = size * count;
        if (t->sink_ != nullptr) {
            long status = 0;
            curl_easy_getinfo(t->handle_, CURLINFO_RESPONSE_CODE, &status);
            // Bodies of other answers, such as a proxy's 407 page, fall through to the capped
            // buffer, so the sink receives just the wanted content.
            if (status == 200) {
                // Stays -1 when the server announced no length, so a sink must not count on
                // knowing the total.
                curl_off_t length = -1;
                curl_easy_getinfo(t->handle_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
                if ((*t->sink_)(std::string_view(data, n), static_cast<std::int64_t>(length))) return n;
                t->result_->sinkRefused = true;
                return 0;
            }
        }
        // Tested before appending, so the buffer does not grow beyond the limit even by one piece.
        if (t->result_->raw.size() + n > t->settings_.maxBodyBytes) {
            t->result_->tooLarge = true;
            return 0;  // stops the transfer
        }
        t->result_->raw.append(data, n);
        return n;
    }

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const std::size_t n = size * count;
        const std::string_view line(data, n);
        // libcurl calls this once for each header line, and a status line marks the start of the
        // next response.
        if (line.substr(0, 5) == "HTTP/") {
            // A new response (after a CONNECT or a challenge): its body replaces what came before.
            t->result_->raw.clear();
            t->result_->proxyAuthenticate.clear();
        } else if (const auto colon = line.find(':');
                   colon != std::string_view::npos && Lower(line.substr(0, colon)) == "proxy-authenticate") {
            // A proxy may send several of these headers, one for each method. They are joined in
            // lower case so that AuthMethodsFor can search them all at once.
            t->result_->proxyAuthenticate += Lower(line.substr(colon + 1));
            t->result_->proxyAuthenticate += ' ';
        }
        return n;
    }

    // Ends a transfer that has seen no data for the time-out, or whose caller
    // no longer wants the answer.
    static int OnProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                          curl_off_t ulNow) {
        (void)dlTotal;
        (void)ulTotal;
        auto* t = static_cast<Transfer*>(self);
        // Returning non-zero ends the transfer as aborted by callback. The time-out below ends it
        // the same way, which is why it sets `timedOut` first.
        if (t->settings_.abortRequested && t->settings_.abortRequested()) return 1;
        const auto now = NowMs();
        // Sent and received bytes are added together, so a slow upload counts as activity too.
        // With a time-out of 30000 ms and the last byte at 5000, the transfer ends at the first
        // call later than 35000.
        const curl_off_t bytes = dlNow + ulNow;
        if (bytes != t->lastBytes_) {
            t->lastBytes_ = bytes;
            t->lastActivityMs_ = now;
        } else if (now - t->lastActivityMs_ > t->settings_.timeoutMs) {
            t->result_->timedOut = true;
            return 1;
        }
        return 0;
    }

    // Adds the extra trusted authorities to those libcurl loaded, and has the
    // certificate chain checked against the host name as well (libcurl checks it
    // too, after the handshake): a wrong host then fails the verification with a
    // result that says so.
    static CURLcode OnSslContext(CURL*, void* sslContext, void* self) {
        auto* t = static_cast<Transfer*>(self);
        auto* context = static_cast<SSL_CTX*>(sslContext);
        if (!t->settings_.extraCaFile.empty()) {
            // A missing store or an unreadable file fails the connection; it does not go on
            // without the extra authorities.
            X509_STORE* store = SSL_CTX_get_cert_store(context);
            if (!store || X509_STORE_load_file(store, t->settings_.extraCaFile.c_str()) != 1)
                return CURLE_SSL_CACERT_BADFILE;
        }
        X509_VERIFY_PARAM* param = SSL_CTX_get0_param(context);
        std::string name = t->hostName_;
        // Verification wants the bare IPv6 address, while the name carries the brackets that the
        // URL needs.
        if (name.size() > 2 && name.front() == '[') name = name.substr(1, name.size() - 2);
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        // Tried as an IP address first. That call fails for a host name, and the second one then
        // sets it as a name; the connection is given up if neither is accepted.
        if (X509_VERIFY_PARAM_set1_ip_asc(param, name.c_str()) != 1 &&
            X509_VERIFY_PARAM_set1_host(param, name.c_str(), name.size()) != 1)
            return CURLE_SSL_CERTPROBLEM;
        return CURLE_OK;
    }

    // A reference, so the settings must outlive the transfer. The request functions take theirs by
    // value and declare the transfer after them.
    const CInternetSettings& settings_;
    const std::string hostName_;
    CURL* handle_ = nullptr;
    SendResult* result_ = nullptr;
    std::int64_t lastActivityMs_ = 0;
    curl_off_t lastBytes_ = 0;
    bool haveProxyCredentials_ = false;
    std::string proxyUser_;
    std::string proxyPassword_;
    long proxyAuth_ = CURLAUTH_BASIC;
    const HttpBodySink* sink_ = nullptr;
    std::string userAgent_;
};

int SystemError(const SendResult& r) {
    // The two flags come first, because libcurl itself reports just a write error or an abort in
    // these cases and the real cause would be lost.
    if (r.tooLarge) return kErrorNotEnoughMemory;
    if (r.timedOut) return kErrorInternetTimeout;
    return InternetErrorFromCurl(r.curlCode, r.verifyResult);
}

// What failed, in words: libcurl's error and the server (host and port) asked.
std::string FailureText(const CInternetSettings& s, const SendResult& r, const std::string& url) {
    std::string server = url.substr(url.find("://") + 3);
    server = server.substr(0, server.find('/'));
    if (r.tooLarge)
        return "the reply from " + server + " is larger than " + std::to_string(s.maxBodyBytes) + " bytes";
    if (r.timedOut)
        return "no answer from " + server + " for " + std::to_string(s.timeoutMs / 1000) + " seconds";
    if (r.curlCode == CURLE_ABORTED_BY_CALLBACK) return "the request to " + server + " was stopped";
    std::string text = r.curlError.empty() ? "no reply could be read" : r.curlError;
    while (!text.empty() && (text.back() == '\n' || text.back() == '.')) text.pop_back();
    // Cut at the last colon, so the colons within a bracketed IPv6 address stay in the name.
    const std::string hostName = server.substr(0, server.rfind(':'));
    // The server is added just when libcurl's own words do not name it already.
    if (text.find(hostName) == std::string::npos) text += " (" + server + ")";
    return text;
}

// Expects lower-case text, as OnHeader collects it. Digest is preferred when both are offered,
// because Basic passes the password in readable form; for other schemes libcurl chooses.
long AuthMethodsFor(const std::string& challenge) {
    if (challenge.find("digest") != std::string::npos) return CURLAUTH_DIGEST;
    if (challenge.find("basic") != std::string::npos) return CURLAUTH_BASIC;
    return CURLAUTH_ANY;
}

// Answers a proxy challenge; true when the request should be sent again.
bool AnswerProxyChallenge(const CInternetSettings& s, const SendResult& r, Transfer& transfer) {
    std::string user;
    std::string password;
    if (s.promptForProxyCredentials) {
        // A missing prompt or a cancelled one leaves the challenge unanswered, and the 407 then
        // goes back to the caller. Stored credentials are not tried in this mode.
        if (!s.proxyCredentialsPrompt || !s.proxyCredentialsPrompt(user, password)) return false;
    } else {
        // Both parts are needed; a stored name without a password is not sent.
        if (s.proxyUserName.empty() || s.proxyPassword.empty()) return false;
        user = s.proxyUserName;
        password = s.proxyPassword;
    }
    transfer.SetProxyCredentials(std::move(user), std::move(password), AuthMethodsFor(r.proxyAuthenticate));
    return true;
}

// Sends until the answer is not a proxy challenge that can be answered.
SendResult SendAnsweringProxy(const CInternetSettings& s, Transfer& transfer, const std::string& url,
                              const std::string* postBody, const HeaderList& headers) {
    int challenges = 0;
    for (;;) {
        SendResult r = transfer.Send(url, postBody, headers);
        if (r.status != 407) return r;
        // Counts challenges, not sends: with a limit of three, a proxy that keeps refusing sees
        // four sends, the first one without credentials.
        if (++challenges > kMaxProxyChallenges || !AnswerProxyChallenge(s, r, transfer)) return r;
    }
}

}  // namespace

bool CanonicalizeUrl(std::string_view url, std::string& out, std::size_t bufferChars) {
    std::string encoded = PercentEncodeUnsafe(url);
    // The limit counts the terminating NUL, so 1024 allows 1023 characters after encoding. `out`
    // is left alone when the text does not fit.
    if (encoded.size() + 1 > bufferChars) return false;
    out = std::move(encoded);
    return true;
}

bool HttpPostForm(CInternetSettings settings, CHttpFormRequest request, CHttpResponse& response) {
    // This general code stands for each early return and for an answer with a status other than
    // 200. Callers should read the body only after a true return.
    response.errorCode = kErrorNoBetterCode;
    response.httpStatus = 0;
    if (ProxyFieldsTooLong(settings)) {
        response.errorCode = kErrorInsufficientBuffer;
        return false;
    }
    HostParts host;
    if (!SplitHost(settings.host, host)) return false;  // nothing could be opened
    Transfer transfer(settings, host.name);
    if (!transfer.IsOpen()) return false;
    // A secure request goes to 443 whatever `settings.port` says. Otherwise a port of 0 or less,
    // such as -1, falls back to 80.
    const int port = settings.secure ? 443 : (settings.port > 0 ? settings.port : 80);
    const std::string url = EndpointUrl(settings, host, port, request.objectPath);

    HeaderList headers;
    headers.Add("Content-Type: application/x-www-form-urlencoded");
    if (!settings.keepAlive) headers.Add("Connection: close");
    headers.Add("Expect:");  // send the body at once; no "100 continue" round
    const SendResult r = SendAnsweringProxy(settings, transfer, url, &request.formBody, headers);

    response.httpStatus = r.status;
    response.errorText.clear();
    if (r.status == 200) {
        if (r.curlCode == CURLE_OK) {
            response.errorCode = 0;
            response.body = CutAtNulPerBlock(r.raw, kPostChunk);
        } else {
            // A 200 status was received but the transfer broke off afterwards; the partial body is
            // dropped so that it cannot be taken for a whole reply.
            response.body.clear();
            response.errorCode = SystemError(r);
            response.errorText = FailureText(settings, r, url);
        }
    } else if (r.status == 0 && !r.statusUnreadable && r.curlCode != CURLE_OK) {
        response.errorCode = SystemError(r);
        response.errorText = FailureText(settings, r, url);
    } else if (r.status == 0) {
        // The server spoke, but not HTTP: the general error code set at the start remains and just
        // the words are added.
        response.errorText = FailureText(settings, r, url);
    }
    return response.httpStatus == 200 && response.errorCode == 0;
}

bool HttpGetBasicAuth(CInternetSettings settings, CHttpFormRequest request, CHttpResponse& response,
                      std::string_view credentials) {
    std::string canonical;
    const std::string formed =
        std::string(settings.secure ? "https://" : "http://") + settings.host + "/" + request.objectPath;
    // The encoded text serves as a length check and is not what is requested; EndpointUrl builds
    // the real URL. This is the one case that returns false, and `response` is then untouched.
    if (!CanonicalizeUrl(formed, canonical, 1024)) return false;

    if (ProxyFieldsTooLong(settings)) {
        response.httpStatus = 0;
        // Returning true does not mean success in this function: callers must look at the status
        // and error code.
        response.errorCode = kErrorInsufficientBuffer;
        response.body.clear();
        return true;
    }
    HostParts host;
    if (!SplitHost(settings.host, host)) {
        response.httpStatus = 0;
        response.errorCode = kErrorInternetInvalidUrl;
        response.body.clear();
        return true;
    }
    Transfer transfer(settings, host.name);
    if (!transfer.IsOpen()) {  // no session: an error, not success
        response.httpStatus = 0;
        response.errorCode = kErrorNoBetterCode;
        return true;
    }
    std::string path = "/" + request.objectPath;
    const std::string url = EndpointUrl(settings, host, settings.secure ? 443 : 80, path);

    HeaderList headers;
    // The credentials are placed in the header as they come, so the caller must already have
    // encoded them for Basic authentication.
    if (!credentials.empty()) headers.Add("Authorization: Basic " + std::string(credentials));
    const SendResult r = SendAnsweringProxy(settings, transfer, url, nullptr, headers);

    response.errorText.clear();
    if (r.status == 0) {
        // Nothing was read: the request could not be sent, or the answer was no HTTP reply.
        response.httpStatus = 0;
        response.errorCode =
            r.statusUnreadable || r.curlCode == CURLE_OK ? kErrorNoBetterCode : SystemError(r);
        response.errorText = FailureText(settings, r, url);
        response.body.clear();
    } else if (r.curlCode != CURLE_OK && !r.tunnelRefused) {
        // The status was read but the body was not.
        response.httpStatus = 0;
        // A refused tunnel is kept out of this branch: libcurl reports an error there as well, but
        // the proxy's status is a real answer and is passed on below.
        response.errorCode = SystemError(r);
        response.errorText = FailureText(settings, r, url);
        response.body.clear();
    } else {
        response.body = CutAtNulPerBlock(r.raw, kGetChunk);
        response.httpStatus = r.status;
        // Here the error code repeats the HTTP status, so a good answer has 200 and not 0, unlike
        // in HttpPostForm.
        response.errorCode = r.status;
    }
    return true;
}

bool HttpGetToSink(CInternetSettings settings, const std::string& objectPath, const HttpBodySink& sink,
                   CHttpStreamResult& result, std::string_view userAgent) {
    result = CHttpStreamResult{};
    result.errorCode = kErrorNoBetterCode;
    if (ProxyFieldsTooLong(settings)) {
        result.errorCode = kErrorInsufficientBuffer;
        return false;
    }
    HostParts host;
    if (!SplitHost(settings.host, host)) return false;
    Transfer transfer(settings, host.name);
    if (!transfer.IsOpen()) return false;
    transfer.SetBodySink(&sink, std::string(userAgent));
    const std::string path = objectPath.empty() || objectPath.front() != '/' ? "/" + objectPath : objectPath;
    const std::string url = EndpointUrl(settings, host, settings.secure ? 443 : 80, path);
    HeaderList headers;
    headers.Add("Accept: */*");
    const SendResult r = SendAnsweringProxy(settings, transfer, url, nullptr, headers);
    result.httpStatus = r.status;
    result.sinkRefused = r.sinkRefused;
    // A time-out ends with the same curl code as a caller's stop, so it is excluded here and shows
    // up in the error code instead.
    result.aborted = r.curlCode == CURLE_ABORTED_BY_CALLBACK && !r.timedOut;
    result.errorCode = r.curlCode == CURLE_OK ? 0 : SystemError(r);
    // Status 200 alone is not enough: the connection may break after part of the body has reached
    // the sink. On false the caller must treat what the sink received as incomplete.
    return r.status == 200 && r.curlCode == CURLE_OK;
}

bool ParseServiceUrl(std::string_view url, ServiceUrl& out) {
    // Filled in a local and moved out at the end, so `out` is unchanged when the address is
    // refused.
    ServiceUrl parsed;
    std::string_view rest;
    if (url.substr(0, 7) == "http://") {
        rest = url.substr(7);
    } else if (url.substr(0, 8) == "https://") {
        parsed.secure = true;
        rest = url.substr(8);
    } else {
        return false;
    }
    while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    if (rest.find('/') != std::string_view::npos) return false;
    HostParts host;
    if (!SplitHost(rest, host) || !host.prefix.empty()) return false;
    parsed.host = host.name;
    parsed.port = host.port ? host.port : (parsed.secure ? 443 : 80);
    out = std::move(parsed);
    return true;
}

std::string ServiceUrlText(const ServiceUrl& url) {
    // An IPv6 host keeps its brackets from the address it was read from.
    std::string text = url.secure ? "https://" : "http://";
    text += url.host;
    // The scheme's usual port is left out: https with 443 prints no port, while http with 443
    // prints ":443".
    if (url.port != (url.secure ? 443 : 80)) text += ":" + std::to_string(url.port);
    return text;
}

void ApplyServiceUrl(const ServiceUrl& url, CInternetSettings& settings) {
    settings.host = url.host;
    // The host is stored without its port, so EndpointUrl has to find the port in this map. With
    // an address on port 9000, requests meant for 80, 443, 5567 or 7512 all go to 9000.
    for (int port : {80, 443, 5567, 7512}) settings.portMap[port] = url.port;
    // Makes even requests marked secure use http when the address is plain; for an https address
    // the requests' own `secure` flag still decides.
    settings.plainHttpOnly = !url.secure;
}

}  // namespace missivant
