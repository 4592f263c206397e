/*
 * Each operation composes a form body, passes it to Post with its default port and path, and
 * returns one int plus a text that is either the server's body or a readable error. Post is where
 * transport failures are turned into result codes; the credits query goes to HttpPostForm directly
 * because it parses the body into a status and a number. Settings travel by value, so filling in a
 * port never reaches the caller's copy. The source id comes from the shared service context, which
 * caches it.
 */
#include "gateway/ServiceApi.h"

#include <charconv>
#include <cstdio>

#include "gateway/InternetErrors.h"
#include "gateway/ServiceContext.h"

namespace missivant {
namespace {

enum class ErrorWording { Connected, Register };

std::string ErrorText(const CHttpResponse& response, ErrorWording wording) {
    const char* tail = wording == ErrorWording::Register ? "There was a problem connecting to the Internet."
                                                         : "Please ensure you are connected to the Internet.";
    // What failed, in words, in place of the system's error number.
    if (!response.errorText.empty()) return response.errorText + ". " + tail;
    // The longest result is about 75 characters: two 11-character numbers, the punctuation and a
    // 48-character tail. snprintf would cut a longer text instead of overrunning the buffer.
    char buffer[160];
    // Status 0 stands for no HTTP answer, so the second number is left out instead of being shown
    // as 0.
    if (response.httpStatus != 0)
        std::snprintf(buffer, sizeof buffer, "(%d:%d): %s", response.errorCode, response.httpStatus, tail);
    else
        std::snprintf(buffer, sizeof buffer, "(%d): %s", response.errorCode, tail);
    return buffer;
}

// Replaces port -1 by the operation's default, posts, and gives the common outcome.
int Post(CInternetSettings settings, int defaultPort, const char* path, std::string body, std::string& reply,
         ErrorWording wording = ErrorWording::Connected) {
    // Only -1 is replaced; a port already chosen by the caller is kept, whatever the operation's
    // default.
    if (settings.port == -1) settings.port = defaultPort;
    CHttpResponse response;
    if (HttpPostForm(std::move(settings), CHttpFormRequest{std::move(body), path}, response)) {
        reply = std::move(response.body);
        return 200;
    }
    // The error text is built before the code is chosen, so every failing path below leaves a
    // displayable text in reply, never a partial body.
    reply = ErrorText(response, wording);
    // A 200 whose body could not be read whole is the transfer's failure, not a reply.
    if (response.httpStatus == 200) return response.errorCode != 0 ? response.errorCode : kErrorNoBetterCode;
    // The HTTP status outranks the system error: status 404 gives 404 whatever errorCode holds,
    // while status 0 with error 110 gives 110.
    return response.httpStatus != 0 ? response.httpStatus : response.errorCode;
}

std::string SourceId() {
    return GetServiceContext().GetSourceIdParameter();
}

}  // namespace

int ApiSendSms(CInternetSettings settings, const SendSmsFields& fields, std::string& reply) {
    std::string body;
    // Encoding comes before any network work, so text that cannot be encoded costs no request and
    // the caller gets a code of its own.
    if (!BuildSendSmsBody(fields, SourceId(), body)) {
        reply = kMessageEncodeFailedText;
        return kMessageEncodeFailed;
    }
    return Post(std::move(settings), kMessageApiPort, kSendSmsPath, std::move(body), reply);
}

int ApiSendBatch(CInternetSettings settings, const SendBatchFields& fields, std::string& reply) {
    return Post(std::move(settings), kMessageApiPort, kSendBatchPath,
                BuildSendBatchBody(fields, SourceId(), GetLinkPrefixes()), reply);
}

CServerStatus ApiGetCredits(CInternetSettings settings, std::string_view userName, std::string_view password,
                            float& balance) {
    // The same port substitution as in Post, repeated because this call does not go through it.
    if (settings.port == -1) settings.port = kMessageApiPort;
    CHttpResponse response;
    if (!HttpPostForm(std::move(settings),
                      CHttpFormRequest{BuildCredentialsBody(userName, password), kGetCreditsPath}, response))
        return CServerStatus(-1, "get_credits failed");
    CServerStatus status(response.body);
    if (status.GetCode() == 0) {
        const std::string& text = status.GetText();
        // from_chars accepts no leading blanks, so they are skipped by hand first.
        const char* begin = text.data();
        while (begin != text.data() + text.size() && (*begin == ' ' || *begin == '\t')) ++begin;
        float value = 0;
        // from_chars ignores the locale, so the decimal mark is a point on every system. It stops
        // at the first character that does not fit: "12.50 left" reads as 12.5.
        const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
        (void)end;
        // With code 0 but no readable number, or one out of range, the balance becomes 0 and does
        // not keep the caller's old value.
        balance = ec == std::errc() ? value : 0.0f;
    }
    return status;
}

int ApiGetStatusReport(CInternetSettings settings, std::string_view userName, std::string_view password,
                       std::uint32_t batchId, std::string& reply) {
    // This path leaves reply untouched, so the caller must not take its content for an answer.
    if (batchId == 0) return 0;
    return Post(std::move(settings), kMessageApiPort, kGetStatusReportPath,
                BuildStatusReportBody(userName, password, batchId), reply);
}

int ApiGetInbox(CInternetSettings settings, std::string_view userName, std::string_view password,
                int lastRetrievedId, std::string& reply) {
    return Post(std::move(settings), kMessageApiPort, kGetInboxPath,
                BuildInboxBody(userName, password, lastRetrievedId), reply);
}

int ApiRegister(CInternetSettings settings, std::string_view formBody, std::string& reply) {
    return Post(std::move(settings), kRegistrationApiPort, kRegisterPath, std::string(formBody), reply,
                ErrorWording::Register);
}

int ApiClaimCredits(CInternetSettings settings, std::string_view userName, std::string_view password,
                    std::string_view registrationCode, std::string& reply) {
    return Post(std::move(settings), kRegistrationApiPort, kClaimCreditsPath,
                BuildClaimCreditsBody(userName, password, registrationCode), reply);
}

int ApiClaimVoucher(CInternetSettings settings, std::string_view userName, std::string_view password,
                    std::string_view voucherId, std::string& reply) {
    return Post(std::move(settings), kRegistrationApiPort, kClaimVoucherPath,
                BuildClaimVoucherBody(userName, password, voucherId), reply);
}

int ApiLoginSession(CInternetSettings settings, std::string_view userName, std::string_view password,
                    std::string& reply) {
    return Post(std::move(settings), kSchemeDefaultPort, kLoginSessionPath,
                BuildLoginSessionBody(SourceId(), userName, password), reply);
}

}  // namespace missivant
