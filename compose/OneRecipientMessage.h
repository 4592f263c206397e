// The shortest road to the Outbox, shared by the reminder and the conversation
// window: one text for one contact, no group, no sender id. The text is judged as
// it is sent (trimmed; an extension character counts twice; a text that needs
// Unicode goes as Unicode within the Unicode limit), and each build writes the
// message's recipient file (one record) and, for an extended or Unicode text, its
// UTF-16 text file anew. A side file that cannot be written stops the send and
// nothing is queued. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "compose/MessageLength.h"

namespace missivant {

class COutboxRow;

// The text of a one-recipient message as it would be sent.
struct OneRecipientText {
    std::u16string text;  // trimmed at both ends, "\n" line breaks
    GsmTextAnalysis analysis;
    int units = 0;  // length in message units: escapes twice (Unicode: UTF-16 units)
    int limit = 0;  // 70 for Unicode, else CServiceContext::GetMaxMessageChars
    bool Empty() const { return text.empty(); }
    bool TooLong() const { return units > limit; }
    int Excess() const { return units - limit; }
};
OneRecipientText MeasureOneRecipientText(std::u16string_view typed);

// "The Message length is limited to %d characters. Your message is %d characters
// over the limit. ..." for a measured text.
std::string OneRecipientTooLongText(const OneRecipientText& measured);

// Writes msg_<id>.rlst (one record: `contactId`, `number`) and, when the text is
// extended or Unicode, msg_<id>.wc, both anew, in the Messages folder of
// `dataFolder`; a stale text file of an earlier build is removed. Fills the row's
// text, base name, recipient count 1, text flags and send options. False (after a
// warning) when a file cannot be written. `writable` (tests) is asked before each
// file with its name.
bool WriteOneRecipientFiles(const std::string& dataFolder, COutboxRow& row, const OneRecipientText& measured,
                            std::uint32_t contactId, const std::string& number,
                            const std::function<bool(const std::string&)>& writable = {});

// A compose window started in this run without staying open (the main window
// offers to send unsent messages only while none was started).
void CountStartedComposeWindow();

}  // namespace missivant
