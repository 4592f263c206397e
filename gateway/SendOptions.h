// The send options of a queued message that the Outbox record does not keep: the
// Unicode flag, the allow-concatenation flag and the part limit. A compose window
// sets them on the row it queues; a row read back from the file (a profile opened
// again, a restart) has lost them, so the outbox manager derives them again when it
// rebuilds the queue. Free functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace missivant {

class COutboxRow;

// Characters one SMS part holds: 160 of the GSM alphabet, 70 UTF-16 units.
inline constexpr int kGsmSinglePartUnits = 160;
inline constexpr int kUnicodeSinglePartUnits = 70;

// True when `text` holds a character the GSM alphabet cannot encode.
bool NeedsUnicode(std::u16string_view text);
// Length of `text` in SMS units: UTF-16 units for a Unicode text, else GSM septets
// (an extension character takes two).
int SmsTextUnits(std::u16string_view text, bool unicode);
// Whether `text` needs more than one SMS part.
bool NeedsSeveralParts(std::u16string_view text, bool unicode);

// The user's concatenation settings (concatenation_enabled, concatenation_maxparts).
struct ConcatenationSettings {
    bool enabled = false;
    std::int32_t maxParts = 0;
};
ConcatenationSettings ReadConcatenationSettings();

// Sets the row's Unicode flag, allow-concatenation flag and part limit from what it
// holds: Unicode when its msg_<id>.wc text (in the Messages folder of `dataFolder`)
// or, for a personalised message, one of its batch texts holds a character GSM
// cannot encode; concatenation and the part limit from `concat` when the text (or a
// batch text) needs more than one part, else both 0. A row without a readable text
// side file is judged on its narrow text.
void DeriveSendOptions(COutboxRow& row, const std::string& dataFolder, const ConcatenationSettings& concat);

}  // namespace missivant
