// Readers of the service's XML-RPC responses, on XmlRpc++'s value type.
// CXmlRpcResponse reads the one value of a response (or fault) and keeps its
// status code and message; CXmlRpcResponseList reads the list-of-texts answer
// of the sender-id call. They live on the calling worker thread's stack.
#pragma once

#include <xmlrpcpp/XmlRpcValue.h>

#include <string>
#include <vector>

#include "gateway/StringCollection.h"

namespace missivant {

// The status of a response that could not be read: this code, and this text
// followed by what was wrong and where.
inline constexpr int kUnreadableResponseCode = -1;
inline constexpr char kUnreadableResponseText[] = "The service's XML-RPC reply could not be read: ";

class CXmlRpcResponse {
public:
    virtual ~CXmlRpcResponse() = default;

    // Reads the value of "<methodResponse><params><param>" or "<methodResponse><fault>"
    // (gateway/XmlRpcReply.h). A response that cannot be read (malformed, or nested
    // too deep) is reported through XmlRpc++'s error hook and gives the status
    // kUnreadableResponseCode with a text that says why; false then.
    bool ParseValue(const std::string& text, XmlRpc::XmlRpcValue& value);

    int GetStatusCode() const { return statusCode_; }
    const std::string& GetStatusMessage() const { return statusMessage_; }

protected:
    int statusCode_ = 0;
    std::string statusMessage_;
};

class CXmlRpcResponseList : public CXmlRpcResponse, public IQVRXStringCollection {
public:
    // True when the status code is 0 and a result array of texts was read.
    // Never throws: a member of an unexpected type makes it false.
    bool Parse(const std::string& text);

    bool GetFirst(std::string& text) override;
    bool GetNext(std::string& text) override;
    int GetCount() const override { return static_cast<int>(strings_.size()); }
    const std::vector<std::string>& GetStrings() const { return strings_; }

private:
    bool ParseStruct(const XmlRpc::XmlRpcValue& value);
    static bool AppendStrings(const XmlRpc::XmlRpcValue& array, std::vector<std::string>& out);

    std::vector<std::string> strings_;
    int cursor_ = 0;
};

}  // namespace missivant
