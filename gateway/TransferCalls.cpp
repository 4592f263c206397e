/*
 * Runs single service requests and reduces each outcome to a number plus a text or parsed value.
 * The message-interface calls compose a form body and go through PostMessageApi, which fills in
 * the port and sorts success from failure. The sender-id list is XML-RPC, so it posts by itself
 * and parses the reply, but follows the same rule for choosing an error number. Nothing is shared
 * between calls except the service context and link prefixes that are read while composing.
 */
#include "gateway/TransferCalls.h"

#include <cstdlib>

#include "gateway/InternetErrors.h"
#include "gateway/ServiceContext.h"
#include "gateway/XmlRpcCall.h"
#include "gateway/XmlRpcResponse.h"

namespace missivant::transfer {
namespace {

// With error 12002 and status 500 the text starts "(12002:500)"; with status 0, meaning no usable
// HTTP status, it starts "(12002)".
std::string ErrorText(int errorCode, int httpStatus) {
    if (httpStatus != 0)
        return "(" + std::to_string(errorCode) + ":" + std::to_string(httpStatus) +
               "): Please ensure you are connected to the Internet.";
    return "(" + std::to_string(errorCode) + "): Please ensure you are connected to the Internet.";
}

// Stops at the first CR or LF, so both line-ending styles work; text without either is returned
// whole.
std::string FirstLine(const std::string& text) {
    const auto end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace

// Takes the settings by value, so replacing the port leaves the caller's copy at -1. On failure
// any body received is dropped and the reply holds the error text instead.
int PostMessageApi(CInternetSettings settings, int defaultPort, const std::string& path, std::string body,
                   std::string& reply) {
    if (settings.port == -1) settings.port = defaultPort;
    CHttpResponse response;
    if (HttpPostForm(std::move(settings), CHttpFormRequest{std::move(body), path}, response)) {
        reply = std::move(response.body);
        return 200;
    }
    // A status line of 200 followed by a broken transfer is reported by its error number.
    const int status = response.httpStatus == 200 ? 0 : response.httpStatus;
    // A failure without an error number still gets one for the text. The status wins as return
    // value: status 500 returns 500, while status 200 with error 12002 becomes status 0 and
    // returns 12002.
    const int error = response.errorCode != 0 ? response.errorCode : kErrorNoBetterCode;
    reply = ErrorText(error, status);
    return status != 0 ? status : error;
}

int SendSms(const CInternetSettings& settings, const SendSmsFields& fields, std::string& reply) {
    std::string body;
    if (!BuildSendSmsBody(fields, GetServiceContext().GetSourceIdParameter(), body)) {
        reply = "Unable to URL Encode the message. Please report to support.";
        return kResultNotEncoded;
    }
    return PostMessageApi(settings, kMessageApiPort, kSendSmsPath, std::move(body), reply);
}

int SendBatch(const CInternetSettings& settings, const SendBatchFields& fields, std::string& reply) {
    std::string body =
        BuildSendBatchBody(fields, GetServiceContext().GetSourceIdParameter(), GetLinkPrefixes());
    return PostMessageApi(settings, kMessageApiPort, kSendBatchPath, std::move(body), reply);
}

// Leaves the credits untouched unless the service answers with code 0, so callers must check the
// status before using the balance.
CServerStatus GetCredits(const CInternetSettings& settings, const std::string& userName,
                         const std::string& password, float& credits) {
    std::string reply;
    if (PostMessageApi(settings, kMessageApiPort, kGetCreditsPath, BuildCredentialsBody(userName, password),
                       reply) != 200)
        return CServerStatus(-1, "get_credits failed");
    // Only the first line carries the code and text; later lines of the reply are ignored.
    CServerStatus status(FirstLine(reply));
    if (status.GetCode() == 0) credits = std::strtof(status.GetText().c_str(), nullptr);
    return status;
}

int GetStatusReport(const CInternetSettings& settings, const std::string& userName,
                    const std::string& password, std::uint32_t batchId, std::string& reply) {
    // Returns before posting and leaves the reply as it was, so 0 must not be read as an answer
    // from the service.
    if (batchId == 0) return 0;
    return PostMessageApi(settings, kMessageApiPort, kGetStatusReportPath,
                          BuildStatusReportBody(userName, password, batchId), reply);
}

int GetInbox(const CInternetSettings& settings, const std::string& userName, const std::string& password,
             int lastRetrievedId, std::string& reply) {
    return PostMessageApi(settings, kMessageApiPort, kGetInboxPath,
                          BuildInboxBody(userName, password, lastRetrievedId), reply);
}

bool ListSenderIds(const CInternetSettings& settings, const std::string& userName,
                   const std::string& password, std::vector<std::string>& ids, CServerStatus* status) {
    CInternetSettings copy = settings;
    if (copy.port == -1) copy.port = kMessageApiPort;
    const std::string document = ComposeXmlRpcCall(
        "userApi.listSenderIds", {XmlRpcStringParam(userName), XmlRpcStringParam(password)});
    CHttpResponse response;
    if (!HttpPostForm(std::move(copy), CHttpFormRequest{document, kXmlRpcPath}, response)) {
        // A status of 200 here means the transfer broke after the status line, so the error number
        // is reported as it is with no status at all; a 404 would be reported as 404.
        const int code = (response.httpStatus == 200 || response.httpStatus == 0)
                             ? (response.errorCode != 0 ? response.errorCode : kErrorNoBetterCode)
                             : response.httpStatus;
        if (status != nullptr) status->Set(code, response.body);
        return false;
    }
    CXmlRpcResponseList list;
    const bool parsed = list.Parse(response.body);
    if (parsed) {
        // Ids are appended without clearing the list, so a caller that reuses its vector must
        // empty it first.
        for (const auto& id : list.GetStrings())
            if (!id.empty()) ids.push_back(id);
    }
    // Set even when parsing failed, from whatever status the list then holds; the return value
    // alone tells whether the response was read.
    if (status != nullptr) status->Set(list.GetStatusCode(), list.GetStatusMessage());
    return parsed;
}

}  // namespace missivant::transfer
