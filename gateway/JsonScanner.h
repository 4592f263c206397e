// A small scanner for the two JSON replies of the service's REST interface
// (the log-in check and the country list). It understands just the shapes
// those replies take; it is not a general JSON parser. Owned by the call that
// reads the reply.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace missivant {

class CJsonScanner {
public:
    explicit CJsonScanner(std::string text) : text_(std::move(text)) {}

    // The value of a key (given without quotes), searched from the start of the
    // text: everything after the first ':' up to the next '",' (or '}'), without
    // double quotes and trimmed; empty when the key or its end is missing. The
    // position moves to the key.
    std::string GetValue(std::string_view key);

    // Appends the objects of the key's array, as texts, to `list`; the key is
    // searched in quotes from the position. False when the key or its array is missing.
    bool GetObjectArray(std::string_view key, std::vector<std::string>& list);

private:
    std::string text_;
    std::size_t pos_ = 0;
};

// Standard Base64 (RFC 4648, with '=' padding) of a byte string, on one line.
bool Base64EncodeText(std::string_view bytes, std::string& out);

}  // namespace missivant
