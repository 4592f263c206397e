// The service's reply to a send or batch send, "code|text|batch id": the raw
// line, the code (-1 when none), the text and the batch id (0 when none).
// A plain value owned by the send thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace missivant {

class CSendReply {
public:
    CSendReply() = default;
    explicit CSendReply(std::string_view line);

    int GetCode() const { return code_; }
    const std::string& GetText() const { return text_; }
    std::uint32_t GetBatchId() const { return batchId_; }
    const std::string& GetRawLine() const { return raw_; }

private:
    std::string raw_;
    std::string text_;
    int code_ = -1;
    std::uint32_t batchId_ = 0;
};

}  // namespace missivant
