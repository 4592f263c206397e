/*
 * Makes one XML-RPC call with the account's name and password and collects the ids from the reply.
 * A transport failure and an unreadable reply both return false and add no ids; the optional
 * status tells what happened.
 */
#include "gateway/SenderIdRpc.h"

#include "gateway/ServiceForms.h"
#include "gateway/XmlRpcRequest.h"
#include "gateway/XmlRpcResponse.h"

namespace missivant {

bool ApiListSenderIds(CInternetSettings settings, std::string_view userName, std::string_view password,
                      std::vector<std::string>& senderIds, CServerStatus* status) {
    // Port -1 stands for "not set"; the settings are a copy, so the caller's port stays unchanged.
    if (settings.port == -1) settings.port = kMessageApiPort;
    CXmlRpcRequest request;
    request.SetConnection(std::move(settings), kXmlRpcPath);
    request.AddStringParam(userName);
    request.AddStringParam(password);
    std::string text;
    CHttpResponse response;
    if (!request.Execute("userApi.listSenderIds", text, response)) {
        if (status) {
            // An HTTP status of 503 is reported as 503, while status 0 with system error 2 gives
            // 2, the value RunRetrieval treats as no connection.
            const int code = (response.httpStatus == 200 || response.httpStatus == 0) ? response.errorCode
                                                                                      : response.httpStatus;
            status->Set(code, response.body);
        }
        return false;
    }
    CXmlRpcResponseList list;
    const bool parsed = list.Parse(text);
    if (parsed) {
        std::string id;
        for (bool more = list.GetFirst(id); more; more = list.GetNext(id))
            if (!id.empty()) senderIds.push_back(id);
    }
    // Set after a failed parse too, so the caller gets the list's code and message in both cases.
    if (status) status->Set(list.GetStatusCode(), list.GetStatusMessage());
    return parsed;
}

}  // namespace missivant
