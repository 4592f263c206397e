// CRMActionLink: the anchor through which a reader of a page answers (an action
// link to "rmaction.aspx"), opens another page, writes an e-mail or visits a web
// address. The editor reads anchors into this record and writes them back.
//
// Values are percent-encoded when written ("%", "&", "=", "+", "#", quotes,
// blanks and non-ASCII bytes; ";", ":", "/" and "," stay as they are), and the
// query is split on "&" before each value is decoded, so a value holding "&" or
// "=" survives a round trip. Web links keep their scheme; only the scheme and the
// host are lower-cased.
#pragma once

#include <string>
#include <string_view>

namespace missivant {

class CRMActionLink {
public:
    void ParseAnchor(std::string_view anchorHtml);
    std::string BuildAnchor() const;

    std::string linkText;
    std::string av;
    std::string af;
    std::string rm;
    std::string rt;
    std::string rr;
    std::string cp;
    std::string ss;
    std::string imageTag;
};

// The percent-encoding of an action-link value (see above).
std::string EncodeActionValue(std::string_view value);

}  // namespace missivant
