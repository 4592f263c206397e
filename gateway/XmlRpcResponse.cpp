/*
 * Turns a reply text into a status and a list of strings. Parse resets the list and cursor, has
 * ParseValue decode the text, and passes the value to ParseStruct, which picks the reply's form by
 * its members and fills the list through AppendStrings. GetFirst and GetNext then walk that list
 * with one shared cursor, so two interleaved walks would disturb each other.
 */
#include "gateway/XmlRpcResponse.h"

#include <xmlrpcpp/XmlRpcException.h>
#include <xmlrpcpp/XmlRpcUtil.h>

#include "gateway/XmlRpcHooks.h"
#include "gateway/XmlRpcReply.h"

namespace missivant {

using XmlRpc::XmlRpcValue;

bool CXmlRpcResponse::ParseValue(const std::string& text, XmlRpcValue& value) {
    InstallXmlRpcHooks();
    XmlRpcReplyOutcome outcome;
    // A decoded fault also returns true, since outcome.fault is not consulted; ParseStruct tells
    // the forms apart by member names.
    if (DecodeXmlRpcReply(text, value, outcome)) return true;
    const char* report = "Error in XmlRpcClient::parseResponse: Invalid response value. Response:\n%s";
    if (outcome.error == XmlRpcReplyError::kNoMethodResponse)
        report = "Error in XmlRpcClient::parseResponse: Invalid response - no methodResponse. Response:\n%s";
    else if (outcome.error == XmlRpcReplyError::kNoParamOrFault)
        report =
            "Error in XmlRpcClient::parseResponse: Invalid response - no param or fault tag. Response:\n%s";
    XmlRpc::XmlRpcUtil::error(report, text.c_str());
    statusCode_ = kUnreadableResponseCode;
    statusMessage_ = kUnreadableResponseText + outcome.detail;
    return false;
}

bool CXmlRpcResponseList::Parse(const std::string& text) {
    strings_.clear();
    cursor_ = 0;
    XmlRpcValue value;
    if (!ParseValue(text, value)) return false;
    try {
        return ParseStruct(value);
    } catch (const XmlRpc::XmlRpcException&) {
        strings_.clear();
        return false;
    }
}

bool CXmlRpcResponseList::ParseStruct(const XmlRpcValue& value) {
    if (value.getType() != XmlRpcValue::TypeStruct) return false;
    auto member = [&](const char* name) -> const XmlRpcValue& { return value[name]; };
    auto intOf = [](const XmlRpcValue& v, int& out) {
        if (v.getType() != XmlRpcValue::TypeInt) return false;
        out = static_cast<const int&>(v);
        return true;
    };
    auto stringOf = [](const XmlRpcValue& v, std::string& out) {
        if (v.getType() != XmlRpcValue::TypeString) return false;
        out = static_cast<const std::string&>(v);
        return true;
    };
    // This form is tested first, so it wins when a struct carries both pairs of members.
    if (value.hasMember("statusCode") && value.hasMember("statusMsg")) {
        if (!stringOf(member("statusMsg"), statusMessage_) || !intOf(member("statusCode"), statusCode_))
            return false;
        // Status 5 ends here with its message already stored, so the caller can still read why.
        if (statusCode_ != 0) return false;
        if (!value.hasMember("result")) return false;
        return AppendStrings(member("result"), strings_);
    }
    if (value.hasMember("faultCode") && value.hasMember("faultString")) {
        if (!stringOf(member("faultString"), statusMessage_) || !intOf(member("faultCode"), statusCode_))
            return false;
        // Code 0 succeeds even in the fault form, but the array is then named "results", not
        // "result".
        if (statusCode_ == 0 && value.hasMember("results")) return AppendStrings(member("results"), strings_);
        return false;
    }
    return false;
}

bool CXmlRpcResponseList::AppendStrings(const XmlRpcValue& array, std::vector<std::string>& out) {
    if (array.getType() != XmlRpcValue::TypeArray) return false;
    // Texts are gathered locally first, so an array of "a" and 7 fails without leaving "a" in out.
    std::vector<std::string> read;
    for (int i = 0; i < array.size(); ++i) {
        const XmlRpcValue& element = array[i];
        if (element.getType() != XmlRpcValue::TypeString) return false;
        read.push_back(static_cast<const std::string&>(element));
    }
    out.insert(out.end(), read.begin(), read.end());
    return true;
}

bool CXmlRpcResponseList::GetFirst(std::string& text) {
    cursor_ = 0;
    return GetNext(text);
}

bool CXmlRpcResponseList::GetNext(std::string& text) {
    // With two texts, calls yield index 0, then 1, then false with text unchanged, until GetFirst
    // or Parse rewinds the cursor.
    if (cursor_ < 0 || cursor_ >= GetCount()) return false;
    text = strings_[static_cast<std::size_t>(cursor_++)];
    return true;
}

}  // namespace missivant
