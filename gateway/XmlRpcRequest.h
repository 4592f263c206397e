// One XML-RPC call to the service: string parameters in call order, composed
// into the request document by our own code and posted with HttpPostForm.
// Lives on the calling worker thread's stack.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gateway/HttpClient.h"

namespace missivant {

class CXmlRpcRequest {
public:
    // False when no path is given.
    bool SetConnection(CInternetSettings settings, std::string objectPath);
    void AddStringParam(std::string_view text);
    // The request document of a call of `method` with the parameters so far.
    std::string Compose(std::string_view method) const;
    // Posts the call; true when the POST succeeded, the body then in `responseText`.
    bool Execute(std::string_view method, std::string& responseText, CHttpResponse& response) const;

private:
    std::vector<std::string> params_;
    std::string objectPath_;
    CInternetSettings settings_;
};

}  // namespace missivant
