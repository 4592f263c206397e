// Decodes an XML-RPC reply document ("<methodResponse>" with one param or a
// fault) into XmlRpc++'s value type. The document is read by expat, a
// conforming XML parser (entities, character references, CDATA, comments and
// the encodings UTF-8, UTF-16, ISO-8859-1, US-ASCII and Windows-1252), and the
// value is built without recursion, so no reply of any size or depth can
// exhaust the stack of the worker that reads it; the time taken grows linearly
// with the reply. Values nested deeper than a limit, and documents that
// declare a document type, are refused. Free function; any thread.
//
// Value types: int, i4, i8, i1, i2 and biginteger within the range of a 32-bit
// int (XmlRpc++ holds no wider integer: a larger one fails the reply),
// boolean ("0" or "1"), string and the text of a value without a type element,
// double, float and bigdecimal (as double), dateTime.iso8601 ("YYYYMMDDTHH:MM:SS"
// or "YYYY-MM-DDTHH:MM:SS", kept as XmlRpc++ keeps it: tm_year the full year,
// tm_mon 1 to 12), base64 (white space ignored), struct (a repeated member name:
// the last one counts), array, and nil (an invalid, that is empty, value). A
// type element may carry a namespace prefix ("ex:nil").
#pragma once

#include <xmlrpcpp/XmlRpcValue.h>

#include <string>
#include <string_view>

namespace missivant {

// Containers (arrays and structs) nested deeper than this fail the reply.
inline constexpr int kXmlRpcMaxNesting = 100;

// Why a reply could not be decoded.
enum class XmlRpcReplyError {
    kNone,
    kNoMethodResponse,  // not a document whose root element is "methodResponse"
    kNoParamOrFault,    // no "<params><param>" and no "<fault>" under it
    kInvalidValue,      // anything else: malformed XML, a bad value, too deep
};

struct XmlRpcReplyOutcome {
    bool fault = false;  // the value is the fault's, not a param's
    XmlRpcReplyError error = XmlRpcReplyError::kNone;
    // What was wrong, for people, with the line and column where it was seen.
    std::string detail;
};

// Decodes the reply into `value` (the param's value, or the fault's value).
// True when it was decoded; otherwise `outcome` says why and `value` is invalid.
bool DecodeXmlRpcReply(std::string_view text, XmlRpc::XmlRpcValue& value, XmlRpcReplyOutcome& outcome,
                       int maxNesting = kXmlRpcMaxNesting);

}  // namespace missivant
