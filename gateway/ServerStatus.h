// One status reply of the service, "code|text": the code (-1 when none was
// read) and the text. Also the result holder of the credit, log-in check and
// country-list calls. A plain value, copied freely.
#pragma once

#include <string>
#include <string_view>

namespace missivant {

class CServerStatus {
public:
    CServerStatus() = default;
    // Reads a reply line: the code is the number before the first '|' (0 when it
    // is not a number), the text the rest of the line, '|' included, without the
    // line's ending. A line without '|' leaves code -1 and an empty text.
    explicit CServerStatus(std::string_view line);
    CServerStatus(int code, std::string text) : text_(std::move(text)), code_(code) {}

    const std::string& GetText() const { return text_; }
    int GetCode() const { return code_; }
    void Set(int code, std::string text) {
        code_ = code;
        text_ = std::move(text);
    }
    // The text with the service's HTML error mark-up removed: quotes become
    // blanks, commas and the word "error" go, "</span>" becomes a line break,
    // "<span class=" and ">" go.
    std::string GetCleanText() const;

private:
    std::string text_;
    int code_ = -1;
};

}  // namespace missivant
