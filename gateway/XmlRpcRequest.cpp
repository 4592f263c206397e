/*
 * Gathers string parameters and a target path, then builds the call document and posts it;
 * SetConnection has to succeed before Execute, or the path is still empty.
 */
#include "gateway/XmlRpcRequest.h"

#include "gateway/XmlRpcCall.h"

namespace missivant {

bool CXmlRpcRequest::SetConnection(CInternetSettings settings, std::string objectPath) {
    if (objectPath.empty()) return false;
    settings_ = std::move(settings);
    objectPath_ = std::move(objectPath);
    return true;
}

void CXmlRpcRequest::AddStringParam(std::string_view text) {
    params_.push_back(XmlRpcStringParam(text));
}

std::string CXmlRpcRequest::Compose(std::string_view method) const {
    return ComposeXmlRpcCall(method, params_);
}

bool CXmlRpcRequest::Execute(std::string_view method, std::string& responseText,
                             CHttpResponse& response) const {
    const bool ok = HttpPostForm(settings_, CHttpFormRequest{Compose(method), objectPath_}, response);
    // On failure responseText keeps what the caller had in it, and params_ stays either way.
    if (ok) responseText = response.body;
    return ok;
}

}  // namespace missivant
