/*
 * Formats the dialog's texts and runs one re-submission at a time on a worker that shares
 * ownership of its block.
 */
#include "richpages/VantiroProperties.h"

#include <cstdio>

namespace missivant {

std::string CVantiroProperties::HeaderText(std::int32_t messageID, std::int32_t recipients) {
    char text[64];
    std::snprintf(text, sizeof text, "Message: %d, Recipients:%d", messageID, recipients);
    return text;
}

void CVantiroProperties::Start(std::shared_ptr<ResubmitBlock> block) {
    worker_.Join();
    block_ = block;
    position_ = 0;
    worker_.Start([block] { ResubmitReplyLink(*block); });
}

bool CVantiroProperties::Finish(std::string& statusText) {
    // The join must come first, because the worker may still be writing the result read below.
    worker_.Join();
    const bool ok = block_ && block_->result != 0;
    statusText = ok ? kResubmittedText : kResubmitFailedText;
    return ok;
}

}  // namespace missivant
